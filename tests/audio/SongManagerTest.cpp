// The song manager: song slots, the current song, the forwarding table and
// who ticks the song.
#include "audio/SongManager.h"
#include "audio/SongTestFiles.h"
#include "core/BeatEventQueue.h"
#include "core/DebugConsole.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace songtest;

namespace {

constexpr float T = 0.5f;

class SongManagerTest : public SongFixture {
 protected:
  // One processor: nothing ticks the song but Tick.
  SongManagerOptions FrameTicked() {
    SongManagerOptions options;
    options.processorCount = 1;
    options.cues = &cues;
    return options;
  }
  int32_t LoadTestSong(SongManager& manager) { return manager.LoadSong(TestSongPath(), 0); }
};

}  // namespace

TEST_F(SongManagerTest, IndicesStayValidWhenSongsAreRemoved) {
  SongManager manager(FrameTicked());
  EXPECT_FALSE(manager.IsThreaded());
  EXPECT_EQ(LoadTestSong(manager), 0);
  EXPECT_EQ(LoadTestSong(manager), 1);
  EXPECT_EQ(LoadTestSong(manager), 2);
  Song* third = manager.GetSong(2);
  manager.RemoveSong(1);
  EXPECT_EQ(manager.GetSong(1), nullptr);
  EXPECT_EQ(LoadTestSong(manager), 3);
  EXPECT_EQ(manager.GetSong(2), third);
  manager.RemoveSong(1);   // already empty
  manager.RemoveSong(-1);  // out of range
  manager.RemoveSong(99);
  EXPECT_EQ(manager.SongSlotCount(), 4u);
  EXPECT_EQ(manager.GetSongInfo(1).title, "");
  EXPECT_EQ(manager.GetSongInfo(3).title, "Test Song");
}

TEST_F(SongManagerTest, FailedLoadLeavesNoSongBehindAndSaysWhy) {
  DebugConsole console;
  g_DebugConsole = &console;
  SongManager manager(FrameTicked());
  const std::string missing = folder.Path("missing.xml");
  EXPECT_EQ(manager.LoadSong(missing, 0), -1);
  const std::string tune = WriteSong("<tune/>");
  EXPECT_EQ(manager.LoadSong(tune, 0), -1);
  g_DebugConsole = nullptr;
  EXPECT_EQ(manager.LastLoadError(), "the root element is not 'song'");
  EXPECT_EQ(console.GetOutput(),
            (std::deque<std::string>{
                "> SongManager: cannot load the song '" + missing + "': the file is missing or not readable as XML",
                "> SongManager: cannot load the song '" + tune + "': the root element is not 'song'"}));
  EXPECT_EQ(manager.SongSlotCount(), 0u);
  EXPECT_EQ(cues.LiveCount(), 0u);
  manager.Subscribe(-1, PostEvent, SONG_EVENT_BEAT);  // what QorAudio.loadSong does after a failure
}

TEST_F(SongManagerTest, NoSongGivesTheNeutralValues) {
  SongManager manager(FrameTicked());
  LoadTestSong(manager);
  LoadTestSong(manager);
  LoadTestSong(manager);  // three songs, none current
  EXPECT_EQ(manager.CurrentSongIndex(), -1);
  manager.PauseSong();
  manager.UnpauseSong();
  manager.StopLayers();
  manager.GoToLayer(2);
  manager.RemoveClosestStep(0, 0, 9);
  manager.PlayTrackerSound(1.0f);
  EXPECT_EQ(manager.AddLayer(), 0);
  EXPECT_EQ(manager.RemoveLayer(), 0);
  EXPECT_EQ(manager.GetStepProximity(0, 0, 9), 0.0f);
  EXPECT_EQ(manager.GetPastProximity(0, 0, 9), -1.0f);
  EXPECT_TRUE(manager.GetSteps(0, 0, 9).empty());
  EXPECT_TRUE(manager.GetStepsSoonerThan(0, 5.0f, 0, 9).empty());
  for (int32_t index : {-1, 7, -2}) {
    BeatState state = manager.GetBeatState(index);
    EXPECT_EQ(state.beatTime, 0.0f) << index;
    EXPECT_EQ(state.beat, 0u) << index;
    EXPECT_EQ(manager.GetBeatProximity(index), 0.0f) << index;
    EXPECT_EQ(manager.GetSongInfo(index).bpm, 0.0f) << index;
  }
  EXPECT_EQ(manager.GetBeatState(0).beatTime, T);  // index 0 names a song even when none is current
  EXPECT_EQ(cues.Plays("Tracker"), 0);
}

