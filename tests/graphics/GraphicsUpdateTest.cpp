// The graphics manager's frame update, beat pulse, colour picks, marker
// scatter, screen fade and frame clear.
#include "core/MersenneTwister.h"
#include "graphics/ColorPalette.h"
#include "graphics/GraphicsManagerFixture.h"
#include "platform/gfx/Resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using platform::math::Vec4;
using qortest::GraphicsManagerTest;

// An overlay that keeps what the manager asks of it.
class FakeOverlay : public BeatOverlay {
 public:
  void Init() override { ++inits; }
  // Zero is the success value, so the manager carries on as if a line had been made.
  int CreateLine(platform::gfx::SpriteBatch*) override { return 0; }
  void ReleaseLine() override {}
  void Update(float) override { ++updates; }
  void OnBeat() override { ++beats; }
  // Accepts two frame names and refuses others without changing the current one, which lets a test
  // see how the manager treats an unknown frame.
  bool SetCurrentFrame(const std::string& name) override {
    if (name != "_back" && name != "_front") return false;
    current = name;
    return true;
  }
  // Stores the frame selected at the time of the call next to the description, because the manager
  // picks the frame first and then adds markers to it.
  void AddTrend(const TrendDesc& desc) override { added.push_back({current, desc}); }
  void ExpireFrame(const std::string& name) override { expired.push_back(name); }

  struct Added {
    std::string frame;
    TrendDesc desc;
  };
  int inits = 0, updates = 0, beats = 0;
  std::string current;
  std::vector<Added> added;
  std::vector<std::string> expired;
};

class GraphicsUpdateTest : public GraphicsManagerTest {
 protected:
  // The base set-up comes first because it provides the manager. The raw pointer is taken before
  // the move: the manager owns the overlay from then on, and the tests just look at it.
  void SetUp() override {
    GraphicsManagerTest::SetUp();
    MakeDrawLists();
    auto made = std::make_unique<FakeOverlay>();
    overlay = made.get();
    manager->AttachOverlay(std::move(made));
  }
  float BlurFactor() {
    // Stays at -1 if the effect has no such value, so a failed read cannot pass for a real factor.
    // The effects have to be loaded before this is called.
    float value = -1.0f;
    manager->Resources().GetEffect("glow")->GetValue("blurFactor", &value, sizeof value);
    return value;
  }
  void AddPalette(const std::string& handle, std::vector<Vec4> colors, bool gradient) {
    auto palette = std::make_unique<ColorPalette>();
    palette->colors = std::move(colors);
    palette->gradient = gradient;
    // A failing ASSERT leaves this helper but not the test that called it, so callers go on and
    // check the result themselves.
    ASSERT_EQ(manager->Resources().palettes.RegisterObject(std::move(palette), handle), 0);
  }

  FakeOverlay* overlay = nullptr;
};

TEST_F(GraphicsUpdateTest, MotionBlurJumpsUpAndStepsDown) {
  manager->SetMotionBlur(0.5f);  // no "glow" yet: nothing
  EXPECT_FLOAT_EQ(manager->GetMotionBlurTarget(), 0.0f);
  manager->Resources().LoadEffects();
  ASSERT_NE(manager->Resources().GetEffect("glow"), nullptr);

  // A rise takes effect within the call, with no update needed, and the three updates below leave
  // it at its target.
  manager->SetMotionBlur(0.5f);
  EXPECT_FLOAT_EQ(manager->GetMotionBlur(), 0.5f);
  EXPECT_FLOAT_EQ(BlurFactor(), 0.5f);
  for (int i = 0; i < 3; ++i) manager->Update(0.016f);
  EXPECT_FLOAT_EQ(manager->GetMotionBlur(), 0.5f);

  manager->SetMotionBlur(0.2f);
  // Lowering the target already takes one step of 0.01, from 0.50 to 0.49, before the next update.
  EXPECT_NEAR(manager->GetMotionBlur(), 0.49f, 1e-6f);
  int frames = 0;
  float previous = manager->GetMotionBlur();
  // From 0.49 to 0.20 there are 29 steps of 0.01. Float rounding may add or lose one, hence the
  // range of 28 to 30 below. The limit of 100 ends the loop if the blur stops falling.
  while (manager->GetMotionBlur() > 0.2f && frames < 100) {
    manager->Update(0.016f);
    EXPECT_NEAR(previous - manager->GetMotionBlur(), 0.01f, 1e-5f);
    previous = manager->GetMotionBlur();
    ++frames;
  }
  EXPECT_GE(frames, 28);
  EXPECT_LE(frames, 30);
  EXPECT_GT(manager->GetMotionBlur(), 0.19f);
  // Once at or just under the target, a further update changes nothing, so the value does not
  // creep on downwards.
  manager->Update(0.016f);
  EXPECT_FLOAT_EQ(manager->GetMotionBlur(), previous);

  manager->SetMotionBlur(1.0f);
  // The effect's factor runs against the blur: a blur of 0.5 gives 0.5, but full blur gives 0.05
  // and not zero.
  EXPECT_FLOAT_EQ(BlurFactor(), 0.05f);
}

