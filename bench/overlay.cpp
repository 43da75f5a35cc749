// One frame of the beat-marker overlay on the null device: 200 live markers
// of every kind across "_back", "_front" and a door frame drawn into its
// render target, a beat every half second, markers leaving and new ones
// taking their place. Reported in microseconds per frame, with the heap
// allocations made during the measured frames (after a warm-up) and the
// chunks the point pools added.
//   bench_overlay [benchmark flags]

#include <benchmark/benchmark.h>

#include "graphics/GraphicsResources.h"
#include "graphics/MeshHolders.h"
#include "graphics/TrendWhore.h"
#include "platform/gfx/SpriteBatch.h"
#include "platform/gfx/null/NullDevice.h"
#include "../tests/graphics/TrendFixtures.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<uint64_t> g_allocations{0};

}  // namespace

// Every heap allocation of the program passes here; those made while a
// measured frame runs are counted. (The pair replaces the global one, so
// gcc's check that memory from new is not given to free does not apply.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace {

// The null device without its call log, whose growth would be counted, and
// without the clears it carries out on the CPU (the door's 512 x 512 target
// every frame), which a GPU does for next to nothing.
class QuietNullDevice : public platform::gfx::NullDevice {
 protected:
  void DoClear(uint32_t, uint32_t, float, uint32_t) override {}
  void Record(std::string_view, std::initializer_list<double>, std::string_view) override {}
  bool KeepsCallLog() const override { return false; }
};

constexpr const char* kDoorFrame = "door";
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr int kFramesPerBeat = 30;
constexpr int kWarmUpFrames = 1200;

struct Share {
  const char* frame;
  size_t live;
};
constexpr Share kShares[] = {{TrendWhore::kBackFrame, 90}, {TrendWhore::kFrontFrame, 70}, {kDoorFrame, 40}};

class OverlayBench {
 public:
  OverlayBench() : m_resources(m_device) {
    m_targets.positions["ship"] = {320.0f, 240.0f};  // followed by some markers
    m_resources.textures.RegisterObject(trendtest::WhiteTexture(m_device, 1, 1), "whiteblock");
    m_resources.textures.RegisterObject(trendtest::WhiteTexture(m_device, 32, 32), "whitearrow");
    m_resources.textures.RegisterObject(trendtest::WhiteTexture(m_device, 16, 16), "crate");
    m_resources.renderTargets.Load("", kDoorFrame, LoadParam::Make<RenderTargetSize>(RenderTargetSize{512, 512}));
    m_sprite = platform::gfx::SpriteBatch::Create(m_device);
    m_overlay = std::make_unique<TrendWhore>(m_device, m_resources, m_targets, m_sprite.get());
    m_overlay->Init();
    m_overlay->CreateFrame(kDoorFrame);
  }

  void Frame() {
    if (m_frame++ % kFramesPerBeat == 0) m_overlay->OnBeat();
    m_overlay->Update(kFrameTime);
    TopUp();
    m_overlay->DrawFrontOrBack(false);
    m_overlay->DrawFrontOrBack(true);
    m_overlay->RenderFrameTextures();
    m_overlay->ClearBeat();
  }

  size_t LiveMarkers() const {
    size_t live = 0;
    for (const Share& share : kShares) live += m_overlay->GetFrame(share.frame)->MarkerCount();
    return live;
  }
  uint32_t PoolChunks() {
    TrendPayloadPools& pools = m_overlay->Pools();
    return pools.twoPoints.ChunkCount() + pools.tenPoints.ChunkCount() + pools.sixtyPoints.ChunkCount();
  }

 private:
  // Each frame keeps its share of live markers, the kinds taken in turn.
  void TopUp() {
    for (const Share& share : kShares) {
      m_overlay->SetCurrentFrame(share.frame);
      while (m_overlay->CountTrends() < share.live) m_overlay->AddTrend(NextDesc());
    }
  }
  TrendDesc NextDesc() {
    static constexpr uint32_t kKinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    const uint32_t n = m_made++;
    TrendDesc desc;
    desc.kind = kKinds[n % 15];
    desc.phaseLength = 0.5f + static_cast<float>(n % 7) * 0.25f;
    desc.x = 50.0f + static_cast<float>((n * 37) % 540);
    desc.y = 50.0f + static_cast<float>((n * 53) % 380);
    desc.size = 0.5f + static_cast<float>(n % 5) * 0.4f;
    desc.countParam = 3 + n % 6;
    desc.angle = static_cast<float>(n % 10) * 0.628f;
    desc.flicker = n % 30 == 0;
    if (desc.kind == 14) desc.texture = "crate";
    if (n % 50 == 0) desc.target = "ship";
    return desc;
  }

  QuietNullDevice m_device;
  GraphicsResources m_resources;
  trendtest::FakeTrendTargets m_targets;
  std::unique_ptr<platform::gfx::SpriteBatch> m_sprite;
  std::unique_ptr<TrendWhore> m_overlay;
  uint32_t m_frame = 0;
  uint32_t m_made = 0;
};

void BM_OverlayFrame(benchmark::State& state) {
  OverlayBench bench;
  for (int i = 0; i < kWarmUpFrames; ++i) bench.Frame();
  const uint32_t chunksBefore = bench.PoolChunks();
  g_allocations = 0;
  for (auto _ : state) {
    g_counting = true;
    bench.Frame();
    g_counting = false;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["live_markers"] = static_cast<double>(bench.LiveMarkers());
  state.counters["allocs_per_frame"] = static_cast<double>(g_allocations.load()) / frames;
  state.counters["pool_chunks_added"] = bench.PoolChunks() - chunksBefore;
}
BENCHMARK(BM_OverlayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
