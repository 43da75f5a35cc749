// The overlay's markers on the real GL device (SDL's offscreen driver):
// a ring behind a scene, the arrow in front of it, and a door frame drawn
// into its render target and shown on a quad.
#include "Factory/StandardComponentFactory.h"
#include "graphics/CGraphics.h"
#include "graphics/GraphicsManager.h"
#include "graphics/GraphicsManagerFixture.h"
#include "graphics/GraphicsResources.h"
#include "graphics/TrendFixtures.h"
#include "graphics/TrendWhore.h"

#include "platform/gfx/GfxTestSupport.h"
#include "platform/gfx/SpriteBatch.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::gfx::Image;

uint32_t Rgb(const Image& image, int x, int y) { return image.ArgbAt(x, y) & 0xFFFFFFu; }
int Red(uint32_t argb) { return static_cast<int>((argb >> 16) & 0xff); }
int Green(uint32_t argb) { return static_cast<int>((argb >> 8) & 0xff); }
int Blue(uint32_t argb) { return static_cast<int>(argb & 0xff); }

class GlTrendWhoreTest : public gfxtest::GlTestOfSize<256, 192> {
 protected:
  void SetUp() override {
    GlTestOfSize::SetUp();
    resources = std::make_unique<GraphicsResources>(*device);
    resources->textures.RegisterObject(trendtest::WhiteTexture(*device, 1, 1), "whiteblock");
    Loaded<TextureFrames> arrow = LoadTextureFrames(*device, {"whitearrow", {"Assets\\Textures\\whitearrow.png"}});
    ASSERT_TRUE(arrow.Ok()) << arrow.error;
    resources->textures.RegisterObject(std::move(arrow.object), "whitearrow");
    sprite = platform::gfx::SpriteBatch::Create(*device);
    ASSERT_TRUE(sprite);
    overlay = std::make_unique<TrendWhore>(*device, *resources, targets, sprite.get());
    overlay->Init();
    ASSERT_NE(overlay->GetLine(), nullptr);
    device->SetAlphaBlend(true);
    device->SetBlendFunc(platform::gfx::BlendFactor::SrcAlpha, platform::gfx::BlendFactor::InvSrcAlpha);
    device->SetDepthTest(false);
  }
  void TearDown() override {
    overlay.reset();
    sprite.reset();
    resources.reset();
    GlTestOfSize::TearDown();
  }

  void Add(const char* frame, uint32_t kind, float x, float y, float size, platform::math::Vec4 colour) {
    ASSERT_TRUE(trendtest::AddMarker(*overlay, frame, kind, x, y, size, colour));
  }
  // A plain rectangle, standing in for the scene.
  void DrawScene(float x, float y, float width, float height, uint32_t argb) {
    ASSERT_TRUE(sprite->Begin(platform::gfx::kSpriteAlphaBlend));
    sprite->SetTransform(platform::math::Mat4(width, 0, 0, 0, 0, height, 0, 0, 0, 0, 1, 0, x, y, 0, 1));
    sprite->Draw(nullptr, nullptr, nullptr, nullptr, argb);
    sprite->End();
    sprite->SetTransform(platform::math::Mat4::Identity());
  }

  std::unique_ptr<GraphicsResources> resources;
  trendtest::FakeTrendTargets targets;
  std::unique_ptr<platform::gfx::SpriteBatch> sprite;
  std::unique_ptr<TrendWhore> overlay;
};

