// The whole game's frame: the game loop on the game's own table of
// subsystems, in an asset folder (by default the bundled game's,
// build/<variant>/game, its scripts compiled), every frame 1/60 s.
//
//   BM_GameFrameNullDevice: one frame move and render on the null device,
//     called as the window framework calls them. The time is the engine's
//     processor time on the main thread. The null device checks and records
//     every call as always, but leaves out the pixel work of its clears,
//     which a GPU does (on the CPU it would be most of the time). Goal:
//     under 1 ms.
//   BM_GameFrameGl: one round of the window framework's loop (messages,
//     frame move, render, present) on the GL device under SDL's offscreen
//     driver (Mesa's software rasteriser, which draws on threads of its
//     own), for reference.
//
// Before timing, the game runs --warmup frames (300 by default), taking its
// input from --inputscript=FILE when given, so that a scripted playthrough
// can bring the game to the scene to be measured. Counters: draw_calls per
// frame (null device), frames_per_second (GL, wall clock).
//   bench_game_frame [--assets=FOLDER] [--warmup=300] [--inputscript=FILE] [benchmark flags]

#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "GraphicsBenchScene.h"

#include "core/GameCallbacks.h"
#include "core/GameLoop.h"
#include "platform/app/App.h"
#include "platform/gfx/null/NullDevice.h"
#include "platform/sys/Clock.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int kWidth = 640;
constexpr int kHeight = 480;

std::string g_assets = QOR_GAME_DIR;
std::string g_inputScript;
int g_warmup = 300;

// The asset folder is the working directory for a benchmark's run.
bool EnterAssets(benchmark::State& state) {
  std::error_code error;
  std::filesystem::current_path(g_assets, error);
  if (error || !std::filesystem::is_directory("Assets")) {
    state.SkipWithError("no Assets folder in --assets");
    return false;
  }
  state.SetLabel(g_assets);
  return true;
}

// The null device without the pixel work of its clears.
class EngineOnlyDevice : public platform::gfx::NullDevice {
 public:
  using NullDevice::NullDevice;

 protected:
  void DoClear(uint32_t, uint32_t, float, uint32_t) override {}
};

void BM_GameFrameNullDevice(benchmark::State& state) {
  if (!EnterAssets(state)) return;
  EngineOnlyDevice device(kWidth, kHeight);
  GameLoop loop({}, GameSubsystems(GameOptions{g_inputScript}));
  loop.OnCreateDevice(device);
  loop.OnResetDevice(device, kWidth, kHeight);
  loop.Init();
  double time = 0.0;
  auto frame = [&] {
    loop.Update(device, time, kFrameSeconds);
    loop.Render(device, time, kFrameSeconds);
    time += kFrameSeconds;
  };
  for (int i = 0; i < g_warmup; ++i) {
    frame();
    device.ClearCalls();
  }
  size_t draws = 0;
  for (auto _ : state) {
    frame();
    state.PauseTiming();
    draws += DrawCalls(device);
    device.ClearCalls();
    state.ResumeTiming();
  }
  state.counters["draw_calls"] = static_cast<double>(draws) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  loop.Shutdown();
  loop.OnLostDevice();
  loop.OnDestroyDevice();
}

void BM_GameFrameGl(benchmark::State& state) {
  if (!EnterAssets(state)) return;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  platform::app::App app;
  GameLoop loop({[&app](int code) { app.PostQuit(code); },
                 [&app](bool hide, bool clip) { app.SetCursorSettings(!hide, clip); }},
                GameSubsystems(GameOptions{g_inputScript}));
  g_GameLoop = &loop;
  GameCallbacks callbacks(loop, app);
  platform::app::AppSettings settings;
  settings.width = kWidth;
  settings.height = kHeight;
  settings.constantFrameTime = kFrameSeconds;
  const platform::app::CreateStatus status = app.Create(settings, &callbacks);
  if (status != platform::app::CreateStatus::Ok) {
    state.SkipWithError(platform::app::DescribeCreateStatus(status));
    return;
  }
  loop.Init();
  bool running = true;
  for (int i = 0; i < g_warmup && running; ++i) running = app.Step();
  const uint64_t framesBefore = app.FrameCount();
  const double started = platform::sys::NowSeconds();
  for (auto _ : state) {
    if (!running || !(running = app.Step())) {
      state.SkipWithError("the game quit");
      break;
    }
  }
  const double seconds = platform::sys::NowSeconds() - started;
  if (seconds > 0.0) state.counters["frames_per_second"] = static_cast<double>(app.FrameCount() - framesBefore) / seconds;
  loop.Shutdown();
  app.Shutdown();
  g_GameLoop = nullptr;
}

BENCHMARK(BM_GameFrameNullDevice)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrameGl)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithFlags(argc, argv,
                                {{"--assets=", [](const char* value) { g_assets = value; }},
                                 {"--warmup=", [](const char* value) { g_warmup = std::max(0, std::atoi(value)); }},
                                 {"--inputscript=", [](const char* value) {
                                   g_inputScript = std::filesystem::absolute(value).string();  // before any run enters --assets
                                 }}});
}
