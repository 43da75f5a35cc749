// Building a type-0 world by the random walk on the null device: every
// room and hallway with its meshes, storages and graphics components, the
// doorways, the physics rooms with collision and height grids, the sockets
// and the normals. Each iteration builds from its own seed (the first
// iteration's seed is 1) and destroys the world again outside the timing.
// Reported in milliseconds per world for 5, 10, 20 and 40 rooms.
//   bench_world_build [benchmark flags]

#include <benchmark/benchmark.h>

#include "Factory/ComponentManager.h"
#include "Factory/StandardComponentFactory.h"
#include "core/MersenneTwister.h"
#include "graphics/GraphicsManager.h"
#include "physics/PhysicsManager.h"
#include "platform/gfx/null/NullDevice.h"
#include "platform/sys/CRand.h"
#include "world/FCOWManager.h"

#include <memory>

namespace {

void BM_WorldBuild(benchmark::State& state) {
  platform::gfx::NullDevice device;
  ComponentManager::CreateInstance()->Init(std::make_unique<StandardComponentFactory>());
  PhysicsManager::CreateInstance()->Init();
  GraphicsManager* graphics = GraphicsManager::CreateInstance(device);
  graphics->OnResetDevice();
  graphics->DrawLists().CreateDefaultDrawLists();
  FCOWManager* worlds = FCOWManager::CreateInstance();
  worlds->Init(&device);

  const auto rooms = static_cast<int32_t>(state.range(0));
  uint32_t seed = 0;
  int64_t built = 0;
  for (auto _ : state) {
    ++seed;
    platform::sys::CSRand(seed);
    g_Random.Seed(seed);
    FCOWWorld* world = worlds->GenerateWorld(FCOWManager::GetWorldParams(FCOW_WORLD_VOXCHAM, rooms), seed);
    built += static_cast<int64_t>(world->GetRooms().size());
    state.PauseTiming();
    worlds->DestroyWorld();
    ComponentManager::GetInstance()->FlushPendingDeletes();
    state.ResumeTiming();
  }
  state.counters["rooms"] = benchmark::Counter(static_cast<double>(built), benchmark::Counter::kAvgIterations);
  state.SetComplexityN(rooms);

  FCOWManager::DeleteInstance();
  GraphicsManager::DeleteInstance();
  ComponentManager::GetInstance()->DestroyAll();
  PhysicsManager::GetInstance()->Shutdown();
  PhysicsManager::DeleteInstance();
  ComponentManager::DeleteInstance();
}

BENCHMARK(BM_WorldBuild)->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
