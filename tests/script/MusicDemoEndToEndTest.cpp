#include "support/GameProcess.h"
#include "support/OneProcessor.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr double kFrameSeconds = 0.02;
constexpr const char* kFrameTimeFlag = "-constantframetime:0.02";  // kFrameSeconds
constexpr double kBeatSeconds = 0.5;  // 120 bpm

struct DemoRun {
  int frames;
  int lastPulse;  // the last pulse the run must print; the demo prints every fourth
};

std::string PulseLine(int pulse) { return "pulse " + std::to_string(pulse); }

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

// The game's assets with the music demo as the one start-up script.
class DemoFolder {
 public:
  DemoFolder() {
    m_root.Copy(qortest::GameDir() + "/Assets", "Assets");
    m_root.Write("Assets/Scripts/ScriptConfig.xml", "<scripts type=\"SCRIPT\"><script>MusicDemo</script></scripts>");
  }
  const std::string& Path() const { return m_root.Path(); }

 private:
  qortest::ScratchFolder m_root;
};

// The demo plays its song, and its pulses come at 120 bpm: the
// first beat falls one beat after the start, so beat 16 is due 8 s in. A run
// a half beat short of that must not have printed "pulse 16"; a run a half
// beat past it must have, and must not have reached pulse 20. Together the
// two runs hold 16 beats to 8 s within half a beat either way.
TEST(MusicDemoEndToEnd, PulsesFollowTheSongTempo) {
  const double beat16 = 16 * kBeatSeconds;
  const int halfBeatFrames = static_cast<int>(kBeatSeconds / 2 / kFrameSeconds);
  const int onBeat16 = static_cast<int>(beat16 / kFrameSeconds);
  const DemoRun runs[] = {
      {onBeat16 - halfBeatFrames, 12},
      {onBeat16 + halfBeatFrames, 16},
  };
  DemoFolder folder;
  for (const DemoRun& demo : runs) {
    qortest::GameRun run;
    {
      qortest::OneProcessor oneProcessor;
      ASSERT_TRUE(oneProcessor.Applied());
      run = qortest::RunGame(folder.Path(), {"-automation", kFrameTimeFlag, "-quitafterframe:" + std::to_string(demo.frames)});
    }
    const std::vector<std::string> lines = run.Lines();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The song manager made no song thread: the frame loop ticked the song.
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.rfind("Detected ", 0) == 0; }))
        << run.output;
    std::vector<std::string> expected = {"MusicDemo: playing Demo Groove by Qorvane"};
    for (int pulse = 4; pulse <= demo.lastPulse; pulse += 4) expected.push_back(PulseLine(pulse));
    EXPECT_TRUE(qortest::ContainsInOrder(lines, expected)) << demo.frames << " frames\n" << run.output;
    EXPECT_FALSE(Contains(lines, PulseLine(demo.lastPulse + 4))) << demo.frames << " frames\n" << run.output;
  }
}
