// The beat clock: events, cue scheduling, the transport and commands.
// T = 0.5 s (120 bpm); every dt is a binary fraction, so the clock is exact.
#include "audio/Song.h"
#include "audio/SongTestFiles.h"
#include "core/BeatEventQueue.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace songtest;
using platform::audio::kCueStatePrepared;

namespace {

constexpr float T = 0.5f;

struct Event {
  int32_t kind;
  int32_t count;
  bool operator==(const Event&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Event& e) {
  static const char* names[] = {"phase", "bar", "half", "beat", "4", "5", "6"};
  return out << names[e.kind] << "(" << e.count << ")";
}
Event Beat(int n) { return {SONG_EVENT_BEAT, n}; }
Event Half(int n) { return {SONG_EVENT_HALF_BAR, n}; }
Event Bar(int n) { return {SONG_EVENT_BAR, n}; }
Event Phase(int n) { return {SONG_EVENT_PHASE, n}; }

std::vector<Event> g_events;
void Record(int32_t kind, int32_t count) { g_events.push_back({kind, count}); }

class BeatClock : public SongFixture {
 protected:
  void SetUp() override {
    SongFixture::SetUp();
    g_events.clear();
  }

  // Loads the song, subscribes the recorder to kinds 0 to 6 and starts it.
  void Start(const SongRecipe& recipe) {
    MustLoad(song, WriteSong(recipe));
    for (int32_t kind = 0; kind < kSongEventKindCount; ++kind) song.Subscribe(Record, kind);
    song.PlayOrResume();
  }

  // Ticks in steps of T / 4 up to `beats` x T, returning the events that
  // fired at each whole beat time.
  std::vector<std::vector<Event>> EventsPerBeat(int beats) {
    std::vector<std::vector<Event>> perBeat;
    for (int beat = 1; beat <= beats; ++beat) {
      for (int quarter = 0; quarter < 4; ++quarter) {
        g_events.clear();
        song.Update(T / 4);
      }
      perBeat.push_back(g_events);  // the events of the tick that reached beat x T
    }
    return perBeat;
  }

