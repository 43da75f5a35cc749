// Whole frames of the graphics manager on the real GL device (SDL's
// offscreen driver), started on the game's assets.
#include "graphics/GraphicsManager.h"

#include "Factory/StandardComponentFactory.h"
#include "effects/CParticleEmitter.h"
#include "graphics/CGraphics.h"
#include "graphics/CText.h"
#include "graphics/GraphicsManagerFixture.h"
#include "graphics/PostProcessChain.h"
#include "platform/gfx/GfxTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int Red(uint32_t argb) { return static_cast<int>((argb >> 16) & 0xff); }
int Green(uint32_t argb) { return static_cast<int>((argb >> 8) & 0xff); }
int Blue(uint32_t argb) { return static_cast<int>(argb & 0xff); }
int Sum(uint32_t argb) { return Red(argb) + Green(argb) + Blue(argb); }

using GlFrameBase = gfxtest::GlTestOfSize<320, 240>;

class GlFrameTest : public GlFrameBase {
 protected:
  void SetUp() override {
    GlFrameBase::SetUp();
    manager = qortest::StartGraphics(*device, std::make_unique<StandardComponentFactory>(), console);
    ASSERT_EQ(manager->Init(), 0);
    // Looking at the origin from 6 units in front of it.
    manager->GetCamera().Cut({0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, 0.0f}, true);
  }
  void TearDown() override {
    qortest::StopGraphics();
    GlFrameBase::TearDown();
  }
  // A frame as the game moves and renders it; the first one's fade-in from
  // black is over within the half second.
  platform::gfx::Image Frame(float dt = 0.5f) {
    manager->Update(dt);
    EXPECT_TRUE(device->BeginScene());
    manager->Render(0.0, dt);
    device->EndScene();
    platform::gfx::Image image = Read();
    gfxtest::KeepPicture(image);
    return image;
  }
  CGraphics* MakeGraphics(const std::string& handle, uint32_t kind, int32_t list, uint32_t cullMode = 1) {
    CGraphicsArgList record(nullptr, 0, handle, kind, list, cullMode, "default");
    return dynamic_cast<CGraphics*>(manager->CreateComponent(&record));
  }
  CGraphics* MakeSprite(const std::string& texture, float x, float y, float scale) {
    CGraphics* sprite = MakeGraphics(texture, GRAPHICS_TEXTURE, DRAW_LIST_SPRITES);
    if (!sprite) return nullptr;
    sprite->SetPosition({x, y, 0.0f});
    sprite->SetSpriteScale(scale, scale, SPRITE_ANCHOR_TOP_LEFT);
    return sprite;
  }

  DebugConsole console;
  GraphicsManager* manager = nullptr;
};

// Nothing made: the clear colour, through the glow.
TEST_F(GlFrameTest, AnEmptySceneShowsTheClearColour) {
  manager->clearColor = {0.0f, 0.0f, 0.25f, 1.0f};
  platform::gfx::Image image = Frame();
  EXPECT_EQ(image.ArgbAt(kWidth / 2, kHeight / 2), 0xff000040u);
  EXPECT_EQ(image.ArgbAt(3, 3), 0xff000040u);
}

// A lit, textured cube in the middle of the screen, a sprite at the top
// left and a text at the bottom, each where it should be.
TEST_F(GlFrameTest, AMeshASpriteAndATextEachLandWhereTheyShould) {
  CGraphics* cube = MakeGraphics("cube", GRAPHICS_STATIC_MESH, DRAW_LIST_MAIN, 3);
  ASSERT_NE(cube, nullptr);
  manager->GetCamera().Cut({5.0f, 3.0f, -5.0f}, {0.0f, 0.0f, 0.0f}, true);
  ASSERT_NE(MakeSprite("whiteblock", 10.0f, 10.0f, 30.0f), nullptr);
  CTextArgList textRecord(nullptr, 0, "label", "IIII", {40.0f, 200.0f, 0.0f}, 0xff00ff00u, "default");
  ASSERT_NE(manager->CreateComponent(&textRecord), nullptr);
  platform::gfx::Image image = Frame();

  // The cube where the camera looks, seen from its front left: the crate
  // texture on its left face (-z, turned from the light) and brighter on its
  // right face (+x, toward the light). Beside it only the faint glow of its
  // brightest parts lies over the clear colour.
  const uint32_t shaded = image.ArgbAt(kWidth / 2 - 25, kHeight / 2 + 15);
  const uint32_t lit = image.ArgbAt(kWidth / 2 + 25, kHeight / 2 + 15);
  EXPECT_GT(Red(shaded), Blue(shaded) + 20) << std::hex << shaded;  // the crate's brown
  EXPECT_GT(Sum(lit), Sum(shaded) + 60) << std::hex << lit << " " << shaded;
  EXPECT_LT(Sum(image.ArgbAt(kWidth / 2 + 120, kHeight / 2)), 40);
  // The sprite: white from (10, 10) to (40, 40), drawn after the glow.
  EXPECT_EQ(image.ArgbAt(25, 25), 0xffffffffu);
  EXPECT_LT(Sum(image.ArgbAt(45, 25)), 40);
  // The text: green strokes in its line, nothing above it.
  int greenInLine = 0;
  for (int x = 40; x < 90; ++x) {
    for (int y = 200; y < 225; ++y) greenInLine += Green(image.ArgbAt(x, y)) > 128 && Red(image.ArgbAt(x, y)) < 64;
  }
  EXPECT_GT(greenInLine, 20);
  EXPECT_LT(Sum(image.ArgbAt(60, 190)), 40);
}

