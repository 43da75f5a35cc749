/*
 * Tests SpriteBatch first on a GL device, where single pixels show placement, tint, blending and
 * depth, and then on a NullDevice, where call counts show how sprites are batched. Sprites are
 * accepted only between Begin and End. They wait in a queue that is sent when the texture changes
 * or at End. Begin changes some render states, and End puts the caller's back.
 */
#include "GfxTestSupport.h"

#include "platform/gfx/SpriteBatch.h"
#include "platform/gfx/null/NullDevice.h"
#include "platform/math/Matrix.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::gfx;
using platform::math::Mat4;
using platform::math::Vec3;

// Drops the alpha byte, so the tests compare only the visible colour.
uint32_t Rgb(uint32_t argb) { return argb & 0xFFFFFF; }

class GlSpriteTest : public gfxtest::GlTest {
 protected:
  void SetUp() override {
    // The base class must run first, as the device used below comes from it.
    gfxtest::GlTest::SetUp();
    std::string log;
    sprite = SpriteBatch::Create(*device, &log);
    ASSERT_TRUE(sprite) << log;
    // red, green / blue, white at half alpha
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    texture = device->CreateTexture({2, 2, false}, texels);
    // Point filtering keeps neighbouring texels from mixing, so each pixel can be compared with
    // one exact texel.
    texture->SetSampling(TextureFilter::Point, TextureAddress::Clamp);
  }
  std::unique_ptr<SpriteBatch> sprite;
  std::unique_ptr<Texture> texture;
};

TEST_F(GlSpriteTest, TexelsLandOnPixelsWithTheColourAndBlending) {
  ASSERT_TRUE(sprite->Begin());
  Vec3 position(10, 20, 0);
  ASSERT_TRUE(sprite->Draw(texture.get(), nullptr, nullptr, &position, 0xFFFFFFFF));
  // The pixels are read only after End, since a sprite may still be waiting in the queue before
  // it.
  sprite->End();
  gfxtest::Image image = Read();
  EXPECT_EQ(0xFF0000u, Rgb(image.ArgbAt(10, 20)));
  EXPECT_EQ(0x00FF00u, Rgb(image.ArgbAt(11, 20)));
  EXPECT_EQ(0x0000FFu, Rgb(image.ArgbAt(10, 21)));
  // White at alpha 128 over black gives 255 * 128 / 255 = 128, which is 0x80 in each channel.
  EXPECT_EQ(0x808080u, Rgb(image.ArgbAt(11, 21)));  // half over black
  EXPECT_EQ(0x000000u, Rgb(image.ArgbAt(12, 20)));
  EXPECT_EQ(0x000000u, Rgb(image.ArgbAt(9, 20)));
  EXPECT_EQ(0x000000u, Rgb(image.ArgbAt(10, 19)));
}

TEST_F(GlSpriteTest, SourceRectangleCentreAndTransform) {
  ASSERT_TRUE(sprite->Begin());
  // The green texel, centred on its own middle, scaled by 4 and moved to (40, 40).
  Rect green{1, 0, 2, 1};
  Vec3 centre(0.5f, 0.5f, 0);
  // The left matrix applies first. Around its centre the texel spans -0.5..0.5, scaling makes it
  // -2..2, and the move puts it at 38..42, so pixels 38..41 are covered.
  sprite->SetTransform(platform::math::MatrixScaling(4, 4, 1) * platform::math::MatrixTranslation(40, 40, 0));
  ASSERT_TRUE(sprite->Draw(texture.get(), &green, &centre, nullptr, 0xFFFFFFFF));
  // A plain-colour quad (no texture) of 3 x 2 pixels, mirrored in x: still drawn, cull is off.
  sprite->SetTransform(platform::math::MatrixScaling(-1, 1, 1) * platform::math::MatrixTranslation(80, 10, 0));
  // Without a texture the rectangle only gives the size. Mirroring turns x 0..3 into -3..0, and
  // adding 80 covers pixels 77..79.
  Rect size{0, 0, 3, 2};
  ASSERT_TRUE(sprite->Draw(nullptr, &size, nullptr, nullptr, 0xFFFF00FF));
  sprite->End();

  gfxtest::Image image = Read();
  EXPECT_EQ(0x00FF00u, Rgb(image.ArgbAt(38, 38)));
  EXPECT_EQ(0x00FF00u, Rgb(image.ArgbAt(41, 41)));
  EXPECT_EQ(0x000000u, Rgb(image.ArgbAt(42, 40)));
  EXPECT_EQ(0x000000u, Rgb(image.ArgbAt(37, 40)));
  EXPECT_EQ(0xFF00FFu, Rgb(image.ArgbAt(77, 10)));
  EXPECT_EQ(0xFF00FFu, Rgb(image.ArgbAt(79, 11)));
  EXPECT_EQ(0x000000u, Rgb(image.ArgbAt(80, 10)));
  EXPECT_EQ(0x000000u, Rgb(image.ArgbAt(76, 10)));
}

