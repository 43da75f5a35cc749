#pragma once

#include <string>

namespace qortest {

// The repository root (tests run there) and the game binary, fixed at build time.
inline std::string SourceDir() { return QOR_SOURCE_DIR; }
inline std::string GameBinary() { return QOR_GAME_BINARY; }
inline std::string TestData(const std::string& relative) { return SourceDir() + "/tests/" + relative; }

}  // namespace qortest
