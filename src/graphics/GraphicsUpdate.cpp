// The graphics manager's frame update, beat pulse, colour picks, background
// marker scatter, screen fade and frame clear.
#include "graphics/CGraphics.h"
#include "graphics/CText.h"
#include "graphics/ColorPalette.h"
#include "graphics/EmitterComponent.h"
#include "graphics/GraphicsManager.h"
#include "core/MersenneTwister.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/SpriteBatch.h"
#include "platform/math/Color.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kBackFrame = "_back";
constexpr const char* kFadeTexture = "whiteblock";
constexpr int32_t kMarkersPerSecond = 5;
// Taken off once per SetMotionBlur call and not scaled by dt, so the blur falls per frame, not per
// second: from 0.5 to 0.2 takes about 30 frames.
constexpr float kMotionBlurStep = 0.01f;
constexpr float kMinBlurFactor = 0.05f;
constexpr float kFirstFrameFadeIn = 0.3f;

float NextFloat() { return static_cast<float>(g_Random.NextReal()); }

}  // namespace

void GraphicsManager::Update(float dt) {
  // After creation and every device loss the screen fades in from black.
  if (m_firstFrame) {
    FadeOut(0.0f, {0.0f, 0.0f, 0.0f, 1.0f});
    FadeIn(kFirstFrameFadeIn);
  }
  // Only a falling blur needs work each frame; SetMotionBlur takes a rise at once. Passing the
  // stored target again moves the blur one step further down.
  if (m_motionBlurCurrent > m_motionBlurTarget) SetMotionBlur(m_motionBlurTarget);
  m_hexGrid.UpdateHexGrid(dt);
  // Kept from before the clock advances, so that ScatterOnSecond can tell whether this frame
  // crossed a whole second.
  const double clockBefore = m_clock;
  m_clock += dt;
  SendHalfClearValue(dt);
  m_camera.Update(dt);
  AdvanceMeshTextures(dt);
  UpdateComponents(dt);
  UpdateEmitters(dt);
  // Runs after the component and emitter updates, so the owner test sees which graphics are still
  // live in this frame.
  m_fadingCopies.Step([this](uint32_t ownerId) { return FindLiveGraphics(ownerId) != nullptr; });
  ScatterOnSecond(clockBefore);
  if (m_overlay) m_overlay->Update(dt);
  // The clock is summed as a double and narrowed only for the shader, so the rounding of a float
  // doesn't build up over a long run.
  m_CommonDrawParams.SetFloat(PARAM_TIME, static_cast<float>(m_clock));
}

void GraphicsManager::SendHalfClearValue(float dt) {
  platform::gfx::Effect* effect = m_resources.GetEffect("default");
  if (!effect) return;
  effect->SetFloat("halfClearValue", 1.0f - (0.7f + 0.2f * std::sin(dt)));
  effect->CommitChanges();
}

void GraphicsManager::AdvanceMeshTextures(float dt) {
  // The walk position is kept in the registry itself, so each walk resets it first, and nothing
  // inside the loop may start another walk of the same registry.
  m_resources.meshes.ResetCursor();
  while (StdMeshStorage* storage = m_resources.meshes.Next()) {
    for (TexHolder& holder : storage->subsetTextures) holder.Advance(dt);
  }
}

void GraphicsManager::UpdateComponents(float dt) {
  m_GraphicsComponents.ResetCursor();
  while (CGraphics* graphics = m_GraphicsComponents.Next()) graphics->Update(dt);
  m_TextComponents.ResetCursor();
  while (CText* text = m_TextComponents.Next()) text->Update(dt);
}

// Spent emitters are collected during the walk and destroyed after it. A
// suicidal emitter is kept.
void GraphicsManager::UpdateEmitters(float dt) {
  // Handles are kept rather than pointers: each is looked up again before it is destroyed, so an
  // emitter that went along with an earlier one is skipped.
  std::vector<std::string> spent;
  m_Emitters.ResetCursor();
  while (EmitterComponent* emitter = m_Emitters.Next()) {
    emitter->Update(dt);
    if (emitter->IsSpent() && !emitter->IsSuicidal()) spent.push_back(emitter->GetHandle());
  }
  for (const std::string& handle : spent) {
    if (EmitterComponent* emitter = m_Emitters.Get(handle)) DestroyComponent(emitter);
  }
}

// Once a second of the clock, markers into the overlay's background frame.
void GraphicsManager::ScatterOnSecond(double clockBefore) {
  const platform::math::Viewport& viewport = m_device.GetViewport();
  // Whole seconds are compared: a frame from 2.99 to 3.01 scatters, one from 3.01 to 3.03 doesn't.
  // A long frame from 2.9 to 5.1 still scatters only once.
  if (m_backgroundMarkersOff || static_cast<int64_t>(m_clock) == static_cast<int64_t>(clockBefore)) return;
  ScatterTrends(kBackFrame, kMarkersPerSecond, static_cast<float>(viewport.width),
                static_cast<float>(viewport.height), true);
}

