#include "support/OneProcessor.h"
#include "support/GameCopy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qortest {
namespace {

int Red(uint32_t argb) { return static_cast<int>((argb >> 16) & 0xff); }
int Green(uint32_t argb) { return static_cast<int>((argb >> 8) & 0xff); }
int Blue(uint32_t argb) { return static_cast<int>(argb & 0xff); }

int CountPixels(const platform::gfx::Image& image, const std::function<bool(uint32_t)>& test) {
  int count = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) count += test(image.ArgbAt(x, y));
  }
  return count;
}

// The field's floor is blue and the space around it black: what stands on
// it is neither. The burst of colour index 0 is red, laid over the blue.
bool IsOnTheFloor(uint32_t c) {
  const bool floor = Blue(c) > Red(c) + 40 && Blue(c) > Green(c) + 20;
  return !floor && Red(c) + Green(c) + Blue(c) > 120;
}
bool IsBurst(uint32_t c) { return Red(c) > 170 && Blue(c) > 120 && Green(c) < Red(c) - 60; }

constexpr const char* kFrameTimeFlag = "-constantframetime:0.02";
constexpr int kFramesPerBeat = 25;  // the demo song's 120 bpm at 0.02 s a frame

// The first line that starts with `start`; empty when there is none.
std::string LineStarting(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& line : lines) {
    if (line.rfind(start, 0) == 0) return line;
  }
  return {};
}

// The frame number the script printed after "at frame "; -1 when none.
int FrameOf(const std::vector<std::string>& lines, const std::string& start) {
  const std::string line = LineStarting(lines, start);
  const size_t at = line.find("at frame ");
  return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 9);
}

// A seeded world with the player and five enemies of different kinds on the
// spawn sockets of its first field, while the demo song plays (on one
// processor the frame loop ticks the song, so each run meets the beats at
// the same frames). A first run finds the frames of the beats; the next
// capture frames of the same scene: the enemies swell to their peak on a
// beat, shrink back before the next and swell again on it; the first
// enemy's end leaves a red burst where it stood, and when the burst is over
// the enemy is gone.
TEST(QorEnemyEndToEnd, EnemiesPulseOnTheBeatAndOneDiesWithABurst) {
  OneProcessor oneProcessor;
  ASSERT_TRUE(oneProcessor.Applied());
  GameCopy game;
  game.WriteScript("FrameCounter", "frameCount = 0\nwhile true do frameCount = frameCount + 1 QorScript.waitFrames(1) end\n");
  game.AddTestScript("EnemyScene");
  game.StartUp({"FrameCounter", "MusicDemo", "EnemyScene"});
  const std::vector<std::string> flags = {"-automation", kFrameTimeFlag, "-quitafterframe:600"};
  const GameRun first = game.Run(flags);
  ASSERT_EQ(first.exitCode, 0) << first.output;
  const std::vector<std::string> lines = first.Lines();
  EXPECT_NE(LineStarting(lines, "MusicDemo: playing "), "") << first.output;
  EXPECT_NE(LineStarting(lines, "enemies: 5 made on "), "") << first.output;
  const int beat5 = FrameOf(lines, "enemies: pulse 5 ");
  const int beat6 = FrameOf(lines, "enemies: pulse 6 ");
  ASSERT_GT(beat5, 0) << first.output;
  ASSERT_EQ(beat6 - beat5, kFramesPerBeat) << first.output;
  // The enemy is destroyed after the sixth beat, in the same frame, and its
  // Composite gives no position any more.
  EXPECT_EQ(LineStarting(lines, "enemies: destroyed "),
            "enemies: destroyed at frame " + std::to_string(beat6) + ", position now 0 values")
      << first.output;

  // The frames of the fifth beat, of five frames before the sixth, of the
  // burst and of five frames before a beat when the burst is over.
  const std::map<std::string, int> captures = {
      {"peak", beat5}, {"rest", beat6 - 5}, {"burst", beat6 + 8}, {"after", beat6 + 3 * kFramesPerBeat - 5}};
  std::map<std::string, platform::gfx::Image> frames;
  for (const auto& [name, frame] : captures) {
    const std::string file = name + ".png";
    const GameRun run = game.Run({"-automation", kFrameTimeFlag, "-captureframe:" + std::to_string(frame) + ":" + file,
                                  "-quitafterframe:" + std::to_string(frame + 1)});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    frames[name] = game.Picture(file);
    ASSERT_EQ(frames[name].width, 640) << name;
  }
  const auto onTheFloor = [&](const char* name) { return CountPixels(frames[name], IsOnTheFloor); };
  const auto burst = [&](const char* name) { return CountPixels(frames[name], IsBurst); };
  // The peak scale is twice the rest scale: four times the area.
  EXPECT_GT(onTheFloor("peak"), 2 * onTheFloor("rest"));
  EXPECT_EQ(burst("peak"), 0);
  EXPECT_EQ(burst("rest"), 0);
  EXPECT_GT(burst("burst"), 2000);
  // One enemy fewer than before, at rest.
  EXPECT_EQ(burst("after"), 0);
  EXPECT_LT(onTheFloor("after"), onTheFloor("rest") - 150);
  EXPECT_GT(onTheFloor("after"), onTheFloor("rest") / 2);
}

}  // namespace
}  // namespace qortest
