#include "ScriptFixture.h"
#include "support/GameProcess.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Finalizers that raise, run by collection steps inside the engine's own
// calls into Lua (making a script's thread): each such error fails the one
// script being started, with a line, and the game runs the others and ends
// cleanly. The first 1,500 finalizers wake the collector again, so the next
// allocation check anywhere runs another one.
TEST(ScriptEndToEnd, RaisingFinalizersFailSingleScriptsNotTheGame) {
  constexpr int kSmallScripts = 3000;
  ScratchFolder root;
  root.Write("Assets/Scripts/Flood.o",
             "local rearm = 1500\n"
             "local template = newproxy(true)\n"
             "getmetatable(template).__gc = function()\n"
             "  if rearm > 0 then rearm = rearm - 1 collectgarbage('restart') end\n"
             "  error('finalizer raised', 0)\n"
             "end\n"
             "collectgarbage('stop')\n"
             "for i = 1, 200000 do newproxy(template) end\n"
             "template = nil\n"
             "collectgarbage('restart')\n"
             "QorDebug.print('flood: dropped')\n");
  root.Write("Assets/Scripts/Small.o",
             "smallRan = (smallRan or 0) + 1\n"
             "local t = {}\n"
             "for i = 1, 10 do t[i] = {i} end\n"
             "QorScript.waitFrames(1)\n");
  root.Write("Assets/Scripts/Run.o",
             "QorDebug.print('run: ' .. tostring(smallRan) .. ' small scripts ran')\n"
             "QorScript.waitFrames(2)\n"
             "QorDebug.print('run: two frames later')\n"
             "QorScript.quit()\n");
  std::string config = "<scripts type=\"SCRIPT\"><script>Flood</script>";
  for (int i = 0; i < kSmallScripts; ++i) config += "<script>Small</script>";
  root.Write("Assets/Scripts/ScriptConfig.xml", config + "<script>Run</script></scripts>");

  GameRun run = RunGame(root.Path(), {"-automation", "-constantframetime:0.05", "-quitafterframe:600"});
  EXPECT_EQ(run.exitCode, 0) << run.output.substr(run.output.size() - std::min<size_t>(run.output.size(), 2000));
  const std::vector<std::string> lines = run.Lines();
  auto count = [&lines](const std::string& start) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
  };
  const auto failed = count("Error starting script - Assets\\Scripts\\Small.o: finalizer raised") +
                      count("Error opening script - Assets\\Scripts\\Small.o: finalizer raised");
  EXPECT_GT(count("Error starting script - "), 0);
  const std::string ran = "run: " + std::to_string(kSmallScripts - failed) + " small scripts ran";
  EXPECT_TRUE(ContainsInOrder(lines, {"ScriptManager initialized", "flood: dropped", ran, "run: two frames later",
                                      "Shutting down ScriptManager...", "ScriptManager successfully destroyed",
                                      "ComponentManager successfully destroyed"}))
      << "failed starts: " << failed;
}

}  // namespace
}  // namespace qortest
