/*
 * Runs the game through a shell pipe, gathers its output and exit code, and offers the output as
 * lines that can be checked for an expected order.
 */
#include "support/GameProcess.h"

#include "support/TestPaths.h"

#include <sys/wait.h>

#include <cstdio>
#include <sstream>

namespace qortest {

namespace {
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and reopens it: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}
}  // namespace

std::vector<std::string> GameRun::Lines() const {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

GameRun RunGame(const std::string& workingDirectory, const std::vector<std::string>& flags, int timeoutSeconds) {
  std::string command = "cd " + Quote(workingDirectory) +
                        " && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout " +
                        std::to_string(timeoutSeconds) + " " + Quote(GameBinary());
  for (const std::string& flag : flags) command += " " + Quote(flag);
  GameRun run;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.output.append(buffer, n);
  int status = ::pclose(pipe);
  // A run past the limit gives 124, timeout's own exit code; -1 means no normal exit.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Each line matches at most one expected entry, so {a, a} needs two such lines; an empty list
// matches.
bool ContainsInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
  size_t next = 0;
  for (const std::string& line : lines) {
    if (next < expected.size() && line == expected[next]) ++next;
  }
  return next == expected.size();
}

}  // namespace qortest
