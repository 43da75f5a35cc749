// How long the game takes from its last frame to its exit: the game runs
// "-automation -quitafterframe:1" on the bundled assets (SDL's offscreen video
// and dummy audio drivers unless set), and each run times the span from the
// first shut-down line on standard output ("Shutting down ScriptManager...",
// printed right after the last frame) to the end of the process.
//
// Counters: exit_min_ms, exit_median_ms and exit_max_ms over the runs
// (--runs=10 by default). Run from the repository root:
//   bench_game_exit [--runs=10] [benchmark flags]

#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "platform/sys/Clock.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

int g_runs = 10;
const char* const kFirstShutdownLine = "Shutting down ScriptManager...";

// One run: the seconds from the first shut-down line to the exit, or a
// negative value when the game failed or never printed the line.
double TimeOneExit() {
  int out[2];
  if (pipe(out) != 0) return -1.0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char binary[] = QOR_GAME_BINARY;
  char automation[] = "-automation";
  char quit[] = "-quitafterframe:1";
  char* argv[] = {binary, automation, quit, nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, binary, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return -1.0;
  }
  double lineTime = -1.0;
  std::string pending;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof(buffer))) > 0;) {
    const double now = platform::sys::NowSeconds();
    pending.append(buffer, static_cast<size_t>(n));
    if (lineTime < 0.0 && pending.find(kFirstShutdownLine) != std::string::npos) lineTime = now;
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  const double exitTime = platform::sys::NowSeconds();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || lineTime < 0.0) return -1.0;
  return exitTime - lineTime;
}

void BM_GameExit(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  for (auto _ : state) {
    std::vector<double> spans;
    for (int i = 0; i < g_runs; ++i) {
      const double span = TimeOneExit();
      if (span < 0.0) {
        state.SkipWithError("the game did not run to its end (run from the repository root)");
        return;
      }
      spans.push_back(span * 1000.0);
    }
    std::sort(spans.begin(), spans.end());
    state.counters["exit_min_ms"] = spans.front();
    state.counters["exit_median_ms"] = spans[spans.size() / 2];
    state.counters["exit_max_ms"] = spans.back();
  }
}

BENCHMARK(BM_GameExit)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithFlag(argc, argv, "--runs=", [](const char* value) { g_runs = std::max(1, std::atoi(value)); });
}
