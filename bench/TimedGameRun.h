#pragma once

// Timed runs of the game binary for the benchmarks that time the game itself.

#include <benchmark/benchmark.h>

#include "platform/sys/Clock.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

// The line the game prints first in its shut-down, right after its last frame.
inline const char* const kFirstShutdownLine = "Shutting down ScriptManager...";

// Seconds from the spawn of the game to the first time standard output
// holds `line`, and to the game's exit; ok when it printed the line and
// exited with 0.
struct TimedGameRun {
  bool ok = false;
  double toLine = 0.0;
  double toExit = 0.0;
};

// The game binary run in `folder` with `flags`, under SDL's offscreen video
// and dummy audio drivers unless others are set; its standard error is dropped.
inline TimedGameRun RunGameTimed(const std::string& folder, const std::vector<std::string>& flags,
                                 const std::string& line) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  TimedGameRun run;
  int out[2];
  if (pipe(out) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::string binary = QOR_GAME_BINARY;
  std::vector<std::string> args = flags;
  std::vector<char*> argv = {binary.data()};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const double start = platform::sys::NowSeconds();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return run;
  }
  double lineTime = -1.0;
  std::string pending;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof(buffer))) > 0;) {
    const double now = platform::sys::NowSeconds();
    pending.append(buffer, static_cast<size_t>(n));
    if (lineTime < 0.0 && pending.find(line) != std::string::npos) lineTime = now;
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.toExit = platform::sys::NowSeconds() - start;
  run.toLine = lineTime - start;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && lineTime >= 0.0;
  return run;
}

// Takes `runs` measures in milliseconds (a negative one means the run
// failed) as the counters <name>_min_ms, <name>_median_ms and <name>_max_ms;
// false, with the benchmark's error set, when a run failed.
inline bool CountSpread(benchmark::State& state, const std::string& name, int runs,
                        const std::function<double()>& measureMs, const char* failure) {
  std::vector<double> values;
  for (int i = 0; i < runs; ++i) {
    const double value = measureMs();
    if (value < 0.0) {
      state.SkipWithError(failure);
      return false;
    }
    values.push_back(value);
  }
  std::sort(values.begin(), values.end());
  state.counters[name + "_min_ms"] = values.front();
  state.counters[name + "_median_ms"] = values[values.size() / 2];
  state.counters[name + "_max_ms"] = values.back();
  return true;
}
