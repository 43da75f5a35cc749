#pragma once

#include <string>

namespace qortest {

// The repository root (tests run there) and the game binary, fixed at build time.
inline std::string SourceDir() { return QOR_SOURCE_DIR; }
inline std::string GameBinary() { return QOR_GAME_BINARY; }
inline std::string TestData(const std::string& relative) { return SourceDir() + "/tests/" + relative; }
// The asset folders the build assembles, with their scripts compiled: the
// game's own, and each test folder holding Assets/ (relative to tests/).
inline std::string GameDir() { return QOR_GAME_DIR; }
inline std::string TestAssets(const std::string& relative) { return std::string(QOR_TEST_ASSETS_DIR) + "/" + relative; }

}  // namespace qortest
