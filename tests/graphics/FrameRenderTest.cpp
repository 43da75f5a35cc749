// The order of a frame on the null device: which passes run, into which
// targets, with which techniques.
#include "graphics/GraphicsManager.h"

#include "effects/CParticleEmitter.h"
#include "graphics/PostProcessChain.h"
#include "graphics/RenderFixture.h"
#include "platform/gfx/Font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using qortest::FakeEmitter;
using qortest::FakeEmitterArgList;
using qortest::RenderTest;

class FrameOrderTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    manager->GetCamera().Cut({0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, 0.0f}, true);
  }
  std::string TextureLabel(const std::string& handle) {
    return Label(*manager->Resources().textures.Get(handle)->frames[0]);
  }
  // A texture was bound to a sampler during the frame.
  bool Bound(const std::string& label) const {
    return std::any_of(device.Calls().begin(), device.Calls().end(), [&](const platform::gfx::RecordedCall& call) {
      return call.name == "SetTexture" && call.label.size() > label.size() &&
             call.label.compare(call.label.size() - label.size(), label.size(), label) == 0 &&
             call.label[call.label.size() - label.size() - 1] == ' ';
    });
  }
  bool TargetSet(const platform::gfx::RenderTarget& target) const {
    const std::string label = Label(target);
    return std::any_of(device.Calls().begin(), device.Calls().end(), [&](const platform::gfx::RecordedCall& call) {
      return call.name == "SetRenderTarget" && call.label == label;
    });
  }
  FakeEmitter* Emitter(bool vizier, bool stars = false) {
    FakeEmitterArgList record;
    record.vizier = vizier;
    record.particleTextures = stars;
    return MakeEmitter(record);
  }
};

// With hide sprites set, the sprites, texts, the cursor, halos, star
// particles and the "_front" markers are not drawn; the "_back" markers and
// the fade still are.
TEST_F(FrameOrderTest, HideSpritesLeavesOnlyTheBackMarkersAndTheFade) {
  ASSERT_NE(MakeSprite("whitearrow"), nullptr);
  ASSERT_NE(MakeGraphics("cursor", GRAPHICS_TEXTURE, DRAW_LIST_CURSOR), nullptr);
  ASSERT_NE(MakeText("shown", "default"), nullptr);
  CGraphics* cube = MakeGraphics("cube", GRAPHICS_STATIC_MESH, DRAW_LIST_MAIN);
  ASSERT_NE(cube, nullptr);
  FadingCopy copy;
  copy.ownerId = cube->GetID();
  copy.batch = manager->Resources().batches.Get("particle");
  FakeEmitter* stars = Emitter(false, true);
  ASSERT_NE(stars, nullptr);
  const std::string atlas = Label(manager->Resources().fonts.Get("default")->Atlas());
  const std::vector<std::string> screenTextures = {TextureLabel("whitearrow"), TextureLabel("cursor"),
                                                   TextureLabel("halo"), atlas};

  for (bool hide : {true, false}) {
    SCOPED_TRACE(hide ? "hidden" : "shown");
    manager->hideSprites = hide;
    manager->AddFadingCopy(copy);
    overlay->calls.clear();
    stars->starDraws = 0;
    manager->FadeOut(0.0f, {0.0f, 0.0f, 0.0f, 1.0f});
    FrameAlone(0.016f);
    for (const std::string& texture : screenTextures) EXPECT_EQ(Bound(texture), !hide) << texture;
    EXPECT_EQ(stars->starDraws, hide ? 0 : 1);
    EXPECT_TRUE(Bound(TextureLabel("whiteblock")));  // the fade
    const std::vector<std::string> expected =
        hide ? std::vector<std::string>{"_back", "clear beat"}
             : std::vector<std::string>{"_back", "_front", "frames", "clear beat"};
    EXPECT_EQ(overlay->calls, expected);
  }
}

