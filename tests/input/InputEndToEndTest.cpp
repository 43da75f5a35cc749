#include "support/GameProcess.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace qortest {
namespace {

// The game plays an input script: its bad line is named and skipped, the
// input manager starts and stops with its lines, and the scripts read the
// window's viewport.
TEST(InputEndToEnd, PlaysAnInputScript) {
  GameRun run = RunGame(TestAssets("input/e2e"), {"-automation", "-constantframetime:0.02", "-quitafterframe:600",
                                                 "-inputscript:" + TestData("input/e2e/Walk.txt")});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(ContainsInOrder(run.Lines(), {"input script line 3: unknown device \"keyboard\"; skipped",
                                            "InputManager initialized", "ScriptManager initialized",
                                            "input: viewport 640x480", "input: pause false", "input: confirm false",
                                            "input: shutdown script", "Shutting down InputManager...",
                                            "InputManager successfully destroyed",
                                            "ComponentManager successfully destroyed"}))
      << run.output;
}

TEST(InputEndToEnd, AMissingInputScriptIsNamed) {
  GameRun run = RunGame(TestAssets("input/e2e"), {"-automation", "-quitafterframe:3", "-inputscript:Nowhere.txt"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(ContainsInOrder(run.Lines(), {"input script \"Nowhere.txt\" cannot be read", "InputManager initialized"}))
      << run.output;
}

}  // namespace
}  // namespace qortest