TEST_F(GraphicsUpdateTest, AFadingCopyLivesFiveUpdatesWhileItsOwnerLives) {
  CGraphics* owner = MakeGraphics("m", GRAPHICS_STATIC_MESH, 0);
  CGraphics* doomed = MakeGraphics("m", GRAPHICS_STATIC_MESH, 0);
  ASSERT_TRUE(owner && doomed);
  FadingCopy copy;
  copy.ownerId = owner->GetID();
  manager->AddFadingCopy(copy);
  // The copy refers to its owner by id, so the manager can find that the owner is gone without
  // touching its memory.
  copy.ownerId = doomed->GetID();
  manager->AddFadingCopy(copy);
  manager->DestroyComponent(doomed);
  // Destruction is completed here, so the first update below already drops the second copy and
  // leaves one entry.
  Flush();
  // Alpha falls by 0.2 per update whatever the frame time. The fifth update would bring it to 0,
  // and the copy is removed instead.
  const float alphas[] = {0.8f, 0.6f, 0.4f, 0.2f};
  for (float alpha : alphas) {
    manager->Update(0.016f);
    ASSERT_EQ(manager->GetFadingCopies().Entries().size(), 1u);
    EXPECT_NEAR(manager->GetFadingCopies().Entries()[0].copy.color.a, alpha, 1e-5f);
  }
  manager->Update(0.016f);
  EXPECT_TRUE(manager->GetFadingCopies().Empty());
}

TEST_F(GraphicsUpdateTest, BackgroundMarkersAreScatteredAtEachWholeSecond) {
  // The clock passes seconds 1, 2 and 3 here, but the markers are switched off.
  manager->Update(3.99f);
  EXPECT_TRUE(overlay->added.empty());  // off at start
  manager->SetTrendWhore(true);
  // Crossing second 4 adds one batch of five. The step to 4.5 below crosses no whole second and
  // adds none.
  manager->Update(0.02f);  // 3.99 -> 4.01
  ASSERT_EQ(overlay->added.size(), 5u);
  for (const FakeOverlay::Added& marker : overlay->added) EXPECT_EQ(marker.frame, "_back");
  manager->Update(0.49f);  // 4.01 -> 4.5
  EXPECT_EQ(overlay->added.size(), 5u);
  manager->SetTrendWhore(false);
  // Switching off expires the back frame at once, without waiting for an update. The next step,
  // 4.5 to 5.5, crosses second 5 and still adds nothing.
  EXPECT_EQ(overlay->expired, (std::vector<std::string>{"_back"}));
  manager->Update(1.0f);
  EXPECT_EQ(overlay->added.size(), 5u);
}

TEST_F(GraphicsUpdateTest, ScatteredMarkersStayInsideTheScreenAndTheirRanges) {
  // Kind 8 is left out on purpose: a scattered marker of that kind fails the test.
  const std::set<uint32_t> kinds = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11};
  for (bool usePalette : {true, false}) {
    overlay->added.clear();
    // The same seed is used for both passes, which makes a failure repeatable.
    g_Random.Seed(7);
    manager->ScatterTrends("_front", 400, 640.0f, 480.0f, usePalette);
    ASSERT_EQ(overlay->added.size(), 400u);
    bool sawLargeSize = false;
    for (const FakeOverlay::Added& marker : overlay->added) {
      const TrendDesc& d = marker.desc;
      EXPECT_EQ(marker.frame, "_front");
      // A border of 50 is kept on each side: 640 - 50 = 590 across and 480 - 50 = 430 down.
      EXPECT_TRUE(d.x >= 50.0f && d.x <= 590.0f && d.y >= 50.0f && d.y <= 430.0f) << d.x << ", " << d.y;
      EXPECT_TRUE(d.phaseLength >= 2.0f && d.phaseLength <= 6.0f);
      EXPECT_TRUE(d.countParam >= 3 && d.countParam <= 8);
      EXPECT_EQ(kinds.count(d.kind), 1u) << d.kind;
      EXPECT_TRUE(d.target.empty() && d.texture.empty());
      // Kinds 3 and 4 can be larger than 2.5. One such marker among the 400 is enough to show that
      // the wider range is in use.
      if (d.kind == 3 || d.kind == 4) sawLargeSize |= d.size > 2.5f;
      if (!usePalette) {
        // Without the palette the colour is plain white. With it, kind 11 must not turn up.
        EXPECT_EQ(d.color, Vec4(1.0f));
      } else {
        EXPECT_NE(d.kind, 11u);
      }
    }
    EXPECT_TRUE(sawLargeSize);
  }
  overlay->added.clear();
  // A count of zero and a frame name that the overlay refuses both leave it without new markers.
  // The refusal matters because the markers would otherwise land in the frame selected before.
  manager->ScatterTrends("_front", 0, 640.0f, 480.0f, true);
  manager->ScatterTrends("door", 5, 640.0f, 480.0f, true);  // no such frame
  EXPECT_TRUE(overlay->added.empty());
}

