// Beat timing of the real song thread: the demo song (120 bpm) plays on the
// audio manager's device output for a while, and every beat's posting time
// is compared with its ideal time (the play call plus k beat times).
//
// Counters: gap_p50_ms, gap_p99_ms and gap_max_ms (posting time minus ideal
// time), beat_drift_ms (median gap of the last tenth of the beats minus that
// of the first tenth), clock_drift_ms (song clock minus wall clock at the
// end) and song_thread_cpu_pct (the song thread's processor time from the
// first beat to the last, in percent of one core). Run from the repository root:
//   bench_song_clock [--song_seconds=60] [benchmark flags]

#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "audio/AudioManager.h"
#include "audio/SongManager.h"
#include "core/BeatEventQueue.h"
#include "core/ProgramState.h"
#include "platform/sys/Clock.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

double g_songSeconds = 60.0;
std::vector<double> g_postTimes;  // written on the song thread; read after it is joined
std::vector<double> g_postCpuTimes;  // the song thread's processor time at each post

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void RecordPost(int32_t, int32_t) {
  g_postTimes.push_back(platform::sys::NowSeconds());
  g_postCpuTimes.push_back(ThreadCpuSeconds());
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  size_t at = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

double MedianOf(const std::vector<double>& values, size_t first, size_t count) {
  return Percentile(std::vector<double>(values.begin() + static_cast<long>(first),
                                        values.begin() + static_cast<long>(first + count)),
                    0.5);
}

void BM_SongThreadBeats(benchmark::State& state) {
  AudioManager* audio = AudioManager::CreateInstance();
  if (audio->Init("Assets/Qorvane.xgs") < 0 || audio->AddWaveBank("Assets/Audio/DemoWaves.xwb", false) < 0 ||
      audio->AddSoundBank("Assets/Audio/DemoSounds.xsb") < 0) {
    state.SkipWithError("the demo banks did not load (run from the repository root)");
    return;
  }
  for (auto _ : state) {
    g_postTimes.clear();
    g_postTimes.reserve(static_cast<size_t>(g_songSeconds * 2 + 16));
    g_postCpuTimes.clear();
    g_postCpuTimes.reserve(g_postTimes.capacity());
    SongManagerOptions options;
    options.processorCount = std::max(2, ProgramProcessorCount());
    SongManager songs(options);
    const int32_t song = songs.LoadSong("Assets/Songs/Demo.xml", 0);
    if (song < 0) {
      state.SkipWithError("Assets/Songs/Demo.xml did not load");
      break;
    }
    songs.Subscribe(song, RecordPost, SONG_EVENT_BEAT);
    songs.GoToLayer(3);
    // The ideal times count from the play call. A main thread held up around
    // that call (on a busy machine) would shift them all, so the call is made
    // again until it returns at once; playing the current song restarts it,
    // long before its first beat.
    double start = 0.0;
    for (int attempt = 0; attempt < 20; ++attempt) {
      start = platform::sys::NowSeconds();
      songs.PlaySong(song);
      if (platform::sys::NowSeconds() - start < 0.0002) break;
    }
    const float beatTime = songs.GetBeatState(song).beatTime;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(g_songSeconds);
    while (std::chrono::steady_clock::now() < end) {
      audio->Update(0.016f);  // the main thread's frame work, at about 60 Hz
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    songs.PauseSong();  // brings the song clock up to now, then holds it
    const double stopped = platform::sys::NowSeconds();
    const double songClock = songs.GetBeatState(song).songClock;
    songs.Shutdown();

    std::vector<double> gaps;
    for (size_t k = 0; k < g_postTimes.size(); ++k) gaps.push_back(g_postTimes[k] - (start + (k + 1.0) * beatTime));
    const size_t tenth = std::max<size_t>(1, gaps.size() / 10);
    state.counters["beats"] = static_cast<double>(gaps.size());
    state.counters["gap_p50_ms"] = Percentile(gaps, 0.5) * 1000.0;
    state.counters["gap_p99_ms"] = Percentile(gaps, 0.99) * 1000.0;
    state.counters["gap_max_ms"] = Percentile(gaps, 1.0) * 1000.0;
    state.counters["gap_min_ms"] = Percentile(gaps, 0.0) * 1000.0;
    if (gaps.size() >= 2) {
      state.counters["beat_drift_ms"] =
          (MedianOf(gaps, gaps.size() - tenth, tenth) - MedianOf(gaps, 0, tenth)) * 1000.0;
    }
    state.counters["clock_drift_ms"] = (songClock - (stopped - start)) * 1000.0;
    if (g_postTimes.size() >= 2) {
      state.counters["song_thread_cpu_pct"] = (g_postCpuTimes.back() - g_postCpuTimes.front()) /
                                              (g_postTimes.back() - g_postTimes.front()) * 100.0;
    }
  }
  audio->Shutdown(true);
  AudioManager::DeleteInstance();
}

BENCHMARK(BM_SongThreadBeats)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithFlag(argc, argv, "--song_seconds=",
                               [](const char* value) { g_songSeconds = std::max(1.0, std::atof(value)); });
}