TEST_F(GlSpriteTest, TheCallersDepthStatesApplyAndAreKept) {
  // With a stored depth of 0.25 and the Less test, the sprite at 0.5 is rejected and the one at
  // 0.1 is drawn. This shows that Begin leaves the caller's depth states in force.
  device->Clear(kClearDepth, 0, 0.25f);
  RenderStates before;
  before.depthFunc = CompareFunc::Less;
  before.cullMode = CullMode::Clockwise;
  device->SetRenderStates(before);
  ASSERT_TRUE(sprite->Begin());
  EXPECT_EQ(CullMode::None, device->GetRenderStates().cullMode);
  EXPECT_TRUE(device->GetRenderStates().alphaBlend);
  EXPECT_TRUE(device->GetRenderStates().depthTest);
  Vec3 behind(10, 10, 0.5f), inFront(30, 10, 0.1f);
  Rect size{0, 0, 4, 4};
  sprite->Draw(nullptr, &size, nullptr, &behind, 0xFFFFFFFF);
  sprite->Draw(nullptr, &size, nullptr, &inFront, 0xFFFFFFFF);
  sprite->End();
  EXPECT_EQ(before, device->GetRenderStates());
  gfxtest::Image image = Read();
  EXPECT_EQ(0x000000u, Rgb(image.ArgbAt(11, 11)));
  EXPECT_EQ(0xFFFFFFu, Rgb(image.ArgbAt(31, 11)));
}

TEST(NullSpriteTest, QueuesByTextureAndRefusesDrawsOutsideBeginEnd) {
  NullDevice device;
  auto sprite = SpriteBatch::Create(device);
  ASSERT_TRUE(sprite);
  auto a = device.CreateTexture({4, 4, false}, nullptr);
  auto b = device.CreateTexture({4, 4, false}, nullptr);
  EXPECT_FALSE(sprite->Draw(a.get(), nullptr, nullptr, nullptr, 0xFFFFFFFF));
  ASSERT_TRUE(sprite->Begin(0));
  EXPECT_FALSE(sprite->Begin());
  EXPECT_FALSE(device.GetRenderStates().alphaBlend);  // no blending flag: the caller's blending
  device.ClearCalls();
  // Each change of texture sends the queue: the two sprites of a go out when b arrives, and b goes
  // when a returns. One sprite is left, and End sends it as the third draw.
  for (const Texture* t : {a.get(), a.get(), b.get(), a.get()}) sprite->Draw(t, nullptr, nullptr, nullptr, 0xFFFFFFFF);
  EXPECT_EQ(1u, sprite->QueuedSprites());
  Rect outside{10, 10, 20, 20};
  // The rectangle lies wholly outside the 4 x 4 texture. The call succeeds but queues nothing, so
  // the last draw still has only two triangles.
  EXPECT_TRUE(sprite->Draw(a.get(), &outside, nullptr, nullptr, 0xFFFFFFFF));  // clamped away: nothing
  sprite->End();
  EXPECT_EQ(3u, device.CountCalls("DrawUser"));
  EXPECT_EQ(2.0, device.LastCall("DrawUser")->args[1]);  // the last sprite: two triangles

  // A texture destroyed with sprites queued drops them.
  ASSERT_TRUE(sprite->Begin());
  sprite->Draw(b.get(), nullptr, nullptr, nullptr, 0xFFFFFFFF);
  // The queue refers to its texture, so destroying that texture must empty the queue before End
  // could draw with it.
  b.reset();
  EXPECT_EQ(0u, sprite->QueuedSprites());
  device.ClearCalls();
  sprite->End();
  EXPECT_EQ(0u, device.CountCalls("DrawUser"));
}

}  // namespace
