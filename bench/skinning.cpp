// CPU time of animated characters per frame: 50 figures of 26 bones
// ("tolvemar2.x"), each with its own clone of the controller playing
// "Running" from its own position, are advanced by one frame (0.009 s, as a
// graphics component does), posed under their world matrices and given the
// bone palettes of their draws. Goal: under 0.5 ms a frame.
//
// Counters: ms_per_frame (the whole frame) and us_per_character. Run from
// the repository root:
//   bench_skinning [benchmark flags]

#include <benchmark/benchmark.h>

#include "graphics/SkinnedMesh.h"
#include "platform/gfx/null/NullDevice.h"
#include "platform/math/Matrix.h"

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kCharacters = 50;
constexpr double kStep = 0.009;

void PoseAll(SkinnedMesh& mesh, std::vector<std::unique_ptr<platform::mesh::AnimationController>>& controllers,
             const std::vector<platform::math::Mat4>& worlds, const platform::math::Mat4& view,
             const platform::math::Mat4& projection, bool palettes) {
  for (size_t i = 0; i < controllers.size(); ++i) {
    controllers[i]->AdvanceTime(kStep);
    mesh.UpdateFrames(worlds[i], &view, projection, {0, 0, 1});
    if (!palettes) continue;
    for (const auto& frame : mesh.Frames()) {
      for (const auto& container : frame->meshContainers) {
        for (const auto& combination : container->boneCombinations) mesh.FillPalette(*container, combination);
      }
    }
  }
}

void BM_AdvanceAndPose(benchmark::State& state) {
  platform::gfx::NullDevice device(64, 64);
  SkinnedMesh mesh;
  float radius = 0;
  platform::math::Vec3 centre;
  if (!mesh.Load(device, "Assets\\Models\\tolvemar2.x", radius, centre) || !mesh.Controller()) {
    state.SkipWithError("run from the repository root: Assets/Models/tolvemar2.x did not load");
    return;
  }
  const platform::mesh::AnimationController& source = *mesh.Controller();
  std::vector<std::unique_ptr<platform::mesh::AnimationController>> controllers;
  std::vector<platform::math::Mat4> worlds;
  for (int i = 0; i < kCharacters; ++i) {
    controllers.push_back(source.Clone(source.MaxAnimationOutputs(), source.MaxAnimationSets(), source.MaxTracks(),
                                       source.MaxEvents()));
    controllers.back()->SetTrackAnimationSet(0, source.GetAnimationSetByName("Running"));
    controllers.back()->SetTrackSpeed(0, 4.0f);
    controllers.back()->SetTrackPosition(0, 0.037 * i);
    worlds.push_back(platform::math::MatrixTranslation(float(i % 10) * 3, 0, float(i / 10) * 3));
  }
  platform::math::Mat4 view = platform::math::MatrixLookAtLH({0, 30, -30}, {15, 0, 6}, {0, 1, 0});
  platform::math::Mat4 projection = platform::math::MatrixPerspectiveFovLH(0.8f, 4.0f / 3.0f, 1.0f, 500.0f);
  bool palettes = state.range(0) != 0;
  double seconds = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    PoseAll(mesh, controllers, worlds, view, projection, palettes);
    benchmark::DoNotOptimize(mesh.BonePalette().data());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["ms_per_frame"] = benchmark::Counter(seconds * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["us_per_character"] =
      benchmark::Counter(seconds * 1e6 / kCharacters, benchmark::Counter::kAvgIterations);
}

}  // namespace

// Argument 0: advance and pose the frames; 1: also fill every bone palette.
BENCHMARK(BM_AdvanceAndPose)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