// Vizier emitters alone make no particle pass, and the trail picture is
// cleared every frame; with a particle emitter the pass runs and draws
// them both.
TEST_F(FrameOrderTest, OnlyVizierEmittersMeanNoParticlePass) {
  FakeEmitter* vizier = Emitter(true);
  ASSERT_NE(vizier, nullptr);
  for (int frame = 0; frame < 2; ++frame) {
    FrameAlone();
    EXPECT_EQ(DrawsWith(":halfClear:"), 0u);
    EXPECT_TRUE(TargetSet(*manager->GetTrailTarget()));  // cleared
  }
  EXPECT_EQ(vizier->queued, 0);

  FakeEmitter* particles = Emitter(false);
  ASSERT_NE(particles, nullptr);
  FrameAlone();
  EXPECT_EQ(DrawsWith(":halfClear:"), 1u);
  EXPECT_EQ(DrawsWith(":drawQuad:"), 1u);
  EXPECT_EQ(vizier->queued, 1);
  EXPECT_EQ(particles->queued, 1);
}

// A particle emitter's live particles are drawn into the trail picture as
// copies of the particle mesh.
TEST_F(FrameOrderTest, AnEmittersParticlesAreDrawnIntoTheTrail) {
  const float life[2] = {1000.0f, 0.0f};
  CParticleEmitterArgList record(nullptr, 0, life, PB_BURST, 100, 20.0f, nullptr, 0, 0, "particle", "");
  auto* emitter = dynamic_cast<CParticleEmitter*>(manager->CreateComponent(&record));
  ASSERT_NE(emitter, nullptr);
  Frame(0.016f);  // the first frame clears the trail picture
  FrameAlone(0.016f);
  ASSERT_GT(emitter->GetLiveCount(), 0u);
  EXPECT_GE(DrawsWith("batching.fx:unlit:"), 1u);
  EXPECT_EQ(DrawsWith(":drawQuad:"), 1u);
}

// The trails are laid over the scene from the trail picture alone: the
// scene is never bound while it is the target.
TEST_F(FrameOrderTest, TheTrailPassNeverSamplesTheSceneItDrawsInto) {
  ASSERT_NE(Emitter(false), nullptr);
  Frame();
  const platform::gfx::RenderTarget* scene = manager->GetSceneTarget();
  FrameAlone();
  ASSERT_EQ(DrawsWith(":drawQuad:"), 1u);
  platform::gfx::Effect& general = Effect("default");
  const platform::gfx::ShaderProgram* program = nullptr;
  for (uint32_t t = 0; t < general.TechniqueCount(); ++t) {
    if (general.TechniqueName(t) == "drawQuad") program = general.PassProgram(t, 0);
  }
  ASSERT_NE(program, nullptr);
  bool trailBound = false;
  for (uint32_t unit = 0; unit < program->SamplerCount(); ++unit) {
    EXPECT_NE(program->SamplerTexture(unit), &scene->Color()) << program->SamplerName(unit);
    trailBound |= program->SamplerTexture(unit) == &manager->GetTrailTarget()->Color();
  }
  EXPECT_TRUE(trailBound);
}

// List 4 (fading) is drawn with list 3 and never without it.
TEST_F(FrameOrderTest, TheFadingListIsDrawnOnlyWhileTheTerrainListIs) {
  ASSERT_NE(MakeGraphics("cube", GRAPHICS_STATIC_MESH, DRAW_LIST_TERRAIN), nullptr);
  CGraphics* fading = MakeGraphics("cube", GRAPHICS_STATIC_MESH, DRAW_LIST_TERRAIN);
  ASSERT_NE(fading, nullptr);
  fading->SetFading(true);
  ASSERT_EQ(manager->DrawLists().GetList(DRAW_LIST_FADING).members.size(), 1u);
  FrameAlone();
  EXPECT_EQ(DrawsWith("default.fx:simple:"), 4u);  // two cubes of two subsets
  manager->DrawLists().GetList(DRAW_LIST_TERRAIN).enabled = false;
  FrameAlone();
  EXPECT_EQ(DrawsWith("default.fx:simple:"), 0u);
}

