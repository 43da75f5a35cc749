// The screen-space passes: the sprite layer and screen-space lists, star
// particles, the cursor, the halos of the fading copies and the texts, each
// through the one sprite batch, after the glow chain so that none is blurred.
#include "graphics/ScreenDrawing.h"

#include "graphics/CGraphics.h"
#include "graphics/CText.h"
#include "graphics/EmitterComponent.h"
#include "graphics/GraphicsManager.h"
#include "graphics/GraphicsMath.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/SpriteBatch.h"
#include "platform/math/Color.h"

#include <algorithm>
#include <string_view>

namespace {

// Looked up in the texture registry by this name. DrawHalos draws nothing while it is not
// registered or has no first frame.
constexpr const char* kHaloTexture = "halo";
// A focus line shown whole; no step of the text makes one, but it is drawn.
constexpr uint32_t kFocusShown = 1;
// Multiplies the text's own alpha, so a text at alpha 0.5 casts a shadow at 0.35. Focus lines
// don't use it: their shadows take the alpha computed for the line.
constexpr float kShadowAlpha = 0.7f;

// Row 3 holds the translation because vectors are rows multiplied from the left, as in world *
// view * projection.
void SetTranslation(platform::math::Mat4& m, float x, float y) {
  m(3, 0) = x;
  m(3, 1) = y;
}

// Writes the diagonal alone, so a translation already in the matrix survives.
void SetScale(platform::math::Mat4& m, float sx, float sy) {
  m(0, 0) = sx;
  m(1, 1) = sy;
}

// count characters of the text from start (clamped to the text).
std::string_view Characters(const std::string& text, uint32_t start, uint32_t count) {
  // A view into the text, not a copy, so the text must outlive it. The start test is needed
  // because substr throws when start lies past the end; a count that runs past the end is cut
  // short by substr itself.
  const std::string_view all(text);
  return start < all.size() ? all.substr(start, count) : std::string_view();
}

}  // namespace

uint32_t SpriteColor(const platform::math::Vec4& color, float alphaFactor) {
  platform::math::Vec4 drawn = color;
  drawn.a *= alphaFactor;
  return platform::math::ColorToArgb(drawn);
}

// The x bound alone decides whether there are bounds. An 800 x 600 viewport gives (0, 0, 799,
// 599); bounds of 200.7 x 50.2 are truncated to 200 x 50.
platform::gfx::Rect TextLayoutRect(const platform::math::Vec2& bounds, const platform::math::Viewport& viewport) {
  if (bounds.x == -1.0f) return {0, 0, viewport.width - 1, viewport.height - 1};
  return {0, 0, static_cast<int32_t>(bounds.x), static_cast<int32_t>(bounds.y)};
}

// The offset grows with the distance from the screen's origin: a text at (100, 50) has its shadow
// at (102, 51), and one at (0, 0) has it exactly underneath.
platform::math::Mat4 DropShadowTransform(const platform::math::Mat4& transform) {
  platform::math::Mat4 shadow = transform;
  SetTranslation(shadow, transform(3, 0) * 1.02f, transform(3, 1) * 1.02f);
  return shadow;
}

std::array<platform::math::Vec2, 4> FocusGhostPositions(const FocusLine& line, float t) {
  const float ox = line.width * (1.0f - t) * 0.5f, oy = line.height * (1.0f - t) * 0.5f;
  return {{{line.x + ox, line.y + oy}, {line.x + ox, line.y - oy}, {line.x - ox, line.y + oy}, {line.x - ox, line.y - oy}}};
}

// ---- sprites

void GraphicsManager::DrawSprites(const std::vector<CGraphics*>& layer, float alphaFactor) {
  // End is reached only after a successful Begin, and DrawSprite relies on its caller having
  // opened the batch.
  if (!m_sprite || !m_sprite->Begin(0)) return;
  for (const CGraphics* component : layer) DrawSprite(*component, alphaFactor, false);
  m_sprite->End();
}

