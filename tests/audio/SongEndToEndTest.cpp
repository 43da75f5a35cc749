// The demo song on the real cue engine, rendered offline through the audio
// manager: the song is ticked once per mixer block, as a frame would.
#include "audio/AudioManager.h"
#include "audio/SongManager.h"
#include "core/XmlCache.h"
#include "Factory/ComponentManager.h"
#include "Factory/StandardComponentFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <mutex>
#include <vector>

namespace {

constexpr uint32_t kBlock = 1024;
constexpr uint64_t kRate = 48000;
constexpr uint64_t kBeatFrames = kRate / 2;  // 120 bpm
constexpr uint64_t kBarFrames = 4 * kBeatFrames;

// Forwards to the audio manager and remembers which cue each started
// instance belongs to.
class RecordingCues : public CueService {
 public:
  explicit RecordingCues(CueService& inner) : m_inner(inner) {}
  uint16_t GetCueIndex(const std::string& name, uint32_t bank) override {
    uint16_t index = m_inner.GetCueIndex(name, bank);
    m_names[index] = name;
    return index;
  }
  CueHandle PrepareCue(uint16_t index, uint32_t bank) override {
    CueHandle cue = m_inner.PrepareCue(index, bank);
    m_cueNames[cue.value] = m_names[index];
    return cue;
  }
  CueHandle PlayCue(uint16_t index, uint32_t bank) override { return m_inner.PlayCue(index, bank); }
  void Play(CueHandle cue) override {
    m_inner.Play(cue);
    started.push_back(Start{m_cueNames[cue.value], cue, kUnknown});
  }
  void Stop(CueHandle cue, bool immediate) override { m_inner.Stop(cue, immediate); }
  void Pause(CueHandle cue, bool pause) override { m_inner.Pause(cue, pause); }
  void Destroy(CueHandle cue) override { m_inner.Destroy(cue); }
  uint32_t GetState(CueHandle cue) override { return m_inner.GetState(cue); }
  uint16_t GetVariableIndex(CueHandle cue, const std::string& name) override {
    return m_inner.GetVariableIndex(cue, name);
  }
  void SetVariable(CueHandle cue, uint16_t index, float value) override { m_inner.SetVariable(cue, index, value); }

  // The engine frame each started instance began on, read while it lives.
  void ReadStartFrames(const platform::audio::AudioEngine& engine) {
    for (Start& start : started) {
      if (start.frame == kUnknown) engine.GetCueStartFrame(start.cue, &start.frame);
    }
  }

  static constexpr uint64_t kUnknown = ~uint64_t{0};
  struct Start {
    std::string name;
    CueHandle cue;
    uint64_t frame;
  };
  std::vector<Start> started;  // in play order

 private:
  CueService& m_inner;
  std::map<uint16_t, std::string> m_names;
  std::map<uint64_t, std::string> m_cueNames;
};

std::vector<uint64_t> g_beatFrames;
void RecordBeat(int32_t, int32_t) { g_beatFrames.push_back(AudioManager::GetInstance()->GetEngine().GetMixedFrames()); }

class DemoSong : public ::testing::Test {
 protected:
  void SetUp() override {
    g_beatFrames.clear();
    ComponentManager::DeleteInstance();
    ComponentManager::CreateInstance()->Init(std::make_unique<StandardComponentFactory>());
    platform::audio::EngineConfig config;
    config.output = platform::audio::OutputMode::Offline;
    ASSERT_EQ(0, audio()->Init("Assets/Qorvane.xgs", config));
    ASSERT_EQ(0, audio()->AddWaveBank("Assets/Audio/DemoWaves.xwb", false));
    ASSERT_EQ(0, audio()->AddSoundBank("Assets/Audio/DemoSounds.xsb"));
    SongManagerOptions options;
    options.processorCount = 1;  // the test ticks, once per block
    options.cues = &cues;
    songs = std::make_unique<SongManager>(options);
    song = songs->LoadSong("Assets\\Songs\\Demo.xml", 0);
    ASSERT_EQ(song, 0);
    songs->Subscribe(song, RecordBeat, 3);
  }
  void TearDown() override {
    songs.reset();
    audio()->Shutdown(true);
    AudioManager::DeleteInstance();
    ComponentManager::GetInstance()->DestroyAll();
    ComponentManager::DeleteInstance();
    FreeXmlDocuments();
  }
  static AudioManager* audio() { return AudioManager::GetInstance(); }

  // Renders `blocks` mixer blocks, ticking the song after each; returns the
  // left channel.
  std::vector<float> Run(int blocks) {
    std::vector<float> left;
    std::vector<float> block(kBlock * 2);
    for (int i = 0; i < blocks; ++i) {
      EXPECT_EQ(platform::audio::kOk, audio()->GetEngine().RenderOffline(block.data(), kBlock));
      for (uint32_t f = 0; f < kBlock; ++f) left.push_back(block[2 * f]);
      cues.ReadStartFrames(audio()->GetEngine());
      songs->Tick(static_cast<float>(kBlock) / kRate);
      audio()->Update(static_cast<float>(kBlock) / kRate);
    }
    return left;
  }

