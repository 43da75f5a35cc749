// One frame of particles: 20 emitters, one of each behaviour kind, of 500
// particles each, updated at 60 frames a second and queued for drawing on
// the null device (instanced batches, and star sprites for kind 6). The time
// per iteration is one frame; the goal is under 1 ms.
//
// Counters: particles (live particles drawn from), emitters. The variant
// with argument 0 only updates, to show what the drawing adds.
//   bench_particles [benchmark flags]

#include <benchmark/benchmark.h>

#include "Factory/ComponentManager.h"
#include "Factory/StandardComponentFactory.h"
#include "core/MersenneTwister.h"
#include "effects/CParticleEmitter.h"
#include "effects/ParticleDrawing.h"
#include "effects/ParticleEnvironment.h"
#include "graphics/GraphicsResources.h"
#include "platform/gfx/Resources.h"
#include "platform/gfx/SpriteBatch.h"
#include "platform/gfx/null/NullDevice.h"
#include "platform/math/Matrix.h"

#include <memory>
#include <vector>

namespace {

using platform::math::Vec3;

constexpr uint32_t kParticlesPerEmitter = 500;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 600;

CParticleEmitterArgList KindRecord(uint32_t kind) {
  const float life[2] = {1.0e9f, 0.0f};
  // About 500 particles alive at 60 frames a second: 2 s lives, 5 a frame.
  CParticleEmitterArgList record(nullptr, 0, life, kind, kParticlesPerEmitter, 5.0f, nullptr, 0, 0, "particle", "");
  EmitterParams& params = record.params;
  params.spawnRegionW = 3.0f;
  params.minSpeed = 2.0f;
  params.maxSpeed = 4.0f;
  params.particleLife = 2.0f;
  params.thickness = 0.2f;
  params.color = platform::math::Vec4(0.0f, 0.0f, 0.0f, 1.0f);  // the emitters pick their colours
  params.navNodes = {Vec3(0, 0, 0), Vec3(5, 2, 0), Vec3(10, 0, 5), Vec3(15, 3, 5)};
  return record;
}

void BM_ParticlesFrame(benchmark::State& state) {
  ComponentManager::DeleteInstance();
  ComponentManager::CreateInstance()->Init(std::make_unique<StandardComponentFactory>());
  g_Random.InitGenrand(5489);
  platform::gfx::NullDevice device;
  GraphicsResources resources(device);
  resources.CreateParticleMesh();
  resources.LoadBatches();
  InstanceBatch* batch = resources.batches.Get("particle");
  const StdMeshStorage* mesh = resources.meshes.Get("particle");
  std::unique_ptr<platform::gfx::SpriteBatch> sprite = platform::gfx::SpriteBatch::Create(device);
  platform::gfx::TextureDesc desc;
  desc.width = desc.height = 8;
  const std::vector<uint8_t> white(8 * 8 * 4, 255);
  std::unique_ptr<platform::gfx::Texture> star = device.CreateTexture(desc, white.data());
  const std::vector<const platform::gfx::Texture*> stars(4, star.get());
  if (!batch || !mesh || !sprite || !star) {
    state.SkipWithError("the null device made no particle batch");
    return;
  }
  g_ParticleEnvironment.particleTextureCount = 4;
  g_ParticleEnvironment.pickPaletteColor = [](const std::string&) { return platform::math::Vec4(1.0f); };

  std::vector<CParticleEmitter*> emitters;
  for (uint32_t kind = 0; kind < PB_COUNT; ++kind) {
    CParticleEmitterArgList record = KindRecord(kind);
    auto* emitter = static_cast<CParticleEmitter*>(ComponentManager::GetInstance()->CreateComponent(&record));
    emitter->Init(&record);
    emitter->position = Vec3(static_cast<float>(kind) * 3.0f - 30.0f, 0.0f, 60.0f);
    emitters.push_back(emitter);
  }
  const auto view = platform::math::MatrixLookAtLH(Vec3(0.0f), Vec3(0, 0, 1), Vec3(0, 1, 0));
  const auto projection = platform::math::MatrixPerspectiveFovLH(1.5f, 1.0f, 0.1f, 1000.0f);
  const FrustumPlanes planes = ExtractFrustumPlanes(view * projection);

  const bool draw = state.range(0) != 0;
  auto frame = [&] {
    for (CParticleEmitter* emitter : emitters) emitter->Update(kFrame);
    if (!draw) return;
    for (CParticleEmitter* emitter : emitters) {
      if (!emitter->UsesParticleTextures()) DrawEmitterParticles(*emitter, *batch, *mesh, planes);
    }
    batch->Flush();
    sprite->Begin();
    for (CParticleEmitter* emitter : emitters) {
      if (emitter->UsesParticleTextures()) DrawStarParticles(*emitter, *sprite, stars);
    }
    sprite->End();
  };
  for (int i = 0; i < kWarmUpFrames; ++i) frame();
  device.ClearCalls();
  uint64_t live = 0;
  for (auto _ : state) {
    frame();
    state.PauseTiming();
    device.ClearCalls();  // the null device's call log would grow without bound
    state.ResumeTiming();
  }
  for (CParticleEmitter* emitter : emitters) live += emitter->GetLiveCount();
  state.counters["particles"] = static_cast<double>(live);
  state.counters["emitters"] = static_cast<double>(emitters.size());
  g_ParticleEnvironment = ParticleEnvironment{};
  ComponentManager::GetInstance()->DestroyAll();
  ComponentManager::DeleteInstance();
}

// Argument 1: updated and queued (the frame); 0: updated only.
BENCHMARK(BM_ParticlesFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
