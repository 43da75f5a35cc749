// The game binary on the GL device draws a grown tree, a bloomed flower that
// flashes every frame and the fountain, captured as a PNG.
#include "graphics/Camera.h"
#include "graphics/GraphicsMath.h"
#include "platform/gfx/TextureLoader.h"
#include "support/GameProcess.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using platform::math::Vec3;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Scripts may be Lua source under the compiled name.
constexpr const char* kScript = R"(
local tree = QorPretties.createTree()
QorPretties.growTree(tree, 1)
QorPretties.cloneTree(-12, -14, 45)
local flower = QorPretties.createFlower(2)
for i = 1, 15 do QorPretties.growFlower(flower) end
local name = QorPretties.cloneFlower(10, -12, 35, 2)
QorPretties.makeFountain(0, -16, 60)
while true do
  QorPretties.flashFlower(name, flower)
  QorScript.waitFrames(1)
end
)";

constexpr const char* kScriptConfig = R"(<?xml version="1.0" ?>
<scripts type="SCRIPT"><script>Decorations</script></scripts>
)";

int Red(uint32_t argb) { return static_cast<int>((argb >> 16) & 0xff); }
int Green(uint32_t argb) { return static_cast<int>((argb >> 8) & 0xff); }
int Blue(uint32_t argb) { return static_cast<int>(argb & 0xff); }
int Sum(uint32_t argb) { return Red(argb) + Green(argb) + Blue(argb); }

// Where the game's camera (at the origin, looking along +z) shows a point.
Vec3 OnScreen(const Vec3& point) {
  Camera camera;
  camera.BuildViewProjection();
  return ProjectToScreen(camera, {0, 0, kWidth, kHeight, 0.0f, 1.0f}, point);
}

// Pixels in the box around the point that are mostly green.
int GreenPixelsNear(const platform::gfx::Image& image, const Vec3& screen, int half) {
  int count = 0;
  for (int y = std::max(0, static_cast<int>(screen.y) - half); y < std::min(kHeight, static_cast<int>(screen.y) + half); ++y) {
    for (int x = std::max(0, static_cast<int>(screen.x) - half); x < std::min(kWidth, static_cast<int>(screen.x) + half); ++x) {
      const uint32_t argb = image.ArgbAt(x, y);
      count += Green(argb) > 40 && Green(argb) > Red(argb) && Green(argb) > Blue(argb);
    }
  }
  return count;
}

TEST(DecorationEndToEnd, TreeAndFlashingFlowerAreDrawn) {
  qortest::ScratchFolder game;
  game.Copy(qortest::GameDir() + "/Assets", "Assets");
  game.Write("Assets/Scripts/ScriptConfig.xml", kScriptConfig);
  game.Write("Assets/Scripts/Decorations.o", kScript);
  qortest::GameRun run = qortest::RunGame(game.Path(), {"-automation", "-constantframetime:0.016",
                                                        "-quitafterframe:61", "-captureframe:60:frame.png"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string png = qortest::ReadTestFile(game.Path("frame.png"));
  platform::gfx::Image image;
  ASSERT_TRUE(platform::gfx::DecodeImage(png.data(), png.size(), image).Ok()) << run.output;
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.height, kHeight);

  // The tree's crown: its leaves near the top of the 15 + 7.5 + ... high tree.
  EXPECT_GT(GreenPixelsNear(image, OnScreen({-12.0f, 5.0f, 45.0f}), 40), 400);
  // The flower's stem, 14 high, below the bloom.
  EXPECT_GT(GreenPixelsNear(image, OnScreen({10.0f, -5.0f, 35.0f}), 12), 40);

  // The halo of the bloom's flash, centred on the bloom (16.7 above the
  // flower) and drawn at twice the 128-pixel texture in the copy's colour
  // (the bloom's, a random one of the colour scheme): bright 60 pixels out,
  // gone 140 pixels out, where nothing else is drawn.
  const Vec3 bloom = OnScreen({10.0f, 4.7f, 35.0f});
  const int cx = static_cast<int>(bloom.x), cy = static_cast<int>(bloom.y);
  ASSERT_TRUE(cx > 140 && cx < kWidth - 150 && cy > 140) << cx << "," << cy;
  EXPECT_GT(Sum(image.ArgbAt(cx, cy)), 300);
  for (auto [dx, dy] : {std::pair{60, 0}, {-60, 0}, {0, -60}}) {
    EXPECT_GT(Sum(image.ArgbAt(cx + dx, cy + dy)), 150) << dx << "," << dy;
  }
  for (auto [dx, dy] : {std::pair{140, 0}, {-140, 0}, {0, -140}}) {
    EXPECT_LT(Sum(image.ArgbAt(cx + dx, cy + dy)), 10) << dx << "," << dy;
  }
}

}  // namespace
