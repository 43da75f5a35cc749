#include "support/GameProcess.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qortest {
namespace {

// The game's own assets, with the start-up list replaced by the scripts
// given: compiled chunks from the script test folder, or source text.
class GfxGame {
 public:
  GfxGame() { m_root.Copy(GameDir() + "/Assets", "Assets"); }
  void AddTestScript(const std::string& name) {
    m_root.Copy(TestAssets("script/data/Assets/Scripts/" + name + ".o"), "Assets/Scripts/" + name + ".o");
  }
  void WriteScript(const std::string& name, const std::string& source) {
    m_root.Write("Assets/Scripts/" + name + ".o", source);
  }
  void StartUp(const std::vector<std::string>& scripts) {
    std::string config = "<scripts type=\"SCRIPT\">";
    for (const std::string& script : scripts) config += "<script>" + script + "</script>";
    m_root.Write("Assets/Scripts/ScriptConfig.xml", config + "</scripts>");
  }
  GameRun Run(const std::vector<std::string>& flags) { return RunGame(m_root.Path(), flags); }

 private:
  ScratchFolder m_root;
};

// Every QorGfx name with garbage arguments in the running game, with its
// window, device and input: no binding raises an error, the game goes on
// drawing and shuts down in order.
TEST(QorGfxEndToEnd, GarbageArgumentsNeitherCrashNorStopTheGame) {
  GfxGame game;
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
  EXPECT_EQ(summary.rfind("QorGfx garbage: 80 names, 0 errors, ", 0), 0u) << run.output;
  EXPECT_NE(summary.find(" missing, 0 extra"), std::string::npos) << run.output;
  EXPECT_TRUE(ContainsInOrder(run.Lines(), {"garbage: frames went on", "ScriptManager successfully destroyed",
                                            "GraphicsManager successfully destroyed",
                                            "ComponentManager successfully destroyed"}))
      << run.output;
}

}  // namespace
}  // namespace qortest