// A red ring of radius 30 around (64, 96) behind a grey block that covers
// its right part, and the arrow (32 pixels, pointing down) at (180, 96) in
// front of the block.
TEST_F(GlTrendWhoreTest, RingBehindTheSceneAndArrowInFront) {
  Add("_back", 2, 64, 96, 0.6f, {1, 0, 0, 1});
  Add("_front", kTrendKindWhiteArrow, 180, 96, 1.0f, {1, 1, 1, 1});
  overlay->Update(1.0f);  // the end of their first phase: full size
  overlay->OnBeat();
  overlay->DrawFrontOrBack(false);
  DrawScene(70, 40, 186, 112, 0xFF404040);
  overlay->DrawFrontOrBack(true);
  overlay->ClearBeat();
  Image image = Read();
  gfxtest::KeepPicture(image);

  EXPECT_EQ(Rgb(image, 34, 96), 0xFF0000u);   // the ring's left side
  EXPECT_EQ(Rgb(image, 64, 66), 0xFF0000u);   // its top, outside the block
  EXPECT_EQ(Rgb(image, 64, 96), 0x000000u);   // its middle
  EXPECT_EQ(Rgb(image, 94, 96), 0x404040u);   // its right side, hidden by the scene
  EXPECT_EQ(Rgb(image, 200, 60), 0x404040u);  // the scene
  // The arrow over the scene: a thin shaft above, a wide head below.
  EXPECT_EQ(Rgb(image, 180, 88), 0xFFFFFFu);
  EXPECT_EQ(Rgb(image, 174, 88), 0x404040u);
  EXPECT_EQ(Rgb(image, 174, 100), 0xFFFFFFu);
  EXPECT_EQ(Rgb(image, 186, 100), 0xFFFFFFu);
  EXPECT_EQ(Rgb(image, 180, 114), 0x404040u);  // below its tip
}

// A green square outline (half size 20 around (32, 32)) in the door frame,
// drawn into the 64 x 64 target "door" and then shown on a quad at (150, 20).
TEST_F(GlTrendWhoreTest, DoorFrameIsDrawnIntoItsTargetAndShownOnAQuad) {
  ASSERT_EQ(resources->renderTargets.Load("", "door", LoadParam::Make<RenderTargetSize>(RenderTargetSize{64, 64})), 0);
  platform::gfx::RenderTarget* door = resources->renderTargets.Get("door")->target.get();
  overlay->CreateFrame("door");
  Add("door", 7, 32, 32, 0.4f, {0, 1, 0, 1});
  overlay->Update(1.0f);
  overlay->OnBeat();
  overlay->RenderFrameTextures();
  overlay->ClearBeat();
  EXPECT_EQ(device->GetRenderTarget(), nullptr);

  Image target = Read(door);
  EXPECT_EQ(target.ArgbAt(11, 32), 0xFF00FF00u);  // the left edge at x = 12, 2 pixels wide
  EXPECT_EQ(target.ArgbAt(12, 32), 0xFF00FF00u);
  EXPECT_EQ(target.ArgbAt(32, 32), 0x00FFFFFFu);  // cleared to transparent white
  EXPECT_EQ(target.ArgbAt(32, 51), 0xFF00FF00u);  // the bottom edge

  ASSERT_TRUE(sprite->Begin(platform::gfx::kSpriteAlphaBlend));
  const platform::math::Vec3 at(150, 20, 0);
  sprite->Draw(&door->Color(), nullptr, nullptr, &at, 0xFFFFFFFF);
  sprite->End();
  Image image = Read();
  gfxtest::KeepPicture(image);
  EXPECT_EQ(Rgb(image, 150 + 12, 20 + 32), 0x00FF00u);
  EXPECT_EQ(Rgb(image, 150 + 32, 20 + 32), 0x000000u);  // the transparent inside shows what is behind
}

// Whole frames of the graphics manager, started on the game's assets, with
// its own overlay.
class GlOverlayFrameTest : public gfxtest::GlTestOfSize<320, 240> {
 protected:
  void SetUp() override {
    GlTestOfSize::SetUp();
    manager = qortest::StartGraphics(*device, std::make_unique<StandardComponentFactory>(), console);
    ASSERT_EQ(manager->Init(), 0);
    overlay = manager->GetTrendWhore();
    ASSERT_NE(overlay, nullptr);
    manager->GetCamera().Cut({0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, 0.0f}, true);  // the origin in the middle
  }
  void TearDown() override {
    qortest::StopGraphics();
    GlTestOfSize::TearDown();
  }
  // A frame as the game moves and renders it, with a beat or without.
  Image Frame(float dt, bool beat) {
    if (beat) manager->OnBeat(0.5f);
    manager->Update(dt);
    EXPECT_TRUE(device->BeginScene());
    manager->Render(0.0, dt);
    device->EndScene();
    Image image = Read();
    gfxtest::KeepPicture(image);
    return image;
  }
  void Add(const char* frame, uint32_t kind, float x, float y, float size, platform::math::Vec4 colour) {
    ASSERT_TRUE(trendtest::AddMarker(*overlay, frame, kind, x, y, size, colour));
  }
  CGraphics* MakeGraphics(const std::string& handle, uint32_t kind, int32_t list) {
    CGraphicsArgList record(nullptr, 0, handle, kind, list, 3, "default");
    return dynamic_cast<CGraphics*>(manager->CreateComponent(&record));
  }

