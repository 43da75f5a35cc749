// The CPU time of the graphics manager's frame render on the null device:
// 1,000 static meshes in view in four effects and two cull modes, 200
// sprites, 50 texts and 500 particles, through the glow chain. Besides the
// time it reports, per frame, the draw calls and the effect begins, and the
// begins of the walk over list 0 next to the runs of one effect in its order
// (they must be equal: an effect is begun once per run, not per member).
// The null device records every call it gets, which is most of the time.
// Run from the repository root (it starts the manager on the game's assets):
//   bench_frame_render [benchmark flags]

#include <benchmark/benchmark.h>

#include "Factory/ComponentManager.h"
#include "GraphicsBenchScene.h"
#include "Factory/StandardComponentFactory.h"
#include "core/MersenneTwister.h"
#include "graphics/CGraphics.h"
#include "graphics/CText.h"
#include "graphics/EmitterComponent.h"
#include "graphics/GraphicsManager.h"
#include "graphics/InstanceBatch.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/null/NullDevice.h"

#include <memory>
#include <string>

namespace {

constexpr int kMeshes = 1000;
constexpr int kSprites = 200;
constexpr int kTexts = 50;
constexpr int kParticles = 500;
const char* const kMeshEffects[] = {"default", "lavalamp", "blackout", "anaglyph"};

class BenchEmitterArgList : public ArgList {
 public:
  ComponentType GetType() const override { return CT_PARTICLE_EMITTER; }
};

// An emitter whose particles stand still: it queues the same 500 every frame.
class BenchEmitter : public EmitterComponent {
 public:
  using EmitterComponent::EmitterComponent;
  int Init(const ArgList*) override { return 0; }
  void Update(float) override {}
  void OnBeat(float) override {}
  bool IsSpent() const override { return false; }
  bool IsSuicidal() const override { return true; }
  bool UsesParticleTextures() const override { return false; }
  EmitterDrawMap DrawMapFor(const ArgList&) const override { return EmitterDrawMap::Particle; }
  void QueueParticles(InstanceBatch& batch, const GraphicsResources&, const FrustumPlanes&) const override {
    for (int i = 0; i < kParticles; ++i) {
      platform::math::Mat4 world = platform::math::Mat4::Identity();
      world(3, 0) = static_cast<float>(i % 25) - 12.0f;
      world(3, 1) = static_cast<float>(i / 25) - 10.0f;
      batch.AddInstance(world, {1.0f, 0.5f, 0.2f, 1.0f});
    }
  }
};

class BenchFactory : public StandardComponentFactory {
 public:
  std::unique_ptr<Component> Create(const ArgList* record, ComponentType type) override {
    if (record && record->GetType() == CT_PARTICLE_EMITTER) return std::make_unique<BenchEmitter>(record->owner, record->id);
    return StandardComponentFactory::Create(record, type);
  }
  using StandardComponentFactory::Create;
};

void Populate(GraphicsManager& manager) {
  for (int i = 0; i < kMeshes; ++i) {
    CGraphicsArgList record(nullptr, 0, "cube", GRAPHICS_STATIC_MESH, DRAW_LIST_MAIN, i % 2 ? 3 : 1,
                            kMeshEffects[i % 4]);
    auto* mesh = static_cast<CGraphics*>(manager.CreateComponent(&record));
    mesh->SetPosition({BenchRandom(-10.0f, 10.0f), BenchRandom(-8.0f, 8.0f), BenchRandom(-10.0f, 10.0f)});
  }
  AddBenchSprites(manager, kSprites);
  AddBenchTexts(manager, kTexts);
  BenchEmitterArgList emitter;
  manager.CreateComponent(&emitter);
}

uint64_t EffectBegins(GraphicsManager& manager) {
  uint64_t begins = 0;
  manager.Resources().effects.ForEach([&](const std::string&, const EffectEntry& entry) {
    if (entry.effect) begins += entry.effect->BeginCount();
  });
  return begins;
}

// Runs of one effect in list 0's order.
int EffectRuns(const DrawList& list) {
  int runs = 0;
  const std::string* previous = nullptr;
  for (const CGraphics* member : list.members) {
    if (!previous || *previous != member->GetEffectName()) ++runs;
    previous = &member->GetEffectName();
  }
  return runs;
}

void BM_FrameRender(benchmark::State& state) {
  platform::gfx::NullDevice device;
  if (GraphicsManager* manager = StartBenchGraphics(state, device, std::make_unique<BenchFactory>())) {
    Populate(*manager);
    manager->GetCamera().Cut({0.0f, 0.0f, -40.0f}, {0.0f, 0.0f, 0.0f}, true);
    manager->Update(1.0f / 60.0f);  // world matrices, culling, the first frame's fade
    manager->Render(0.0, 1.0f / 60.0f);
    manager->Render(0.0, 1.0f / 60.0f);  // the trail is ready from here on
    size_t draws = 0;
    uint64_t begins = 0;
    for (auto _ : state) {
      state.PauseTiming();
      device.ClearCalls();
      const uint64_t before = EffectBegins(*manager);
      state.ResumeTiming();
      manager->Render(0.0, 1.0f / 60.0f);
      state.PauseTiming();
      begins += EffectBegins(*manager) - before;
      draws += DrawCalls(device);
      state.ResumeTiming();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["draw_calls"] = static_cast<double>(draws) / frames;
    state.counters["effect_begins"] = static_cast<double>(begins) / frames;
    const DrawList& list = manager->DrawLists().GetList(DRAW_LIST_MAIN);
    const uint64_t before = EffectBegins(*manager);
    manager->DrawMeshList(list);
    state.counters["list0_effect_begins"] = static_cast<double>(EffectBegins(*manager) - before);
    state.counters["list0_effect_runs"] = EffectRuns(list);
    int drawn = 0;
    for (const CGraphics* member : list.members) drawn += member->IsCulled() ? 0 : 1;
    state.counters["list0_meshes_drawn"] = drawn;
  }
  StopBenchGraphics();
}

BENCHMARK(BM_FrameRender)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