// The glow's full-screen passes keep to the screen whatever world matrix the
// last member drawn had: a cube away from the origin, and a render target's
// quad after it, still show through the glow where they are.
TEST_F(GlFrameTest, MembersAwayFromTheOriginShowThroughTheGlow) {
  CGraphics* cube = MakeGraphics("cube", GRAPHICS_STATIC_MESH, DRAW_LIST_MAIN, 1);
  ASSERT_NE(cube, nullptr);
  cube->SetPosition({1.5f, 0.0f, 0.0f});
  ASSERT_EQ(manager->Resources().renderTargets.Load("", "view", LoadParam::Make<RenderTargetSize>(RenderTargetSize{64, 64})),
            0);
  CGraphics* view = MakeGraphics("view", GRAPHICS_RENDER_TARGET, DRAW_LIST_MAIN, 1);
  ASSERT_NE(view, nullptr);
  view->SetPosition({-2.0f, 1.0f, 0.0f});
  platform::gfx::Image image;
  for (int frame = 0; frame < 3; ++frame) image = Frame(0.2f);
  // The cube's crate right of the middle (1.5 units at 6 from the eye);
  // the corner keeps the clear colour.
  int crate = 0;
  for (int x = kWidth / 2 + 30; x < kWidth / 2 + 90; ++x) crate += Red(image.ArgbAt(x, kHeight / 2)) > 30;
  EXPECT_GT(crate, 20);
  EXPECT_LT(Sum(image.ArgbAt(kWidth / 2 - 40, kHeight / 2 + 60)), 40);
  EXPECT_EQ(image.ArgbAt(3, 3), 0xff000000u);
}

// A burst of orange particles at the origin: drawn into the trail picture and
// laid over the scene, they light the middle of the screen and glow.
TEST_F(GlFrameTest, ParticlesShowOverTheScene) {
  const float life[2] = {1000.0f, 0.0f};
  CParticleEmitterArgList record(nullptr, 0, life, PB_BURST, 200, 20.0f, nullptr, 0, 0, "particle", "");
  record.params.color = {1.0f, 0.6f, 0.1f, 1.0f};
  record.params.particleLife = 2.0f;
  record.params.minSpeed = 0.5f;
  record.params.maxSpeed = 1.0f;
  ASSERT_NE(manager->CreateComponent(&record), nullptr);
  manager->SetParticleOpacity(1.0f);
  platform::gfx::Image image;
  for (int frame = 0; frame < 20; ++frame) image = Frame(0.05f);
  int lit = 0;
  for (int y = kHeight / 2 - 40; y < kHeight / 2 + 40; ++y) {
    for (int x = kWidth / 2 - 40; x < kWidth / 2 + 40; ++x) lit += Red(image.ArgbAt(x, y)) > Blue(image.ArgbAt(x, y)) + 40;
  }
  EXPECT_GT(lit, 100);
  EXPECT_LT(Sum(image.ArgbAt(3, 3)), 40);
}

// An instant fade out covers everything, sprites included.
TEST_F(GlFrameTest, AnInstantFadeOutCoversTheScreen) {
  ASSERT_NE(MakeSprite("whiteblock", 10.0f, 10.0f, 30.0f), nullptr);
  Frame();  // the first frame's fade-in is done
  manager->FadeOut(0.0f, {1.0f, 0.0f, 0.0f, 1.0f});
  platform::gfx::Image image = Frame(0.016f);
  for (auto [x, y] : {std::pair{0, 0}, {25, 25}, {kWidth / 2, kHeight / 2}, {kWidth - 1, kHeight - 1}}) {
    EXPECT_EQ(image.ArgbAt(x, y), 0xffff0000u) << x << "," << y;
  }
}

// The first frame after creation starts from black and fades in.
TEST_F(GlFrameTest, TheFirstFrameFadesInFromBlack) {
  manager->clearColor = {1.0f, 1.0f, 1.0f, 1.0f};
  const uint32_t first = Frame(0.1f).ArgbAt(kWidth / 2, kHeight / 2);
  EXPECT_LT(Red(first), 120);   // a third of the way in
  EXPECT_EQ(Frame(0.5f).ArgbAt(kWidth / 2, kHeight / 2), 0xffffffffu);
}

// The inverted look through the frame: black becomes white.
TEST_F(GlFrameTest, TheInvertedCombineShowsThroughTheFrame) {
  PostProcessChain* glow = manager->Resources().postProcessChains.Get(kGlowChain);
  ASSERT_NE(glow, nullptr);
  glow->SetInvert(true, 0.0f);
  EXPECT_EQ(Frame().ArgbAt(kWidth / 2, kHeight / 2), 0xffffffffu);
}

// A resize comes as lost, then reset at the new size: the targets follow,
// the next frame fades in from black again, and drawing goes on.
TEST_F(GlFrameTest, AResizeKeepsDrawingAtTheNewSize) {
  ASSERT_NE(MakeSprite("whiteblock", 10.0f, 10.0f, 30.0f), nullptr);
  manager->clearColor = {0.0f, 0.25f, 0.0f, 1.0f};
  Frame();
  manager->OnLostDevice();
  device->SetRenderTarget(nullptr);
  device->ResizeBackBuffer(400, 300);
  manager->OnResetDevice();
  ASSERT_EQ(manager->GetSceneTarget()->Width(), 400);
  ASSERT_EQ(manager->Resources().renderTargets.Get("glow0")->target->Width(), 100);
  const uint32_t black = Frame(0.016f).ArgbAt(200, 150);
  EXPECT_LT(Green(black), 16);  // fading in from black
  platform::gfx::Image image = Frame();
  ASSERT_EQ(image.width, 400);
  EXPECT_EQ(image.ArgbAt(399, 299), 0xff004000u);
  EXPECT_EQ(image.ArgbAt(25, 25), 0xffffffffu);
  device->ResizeBackBuffer(kWidth, kHeight);
}

}  // namespace