  RecordingCues cues{*AudioManager::CreateInstance()};
  std::unique_ptr<SongManager> songs;
  int32_t song = -1;
};

// Frames at which the signal rises out of at least 20 ms of near silence.
std::vector<uint64_t> Onsets(const std::vector<float>& signal, float threshold) {
  std::vector<uint64_t> onsets;
  uint64_t quiet = 0;
  for (uint64_t i = 0; i < signal.size(); ++i) {
    if (std::fabs(signal[i]) < threshold) {
      ++quiet;
      continue;
    }
    if (quiet >= kRate / 50) onsets.push_back(i);
    quiet = 0;
  }
  return onsets;
}

}  // namespace

// The drums alone: every beat event reaches the main thread within one
// block after its time, and the kick it stands for sounds in that block.
TEST_F(DemoSong, BeatEventsAgreeWithTheRenderedKicks) {
  songs->PlaySong(song);
  const std::vector<float> left = Run(static_cast<int>(3 * kBarFrames / kBlock));
  ASSERT_GE(g_beatFrames.size(), 11u);
  for (size_t k = 0; k < g_beatFrames.size(); ++k) {
    const uint64_t ideal = (k + 1) * kBeatFrames;
    EXPECT_GE(g_beatFrames[k], ideal) << k;
    EXPECT_LT(g_beatFrames[k], ideal + kBlock) << k;
  }
  const std::vector<uint64_t> kicks = Onsets(left, 0.02f);
  ASSERT_GE(kicks.size(), g_beatFrames.size() - 1);
  for (size_t k = 0; k + 1 < g_beatFrames.size(); ++k) {
    const double apart = std::fabs(static_cast<double>(kicks[k]) - static_cast<double>(g_beatFrames[k]));
    EXPECT_LT(apart, kBlock) << "beat " << k << " event at " << g_beatFrames[k] << ", kick at " << kicks[k];
  }
}

// The full layer: every track cue starts within one block after a bar
// boundary, each as often as its play count asks.
TEST_F(DemoSong, TrackCuesStartOnBarBoundaries) {
  songs->PlaySong(song);
  songs->GoToLayer(3);  // before the first phase starts: it plays from the first bar
  Run(static_cast<int>(8 * kBarFrames / kBlock));  // eight bar starts
  std::map<std::string, int> starts;
  for (const RecordingCues::Start& start : cues.started) {
    ++starts[start.name];
    ASSERT_NE(start.frame, RecordingCues::kUnknown) << start.name;
    ASSERT_GE(start.frame, kBeatFrames) << start.name;
    const uint64_t inBar = (start.frame - kBeatFrames) % kBarFrames;  // the first bar begins one beat in
    EXPECT_LT(inBar, kBlock) << start.name << " starts at frame " << start.frame;
  }
  EXPECT_EQ(starts["Drums"], 8);
  EXPECT_EQ(starts["Bass"], 8);
  EXPECT_EQ(starts["Lead"], 8);
  EXPECT_EQ(starts["Effect"], 2);  // once a phase
}

TEST_F(DemoSong, TrackerSoundPlaysATone) {
  songs->PlaySong(song);
  Run(4);
  songs->PlayTrackerSound(3.0f);
  ASSERT_FALSE(cues.started.empty());
  EXPECT_EQ(cues.started.back().name, "Tracker");
  const std::vector<float> left = Run(8);
  float loudest = 0.0f;
  for (float sample : left) loudest = std::max(loudest, std::fabs(sample));
  EXPECT_GT(loudest, 0.05f);
}

// Stopped as authored, the running loops fade out and are released once
// silent, while the song stands stopped.
TEST_F(DemoSong, StoppedCuesFadeOutAndAreReleased) {
  songs->PlaySong(song);
  songs->GoToLayer(3);
  Run(static_cast<int>(kBarFrames / kBlock) + 1);
  Song* demo = songs->GetSong(song);
  ASSERT_EQ(demo->RunningCueCount(), 3u);  // the three loops of bar 0; the short effect has ended
  songs->StopLayers();
  Run(1);
  EXPECT_FALSE(demo->IsStarted());
  EXPECT_GT(demo->RunningCueCount(), 0u);  // still fading
  Run(static_cast<int>(kRate / 5 / kBlock));  // 0.2 s, beyond the cues' release
  EXPECT_EQ(demo->RunningCueCount(), 0u);
  const std::vector<float> after = Run(4);
  float loudest = 0.0f;
  for (float sample : after) loudest = std::max(loudest, std::fabs(sample));
  EXPECT_EQ(loudest, 0.0f);
}