TEST_F(SongManagerTest, ForwardsToTheCurrentSong) {
  SongManager manager(FrameTicked());
  LoadTestSong(manager);
  manager.PlaySong(0);
  manager.Tick(T);
  EXPECT_EQ(manager.GetBeatState(-1).bar, 0u);
  EXPECT_EQ(manager.GetBeatProximity(0), 1.0f);
  manager.GoToLayer(2);
  EXPECT_EQ(manager.GetBeatState(-1).layer, 2u);
  EXPECT_EQ(manager.RemoveLayer(), 1);  // directly
  EXPECT_EQ(manager.AddLayer(), 0);     // queued for the next tick
  EXPECT_EQ(manager.GetBeatState(-1).layer, 1u);
  manager.Tick(0.0f);
  EXPECT_EQ(manager.GetBeatState(-1).layer, 2u);
  EXPECT_EQ(manager.GetSteps(0, 1, 2).size(), 16u);  // a drum hit on every beat of four bars
  EXPECT_EQ(manager.GetPastProximity(0, 1, 1), 0.0f);  // the downbeat has just passed
  EXPECT_EQ(manager.GetStepProximity(0, 1, 1), 0.0f);
  manager.PlayTrackerSound(4.0f);
  EXPECT_EQ(cues.LastTrackerIndex(), 4.0f);
  manager.StopLayers();
  EXPECT_TRUE(manager.GetSong(0)->IsStarted());
  manager.Tick(0.0f);
  EXPECT_FALSE(manager.GetSong(0)->IsStarted());
}

TEST_F(SongManagerTest, PlaySongOutOfRangeOnlyStopsTheCurrentSong) {
  SongManager manager(FrameTicked());
  for (int i = 0; i < 3; ++i) LoadTestSong(manager);
  manager.PlaySong(1);
  manager.Tick(T);
  ASSERT_EQ(cues.Plays("Drums"), 1);
  manager.PlaySong(5);
  EXPECT_EQ(manager.CurrentSongIndex(), 1);
  EXPECT_FALSE(manager.GetSong(1)->IsStarted());
  EXPECT_EQ(cues.CountsOf("Drums").stops, 1);
  manager.PlaySong(-1);
  EXPECT_EQ(manager.CurrentSongIndex(), 1);
}

// What a script does to change songs: stop the layers, then play the other
// song. The stop queued for the song left behind must not stop it when it is
// played again, nor a song played again at once.
TEST_F(SongManagerTest, AStopQueuedBeforeASongChangeDoesNotStopTheSongPlayedAgain) {
  SongManager manager(FrameTicked());
  LoadTestSong(manager);
  LoadTestSong(manager);
  manager.PlaySong(0);
  manager.Tick(T);
  for (int32_t next : {1, 0, 0}) {
    manager.AddLayer();
    manager.StopLayers();
    manager.PlaySong(next);
    manager.Tick(T);
    EXPECT_TRUE(manager.GetSong(next)->IsStarted()) << next;
    EXPECT_EQ(manager.GetBeatState(-1).songClock, T) << next;
    EXPECT_EQ(manager.GetBeatState(-1).layer, 0u) << next;
  }
}

TEST_F(SongManagerTest, PlayingTheCurrentSongRestartsItAndUnpauseResumes) {
  SongManager manager(FrameTicked());
  LoadTestSong(manager);
  manager.PlaySong(0);
  manager.Tick(3 * T);
  manager.PlaySong(0);
  BeatState restarted = manager.GetBeatState(-1);
  EXPECT_EQ(restarted.songClock, 0.0f);
  EXPECT_EQ(restarted.beatCountdown, T);
  EXPECT_EQ(cues.CountsOf("Drums").stops, 1);
  manager.Tick(1.5f * T);
  manager.PauseSong();
  manager.Tick(10 * T);
  EXPECT_EQ(manager.GetBeatState(-1).songClock, 1.5f * T);
  manager.UnpauseSong();
  manager.Tick(0.5f * T);
  EXPECT_EQ(manager.GetBeatState(-1).songClock, 2 * T);
  // A paused current song played again starts over: it is not left paused.
  manager.PauseSong();
  manager.PlaySong(0);
  EXPECT_FALSE(manager.GetSong(0)->IsPaused());
  manager.Tick(T);
  EXPECT_EQ(manager.GetBeatState(-1).bar, 0u);
  EXPECT_EQ(manager.GetBeatState(-1).songClock, T);
}

