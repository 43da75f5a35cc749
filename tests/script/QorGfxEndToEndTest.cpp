#include "platform/gfx/Types.h"
#include "support/GameCopy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace qortest {
namespace {

// Every QorGfx name with garbage arguments in the running game, with its
// window, device and input: no binding raises an error, the game goes on
// drawing and shuts down in order.
TEST(QorGfxEndToEnd, GarbageArgumentsNeitherCrashNorStopTheGame) {
  GameCopy game;
  game.AddTestScript("GarbageCalls");
  game.AddTestScript("QorGfxGarbage");
  game.WriteScript("ThenQuit", "QorScript.waitFrames(30)\nQorDebug.print('garbage: frames went on')\nQorScript.quit()\n");
  game.StartUp({"QorGfxGarbage", "ThenQuit"});
  const GameRun run = game.Run({"-automation", "-constantframetime:0.016", "-quitafterframe:600"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::string summary;
  for (const std::string& line : run.Lines()) {
    if (line.rfind("QorGfx garbage: ", 0) == 0) summary = line;
  }
  EXPECT_EQ(summary, "QorGfx garbage: 80 names, 0 errors, 0 missing, 0 extra") << run.output;
  EXPECT_TRUE(ContainsInOrder(run.Lines(), {"garbage: frames went on", "ScriptManager successfully destroyed",
                                            "GraphicsManager successfully destroyed",
                                            "ComponentManager successfully destroyed"}))
      << run.output;
}

// ---- the scene

int Red(uint32_t argb) { return static_cast<int>((argb >> 16) & 0xff); }
int Green(uint32_t argb) { return static_cast<int>((argb >> 8) & 0xff); }
int Blue(uint32_t argb) { return static_cast<int>(argb & 0xff); }
int Sum(uint32_t argb) { return Red(argb) + Green(argb) + Blue(argb); }

// The pixels of a box that pass a test: how many, and their centre.
struct Blob {
  int count = 0;
  double x = 0.0;
  double y = 0.0;
};
Blob FindBlob(const platform::gfx::Image& image, int left, int top, int right, int bottom,
              const std::function<bool(uint32_t)>& test) {
  Blob blob;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (!test(image.ArgbAt(x, y))) continue;
      ++blob.count;
      blob.x += x;
      blob.y += y;
    }
  }
  if (blob.count > 0) {
    blob.x /= blob.count;
    blob.y /= blob.count;
  }
  return blob;
}

bool IsCrate(uint32_t c) { return Red(c) > 25 && Red(c) > 2 * Green(c) + 10; }
bool IsMirror(uint32_t c) { return Blue(c) > 240 && Red(c) < 40 && Green(c) < 40; }  // not its glow
// The shadow darkens the grey panel (153) without a tint.
bool IsShadow(uint32_t c) { return Red(c) < 130 && std::abs(Red(c) - Blue(c)) < 15 && std::abs(Red(c) - Green(c)) < 15; }
bool IsYellow(uint32_t c) { return Red(c) > 150 && Green(c) > 150 && Blue(c) < 80; }
bool IsWhite(uint32_t c) { return Red(c) > 200 && Green(c) > 200 && Blue(c) > 200; }
bool IsLit(uint32_t c) { return Sum(c) > 90; }

// What QorGfxScene.lua puts where: the camera 20 units in front of the
// plane z = 0 sees it at this many pixels a unit (pi / 4 of 480 pixels).
constexpr double kPixelsPerUnit = 240.0 / (20.0 * 0.41421356);
double ScreenX(double worldX, double eyeX) { return 320.0 + (worldX - eyeX) * kPixelsPerUnit; }
constexpr double kFlight = 8.0;  // units the eye flies to the right

// The screen objects stand still whatever the camera does.
void ExpectScreenObjects(const platform::gfx::Image& image, double brightness) {
  // The sprite: green from (20, 20) to (80, 60), nothing beside it.
  EXPECT_NEAR(Green(image.ArgbAt(50, 40)), 255 * brightness, 30);
  EXPECT_LT(Red(image.ArgbAt(50, 40)) + Blue(image.ArgbAt(50, 40)), 20);
  EXPECT_LT(Sum(image.ArgbAt(86, 40)), 30);
  EXPECT_LT(Sum(image.ArgbAt(50, 66)), 30);
  if (brightness < 1.0) return;
  // The cursor's ring inside its 32 x 32 pixels at (600, 20).
  EXPECT_GT(FindBlob(image, 600, 20, 632, 52, IsWhite).count, 40);
  EXPECT_EQ(FindBlob(image, 560, 20, 598, 52, IsWhite).count, 0);
  // The text on the panel, its shadow below and to the right of it (the
  // shadow's place is 1.02 times the text's: 6.4 and 8 pixels on).
  const Blob text = FindBlob(image, 300, 380, 620, 460, IsYellow);
  const Blob shadow = FindBlob(image, 300, 380, 620, 460, IsShadow);
  EXPECT_GT(text.count, 200);
  EXPECT_GT(shadow.count, 100);
  EXPECT_GT(text.x, 330.0);
  EXPECT_LT(text.y, 440.0);
  EXPECT_NEAR(shadow.x - text.x, 6.4, 4.0);
  EXPECT_NEAR(shadow.y - text.y, 8.0, 4.0);
  EXPECT_NEAR(Red(image.ArgbAt(610, 450)), 153, 10);  // the panel where nothing lies on it
}

// The world objects where a camera whose eye is at eyeX sees them.
void ExpectWorldObjects(const platform::gfx::Image& image, double eyeX) {
  // The cube's crate, 2 units wide, centred on the origin.
  const Blob crate = FindBlob(image, 0, 215, 640, 265, IsCrate);
  EXPECT_GT(crate.count, 1500);
  EXPECT_NEAR(crate.x, ScreenX(0.0, eyeX), 8.0);
  EXPECT_NEAR(crate.y, 240.0, 8.0);
  // The figure stands above it.
  const double figureX = ScreenX(0.0, eyeX);
  EXPECT_GT(FindBlob(image, static_cast<int>(figureX) - 20, 130, static_cast<int>(figureX) + 20, 200, IsLit).count, 400);
  // The mirror's view, 8 x 8 units around (6, 0), blue from the sprite drawn
  // into its render target.
  const Blob mirror = FindBlob(image, 0, 0, 640, 480, IsMirror);
  EXPECT_GT(mirror.count, 20000);
  EXPECT_NEAR(mirror.x, ScreenX(6.0, eyeX), 10.0);
  EXPECT_NEAR(mirror.y, 240.0, 10.0);
  // Its left edge at x = 2 units.
  EXPECT_TRUE(IsMirror(image.ArgbAt(static_cast<int>(ScreenX(2.0, eyeX)) + 6, 240)));
  EXPECT_FALSE(IsMirror(image.ArgbAt(static_cast<int>(ScreenX(2.0, eyeX)) - 6, 240)));
}

// The scene script makes a mesh, a skinned mesh, a render target with its
// named draw list, a sprite, the cursor and a text with a drop shadow, then
// flies the camera and fades. Three frames are captured from the running
// game: before, during and after the flight.
TEST(QorGfxEndToEnd, SceneObjectsAreWhereTheScriptPutThem) {
  GameCopy game;
  game.AddTestScript("QorGfxScene");
  game.StartUp({"QorGfxScene"});
  struct Capture {
    int frame;
    const char* file;
  };
  const Capture captures[] = {{35, "before.png"}, {91, "during.png"}, {180, "after.png"}};
  for (const Capture& capture : captures) {
    const GameRun run = game.Run({"-automation", "-constantframetime:0.02",
                                  "-captureframe:" + std::to_string(capture.frame) + ":" + capture.file,
                                  "-quitafterframe:" + std::to_string(capture.frame + 2)});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    bool made = false;
    for (const std::string& line : run.Lines()) {
      made |= line.rfind("scene: made true, view ", 0) == 0 && line.size() > 7 && line.substr(line.size() - 7) == ":mirror";
    }
    EXPECT_TRUE(made) << run.output;
  }

  {
    SCOPED_TRACE("before");
    const platform::gfx::Image before = game.Picture("before.png");
    ASSERT_EQ(before.width, 640);
    ASSERT_EQ(before.height, 480);
    ExpectScreenObjects(before, 1.0);
    ExpectWorldObjects(before, 0.0);
  }
  {
    // Half way: the world has moved half the flight to the left, the
    // screen is half faded out, the screen objects stand where they were.
    SCOPED_TRACE("during");
    const platform::gfx::Image during = game.Picture("during.png");
    ASSERT_EQ(during.width, 640);
    ExpectScreenObjects(during, 0.5);
    const Blob crate =
        FindBlob(during, 0, 215, 640, 265, [](uint32_t c) { return Red(c) > 12 && Red(c) > 2 * Green(c) + 5; });
    EXPECT_GT(crate.count, 1500);
    EXPECT_NEAR(crate.x, ScreenX(0.0, kFlight / 2), 0.12 * kFlight * kPixelsPerUnit);
  }
  {
    SCOPED_TRACE("after");
    const platform::gfx::Image after = game.Picture("after.png");
    ASSERT_EQ(after.width, 640);
    ExpectScreenObjects(after, 1.0);
    ExpectWorldObjects(after, kFlight);
  }
}

}  // namespace
}  // namespace qortest
