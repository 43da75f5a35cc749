// Start to first frame: the game runs "-automation -quitafterframe:1" in an
// asset folder (by default the bundled game's, build/<variant>/game, its
// scripts compiled), under SDL's offscreen video and dummy audio drivers
// unless set. Each run times the span from the spawn of the process to the
// first shut-down line on standard output ("Shutting down ScriptManager...",
// printed right after the first frame was presented): the start-up of every
// manager and script, and one frame moved, rendered and presented.
//
// Counters: first_frame_min_ms, first_frame_median_ms and
// first_frame_max_ms over the runs (--runs=10 by default). Goal: a median
// under 500 ms.
//   bench_game_startup [--runs=10] [--assets=FOLDER] [benchmark flags]

#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "TimedGameRun.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

int g_runs = 10;
std::string g_assets = QOR_GAME_DIR;

void BM_GameStartToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    CountSpread(state, "first_frame", g_runs, [] {
      const TimedGameRun run = RunGameTimed(g_assets, {"-automation", "-quitafterframe:1"}, kFirstShutdownLine);
      return run.ok ? run.toLine * 1000.0 : -1.0;
    }, "the game did not show its first frame (is --assets a folder holding Assets/?)");
  }
  state.SetLabel(g_assets);
}

BENCHMARK(BM_GameStartToFirstFrame)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithFlags(argc, argv,
                                {{"--runs=", [](const char* value) { g_runs = std::max(1, std::atoi(value)); }},
                                 {"--assets=", [](const char* value) { g_assets = value; }}});
}
