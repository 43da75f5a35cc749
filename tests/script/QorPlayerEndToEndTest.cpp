#include "platform/gfx/Types.h"
#include "support/GameCopy.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace qortest {
namespace {

// The player's walk in the running game: PlayerWalk.lua builds a seeded
// world, drops the player into room 0 and lets the keys of PlayerWalk.txt
// walk it (at 0.016 s a frame). Frame 80 is captured while it crosses room 0.
constexpr int kMidWalkFrame = 80;

GameRun Walk(GameCopy& game, const std::vector<std::string>& flags) {
  std::vector<std::string> all = {"-automation", "-constantframetime:0.016", "-quitafterframe:900",
                                  "-inputscript:" + TestData("script/data/PlayerWalk.txt")};
  all.insert(all.end(), flags.begin(), flags.end());
  return game.Run(all);
}

std::vector<std::string> PlayerLines(const GameRun& run) {
  std::vector<std::string> lines;
  for (const std::string& line : run.Lines()) {
    if (line.rfind("player: ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

// The keys walk the player from its drop point through room 0's open portal,
// the hallway and into field 1, up to that field's closed far portal at
// x = 240, where it stops; then the script ends the run.
TEST(QorPlayerEndToEnd, TheKeysWalkThePlayerThroughAPortalIntoTheNextRoom) {
  GameCopy game;
  game.AddTestScript("PlayerWalk");
  game.StartUp({"PlayerWalk"});
  const GameRun run = Walk(game, {});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> lines = PlayerLines(run);
  ASSERT_EQ(lines.size(), 5u) << run.output;
  EXPECT_EQ(lines[0], "player: dropped into room 0 at 12.0 12.0");
  EXPECT_EQ(lines[1], "player: next portal at 96.0 65.3");
  EXPECT_EQ(lines[2], "player: entered room 3 (HALLWAY)");
  EXPECT_EQ(lines[3], "player: entered room 1 (FIELD)");
  // Stopped just short of the closed portal, at the height it walked in at.
  ASSERT_EQ(lines[4].rfind("player: stopped in room 1 at ", 0), 0u);
  char* end = nullptr;
  const double x = std::strtod(lines[4].c_str() + std::string("player: stopped in room 1 at ").size(), &end);
  const double z = std::strtod(end, nullptr);
  EXPECT_GT(x, 235.0);
  EXPECT_LT(x, 240.0);
  EXPECT_NEAR(z, 65.3, 1.0);
  EXPECT_TRUE(ContainsInOrder(run.Lines(), {"player: stopped in room 1 at " + lines[4].substr(29),
                                            "ScriptManager successfully destroyed",
                                            "ComponentManager successfully destroyed"}))
      << run.output;
}

bool IsTerrain(uint32_t argb) {
  const int red = static_cast<int>((argb >> 16) & 0xff);
  const int green = static_cast<int>((argb >> 8) & 0xff);
  const int blue = static_cast<int>(argb & 0xff);
  return blue > 120 && blue > red + 60 && blue > green + 20;
}

int ColourDistance(uint32_t a, uint32_t b) {
  int sum = 0;
  for (int shift = 0; shift < 24; shift += 8) sum += std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
  return sum;
}

// Mid-walk the camera follows the figure: it stands in the middle of the
// screen on the field's blue floor. A second run with the figure hidden
// shows the floor under it, and nothing else differs.
TEST(QorPlayerEndToEnd, MidWalkTheFigureStandsOnTheTerrain) {
  const std::string capture = "-captureframe:" + std::to_string(kMidWalkFrame) + ":walk.png";
  const std::string quit = "-quitafterframe:" + std::to_string(kMidWalkFrame + 2);
  GameCopy shown;
  shown.AddTestScript("PlayerWalk");
  shown.StartUp({"PlayerWalk"});
  EXPECT_EQ(Walk(shown, {capture, quit}).exitCode, 0);
  GameCopy hidden;
  hidden.AddTestScript("PlayerWalk");
  hidden.WriteScript("HideFigure", "hideFigure = true\n");
  hidden.StartUp({"HideFigure", "PlayerWalk"});
  EXPECT_EQ(Walk(hidden, {capture, quit}).exitCode, 0);

  const platform::gfx::Image withFigure = shown.Picture("walk.png");
  const platform::gfx::Image floor = hidden.Picture("walk.png");
  ASSERT_EQ(withFigure.width, 640);
  ASSERT_EQ(withFigure.height, 480);
  ASSERT_EQ(floor.width, 640);
  ASSERT_EQ(floor.height, 480);
  // The figure: the pixels that differ, all near the middle.
  int near = 0;
  int away = 0;
  int floorNear = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool inMiddle = std::abs(x - 320) < 40 && std::abs(y - 240) < 40;
      const bool differs = ColourDistance(withFigure.ArgbAt(x, y), floor.ArgbAt(x, y)) > 90;
      (inMiddle ? near : away) += differs;
      floorNear += inMiddle && IsTerrain(floor.ArgbAt(x, y));
    }
  }
  EXPECT_GT(near, 60);
  EXPECT_EQ(away, 0);
  // Under and round the figure lies the floor.
  EXPECT_GT(floorNear, 80 * 80 * 9 / 10);
}

}  // namespace
}  // namespace qortest
