// Decorations through the batches on the null device: 20 components drawing
// the grown tree (781 copies each) and 50 drawing bloomed flowers of the
// three kinds, all in view. Reported per frame: the time, the draw calls of
// the decoration list and the copies each of those draws carries (50 but for
// the last draw of each batch). "pass" times the tree's regrowth and the
// list's draw; "frame" a whole update and render with them.
// Run from the repository root (it starts the manager on the game's assets):
//   bench_decorations [benchmark flags]

#include <benchmark/benchmark.h>

#include "GraphicsBenchScene.h"
#include "Factory/StandardComponentFactory.h"
#include "effects/Flower.h"
#include "effects/Tree.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/null/NullDevice.h"

#include <memory>
#include <vector>

namespace {

constexpr int kTrees = 20;
constexpr int kFlowers = 50;
constexpr int kFlowerKinds = 3;

struct Decorations {
  std::unique_ptr<Tree> tree;
  std::vector<Flower> flowers;
  size_t copies = 0;
};

void AddComponent(GraphicsManager& manager, const std::string& handle, float x, float z) {
  CGraphicsArgList record(nullptr, 0, handle, GRAPHICS_FIXED_MESH, DRAW_LIST_DECORATIONS, 1, "default");
  if (auto* component = static_cast<CGraphics*>(manager.CreateComponent(&record))) component->SetPosition({x, 0.0f, z});
}

size_t Copies(const GraphicsManager& manager, const std::string& handle) {
  size_t copies = 0;
  for (const auto& group : manager.Resources().conglomerates.Get(handle)->groups) copies += group.instances.size();
  return copies;
}

// The tree and a flower of each kind, grown, and the components drawing them
// on a grid in front of the camera.
Decorations Populate(GraphicsManager& manager) {
  Decorations made;
  made.tree = Tree::Create(manager, ScriptTreeParams());
  made.tree->CreateBranches();
  made.tree->Grow(1.0f);
  for (int kind = 1; kind <= kFlowerKinds; ++kind) {
    Flower flower;
    flower.Build(manager, FlowerName(kind), kind);
    flower.Reset();
    for (uint32_t stage = 0; stage < flower.GetStageCount(); ++stage) flower.Grow();
    made.flowers.push_back(flower);
  }
  for (int i = 0; i < kTrees; ++i) {
    AddComponent(manager, Tree::kStorageName, -60.0f + 30.0f * static_cast<float>(i % 5), 40.0f * static_cast<float>(i / 5));
    made.copies += Copies(manager, Tree::kStorageName);
  }
  for (int i = 0; i < kFlowers; ++i) {
    const std::string name = FlowerName(1 + i % kFlowerKinds);
    AddComponent(manager, name, -50.0f + 10.0f * static_cast<float>(i % 10), -20.0f + 8.0f * static_cast<float>(i / 10));
    made.copies += Copies(manager, name);
  }
  return made;
}

size_t DecorationDraws(const platform::gfx::NullDevice& device) {
  size_t draws = 0;
  for (const platform::gfx::RecordedCall& call : device.Calls()) {
    draws += call.name == "DrawIndexed" && call.label.find("batching.fx:lit:") != std::string::npos;
  }
  return draws;
}

void Report(benchmark::State& state, size_t draws, size_t copies) {
  const double frames = static_cast<double>(state.iterations());
  state.counters["draw_calls"] = static_cast<double>(draws) / frames;
  state.counters["copies"] = static_cast<double>(copies);
  state.counters["copies_per_draw"] = static_cast<double>(copies) * frames / static_cast<double>(draws);
}

template <typename FrameFn>
void RunDecorations(benchmark::State& state, FrameFn frame) {
  platform::gfx::NullDevice device;
  if (GraphicsManager* manager = StartBenchGraphics(state, device, std::make_unique<StandardComponentFactory>())) {
    Decorations decorations = Populate(*manager);
    manager->GetCamera().Cut({0.0f, 60.0f, -120.0f}, {0.0f, 0.0f, 40.0f}, true);
    manager->Update(1.0f / 60.0f);
    manager->Render(0.0, 1.0f / 60.0f);
    size_t draws = 0;
    float t = 0.0f;
    for (auto _ : state) {
      state.PauseTiming();
      device.ClearCalls();
      t = t >= 1.0f ? 0.5f : t + 0.01f;
      state.ResumeTiming();
      frame(*manager, *decorations.tree, t);
      state.PauseTiming();
      draws += DecorationDraws(device);
      state.ResumeTiming();
    }
    Report(state, draws, decorations.copies);
  }
  StopBenchGraphics();
}

// The tree regrown and the decoration list drawn through the batches.
void BM_DecorationPass(benchmark::State& state) {
  RunDecorations(state, [](GraphicsManager& manager, Tree& tree, float t) {
    tree.Grow(t);
    platform::gfx::Effect* batching = manager.Resources().GetEffect("batching");
    batching->SetTechnique("lit");
    uint32_t passes = 0;
    batching->Begin(&passes);
    manager.DrawConglomerateList(manager.DrawLists().GetList(DRAW_LIST_DECORATIONS));
    batching->End();
  });
}

// A whole frame: the tree regrown, the update and the render.
void BM_DecorationFrame(benchmark::State& state) {
  RunDecorations(state, [](GraphicsManager& manager, Tree& tree, float t) {
    tree.Grow(t);
    manager.Update(1.0f / 60.0f);
    manager.Render(0.0, 1.0f / 60.0f);
  });
}

BENCHMARK(BM_DecorationPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecorationFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
