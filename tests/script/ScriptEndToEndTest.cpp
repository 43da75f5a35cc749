#include "support/GameProcess.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qortest {
namespace {

// The start-up list runs a script that prints, waits by frames and by
// seconds and quits; the shut-down script runs after it.
TEST(ScriptEndToEnd, ScriptRunsWaitsQuitsAndShutsDown) {
  GameRun run = RunGame(TestAssets("script/e2e"), {"-automation", "-constantframetime:0.05", "-quitafterframe:600"});
  EXPECT_EQ(run.exitCode, 0);
  const std::vector<std::string> lines = run.Lines();
  EXPECT_TRUE(ContainsInOrder(lines, {"ScriptManager initialized", "run: started", "run: two frames later",
                                      "run: a tenth of a second later", "run: quit requested",
                                      "Shutting down ScriptManager...", "run: shutdown script",
                                      "ScriptManager successfully destroyed"}))
      << run.output;
  // The run ends in the frame that asked to quit, long before the frame limit.
  EXPECT_FALSE(ContainsInOrder(lines, {"run: still running after quit"})) << run.output;
}

}  // namespace
}  // namespace qortest