  Song song{&cues};
};

SongRecipe Structure(int beatsPerBar, int barsPerPhase) {
  SongRecipe recipe;
  recipe.beatsPerBar = beatsPerBar;
  recipe.barsPerPhase = barsPerPhase;
  return recipe;
}

}  // namespace

TEST_F(BeatClock, EventsOfFourBeatsAndTwoBars) {
  Start(Structure(4, 2));
  const std::vector<std::vector<Event>> expected = {
      {Beat(1), Bar(1), Phase(1)},  // T
      {Beat(1)},                    // 2T
      {Beat(2), Half(1)},           // 3T
      {Beat(3)},                    // 4T
      {Beat(4), Bar(1)},            // 5T
      {Beat(5)},                    // 6T
      {Beat(6), Half(2)},           // 7T
      {Beat(7)},                    // 8T
      {Beat(8), Bar(2), Phase(1)},  // 9T
      {Beat(1)},                    // 10T
  };
  EXPECT_EQ(EventsPerBeat(10), expected);
}

TEST_F(BeatClock, EventsOfThreeBeatsABar) {
  Start(Structure(3, 2));
  const std::vector<std::vector<Event>> expected = {
      {Beat(1), Bar(1), Phase(1)}, {Beat(1), Half(1)}, {Beat(2)}, {Beat(3), Bar(1)},
      {Beat(4), Half(2)},          {Beat(5)},          {Beat(6), Bar(2), Phase(1)}, {Beat(1), Half(1)},
  };
  EXPECT_EQ(EventsPerBeat(8), expected);
}

TEST_F(BeatClock, NothingFiresBetweenBeats) {
  Start(Structure(4, 2));
  song.Update(T - T / 8);
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(song.BeatSnapshot().beatCountdown, T / 8);
}

TEST_F(BeatClock, LongTickFiresEveryBeatItCovers) {
  Start(Structure(4, 2));
  song.Update(2.5f * T);
  EXPECT_EQ(g_events, (std::vector<Event>{Beat(1), Bar(1), Phase(1), Beat(1)}));
  BeatState state = song.BeatSnapshot();
  EXPECT_EQ(state.beatCountdown, 0.5f * T);
  EXPECT_EQ(state.beat, 1u);
  EXPECT_EQ(state.bar, 0u);
  EXPECT_EQ(state.songClock, 2.5f * T);
  EXPECT_EQ(state.barClock, 1.5f * T);  // the bar began at T
}

TEST_F(BeatClock, SubscribingNeedsACallbackAndAKnownKind) {
  MustLoad(song, WriteSong(SongRecipe{}));
  song.Subscribe(nullptr, SONG_EVENT_BEAT);
  song.Subscribe(Record, 7);
  song.Subscribe(Record, -1);
  song.PlayOrResume();
  song.Update(4 * T);
  EXPECT_TRUE(g_events.empty());

  Song unloaded(&cues);
  unloaded.Subscribe(Record, SONG_EVENT_BEAT);  // ignored: not loaded
}

TEST_F(BeatClock, BeatProximityFallsToZeroBetweenBeats) {
  MustLoad(song, WriteSong(SongRecipe{}));
  Song unloaded(&cues);
  EXPECT_EQ(unloaded.BeatProximity(), 0.0f);
  song.PlayOrResume();
  const float expected[] = {1.0f, 0.5f, 0.0f, 0.5f, 1.0f};  // countdown T, 3T/4, T/2, T/4, T (a beat)
  for (float proximity : expected) {
    EXPECT_EQ(song.BeatProximity(), proximity);
    song.Update(T / 4);
  }
}

// Which bars of two phases of 8 bars start the track's cue, counted on the fake.
class CueScheduling : public BeatClock {
 protected:
  std::vector<int> StartingBars(int barLength, std::vector<EntryRecipe> entries, int phases = 2) {
    SongRecipe recipe = Structure(4, 8);
    recipe.tracks = {TrackRecipe{"drums", barLength, "Drums", barLength == 0 ? "x" : ""}};
    recipe.layers = {std::move(entries)};
    std::string text = SongXml(recipe);
    if (barLength == 0) text.replace(text.find("beatMap=\"x\""), 11, "beatMap=\"\"");
    MustLoad(song, WriteSong(text));
    song.PlayOrResume();
    const int before = cues.Plays("Drums");
    std::vector<int> bars;
    song.Update(T);  // the first beat: bar 0 of the first phase
    for (int bar = 0; bar < 8 * phases; ++bar) {
      if (bar > 0) song.Update(4 * T);
      if (cues.Plays("Drums") - before > static_cast<int>(bars.size())) bars.push_back(bar);
    }
    EXPECT_EQ(cues.CountsOf("Drums").failedPlays, 0);
    return bars;
  }
};

TEST_F(CueScheduling, PlayCountsOffsetsAndLengths) {
  struct Case {
    const char* name;
    int barLength;
    std::vector<EntryRecipe> entries;
    std::vector<int> bars;  // over two phases of 8 bars
  } cases[] = {
      {"count 2, offset 1", 1, {{0, 2, 1, 0}}, {1, 2, 9, 10}},
      {"count -1, offset 1", 1, {{0, -1, 1, 0}}, {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15}},
      {"length 4, count 1", 4, {{0, 1, 0, 0}}, {0, 8}},
      {"length 4, count 2", 4, {{0, 2, 0, 0}}, {0, 4, 8, 12}},
      {"length 2, negative offset", 2, {{0, -1, -3, 0}}, {0, 2, 4, 6, 8, 10, 12, 14}},
      {"two entries", 1, {{0, 1, 0, 0}, {0, 1, 5, 0}}, {0, 5, 8, 13}},
      {"length 0 starts only at its offset", 0, {{0, -1, 3, 0}}, {3, 11}},
      {"count 0 never", 1, {{0, 0, 0, 0}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    song.Unload();
    EXPECT_EQ(StartingBars(c.barLength, c.entries), c.bars);
    TearDown();
  }
}

TEST_F(CueScheduling, LayerTrackNamingNoTrackIsSkipped) {
  EXPECT_EQ(StartingBars(1, {{5, -1, 0, 0}, {-1, -1, 0, 0}, {0, 1, 0, 0}}), (std::vector<int>{0, 8}));
}

TEST_F(CueScheduling, StartedCuesJoinTheRunningListAndAreReleasedWhenStopped) {
  StartingBars(1, {{0, -1, 0, 0}}, 1);  // 8 starts, the cues keep playing on the fake
  EXPECT_EQ(song.RunningCueCount(), 8u);
  cues.EndPlayingCues();
  song.Update(T / 4);
  EXPECT_EQ(song.RunningCueCount(), 0u);
  EXPECT_EQ(cues.LiveCount(), 2u);  // the next prepared instance and the tracker cue
}

// After a stall longer than a bar, a track due at two bars in one tick is
// started once; no fresh instance is parked in the running list unplayed,
// and the track goes on at the next bar.
TEST_F(CueScheduling, TrackDueTwiceInOneTickStartsOnce) {
  SongRecipe recipe = Structure(4, 8);
  recipe.layers = {{{0, -1, 0, 0}}};
  MustLoad(song, WriteSong(recipe));
  song.PlayOrResume();
  song.Update(T);  // bar 0
  ASSERT_EQ(cues.Plays("Drums"), 1);
  song.Update(10 * T);  // bars 1 and 2 in one tick
  EXPECT_EQ(song.BeatSnapshot().bar, 2u);
  EXPECT_EQ(cues.Plays("Drums"), 2);
  EXPECT_EQ(cues.CountsOf("Drums").failedPlays, 0);
  EXPECT_EQ(cues.LiveIn("Drums", kCueStatePrepared), 1u);  // only the track's next instance
  EXPECT_EQ(song.RunningCueCount(), 2u);
  song.Update(4 * T);  // bar 3
  EXPECT_EQ(cues.Plays("Drums"), 3);
}

TEST_F(CueScheduling, FailedPreparationSkipsStartsAndIsRetried) {
  SongRecipe recipe = Structure(4, 8);
  MustLoad(song, WriteSong(recipe));
  song.PlayOrResume();
  cues.SetPrepareFails(true);
  song.Update(T);       // bar 0 plays the instance prepared at load; its successor fails
  song.Update(4 * T);   // bar 1: nothing to start
  EXPECT_EQ(cues.Plays("Drums"), 1);
  EXPECT_EQ(song.RunningCueCount(), 1u);  // no empty handle joins the list
  cues.SetPrepareFails(false);
  song.Update(4 * T);  // bar 2: still nothing, but a new instance is prepared
  song.Update(4 * T);  // bar 3
  EXPECT_EQ(cues.Plays("Drums"), 2);
  EXPECT_EQ(song.RunningCueCount(), 2u);
}

TEST_F(BeatClock, PauseThenResumeContinuesWhereItStopped) {
  Start(Structure(4, 2));
  song.Update(2.5f * T);
  ASSERT_EQ(cues.Plays("Drums"), 1);
  const BeatState before = song.BeatSnapshot();
  song.Pause();
  EXPECT_TRUE(song.IsPaused());
  EXPECT_EQ(cues.CountsOf("Drums").pauseCalls, 1);
  g_events.clear();
  song.Update(8 * T);  // nothing moves while paused
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(song.BeatSnapshot().songClock, before.songClock);
  song.PlayOrResume();
  EXPECT_FALSE(song.IsPaused());
  EXPECT_EQ(cues.CountsOf("Drums").pauseCalls, 2);
  const BeatState after = song.BeatSnapshot();
  EXPECT_EQ(after.beatCountdown, before.beatCountdown);
  EXPECT_EQ(after.beat, before.beat);
  song.PlayOrResume();  // on a running song: nothing changes
  EXPECT_EQ(song.BeatSnapshot().beatCountdown, before.beatCountdown);
  song.Update(0.5f * T);
  EXPECT_EQ(g_events, (std::vector<Event>{Beat(2), Half(1)}));
}

TEST_F(BeatClock, StopThenPlayStartsAsNewlyLoaded) {
  Start(Structure(4, 2));
  for (int beat = 0; beat < 5; ++beat) song.Update(T);
  song.StopAllCues();
  EXPECT_FALSE(song.IsStarted());
  EXPECT_EQ(cues.CountsOf("Drums").stops, 2);  // bars 0 and 1
  BeatState state = song.BeatSnapshot();
  EXPECT_EQ(state.beat, 4u);
  EXPECT_EQ(state.bar, 2u);
  EXPECT_EQ(state.songClock, 0.0f);
  song.Update(T);  // not started: nothing moves, the stopped cues are released
  EXPECT_EQ(song.RunningCueCount(), 0u);
  EXPECT_EQ(cues.CountsOf("Drums").destroys, 2);
  EXPECT_EQ(cues.LiveCount(), 2u);  // the track's next instance and the tracker cue
  g_events.clear();
  song.PlayOrResume();
  song.Update(T);
  EXPECT_EQ(g_events, (std::vector<Event>{Beat(1), Bar(1), Phase(1)}));
  EXPECT_EQ(cues.Plays("Drums"), 3);
}

// Pause, then stop (directly, through the queued command, or by a clock
// reset), then play: the song starts; it is not left paused and unstarted.
TEST_F(BeatClock, StopOrResetAfterPauseDoesNotLeaveTheSongStuck) {
  enum class How { Stop, Command, Reset };
  for (How how : {How::Stop, How::Command, How::Reset}) {
    SCOPED_TRACE(static_cast<int>(how));
    SetUp();
    song.Unload();
    Start(Structure(4, 2));
    song.Update(3 * T);
    song.Pause();
    if (how == How::Stop) song.StopAllCues();
    if (how == How::Command) {
      song.QueueCommand(SONG_COMMAND_STOP_ALL_CUES);
      song.Update(0.0f);
    }
    if (how == How::Reset) song.ResetClock();
    EXPECT_FALSE(song.IsPaused());
    EXPECT_EQ(song.RunningCueCount(), 0u);  // paused cues are destroyed at once
    song.PlayOrResume();
    g_events.clear();
    song.Update(T);
    EXPECT_FALSE(g_events.empty());
    EXPECT_EQ(song.BeatSnapshot().songClock, T);
    TearDown();
  }
}

TEST_F(BeatClock, CommandsRunOnTheNextTickEvenWhenNotStarted) {
  MustLoad(song, TestSongPath());
  song.QueueCommand(SONG_COMMAND_ADD_LAYER);
  song.QueueCommand(SONG_COMMAND_ADD_LAYER);
  song.QueueCommand(42);  // unknown: ignored
  EXPECT_EQ(song.BeatSnapshot().layer, 0u);
  song.Update(0.0f);
  EXPECT_EQ(song.BeatSnapshot().layer, 2u);
  song.QueueCommand(SONG_COMMAND_REMOVE_LAYER);
  song.Update(0.0f);
  EXPECT_EQ(song.BeatSnapshot().layer, 1u);

  song.PlayOrResume();
  song.Update(T);
  song.QueueCommand(SONG_COMMAND_STOP_ALL_CUES);
  EXPECT_TRUE(song.IsStarted());
  song.Update(0.0f);
  EXPECT_FALSE(song.IsStarted());
}

TEST_F(BeatClock, BadTickLengthsDoNotBreakTheClock) {
  Start(Structure(4, 2));
  song.Update(std::numeric_limits<float>::quiet_NaN());
  song.Update(-1.0f);
  song.Update(std::numeric_limits<float>::infinity());  // a stall: at most 10 s are taken
  EXPECT_LE(song.BeatSnapshot().songClock, 10.0f);
  g_events.clear();
  song.Update(T);
  EXPECT_FALSE(g_events.empty());
}