  DebugConsole console;
  GraphicsManager* manager = nullptr;
  TrendWhore* overlay = nullptr;
};

// A red ring around (110, 120) in "_back", half hidden by the crate in the
// middle of the screen, and the white arrow in "_front" over the crate.
TEST_F(GlOverlayFrameTest, TheRingIsBehindTheSceneAndTheArrowInFront) {
  ASSERT_NE(MakeGraphics("cube", GRAPHICS_STATIC_MESH, DRAW_LIST_MAIN), nullptr);
  const Image scene = Frame(1.0f, false);
  Add("_back", 2, 110, 120, 1.0f, {1, 0, 0, 1});
  Add("_front", kTrendKindWhiteArrow, 160, 120, 1.0f, {1, 1, 1, 1});
  const Image image = Frame(1.0f, true);

  const uint32_t ringLeft = image.ArgbAt(60, 120);
  EXPECT_GT(Red(ringLeft), 200) << std::hex << ringLeft;
  EXPECT_LT(Green(ringLeft) + Blue(ringLeft), 100) << std::hex << ringLeft;
  EXPECT_LT(Red(image.ArgbAt(85, 120)), 40);  // inside the ring
  // Its right part runs behind the crate: the crate as it was there.
  const uint32_t hidden = image.ArgbAt(135, 163), crate = scene.ArgbAt(135, 163);
  EXPECT_NEAR(Red(hidden), Red(crate), 8) << std::hex << hidden << " " << crate;
  EXPECT_NEAR(Green(hidden), Green(crate), 8) << std::hex << hidden << " " << crate;
  ASSERT_LT(Red(scene.ArgbAt(160, 112)) + Green(scene.ArgbAt(160, 112)), 400);
  // The arrow's shaft over the crate.
  const uint32_t shaft = image.ArgbAt(160, 112);
  EXPECT_GT(Red(shaft) + Green(shaft) + Blue(shaft), 700) << std::hex << shaft;
}

// The door frame's green square is drawn into the target "door" at the end
// of the frame, and a sprite showing that target puts it on the screen.
TEST_F(GlOverlayFrameTest, ADoorFrameIsShownThroughItsRenderTarget) {
  ASSERT_EQ(manager->Resources().renderTargets.Load("", "door", LoadParam::Make<RenderTargetSize>(RenderTargetSize{64, 64})),
            0);
  CGraphics* door = MakeGraphics("whiteblock", GRAPHICS_TEXTURE, DRAW_LIST_SPRITES);
  ASSERT_NE(door, nullptr);
  auto* holder = dynamic_cast<TexHolder*>(door->GetHolder());
  ASSERT_NE(holder, nullptr);
  holder->name = "door";
  holder->renderTarget = true;
  door->SetPosition({200.0f, 40.0f, 0.0f});
  door->SetSpriteScale(1.0f, 1.0f, SPRITE_ANCHOR_TOP_LEFT);
  overlay->CreateFrame("door");
  Add("door", 7, 32, 32, 0.4f, {0, 1, 0, 1});
  Frame(1.0f, true);  // the square goes into the target after the sprites
  const Image image = Frame(0.1f, false);
  const uint32_t edge = image.ArgbAt(200 + 12, 40 + 32);
  EXPECT_GT(Green(edge), 200) << std::hex << edge;
  EXPECT_LT(Red(edge) + Blue(edge), 60) << std::hex << edge;
  EXPECT_LT(Green(image.ArgbAt(200 + 32, 40 + 32)), 40);  // the clear inside shows the dark scene
}

}  // namespace