void GraphicsManager::OnBeat(float secondsToNextBeat) {
  m_GraphicsComponents.ResetCursor();
  while (CGraphics* graphics = m_GraphicsComponents.Next()) graphics->OnBeat(secondsToNextBeat);
  m_Emitters.ResetCursor();
  while (EmitterComponent* emitter = m_Emitters.Next()) emitter->OnBeat(secondsToNextBeat);
  if (m_overlay) m_overlay->OnBeat();
}

// ---- motion blur

void GraphicsManager::SetMotionBlur(float target) {
  // Without the effect the call changes nothing, not even the stored target.
  platform::gfx::Effect* glow = m_resources.GetEffect(kGlowEffect);
  if (!glow) return;
  // A NaN would fail the comparison below, become the current blur and reach the shader, as
  // std::max doesn't filter it out here.
  if (!std::isfinite(target)) target = 0.0f;
  m_motionBlurTarget = target;
  // The blur rises at once but falls by one step a call: with 0.2 current, a target of 0.5 gives
  // 0.5 now; with 0.5 current, a target of 0.2 gives 0.49 and Update does the rest.
  if (m_motionBlurCurrent > target) {
    m_motionBlurCurrent -= kMotionBlurStep;
  } else {
    m_motionBlurCurrent = target;
  }
  m_motionBlurCurrent = std::max(m_motionBlurCurrent, 0.0f);
  // More blur means a smaller factor: 0.3 gives 0.7, while 0.98 would give 0.02 and is raised to
  // 0.05.
  const float blurFactor = std::max(1.0f - m_motionBlurCurrent, kMinBlurFactor);
  glow->SetValue("blurFactor", &blurFactor, sizeof blurFactor);
  glow->CommitChanges();
}

// ---- colours

ColorPalette* GraphicsManager::SetColorScheme(const std::string& handle) {
  ColorPalette* palette = m_resources.palettes.Get(handle);
  // An unknown handle leaves the scheme as it was, and the caller sees null. The scheme is a plain
  // pointer to a palette of the registry, so that palette has to outlive its use here.
  if (palette) m_colorScheme = palette;
  return palette;
}

platform::math::Vec4& GraphicsManager::PickPaletteColor(platform::math::Vec4& out) {
  const ColorPalette* scheme = m_colorScheme;
  // A gradient needs both of its end colours, a plain palette at least one. Falling back to white
  // also keeps the modulo below from dividing by zero.
  const size_t needed = scheme && scheme->gradient ? 2 : 1;
  if (!scheme || scheme->colors.size() < needed) {
    out = platform::math::Vec4(1.0f);
    return out;
  }
  if (!scheme->gradient) {
    out = scheme->colors[g_Random.NextUInt() % scheme->colors.size()];
    return out;
  }
  const platform::math::Vec4& low = scheme->colors[0];
  const platform::math::Vec4& high = scheme->colors[1];
  // Each channel takes its own random draw, so the colour can lie anywhere between the two ends
  // channel by channel, not just on the straight blend. Red from 0.2 to 0.6 with a draw of 0.5
  // gives 0.4.
  for (int channel = 0; channel < 3; ++channel) {
    out[channel] = low[channel] + (high[channel] - low[channel]) * NextFloat();
  }
  out.a = 1.0f;
  return out;
}

// Switches the scheme for a single pick. With an unknown handle the pick comes from the scheme
// already set.
platform::math::Vec4& GraphicsManager::PickColorFromScheme(platform::math::Vec4& out, const std::string& handle) {
  ColorPalette* previous = m_colorScheme;
  SetColorScheme(handle);
  PickPaletteColor(out);
  // Assigned directly, as the previous scheme may be null, which SetColorScheme can't set.
  m_colorScheme = previous;
  return out;
}

// ---- background markers

namespace {

// The marker kind of a draw k (0 to 99); some kinds draw a larger size.
void ChooseMarkerKind(TrendDesc& desc, uint32_t k, bool usePalette) {
  struct Band {
    uint32_t from;
    uint32_t kind;
    bool large;
  };
  // Ordered from the highest start down, so the first band that k reaches is the right one: 70
  // passes over 94 to 76 and stops at 61, kind 4 with a large size. The band from 0 catches
  // whatever is left.
  static const Band kBands[] = {{94, 6, false}, {91, 1, false}, {86, 1, false}, {81, 7, false},
                                {76, 5, false}, {61, 4, true},  {46, 3, true},  {41, 10, false},
                                {21, 9, false}, {13, 7, false}, {8, 2, false},  {0, 0, false}};
  for (const Band& band : kBands) {
    if (k < band.from) continue;
    desc.kind = band.kind;
    // Told apart by its start, because kind 1 appears in two bands. Draws 86 to 90 never flicker
    // and become kind 11 without the palette.
    if (band.from == 86) {
      if (!usePalette) desc.kind = 11;
      desc.flicker = false;
    }
    // Replaces the size of 0.5 to 2.5 with one of 1 to 13. The extra draw moves the random
    // sequence on for the markers that follow.
    if (band.large) desc.size = NextFloat() * 12.0f + 1.0f;
    return;
  }
}

}  // namespace