void GraphicsManager::DrawSpriteList(const DrawList& list, float alphaFactor) {
  if (!m_sprite || !m_sprite->Begin(0)) return;
  for (const CGraphics* component : list.members) DrawSprite(*component, alphaFactor, false);
  m_sprite->End();
}

// Its texture's frame at its holder's current frame, placed by its world
// matrix (pixels). A hidden one is drawn only when asked (the cursor).
void GraphicsManager::DrawSprite(const CGraphics& component, float alphaFactor, bool evenHidden) {
  const MeshHolder* holder = component.GetHolder();
  // The kind must be tested before the cast below, since only a texture holder is a TexHolder.
  if (!holder || holder->GetKind() != MESH_HOLDER_TEXTURE || (!component.IsVisible() && !evenHidden)) return;
  const platform::gfx::Texture* texture = m_resources.HolderTexture(*static_cast<const TexHolder*>(holder));
  if (!texture) return;
  // The transform is state of the shared batch and stays set for later draws, so each sprite sets
  // its own first.
  m_sprite->SetTransform(component.GetWorldMatrix());
  m_sprite->Draw(texture, nullptr, nullptr, nullptr, SpriteColor(holder->color, alphaFactor));
}

void GraphicsManager::DrawScreenSprites() {
  if (!m_sprite || !m_sprite->Begin(0)) return;
  m_device.SetDepthWrite(false);
  for (const auto& [id, emitter] : m_drawLists.GetMap(EmitterDrawMap::Sprite)) {
    emitter->DrawStarParticles(*m_sprite, m_particleTextures);
  }
  m_device.SetDepthWrite(true);
  // Drawn even when hidden and with factor 1, so no layer's fading reaches the cursor. A name that
  // matches no component draws none.
  if (const CGraphics* cursor = m_GraphicsComponents.Get(m_drawLists.GetCursorName())) DrawSprite(*cursor, 1.0f, true);
  DrawHalos();
  m_sprite->End();
}

// A halo is centred on its copy and drawn at twice the texture's size,
// fading with the copy's alpha.
void GraphicsManager::DrawHalos() {
  const TextureFrames* halo = m_resources.textures.Get(kHaloTexture);
  const platform::gfx::Texture* texture = halo ? halo->FrameOrNull(0) : nullptr;
  if (!texture) return;
  const platform::math::Viewport& viewport = m_device.GetViewport();
  for (const FadingCopies::Entry& entry : m_fadingCopies.Entries()) {
    const CGraphics* owner = FindLiveGraphics(entry.copy.ownerId);
    if (!owner) continue;
    const platform::math::Vec3 screen = ProjectToScreen(m_camera, viewport, owner->GetPosition() + entry.copy.offset);
    platform::math::Mat4 transform = MakeScaleMatrix(2.0f, 2.0f, 1.0f);
    // Scaled by 2, the sprite spans twice the texture's size from its corner, so stepping back by
    // one full width and height centres it. A 64 pixel wide texture at screen x 400 runs from 336
    // to 464.
    SetTranslation(transform, screen.x - static_cast<float>(texture->Width()), screen.y - static_cast<float>(texture->Height()));
    m_sprite->SetTransform(transform);
    m_sprite->Draw(texture, nullptr, nullptr, nullptr, platform::math::ColorToArgb(entry.copy.color));
  }
}

// ---- texts

