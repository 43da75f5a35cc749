// The graphics manager's frame update on the null device: N static-mesh
// components spread in front of the camera (some in view, some culled), 200
// sprites and 50 texts; the time per frame and how it grows with N (the
// complexity fit should be linear, and "per_component" flat). Run from the repository root (it starts
// the manager on the game's assets):
//   bench_graphics_update [benchmark flags]

#include <benchmark/benchmark.h>

#include "Factory/ComponentManager.h"
#include "GraphicsBenchScene.h"
#include "Factory/StandardComponentFactory.h"
#include "core/MersenneTwister.h"
#include "graphics/CGraphics.h"
#include "graphics/CText.h"
#include "graphics/GraphicsManager.h"
#include "platform/gfx/null/NullDevice.h"

#include <memory>
#include <string>

namespace {

constexpr int kSprites = 200;
constexpr int kTexts = 50;

void Populate(GraphicsManager& manager, int meshes) {
  for (int i = 0; i < meshes; ++i) {
    CGraphicsArgList record(nullptr, 0, "cube", GRAPHICS_STATIC_MESH, DRAW_LIST_MAIN, 1, "default");
    auto* mesh = static_cast<CGraphics*>(manager.CreateComponent(&record));
    mesh->SetPosition({BenchRandom(-400.0f, 400.0f), BenchRandom(-50.0f, 50.0f), BenchRandom(-400.0f, 400.0f)});
  }
  AddBenchSprites(manager, kSprites);
  AddBenchTexts(manager, kTexts, true);
}

void BM_GraphicsUpdate(benchmark::State& state) {
  const int meshes = static_cast<int>(state.range(0));
  platform::gfx::NullDevice device;
  if (GraphicsManager* manager = StartBenchGraphics(state, device, std::make_unique<StandardComponentFactory>())) {
    Populate(*manager, meshes);
    Camera& camera = manager->GetCamera();
    camera.BuildViewProjection();
    camera.ExtractFrustum();
    manager->Update(1.0f / 60.0f);  // the first frame builds every world matrix
    for (auto _ : state) manager->Update(1.0f / 60.0f);
    const int components = meshes + kSprites + kTexts;
    state.SetComplexityN(components);
    state.counters["components"] = components;
    // Seconds per component and frame: flat while the update stays linear.
    state.counters["per_component"] = benchmark::Counter(
        components, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  }
  StopBenchGraphics();
}

BENCHMARK(BM_GraphicsUpdate)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(7000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
