// The game's glow chain on the real GL device (SDL's offscreen driver).
#include "graphics/GraphicsResources.h"
#include "graphics/PostProcessChain.h"
#include "graphics/PrimitiveMeshes.h"

#include "core/XmlCache.h"
#include "platform/gfx/GfxTestSupport.h"
#include "platform/gfx/SpriteBatch.h"
#include "platform/math/Matrix.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using GlChainBase = gfxtest::GlTestOfSize<320, 240>;

int Red(uint32_t argb) { return static_cast<int>((argb >> 16) & 0xff); }

// A scene of a white square on black, run through "glow" and combined onto
// the back buffer.
class GlGlowTest : public GlChainBase {
 protected:
  void SetUp() override {
    GlChainBase::SetUp();
    FreeXmlDocuments();
    resources = std::make_unique<GraphicsResources>(*device);
    ASSERT_TRUE(resources->LoadEffects().failed.empty());
    resources->ConvertPixelsToTexels();
    params.Build(kWidth, kHeight);
    params.UpdateViewport(kWidth, kHeight, resources->effects);
    ASSERT_EQ(resources->CreateQuadMesh(), kPrimitiveOk);
    ASSERT_EQ(resources->postProcessChains.Load(kGlowChainFile, kGlowChain), 0);
    chain = resources->postProcessChains.Get(kGlowChain);
    scene = device->CreateRenderTarget(kWidth, kHeight);
    sprite = platform::gfx::SpriteBatch::Create(*device);
    ASSERT_TRUE(scene && sprite);
  }
  void TearDown() override {
    sprite.reset();
    scene.reset();
    resources.reset();
    FreeXmlDocuments();
    GlChainBase::TearDown();
  }
  // The square, kSquare pixels a side, in the middle of the scene.
  void DrawScene(uint32_t color = 0xffffffff) {
    device->SetRenderTarget(scene.get());
    device->Clear(platform::gfx::kClearTarget | platform::gfx::kClearDepth, 0xff000000);
    sprite->SetTransform(platform::math::Mat4::Identity());
    sprite->Begin(0);
    const platform::math::Vec3 corner((kWidth - kSquare) / 2.0f, (kHeight - kSquare) / 2.0f, 0.0f);
    sprite->SetTransform(platform::math::MatrixScaling(kSquare, kSquare, 1.0f));
    const platform::math::Vec3 origin(corner.x / kSquare, corner.y / kSquare, 0.0f);
    sprite->Draw(nullptr, nullptr, nullptr, &origin, color);
    sprite->End();
  }
  platform::gfx::Image RunChain(float dt = 0.016f, uint32_t color = 0xffffffff) {
    DrawScene(color);
    device->SetAlphaBlend(false);
    EXPECT_TRUE(chain->Apply(*resources, params, scene->Color(), Quad()));
    device->SetAlphaBlend(true);
    device->SetRenderTarget(nullptr);
    device->Clear(platform::gfx::kClearTarget | platform::gfx::kClearDepth, 0xff000000);
    EXPECT_TRUE(chain->Combine(*resources, params, scene->Color(), Quad(), dt));
    platform::gfx::Image image = Read();
    gfxtest::KeepPicture(image);
    return image;
  }
  platform::gfx::Mesh& Quad() { return *resources->meshes.Get(kQuadMesh)->mesh; }

  static constexpr int kSquare = 40;
  std::unique_ptr<GraphicsResources> resources;
  CommonDrawParams params;
  PostProcessChain* chain = nullptr;
  std::unique_ptr<platform::gfx::RenderTarget> scene;
  std::unique_ptr<platform::gfx::SpriteBatch> sprite;
};

TEST_F(GlGlowTest, ABrightSquareGlowsBeyondItsEdges) {
  ASSERT_NE(chain, nullptr);
  platform::gfx::Image image = RunChain();
  const int cx = kWidth / 2, cy = kHeight / 2, half = kSquare / 2;
  EXPECT_EQ(Red(image.ArgbAt(cx, cy)), 255);
  // Just outside each edge the glow lights the black around the square ...
  for (auto [x, y] : {std::pair{cx + half + 4, cy}, {cx - half - 5, cy}, {cx, cy + half + 4}, {cx, cy - half - 5}}) {
    EXPECT_GT(Red(image.ArgbAt(x, y)), 40) << x << "," << y;
  }
  // ... fading with the distance, and far away it is black.
  EXPECT_GT(Red(image.ArgbAt(cx + half + 4, cy)), Red(image.ArgbAt(cx + half + 24, cy)));
  EXPECT_EQ(image.ArgbAt(4, 4), 0xff000000u);
}

// Only bright colours glow: a dim square stays as it is.
TEST_F(GlGlowTest, ADimSquareDoesNotGlow) {
  ASSERT_NE(chain, nullptr);
  platform::gfx::Image image = RunChain(0.016f, 0xff404040);
  EXPECT_EQ(image.ArgbAt(kWidth / 2, kHeight / 2), 0xff404040u);
  EXPECT_EQ(image.ArgbAt(kWidth / 2 + kSquare / 2 + 4, kHeight / 2), 0xff000000u);
}

TEST_F(GlGlowTest, TheInvertedCombineTurnsThePictureOver) {
  ASSERT_NE(chain, nullptr);
  chain->SetInvert(true, 0.0f);
  platform::gfx::Image image = RunChain();
  EXPECT_EQ(Red(image.ArgbAt(kWidth / 2, kHeight / 2)), 0);  // white square: black
  EXPECT_EQ(image.ArgbAt(4, 4), 0xffffffffu);                 // black surround: white
}

// Half-way through the fade the picture is half inverted: mid grey.
TEST_F(GlGlowTest, TheInversionFadesIn) {
  ASSERT_NE(chain, nullptr);
  chain->SetInvert(true, 1.0f);
  platform::gfx::Image image = RunChain(0.5f);
  EXPECT_NEAR(Red(image.ArgbAt(4, 4)), 128, 3);
}

}  // namespace
