#pragma once

#include "platform/gfx/TextureLoader.h"
#include "platform/gfx/Types.h"
#include "support/GameProcess.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include <string>
#include <vector>

namespace qortest {

// A copy of the game's own assets in a scratch folder, with the start-up
// list replaced by the scripts given: compiled chunks from the script test
// folder, or source text.
class GameCopy {
 public:
  GameCopy() { m_root.Copy(GameDir() + "/Assets", "Assets"); }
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
  // A picture the game wrote into its folder; empty when there is none.
  platform::gfx::Image Picture(const std::string& file) const {
    const std::string bytes = ReadTestFile(m_root.Path(file));
    platform::gfx::Image image;
    if (bytes.empty() || !platform::gfx::DecodeImage(bytes.data(), bytes.size(), image).Ok()) return {};
    return image;
  }

 private:
  ScratchFolder m_root;
};

}  // namespace qortest
