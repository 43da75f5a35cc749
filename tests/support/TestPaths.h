#pragma once

#include "platform/sys/AssetPath.h"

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

// The bytes of a file; empty when it can't be read.
inline std::string ReadTestFile(const std::string& path) {
  std::string bytes;
  platform::sys::ReadAssetFile(path, bytes, platform::sys::kMaxBinaryAssetBytes);
  return bytes;
}

}  // namespace qortest
