// The song thread in real time against the main thread: beats travel
// through the beat-event queue while the main thread steers the song.
#include "audio/SongManager.h"
#include "audio/SongTestFiles.h"
#include "core/BeatEventQueue.h"
#include "platform/sys/AssetPath.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <thread>

using namespace songtest;

namespace {

class SongThread : public SongFixture {
 protected:
  void SetUp() override {
    SongFixture::SetUp();
    ClearSongEvents();
    options.processorCount = 2;
    options.cues = &cues;
  }
  void TearDown() override {
    ClearSongEvents();
    SongFixture::TearDown();
  }

  // The test song at 480 bpm: eight beats a second.
  std::string FastSong() {
    std::string text;
    EXPECT_TRUE(platform::sys::ReadAssetFile(TestSongPath(), text));
    text.replace(text.find("bpm=\"120\""), 9, "bpm=\"480\"");
    return WriteSong(text);
  }

  SongManagerOptions options;
};

using Clock = std::chrono::steady_clock;

}  // namespace

TEST_F(SongThread, BeatsArriveWhileTheMainThreadSteersAndQueries) {
  SongManager manager(options);
  ASSERT_TRUE(manager.IsThreaded());
  const int32_t index = manager.LoadSong(FastSong(), 0);
  ASSERT_EQ(index, 0);
  manager.Subscribe(index, PostEvent, SONG_EVENT_BEAT);
  manager.PlaySong(index);

  int beats = 0;
  float lastCountdown = -1.0f;
  BeatTargets targets;
  targets.countdown = [&] { return manager.GetBeatState(-1).beatCountdown; };
  targets.graphics = [&](float countdown) {
    ++beats;
    lastCountdown = countdown;
  };
  const auto end = Clock::now() + std::chrono::milliseconds(1500);
  for (int round = 0; Clock::now() < end; ++round) {
    PumpEvents(targets);
    if (round % 5 == 0) manager.GoToLayer(round % 4);
    if (round % 7 == 0) manager.AddLayer();
    if (round % 11 == 0) manager.RemoveLayer();
    if (round % 400 == 399) {  // a restart now and then
      manager.StopLayers();
      manager.PlaySong(index);
    }
    if (round % 17 == 0) manager.PauseSong();
    if (round % 17 == 2) manager.UnpauseSong();
    if (round % 19 == 0) manager.PlayTrackerSound(static_cast<float>(round % 5));
    manager.GetSteps(round % 3, 1, 9);
    manager.GetStepsSoonerThan(0, 1.0f, 1, 9);
    manager.GetStepProximity(1, 1, 9);
    manager.GetPastProximity(2, 1, 9);
    if (round % 3 == 0) manager.RemoveClosestStep(0, 1, 9);
    manager.GetBeatProximity(index);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  manager.Shutdown();
  PumpEvents(targets);
  EXPECT_GE(beats, 4);
  EXPECT_GE(lastCountdown, 0.0f);
  EXPECT_LE(lastCountdown, 0.125f);
  EXPECT_EQ(cues.LiveCount(), 0u);
}

TEST_F(SongThread, SongsComeAndGoWhileTheCurrentOnePlays) {
  SongManager manager(options);
  const std::string path = FastSong();
  const int32_t current = manager.LoadSong(path, 0);
  manager.Subscribe(current, PostEvent, SONG_EVENT_BEAT);
  manager.PlaySong(current);
  const auto end = Clock::now() + std::chrono::milliseconds(600);
  while (Clock::now() < end) {
    const int32_t other = manager.LoadSong(path, 1);
    manager.GetBeatState(other);
    manager.RemoveSong(other);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_GT(PendingSongEventCount(), 0u);
  manager.RemoveSong(current);  // the current slot is emptied under the thread's feet
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(manager.GetBeatState(-1).beatTime, 0.0f);
  manager.Shutdown();
  EXPECT_TRUE(manager.HasThreadExited());
  EXPECT_EQ(cues.LiveCount(), 0u);
}

// A stop that lands while the ticking thread hands its started cues over
// (between two tracks' fresh preparations) stops the cues still to come as
// well: none plays on past the stop.
TEST_F(SongThread, StopDuringTheHandOverStopsEveryCueOfThatTick) {
  SongRecipe recipe;
  recipe.tracks = {TrackRecipe{}, TrackRecipe{"bass", 1, "Bass", ""}};
  recipe.layers = {{EntryRecipe{0, -1, 0, 0}, EntryRecipe{1, -1, 0, 1}}};
  Song song(&cues);
  MustLoad(song, WriteSong(recipe));
  song.PlayOrResume();
  std::promise<void> reached;
  std::promise<void> resume;
  std::shared_future<void> resumed = resume.get_future().share();
  std::atomic<bool> armed{true};
  cues.SetPrepareHook([&] {
    if (!armed.exchange(false)) return;
    reached.set_value();
    resumed.wait();
  });
  std::thread ticker([&] { song.Update(0.5f); });  // the first bar starts both tracks
  reached.get_future().wait();                     // the drums are handed over, the bass not yet
  song.StopAllCues();
  resume.set_value();
  ticker.join();
  cues.SetPrepareHook(nullptr);
  EXPECT_EQ(cues.Plays("Drums"), 1);
  EXPECT_EQ(cues.Plays("Bass"), 1);
  EXPECT_EQ(cues.LiveIn("Drums", platform::audio::kCueStatePlaying), 0u);
  EXPECT_EQ(cues.LiveIn("Bass", platform::audio::kCueStatePlaying), 0u);
  EXPECT_FALSE(song.IsStarted());
}

// The step queries read the lists and the clock at one moment: while the
// song thread ticks, the time to the next matching step only falls and the
// time since the last one only rises, except at a wrap, when a matching step
// passes and the reading jumps by a bar less the song time gone by. Read at
// two moments, a step passing in between gave an answer one step off, and
// the next answer moved back by about a step.
TEST_F(SongThread, StepQueriesAgreeWithTheMovingClock) {
  SongRecipe recipe;
  recipe.bpm = "960";  // a step every 7.8 ms, a match on the first step of every bar
  SongManager manager(options);
  ASSERT_TRUE(manager.IsThreaded());
  const int32_t index = manager.LoadSong(WriteSong(recipe), 0);
  ASSERT_EQ(index, 0);
  manager.PlaySong(index);
  const Song* song = manager.GetSong(index);
  const float bar = 4 * 60.0f / 960.0f;
  const float rounding = 1e-4f;
  struct Reading {
    const char* query;
    std::function<float()> read;
    float direction;  // -1: the reading falls between wraps, +1: it rises
    float last = -1.0f;
    float songClockBefore = 0.0f;  // the song clock just before the last reading
    int wraps = 0;
  };
  Reading readings[] = {
      {"GetNextStepTime", [&] { return song->GetNextStepTime(0, 1, 1); }, -1.0f},
      {"GetStepsSoonerThan",
       [&] {
         const std::vector<StepEntry> steps = song->GetStepsSoonerThan(0, 2 * bar, 1, 1);
         return steps.empty() ? -1.0f : steps.front().time;
       },
       -1.0f},
      {"GetLastStepTime", [&] { return song->GetLastStepTime(0, 1, 1); }, 1.0f},
  };
  const auto end = Clock::now() + std::chrono::milliseconds(2500);
  int faults = 0;
  while (Clock::now() < end && faults < 5) {
    for (Reading& reading : readings) {
      const float before = song->BeatSnapshot().songClock;
      const float now = reading.read();
      const float after = song->BeatSnapshot().songClock;
      if (now >= 0.0f && reading.last >= 0.0f && (now - reading.last) * reading.direction < -1e-6f) {
        // At most this much song time lies between the two readings.
        const float gone = after - reading.songClockBefore + rounding;
        const float near = reading.direction < 0 ? reading.last : now;  // the end close to the match
        const float jump = std::abs(now - reading.last);
        if (near <= gone && jump >= bar - gone) {
          ++reading.wraps;
        } else {
          ++faults;
          ADD_FAILURE() << reading.query << " went from " << reading.last << " to " << now << " in " << gone
                        << " s of song time";
        }
      }
      if (now >= 0.0f) {
        reading.last = now;
        reading.songClockBefore = before;
      }
    }
  }
  manager.Shutdown();
  for (const Reading& reading : readings) EXPECT_GE(reading.wraps, 3) << reading.query;
}
