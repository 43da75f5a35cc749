// The demo song on the real cue engine, rendered offline through the audio
// manager: the song is ticked once per mixer block, as a frame would.
#include "audio/OfflineSongRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

using namespace songtest;

namespace {

constexpr uint64_t kBeatFrames = kRate / 2;  // 120 bpm
constexpr uint64_t kBarFrames = 4 * kBeatFrames;

std::vector<uint64_t> g_beatFrames;
void RecordBeat(int32_t, int32_t) { g_beatFrames.push_back(AudioManager::GetInstance()->GetEngine().GetMixedFrames()); }

class DemoSong : public OfflineSongTest {
 protected:
  void SetUp() override {
    g_beatFrames.clear();
    StartAudio("Assets/Audio/DemoWaves.xwb", "Assets/Audio/DemoSounds.xsb");
    song = songs->LoadSong("Assets\\Songs\\Demo.xml", 0);
    ASSERT_EQ(song, 0);
    songs->Subscribe(song, RecordBeat, 3);
  }

  int32_t song = -1;
};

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