TEST_F(GraphicsUpdateTest, SpentEmittersGoAfterTheWalkUnlessSuicidal) {
  qortest::FakeEmitterArgList spent, suicidal, lasting;
  spent.spentAfterUpdates = 1;
  suicidal.spentAfterUpdates = 1;
  suicidal.suicidal = true;
  qortest::FakeEmitter* a = MakeEmitter(spent);
  qortest::FakeEmitter* b = MakeEmitter(suicidal);
  qortest::FakeEmitter* c = MakeEmitter(lasting);
  ASSERT_TRUE(a && b && c);
  // The handle is copied now because the emitter must not be read after the flush further down.
  const std::string handleA = a->GetHandle();
  manager->Update(0.016f);
  EXPECT_EQ(a->updates, 1);
  EXPECT_EQ(c->updates, 1);  // the walk went on past the spent one
  // The spent emitter is out of the registry as soon as the update ends, yet its counters could
  // still be read above, since the object lives until the flush.
  EXPECT_EQ(manager->Emitters().Get(handleA), nullptr);
  Flush();
  for (int i = 0; i < 10; ++i) manager->Update(0.016f);
  EXPECT_EQ(manager->Emitters().Get(b->GetHandle()), b);
  EXPECT_EQ(manager->Emitters().Get(c->GetHandle()), c);
  // One update before the flush and ten after it make 11. The suicidal emitter was spent after the
  // first but stays registered and keeps being updated.
  EXPECT_EQ(b->updates, 11);
}

// Writes the beat's strength into the scale, where the test can read it back. The cast holds
// because the hook is set on a CGraphics.
void RecordBeat(float value, Component* component, ComponentHookData*) {
  static_cast<CGraphics*>(component)->SetScale(platform::math::Vec3(value));
}

TEST_F(GraphicsUpdateTest, ABeatReachesBeatHooksEmittersAndTheOverlay) {
  CGraphics* hooked = MakeGraphics("m", GRAPHICS_STATIC_MESH, 0);
  CGraphics* plain = MakeGraphics("m", GRAPHICS_STATIC_MESH, 0);
  qortest::FakeEmitter* emitter = MakeEmitter({});
  ASSERT_TRUE(hooked && plain && emitter);
  hooked->SetBeatFunction(RecordBeat);
  manager->OnBeat(0.5f);
  EXPECT_EQ(hooked->GetScale(), platform::math::Vec3(0.5f));
  // The component without a beat hook keeps its scale of 1.
  EXPECT_EQ(plain->GetScale(), platform::math::Vec3(1.0f));
  EXPECT_EQ(emitter->beats, 1);
  EXPECT_EQ(overlay->beats, 1);
}

TEST_F(GraphicsUpdateTest, EveryFrameUntilTheFirstRenderStartsAFadeIn) {
  manager->Update(0.016f);
  EXPECT_TRUE(manager->GetFade().active);
  EXPECT_TRUE(manager->GetFade().fadeIn);
  EXPECT_FLOAT_EQ(manager->GetFade().duration, 0.3f);
  // Ends the first-frame state by hand. While it lasts, an update starts the fade again, so the
  // fade could not run out.
  manager->SetFirstFrame(false);
  // One step of 0.3 uses up the whole duration. The update after it must not start another fade.
  manager->DrawFade(0.3f);
  manager->Update(0.016f);
  EXPECT_FALSE(manager->GetFade().active);
}