TEST_F(SongManagerTest, OnOneProcessorOnlyTheFrameTicks) {
  SongManager manager(FrameTicked());
  LoadTestSong(manager);
  manager.PlaySong(0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(manager.GetBeatState(-1).songClock, 0.0f);
  manager.Tick(0.25f);
  EXPECT_EQ(manager.GetBeatState(-1).songClock, 0.25f);
  manager.Shutdown();  // no thread to wait for
  EXPECT_EQ(manager.SongSlotCount(), 0u);
  EXPECT_EQ(cues.LiveCount(), 0u);
}

// The song thread on a clock that only its own waits move: beats come one
// beat time apart, the thread never sleeps longer than a millisecond and
// spins only just before a beat, and the frame's tick is ignored while it runs.
namespace {

std::atomic<double> g_fakeNow{100.0};
std::atomic<double> g_longestWait{0.0};
std::atomic<double> g_shortestWait{1.0};
std::vector<double> g_beatTimes;  // written by the song thread only

void AdvanceFakeClock(double seconds) {
  g_fakeNow.store(g_fakeNow.load() + seconds);
  if (seconds > g_longestWait.load()) g_longestWait.store(seconds);
  if (seconds < g_shortestWait.load()) g_shortestWait.store(seconds);
  std::this_thread::sleep_for(std::chrono::microseconds(20));
}

// The last stretch before a beat is spent spinning; each turn moves the
// fake clock on by a tenth of a microsecond.
std::atomic<int> g_spins{0};
void SpinOnFakeClock() {
  g_fakeNow.store(g_fakeNow.load() + 1e-7);
  ++g_spins;
}

void RecordBeatTime(int32_t, int32_t) { g_beatTimes.push_back(g_fakeNow.load()); }

}  // namespace

TEST_F(SongManagerTest, SongThreadTicksOnItsClockAndFrameTicksAreIgnored) {
  g_beatTimes.clear();
  SongManagerOptions options;
  options.processorCount = 2;
  options.cues = &cues;
  options.clock = [] { return g_fakeNow.load(); };
  options.sleep = AdvanceFakeClock;
  options.spin = SpinOnFakeClock;
  auto manager = std::make_unique<SongManager>(options);
  ASSERT_TRUE(manager->IsThreaded());
  int32_t index = LoadTestSong(*manager);
  manager->Subscribe(index, RecordBeatTime, SONG_EVENT_BEAT);
  manager->PlaySong(index);
  manager->Tick(100.0f);  // ignored: the thread ticks this song
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (manager->GetBeatState(-1).songClock < 4.0f && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  manager->Shutdown();  // stops and joins the thread before the songs go
  EXPECT_TRUE(manager->HasThreadExited());
  EXPECT_FALSE(manager->IsThreaded());
  EXPECT_EQ(cues.LiveCount(), 0u);

  ASSERT_GE(g_beatTimes.size(), 7u);
  for (size_t i = 1; i < g_beatTimes.size(); ++i) EXPECT_NEAR(g_beatTimes[i] - g_beatTimes[i - 1], T, 1e-6) << i;
  EXPECT_LE(g_longestWait.load(), 0.001);
  EXPECT_GT(g_shortestWait.load(), 0.0);
  // Awake only for the last 0.3 ms before each beat (and 10 us past it).
  EXPECT_GT(g_spins.load(), 0);
  EXPECT_LE(g_spins.load(), static_cast<int>((g_beatTimes.size() + 1) * 3200));
  manager.reset();
}

TEST_F(SongManagerTest, SingletonIsCreatedOnceAndDeleted) {
  EXPECT_EQ(SongManager::GetInstance(), nullptr);  // nothing is made on first use
  SongManager* first = SongManager::CreateInstance();
  EXPECT_EQ(SongManager::CreateInstance(), first);
  EXPECT_EQ(SongManager::GetInstance(), first);
  SongManager::DeleteInstance();
  EXPECT_EQ(SongManager::GetInstance(), nullptr);
  SongManager::DeleteInstance();  // nothing left to delete
}
