// Mixing cost of the cue engine: N looping voices rendered offline, in-memory
// and streamed. "rt_fraction" is the share of real time the mix takes
// (0.01 = 1 % of one core). Run from the repository root (it uses the demo banks).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio/AudioEngine.h"

using namespace platform::audio;

namespace {

constexpr uint32_t kBlock = 512;
constexpr int kRate = 48000;

std::string LoopBankPath() {
  static const std::string path = [] {
    std::string p = "/tmp/qorvane_bench_loops.xsb";
    if (FILE* f = std::fopen(p.c_str(), "w")) {
      std::fputs("<SoundBank name='Bench' waveBank='DemoWaves'>"
                 "<Cue name='Loop' loop='infinite'><Sound wave='DrumLoop' volume='0.03'/></Cue></SoundBank>", f);
      std::fclose(f);
    }
    return p;
  }();
  return path;
}

void BM_MixVoices(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  const bool streamed = state.range(1) != 0;
  AudioEngine engine;
  EngineConfig config;
  config.output = OutputMode::Offline;
  config.sampleRate = kRate;
  WaveBankHandle waves;
  SoundBankHandle sounds;
  if (Failed(engine.Init("Assets/Qorvane.xgs", config)) ||
      Failed(engine.LoadWaveBank("Assets/Audio/DemoWaves.xwb", streamed, &waves)) ||
      Failed(engine.LoadSoundBank(LoopBankPath(), &sounds))) {
    state.SkipWithError(("run from the repository root: " + LastError()).c_str());
    return;
  }
  std::vector<float> out(2 * kBlock);
  for (int i = 0; i < voices; ++i) {
    engine.PlayCueByName(sounds, "Loop");
    engine.RenderOffline(out.data(), 37);  // spread the loops' positions
  }
  for (auto _ : state) {
    engine.RenderOffline(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["rt_fraction"] = benchmark::Counter(static_cast<double>(kBlock) / kRate,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

BENCHMARK(BM_MixVoices)->ArgNames({"voices", "streamed"})->Args({1, 0})->Args({32, 0})->Args({32, 1});

}  // namespace

BENCHMARK_MAIN();