TEST_F(GraphicsUpdateTest, TheClockAndItsSharedParameterFollowTheFrames) {
  manager->CommonParams().Build(640, 480);
  manager->Resources().LoadEffects();
  manager->Update(0.25f);
  manager->Update(0.25f);
  EXPECT_DOUBLE_EQ(manager->GetClock(), 0.5);
  // The clock is a double and the shared parameter a float; 0.25 + 0.25 is exact in both.
  EXPECT_FLOAT_EQ(manager->CommonParams().Find(PARAM_TIME)->value[0], 0.5f);
  float half = 0.0f;
  ASSERT_TRUE(manager->Resources().GetEffect("default")->GetValue("halfClearValue", &half, sizeof half));
  // With sin(0.25) at about 0.247, the bracket is about 0.749 and the value about 0.251. Since a
  // sine stays within -1 and 1, this formula moves between 0.1 and 0.5.
  EXPECT_FLOAT_EQ(half, 1.0f - (0.7f + 0.2f * std::sin(0.25f)));
  EXPECT_EQ(overlay->updates, 2);
}

TEST_F(GraphicsUpdateTest, MeshSubsetTexturesAnimate) {
  auto storage = std::make_unique<StdMeshStorage>();
  TexHolder holder;
  // The holders are filled by hand with no texture record behind them. Two updates bring both to
  // index 2, the last of the three frames, so the walk covers the whole subset list and not just
  // its first entry.
  holder.frameCount = 3;
  holder.loop = true;
  storage->subsetTextures = {holder, holder};
  StdMeshStorage* mesh = storage.get();
  ASSERT_EQ(manager->Resources().meshes.RegisterObject(std::move(storage), "animated"), 0);
  manager->Update(0.016f);
  manager->Update(0.016f);
  EXPECT_EQ(mesh->subsetTextures[0].currentFrame, 2);
  EXPECT_EQ(mesh->subsetTextures[1].currentFrame, 2);
}

TEST_F(GraphicsUpdateTest, TheCameraLetsGoOfADestroyedTarget) {
  CGraphics* target = MakeGraphics("m", GRAPHICS_STATIC_MESH, 0);
  ASSERT_NE(target, nullptr);
  target->SetPosition({5.0f, 0.0f, 0.0f});
  // The camera is given the target's name, not a pointer. The lock holds while the component
  // exists, and the first update after its destruction releases it.
  manager->GetCamera().LockOnComponent(target->GetName(), 10.0f, {0.0f, 0.0f, 1.0f});
  manager->Update(0.016f);
  EXPECT_TRUE(manager->GetCamera().IsLocked());
  manager->DestroyComponent(target);
  Flush();
  manager->Update(0.016f);
  EXPECT_FALSE(manager->GetCamera().IsLocked());
}

struct PickCase {
  const char* what;
  std::vector<Vec4> colors;
  bool gradient;
};

TEST_F(GraphicsUpdateTest, PicksWithoutUsableColoursGiveWhiteAndDrawNothing) {
  Vec4 out(0.0f);
  EXPECT_EQ(manager->PickPaletteColor(out), Vec4(1.0f));  // no scheme at all
  const PickCase cases[] = {
      {"a palette without colours", {}, false},
      {"a gradient with one colour", {Vec4(0.5f)}, true},
  };
  for (const PickCase& c : cases) {
    AddPalette(c.what, c.colors, c.gradient);
    ASSERT_NE(manager->SetColorScheme(c.what), nullptr);
    // A copy of the generator taken before the pick. If the pick drew a number, the two would be
    // out of step and their next values would differ. This keeps seeded sequences the same whether
    // or not a palette is usable.
    MersenneTwister before = g_Random;
    out = Vec4(0.0f);
    EXPECT_EQ(manager->PickPaletteColor(out), Vec4(1.0f)) << c.what;
    EXPECT_EQ(g_Random.NextUInt(), before.NextUInt()) << c.what;
  }
}

