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
#include "TimedGameRun.h"

#include <algorithm>
#include <cstdlib>

namespace {

int g_runs = 10;

void BM_GameExit(benchmark::State& state) {
  for (auto _ : state) {
    CountSpread(state, "exit", g_runs, [] {
      const TimedGameRun run = RunGameTimed(".", {"-automation", "-quitafterframe:1"}, kFirstShutdownLine);
      return run.ok ? (run.toExit - run.toLine) * 1000.0 : -1.0;
    }, "the game did not run to its end (run from the repository root)");
  }
}

BENCHMARK(BM_GameExit)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithFlag(argc, argv, "--runs=", [](const char* value) { g_runs = std::max(1, std::atoi(value)); });
}