// The random draws come in a fixed order, so a seed gives the same markers.
void GraphicsManager::ScatterTrends(const std::string& frameName, int32_t count, float width, float height,
                                    bool usePalette) {
  if (!m_overlay || !m_overlay->SetCurrentFrame(frameName) || count < 1) return;
  // Leaves a margin of 50 on each side: a width of 800 puts x between 50 and 750.
  const float usableWidth = width - 100.0f, usableHeight = height - 100.0f;
  for (int32_t i = 0; i < count; ++i) {
    TrendDesc desc;
    desc.phaseLength = NextFloat() * 4.0f + 2.0f;
    // The first draw goes to y and the second to x; swapping them would move the markers of a
    // given seed.
    const float a = NextFloat(), b = NextFloat();
    desc.x = b * usableWidth + 50.0f;
    desc.y = a * usableHeight + 50.0f;
    desc.size = 2.0f * NextFloat() + 0.5f;
    desc.flicker = g_Random.NextUInt() % 30 == 0;
    desc.countParam = g_Random.NextUInt() % 6 + 3;
    desc.angle = NextFloat() * 6.28f;
    // A palette pick uses one draw for a plain palette and three for a gradient, so the kind of
    // scheme also affects the draws after it.
    if (usePalette) {
      PickPaletteColor(desc.color);
    } else {
      desc.color = platform::math::Vec4(1.0f);
    }
    ChooseMarkerKind(desc, g_Random.NextUInt() % 100, usePalette);
    m_overlay->AddTrend(desc);
  }
}

void GraphicsManager::SetTrendWhore(bool on) {
  m_backgroundMarkersOff = !on;
  // Switching off also expires the markers already shown; switching on shows none until the clock
  // reaches its next whole second.
  if (!on && m_overlay) m_overlay->ExpireFrame(kBackFrame);
}

// ---- fade and frame clear

void GraphicsManager::DrawFade(float dt) {
  // No value means there is no fade to draw in this frame.
  const std::optional<float> alpha = m_fade.Advance(dt);
  if (!alpha) return;
  m_fade.color.a = *alpha;
  const TextureFrames* white = m_resources.textures.Get(kFadeTexture);
  if (!white || white->FrameCount() == 0 || !m_sprite) return;
  const platform::math::Viewport& viewport = m_device.GetViewport();
  // With the depth test off the fade covers the scene whatever depths were drawn. Afterwards the
  // test is switched on, not put back to an earlier state.
  m_device.SetDepthTest(false);
  m_sprite->Begin(0);
  m_sprite->SetTransform(MakeScaleMatrix(static_cast<float>(viewport.width), static_cast<float>(viewport.height), 1.0f));
  m_sprite->Draw(white->GetFrame(0), nullptr, nullptr, nullptr, platform::math::ColorToArgb(m_fade.color));
  m_sprite->End();
  m_device.SetDepthTest(true);
}

// Ends with the caller's target bound again and cleared too, so this belongs before the frame's
// drawing.
void GraphicsManager::ClearAllTargets() {
  platform::gfx::RenderTarget* saved = m_device.GetRenderTarget();
  const bool depthBuffer = m_device.IsDepthBufferEnabled();
  m_device.SetDepthBufferEnabled(false);
  m_resources.renderTargets.ForEach([this](const std::string&, const RenderTarget& target) {
    if (!target.target) return;
    m_device.SetRenderTarget(target.target.get());
    // The named targets start fully transparent and only their colour is cleared, with the depth
    // buffer off.
    m_device.Clear(platform::gfx::kClearTarget, 0x00000000u);
  });
  // Has to come back before the next loop, whose clears include depth. The scene and trail targets
  // start as opaque black, unlike the named ones.
  m_device.SetDepthBufferEnabled(depthBuffer);
  for (platform::gfx::RenderTarget* target : {m_sceneTargets[0].get(), m_sceneTargets[1].get(), m_trailTarget.get()}) {
    if (!target) continue;
    m_device.SetRenderTarget(target);
    m_device.Clear(platform::gfx::kClearTarget | platform::gfx::kClearDepth, 0xFF000000u, 1.0f);
  }
  m_device.SetRenderTarget(saved);
  m_device.Clear(platform::gfx::kClearTarget | platform::gfx::kClearDepth, 0x00000000u, 1.0f);
}
