// The bundled game played from the title to the credits by an input script,
// at a constant frame time on one processor (so the song advances with the
// frames and the run repeats exactly): its milestones in order, and the
// frames captured after each showing that milestone's scene.
#include "platform/gfx/TextureLoader.h"
#include "platform/gfx/Types.h"
#include "support/GameProcess.h"
#include "support/OneProcessor.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qortest {
namespace {

constexpr int kLastFrame = 1300;
constexpr int kCaptureEvery = 20;
// Key codes of the default keyboard layout: Enter confirms; J, K and L are
// "Low Beat", "Mid Beat" and "High Beat".
constexpr int kEnter = 28;
constexpr int kBeatKeys[] = {36, 37, 38};

// The playthrough: Enter on the title's "Start" and in the lobby, then beat
// presses all through the level, and Enter now and then, which passes an
// open portal.
std::string PlaythroughInput() {
  std::ostringstream script;
  auto press = [&script](int frame, int key) {
    script << frame << " key " << key << " 1\n" << frame + 2 << " key " << key << " 0\n";
  };
  press(100, kEnter);
  press(260, kEnter);
  for (int frame = 330; frame < kLastFrame; frame += 7) press(frame, kBeatKeys[(frame / 7) % 3]);
  for (int frame = 333; frame < kLastFrame; frame += 45) press(frame, kEnter);
  return script.str();
}

// "Milestone: NAME at frame N" lines: the frame of each milestone's first time.
std::map<std::string, int> Milestones(const std::vector<std::string>& lines, std::vector<std::string>& order) {
  std::map<std::string, int> frames;
  const std::string prefix = "Milestone: ", at = " at frame ";
  for (const std::string& line : lines) {
    const size_t split = line.rfind(at);
    if (line.rfind(prefix, 0) != 0 || split == std::string::npos) continue;
    std::string name = line.substr(prefix.size(), split - prefix.size());
    name = name.substr(0, name.find(" ("));  // "level entered (type 0, ...)"
    order.push_back(name);
    frames.emplace(name, std::stoi(line.substr(split + at.size())));
  }
  return frames;
}

int Sum(uint32_t argb) { return static_cast<int>(((argb >> 16) & 0xff) + ((argb >> 8) & 0xff) + (argb & 0xff)); }

// The share of the picture's pixels brighter than `threshold` (sum of the channels).
double LitShare(const platform::gfx::Image& image, int threshold) {
  int lit = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) lit += Sum(image.ArgbAt(x, y)) > threshold;
  }
  return static_cast<double>(lit) / (image.width * image.height);
}

struct MilestoneScene {
  const char* milestone;
  int framesAfter;   // the capture looked at: the first this many frames after the milestone
  double minLit;     // share of pixels brighter than a dark grey
};

}  // namespace

TEST(GamePlaythrough, TitleToCreditsWithTheSceneOfEachMilestone) {
  ScratchFolder game;
  game.Copy(GameDir() + "/Assets", "Assets");
  game.Write("playthrough.txt", PlaythroughInput());
  std::vector<std::string> flags = {"-automation", "-constantframetime:0.016", "-inputscript:" + game.Path("playthrough.txt"),
                                    "-quitafterframe:" + std::to_string(kLastFrame)};
  for (int frame = kCaptureEvery; frame <= kLastFrame; frame += kCaptureEvery) {
    flags.push_back("-captureframe:" + std::to_string(frame) + ":frame" + std::to_string(frame) + ".png");
  }
  GameRun run;
  {
    OneProcessor oneProcessor;
    ASSERT_TRUE(oneProcessor.Applied());
    run = RunGame(game.Path(), flags, 900);
  }
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::vector<std::string> order;
  const std::map<std::string, int> frames = Milestones(run.Lines(), order);
  EXPECT_TRUE(ContainsInOrder(order, {"title", "lobby", "level entered", "room cleared 1", "room cleared 2",
                                      "room cleared 3", "boss reached", "boss beaten", "credits", "title"}))
      << run.output;

  // The title's name and menu; the lobby's garden; the first room, dark
  // until its enemies are beaten, with the player and the enemies; the room
  // lit once cleared; the boss room; the credits' particles and lines.
  const MilestoneScene scenes[] = {{"title", 90, 0.01},         {"lobby", 70, 0.3},        {"level entered", 60, 0.005},
                                   {"room cleared 1", 1, 0.3}, {"boss reached", 60, 0.3}, {"boss beaten", 20, 0.3},
                                   {"credits", 70, 0.005}};
  for (const MilestoneScene& scene : scenes) {
    const auto found = frames.find(scene.milestone);
    if (found == frames.end()) continue;  // reported above
    const int frame = (found->second + scene.framesAfter + kCaptureEvery - 1) / kCaptureEvery * kCaptureEvery;
    const std::string bytes = ReadTestFile(game.Path("frame" + std::to_string(frame) + ".png"));
    platform::gfx::Image image;
    ASSERT_TRUE(!bytes.empty() && platform::gfx::DecodeImage(bytes.data(), bytes.size(), image).Ok())
        << scene.milestone << ": no frame " << frame;
    EXPECT_GT(LitShare(image, 60), scene.minLit) << scene.milestone << " at frame " << frame;
  }
}

}  // namespace qortest
