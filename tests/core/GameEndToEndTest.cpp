#include "support/GameProcess.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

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
                                                        "ScriptManager initialized",
                                                        "Shutting down ScriptManager...",
                                                        "ScriptManager successfully destroyed",
                                                        "TimeManager successfully destroyed",
                                                        "Shutting down AudioManager...",
                                                        "AudioManager successfully destroyed",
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