void GraphicsManager::DrawTexts() {
  if (!m_sprite || !m_sprite->Begin(0)) return;
  const platform::math::Viewport viewport = m_device.GetViewport();
  m_TextComponents.ForEach([&](const std::string&, const CText& text) {
    if (!text.IsVisible()) return;
    // A text in focus mode is laid out line by line from its FocusLines, so the caret and word
    // wrapping below don't apply to it.
    if (text.IsFocusActive()) {
      DrawFocusText(text, viewport);
      return;
    }
    platform::gfx::Font* font = m_resources.fonts.Get(text.GetFontHandle());
    if (!font) return;
    platform::math::Mat4 transform;
    text.applyAnchor(transform);
    const std::string& characters = text.GetText();
    // The caret limits how much is shown: with the caret at 4, a ten-character text shows its
    // first four. The minimum keeps a caret beyond the end from reading past the characters.
    const int count = static_cast<int>(std::min<size_t>(text.GetCaret(), characters.size()));
    platform::gfx::Rect rect = TextLayoutRect(text.GetBounds(), viewport);
    if (text.HasDropShadow()) {
      // The shadow goes first so that the text covers it; both use the same rectangle and count,
      // so they wrap alike.
      m_sprite->SetTransform(DropShadowTransform(transform));
      const platform::math::Vec4 shadow(0.0f, 0.0f, 0.0f, text.GetColor().a * kShadowAlpha);
      font->DrawText(m_sprite.get(), characters, count, &rect, platform::gfx::kTextWordBreak,
                     platform::math::ColorToArgb(shadow));
    }
    m_sprite->SetTransform(transform);
    font->DrawText(m_sprite.get(), characters, count, &rect, platform::gfx::kTextWordBreak,
                   platform::math::ColorToArgb(text.GetColor()));
  });
  m_sprite->End();
}

// Each line shows its characters: growing in, with four ghosts converging
// on it, then holding and fading out.
void GraphicsManager::DrawFocusText(const CText& text, const platform::math::Viewport& viewport) {
  // Runs inside the Begin and End of DrawTexts and must not open the batch again.
  platform::gfx::Font* font = m_resources.fonts.Get(text.GetFontHandle());
  if (!font || !m_sprite) return;
  platform::math::Mat4 transform;
  text.applyAnchor(transform);
  // The same 2 % offset as DropShadowTransform, taken from the anchor's translation. It must be
  // read here, because the draw lambda overwrites that translation with each line's position.
  const float dx = 0.02f * transform(3, 0), dy = 0.02f * transform(3, 1);
  platform::gfx::Rect rect = TextLayoutRect(text.GetBounds(), viewport);
  const platform::math::Vec4& color = text.GetColor();
  // Index of the current line's first character in the whole text; the lambda reads it by
  // reference.
  uint32_t start = 0;
  auto draw = [&](const FocusLine& line, float x, float y, const platform::math::Vec4& rgba) {
    SetTranslation(transform, x, y);
    m_sprite->SetTransform(transform);
    font->DrawText(m_sprite.get(), Characters(text.GetText(), start, line.count), static_cast<int>(line.count), &rect,
                   0, platform::math::ColorToArgb(rgba));
  };
  for (const FocusLine& line : text.GetLines()) {
    if (line.state == FocusLine::GROWING) {
      // Progress through the growing step. A step time of 0 counts as finished, which avoids the
      // division.
      const float t = text.GetStepTime() > 0.0f ? line.clock / text.GetStepTime() : 1.0f;
      if (text.HasDropShadow()) draw(line, line.x + dx, line.y + dy, {0.0f, 0.0f, 0.0f, t});
      SetScale(transform, line.scaleX, line.scaleY);
      // The ghosts are the line's only coloured copies while it grows: transparent and apart at t
      // = 0, opaque and coinciding at t = 1.
      for (const platform::math::Vec2& ghost : FocusGhostPositions(line, t)) {
        draw(line, ghost.x, ghost.y, {color.r, color.g, color.b, t});
      }
    } else if (line.state == kFocusShown || line.state == FocusLine::HOLDING) {
      // Reaches 0 after two step times: with a step of 0.5 s, a clock of 0.25 gives 0.75 and a
      // clock of 1.0 gives 0.
      const float fading = text.GetStepTime() > 0.0f ? 1.0f - line.clock / (2.0f * text.GetStepTime()) : 0.0f;
      const float a = line.state == kFocusShown ? 1.0f : fading;
      SetScale(transform, text.GetScale().x, text.GetScale().y);
      if (text.HasDropShadow()) draw(line, line.x + dx, line.y + dy, {0.0f, 0.0f, 0.0f, a});
      draw(line, line.x, line.y, {color.r, color.g, color.b, a});
    }
    // Outside the state tests, so lines not drawn yet still use up their characters. After lines
    // of 5 and 7 characters, the third starts at 12.
    start += line.count;
  }
}
