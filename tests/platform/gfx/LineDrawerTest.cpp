#include "GfxTestSupport.h"

#include "platform/gfx/LineDrawer.h"
#include "platform/gfx/null/NullDevice.h"
#include "platform/math/Matrix.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using namespace platform::gfx;
using platform::math::Mat4;
using platform::math::Vec2;
using platform::math::Vec3;

int Red(const Image& image, int x, int y) { return (image.ArgbAt(x, y) >> 16) & 0xFF; }

class GlLineTest : public gfxtest::GlTest {
 protected:
  void SetUp() override {
    gfxtest::GlTest::SetUp();
    std::string log;
    line = LineDrawer::Create(*device, &log);
    ASSERT_TRUE(line) << log;
  }
  std::unique_ptr<LineDrawer> line;
};

TEST_F(GlLineTest, WidthTwoAntialiasedAcrossPixelRows) {
  // On a pixel boundary the two rows beside it are covered fully, the next ones not at all.
  const Vec2 onBoundary[2] = {{10, 50}, {150, 50}};
  // Through pixel centres: the centre row fully, the rows beside it half.
  const Vec2 onCentres[2] = {{10, 80.5f}, {150, 80.5f}};
  ASSERT_TRUE(line->Begin());
  ASSERT_TRUE(line->Draw(onBoundary, 2, 0xFFFF0000));
  ASSERT_TRUE(line->Draw(onCentres, 2, 0xFFFF0000));
  line->End();
  Image image = Read();
  EXPECT_EQ(0, Red(image, 80, 48));
  EXPECT_EQ(255, Red(image, 80, 49));
  EXPECT_EQ(255, Red(image, 80, 50));
  EXPECT_EQ(0, Red(image, 80, 51));
  EXPECT_NEAR(128, Red(image, 80, 79), 2);
  EXPECT_EQ(255, Red(image, 80, 80));
  EXPECT_NEAR(128, Red(image, 80, 81), 2);
  EXPECT_EQ(0, Red(image, 80, 82));
  EXPECT_EQ(0, Red(image, 5, 50));  // past the strip's end
}

TEST_F(GlLineTest, WithoutAntialiasingAndWithOtherWidths) {
  line->SetAntialias(false);
  line->SetWidth(4);
  const Vec2 vertical[2] = {{40, 10}, {40, 110}};
  ASSERT_TRUE(line->Draw(vertical, 2, 0xFFFF0000));  // begins and ends itself
  line->SetWidth(0);
  const Vec2 none[2] = {{100, 10}, {100, 110}};
  ASSERT_TRUE(line->Draw(none, 2, 0xFFFF0000));
  Image image = Read();
  EXPECT_EQ(0, Red(image, 37, 60));
  for (int x = 38; x < 42; ++x) EXPECT_EQ(255, Red(image, x, 60)) << x;
  EXPECT_EQ(0, Red(image, 42, 60));
  EXPECT_EQ(0, Red(image, 100, 60));
}

TEST_F(GlLineTest, StripsIn3DAreCutAtTheNearPlaneAndKeepTheirWidth) {
  // A camera at the origin looking along +z; a strip from behind the eye to in front of it.
  Mat4 view = platform::math::MatrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
  Mat4 projection = platform::math::MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 2, float(kWidth) / kHeight,
                                                           1.0f, 100.0f);
  const Vec3 strip[3] = {{0, 0, -5}, {0, 0, 10}, {5, 0, 10}};
  ASSERT_TRUE(line->DrawTransform(strip, 3, view * projection, 0xFFFF0000));
  Image image = Read();
  // The second segment runs along the horizon from the centre to the right.
  int x = kWidth / 2 + 20;
  EXPECT_EQ(255, Red(image, x, kHeight / 2 - 1));
  EXPECT_EQ(255, Red(image, x, kHeight / 2));
  EXPECT_EQ(0, Red(image, x, kHeight / 2 + 2));
  EXPECT_EQ(0, Red(image, kWidth / 4, kHeight / 2));
}

TEST(NullLineTest, StatesAreSetAndPutBack) {
  NullDevice device;
  auto line = LineDrawer::Create(device);
  RenderStates before;
  before.cullMode = CullMode::Clockwise;
  device.SetRenderStates(before);
  ASSERT_TRUE(line->Begin());
  EXPECT_FALSE(line->Begin());
  EXPECT_TRUE(device.GetRenderStates().alphaBlend);
  EXPECT_EQ(CullMode::None, device.GetRenderStates().cullMode);
  const Vec2 points[4] = {{0, 0}, {10, 0}, {10, 10}, {10, 10}};
  line->Draw(points, 4, 0xFFFFFFFF);
  line->Draw(points, 1, 0xFFFFFFFF);
  EXPECT_FALSE(line->Draw(nullptr, 2, 0xFFFFFFFF));
  device.ClearCalls();
  line->End();
  EXPECT_EQ(before, device.GetRenderStates());
  ASSERT_EQ(1u, device.CountCalls("DrawUser"));
  EXPECT_EQ(4.0, device.LastCall("DrawUser")->args[1]);  // two segments; the zero-length one is dropped
}

}  // namespace
