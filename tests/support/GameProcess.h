#pragma once

#include <string>
#include <vector>

namespace qortest {

struct GameRun {
  int exitCode = -1;
  std::string output;  // standard output
  std::vector<std::string> Lines() const;
};

// Runs the game binary in workingDirectory with the given flags, with SDL's
// offscreen video and dummy audio drivers, and collects what it prints.
GameRun RunGame(const std::string& workingDirectory, const std::vector<std::string>& flags, int timeoutSeconds = 120);

// True when `expected` appears in `lines` in order (other lines may come between).
bool ContainsInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected);

}  // namespace qortest