TEST_F(GraphicsUpdateTest, PicksComeFromTheSchemeOrTheNamedPalette) {
  AddPalette("plain", {Vec4(0.1f, 0.2f, 0.3f, 0.4f)}, false);
  AddPalette("ramp", {Vec4(0.0f, 0.0f, 0.0f, 0.2f), Vec4(1.0f, 0.5f, 0.25f, 0.2f)}, true);
  Vec4 out;
  ASSERT_NE(manager->SetColorScheme("plain"), nullptr);
  EXPECT_EQ(manager->PickPaletteColor(out), Vec4(0.1f, 0.2f, 0.3f, 0.4f));
  // An unknown name returns null and leaves the earlier scheme in place.
  EXPECT_EQ(manager->SetColorScheme("nothing"), nullptr);
  EXPECT_EQ(manager->GetColorScheme(), manager->Resources().palettes.Get("plain"));
  // The point on the gradient is random, so the pick is repeated to test the bounds rather than
  // one value.
  for (int i = 0; i < 20; ++i) {
    manager->PickColorFromScheme(out, "ramp");
    // Both ends of the gradient have alpha 0.2, yet the result is opaque. The plain palette above
    // hands back its alpha of 0.4 unchanged.
    EXPECT_FLOAT_EQ(out.a, 1.0f);
    EXPECT_TRUE(out.r >= 0.0f && out.r <= 1.0f && out.g <= 0.5f && out.b <= 0.25f);
  }
  // Picking from a named palette does not make it the current scheme. An unknown name falls back
  // to that scheme, as the next line shows.
  EXPECT_EQ(manager->GetColorScheme(), manager->Resources().palettes.Get("plain"));
  EXPECT_EQ(manager->PickColorFromScheme(out, "nothing"), Vec4(0.1f, 0.2f, 0.3f, 0.4f));
}

TEST_F(GraphicsUpdateTest, TheFadeDrawsWithWhiteblockOverTheViewport) {
  // A duration of zero has to finish on the first step, with alpha at 1.
  manager->FadeOut(0.0f, {0.5f, 0.25f, 1.2f, 1.0f});
  const size_t drawsBefore = device.CountCalls("DrawUser");
  manager->DrawFade(0.016f);  // no "whiteblock": advanced, not drawn
  EXPECT_EQ(device.CountCalls("DrawUser"), drawsBefore);
  EXPECT_FLOAT_EQ(manager->GetFade().color.a, 1.0f);
  AddTexture("whiteblock", 1, 1);
  manager->FadeIn(0.5f);
  // Half of the 0.5 duration has passed, so the alpha of a fade-in has gone from 1 to 0.5.
  manager->DrawFade(0.25f);
  EXPECT_EQ(device.CountCalls("DrawUser"), drawsBefore + 1);
  EXPECT_FLOAT_EQ(manager->GetFade().color.a, 0.5f);
  // The depth test must be on again after the fade is drawn, or later drawing would ignore depth.
  EXPECT_TRUE(device.GetRenderStates().depthTest);
  // The step that ends the fade still draws, which makes two draws in total. The call after it
  // adds none.
  manager->DrawFade(0.25f);
  EXPECT_FALSE(manager->GetFade().active);
  manager->DrawFade(0.25f);  // over: nothing more
  EXPECT_EQ(device.CountCalls("DrawUser"), drawsBefore + 2);
}

TEST_F(GraphicsUpdateTest, ClearingTheTargetsAndSwappingTheScene) {
  ASSERT_EQ(manager->Resources().renderTargets.Load("", "door", LoadParam::Make<RenderTargetSize>(RenderTargetSize{8, 8})),
            0);
  platform::gfx::RenderTarget* door = manager->Resources().renderTargets.Get("door")->target.get();
  // The three targets are filled with opaque white first, so that the clearing shows in their
  // pixels.
  for (platform::gfx::RenderTarget* target : {door, manager->GetSceneTarget(), manager->GetTrailTarget()}) {
    device.SetRenderTarget(target);
    device.Clear(platform::gfx::kClearTarget, 0xFFFFFFFFu);
  }
  device.SetRenderTarget(nullptr);
  manager->ClearAllTargets();
  EXPECT_EQ(device.GetRenderTarget(), nullptr);
  platform::gfx::Image image;
  ASSERT_TRUE(device.ReadPixels(door, image));
  // A door target is cleared to transparent black, while the scene and trail targets below become
  // opaque black.
  EXPECT_EQ(image.ArgbAt(1, 1), 0x00000000u);
  for (platform::gfx::RenderTarget* target : {manager->GetSceneTarget(), manager->GetTrailTarget()}) {
    ASSERT_TRUE(device.ReadPixels(target, image));
    EXPECT_EQ(image.ArgbAt(1, 1), 0xFF000000u);
  }
  EXPECT_TRUE(device.IsDepthBufferEnabled());
  const uint8_t scene = manager->GetSceneIndex();
  manager->SwapSceneTarget();
  // The index is 0 or 1, so 1 - scene names the other target and a second swap returns to the
  // first.
  EXPECT_EQ(manager->GetSceneIndex(), 1 - scene);
  manager->SwapSceneTarget();
  EXPECT_EQ(manager->GetSceneIndex(), scene);
}

}  // namespace