// A named list with no members is skipped, and its target keeps its
// picture; with a member it is cleared and drawn.
TEST_F(FrameOrderTest, AnEmptyNamedListIsSkipped) {
  manager->DrawLists().CreateDrawList("mirror", false);
  LoadParam size = LoadParam::Make<RenderTargetSize>(RenderTargetSize{64.0f, 64.0f});
  ASSERT_EQ(manager->Resources().renderTargets.Load("", "mirror", std::move(size)), 0);
  const platform::gfx::RenderTarget& mirror = *manager->Resources().renderTargets.Get("mirror")->target;
  Frame();  // the first frame clears every target
  FrameAlone();
  EXPECT_FALSE(TargetSet(mirror));
  ASSERT_NE(MakeGraphics("cube", GRAPHICS_STATIC_MESH, DRAW_LIST_MAIN, 1, "default", "mirror"), nullptr);
  FrameAlone();
  EXPECT_TRUE(TargetSet(mirror));
  EXPECT_EQ(DrawsWith("default.fx:simple:"), 2u);
}

// A named list without a render target of its name is not drawn.
TEST_F(FrameOrderTest, ANamedListWithoutItsTargetIsSkipped) {
  manager->DrawLists().CreateDrawList("nowhere", false);
  ASSERT_NE(MakeGraphics("cube", GRAPHICS_STATIC_MESH, DRAW_LIST_MAIN, 1, "default", "nowhere"), nullptr);
  FrameAlone();
  EXPECT_EQ(DrawsWith("default.fx:simple:"), 0u);
}

// The texture-ratio switch draws the terrain with "simpleNoTint" and feeds
// the glow's smallest target back as "lastframe".
TEST_F(FrameOrderTest, TheTextureRatioSwitchChangesTheTerrainTechnique) {
  ASSERT_NE(MakeGraphics("cube", GRAPHICS_STATIC_MESH, DRAW_LIST_TERRAIN), nullptr);
  FrameAlone();
  EXPECT_EQ(DrawsWith(":simpleNoTint:"), 0u);
  manager->texRatioSwitch = true;
  FrameAlone();
  EXPECT_EQ(DrawsWith(":simpleNoTint:"), 2u);
  const PostProcessChain* glow = manager->Resources().postProcessChains.Get(kGlowChain);
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(Effect("default").GetTexture("lastframe"), glow->LastTargetTexture(manager->Resources().renderTargets));
}

// Each frame draws into the scene target the last one did not use, then
// runs the glow chain and combines it onto the back buffer.
TEST_F(FrameOrderTest, FramesAlternateSceneTargetsAndEndOnTheBackBuffer) {
  const platform::gfx::RenderTarget* first = manager->GetSceneTarget();
  FrameAlone();
  const platform::gfx::RenderTarget* second = manager->GetSceneTarget();
  EXPECT_NE(first, second);
  EXPECT_TRUE(TargetSet(*first));
  EXPECT_EQ(DrawsWith("blur.fx:downsample:"), 2u);
  EXPECT_EQ(DrawsWith("blur.fx:combine:"), 1u);
  EXPECT_EQ(device.GetRenderTarget(), nullptr);
  FrameAlone();
  EXPECT_TRUE(TargetSet(*second));
  EXPECT_EQ(manager->GetSceneTarget(), first);
}

// Without the "glow" chain the scene is still copied to the back buffer.
TEST_F(FrameOrderTest, WithoutTheGlowChainTheSceneIsCopied) {
  manager->Resources().postProcessChains.Unregister(kGlowChain);
  const platform::gfx::RenderTarget* scene = manager->GetSceneTarget();
  FrameAlone();
  EXPECT_EQ(DrawsWith("blur.fx:combine:"), 0u);
  EXPECT_TRUE(Bound(Label(scene->Color())));
}

// The first frame after a reset clears every target and fades in from black.
TEST_F(FrameOrderTest, TheFrameAfterADeviceResetClearsAndFadesIn) {
  Frame();
  Frame();
  EXPECT_FALSE(manager->GetFade().active);
  manager->OnLostDevice();
  device.ResizeBackBuffer(800, 600);
  manager->OnResetDevice();
  EXPECT_EQ(manager->GetSceneTarget()->Width(), 800);
  EXPECT_EQ(manager->Resources().renderTargets.Get("glow1")->target->Height(), 37);
  FrameAlone(0.1f);
  EXPECT_TRUE(manager->GetFade().active);
  EXPECT_TRUE(manager->GetFade().fadeIn);
  EXPECT_FALSE(manager->IsFirstFrame());
  EXPECT_TRUE(TargetSet(*manager->GetTrailTarget()));
}

}  // namespace
