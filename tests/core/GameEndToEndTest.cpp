#include "support/DeepXml.h"
#include "support/GameProcess.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qortest::DeepXml;

std::string DeepLine(const std::string& file) {
  return "XML: '" + file + "' not loaded: line 1: elements nest deeper than 256 levels";
}

}  // namespace

// The game on the bundled assets: start-up and shut-down lines in order, and
// a clean exit after the frame count.
TEST(GameEndToEnd, RunsHeadlessAndShutsDownInOrder) {
  qortest::GameRun run =
      qortest::RunGame(qortest::GameDir(), {"-automation", "-quitafterframe:120", "-constantframetime:0.016"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ASSERT_FALSE(run.Lines().empty()) << run.output;
  EXPECT_EQ(run.Lines().front(), "Debug console initialized");
  EXPECT_TRUE(qortest::ContainsInOrder(run.Lines(), {
                                                        "Debug console initialized",
                                                        "InputManager initialized",
                                                        "PhysicsManager initialized",
                                                        "FCOWManager initialized",
                                                        "ScriptManager initialized",
                                                        "Shutting down ScriptManager...",
                                                        "ScriptManager successfully destroyed",
                                                        "TimeManager successfully destroyed",
                                                        "Shutting down FCOWManager...",
                                                        "FCOWManager successfully destroyed",
                                                        "Shutting down PhysicsManager...",
                                                        "PhysicsManager successfully destroyed",
                                                        "Shutting down AudioManager...",
                                                        "AudioManager successfully destroyed",
                                                        "Shutting down InputManager...",
                                                        "InputManager successfully destroyed",
                                                        "Shutting down ComponentManager...",
                                                        "ComponentManager successfully destroyed",
                                                    }))
      << run.output;
}

// Without any assets the game still starts and ends: audio runs on its
// built-in settings and the missing script list starts nothing.
TEST(GameEndToEnd, SurvivesAnEmptyAssetFolder) {
  qortest::GameRun run = qortest::RunGame(qortest::TestData("core/e2e/empty"), {"-automation", "-quitafterframe:5"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::vector<std::string> lines = run.Lines();
  EXPECT_TRUE(qortest::ContainsInOrder(
      lines, {"AudioManager: cannot read global settings 'Assets/Qorvane.xgs'; using the built-in settings",
              "ScriptManager initialized", "TimeManager successfully destroyed", "Shutting down AudioManager...",
              "AudioManager successfully destroyed", "ComponentManager successfully destroyed"}))
      << run.output;
}

// Deep XML in place of the start-up aggregate, of a song, of banks and of a
// file a script adds is refused with its reason, and so is reading a device
// as a song; the scripts run on and the game shuts down cleanly.
TEST(GameEndToEnd, DeepXmlAndEndlessFilesAreRefusedAndTheScriptsRunOn) {
  qortest::ScratchFolder game;
  game.Write("Assets/qordata.dat", DeepXml("aggregate"));
  game.Write("Assets/Deep.xml", DeepXml("aggregate"));
  game.Write("Assets/Songs/Deep.xml", DeepXml("song"));
  game.Write("Assets/Audio/Deep.xsb", DeepXml("SoundBank"));
  game.Write("Assets/Audio/Deep.xwb", DeepXml("WaveBank"));
  game.Write("Assets/Scripts/ScriptConfig.xml",
             "<scripts type=\"SCRIPT\"><script>Probe</script><script>After</script></scripts>");
  // Scripts as source text: the game reads a chunk that holds Lua source as well.
  game.Write("Assets/Scripts/Probe.o",
             "QorDebug.print('probe: ' .. tostring(QorUtils.addXML('Assets/Deep.xml')) .. ' ' ..\n"
             "  QorAudio.loadSong('Assets/Songs/Deep.xml', 0) .. ' ' .. QorAudio.addSoundBank('Assets/Audio/Deep.xsb')"
             " .. ' ' ..\n"
             "  QorAudio.addWaveBank('Assets/Audio/Deep.xwb', 0) .. ' ' .. QorAudio.loadSong('/dev/zero', 0))\n"
             "QorScript.waitFrames(2)\n"
             "QorScript.quit()\n");
  game.Write("Assets/Scripts/After.o", "QorDebug.print('after: still running')\n");
  game.Write("Assets/Scripts/Shutdown.o", "QorDebug.print('shutdown script')\n");

  qortest::GameRun run = qortest::RunGame(game.Path(), {"-automation", "-quitafterframe:300"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(qortest::ContainsInOrder(
      run.Lines(), {DeepLine("Assets/qordata.dat"), "ScriptManager initialized", DeepLine("Assets/Deep.xml"),
                    DeepLine("Assets/Songs/Deep.xml"),
                    "AudioManager: AddSoundBank failed: sound bank 'Assets/Audio/Deep.xsb': line 1: elements nest "
                    "deeper than 256 levels",
                    "AudioManager: AddWaveBank failed: wave bank 'Assets/Audio/Deep.xwb': line 1: elements nest deeper "
                    "than 256 levels",
                    "XML: '/dev/zero' not loaded: not a regular file", "probe: false -1 -1 -1 -1",
                    "after: still running",
                    "Shutting down ScriptManager...", "shutdown script", "ComponentManager successfully destroyed"}))
      << run.output;
}

// Deep XML in place of the start-up script list, or of the audio settings:
// no script starts, or audio stays off, but the game starts and ends
// cleanly. Each file gets a run of its own: with both refused in one run,
// the leak checker's thread scan at exit (clang 14) often crashes on a
// stale dynamic TLS entry of a system library, though nothing leaks.
TEST(GameEndToEnd, DeepStartupFilesLeaveTheGameRunning) {
  const struct {
    std::string file;
    std::string root;
    std::string line;
  } cases[] = {
      {"Assets/Scripts/ScriptConfig.xml", "scripts", DeepLine("Assets\\Scripts\\ScriptConfig.xml")},
      {"Assets/Qorvane.xgs", "GlobalSettings",
       "AudioManager: Init failed: global settings 'Assets/Qorvane.xgs': line 1: elements nest deeper than 256 "
       "levels"},
  };
  for (const auto& c : cases) {
    qortest::ScratchFolder game;
    game.Write(c.file, DeepXml(c.root));
    qortest::GameRun run = qortest::RunGame(game.Path(), {"-automation", "-quitafterframe:5"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(qortest::ContainsInOrder(run.Lines(), {c.line, "ComponentManager successfully destroyed"}))
        << run.output;
  }
}
