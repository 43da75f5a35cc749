// Step lists: building, merging and advancing them; the layer ladder; the
// step queries and the tracker sound.
#include "audio/Song.h"
#include "audio/SongTestFiles.h"
#include "audio/StepLists.h"

#include <gtest/gtest.h>

using namespace songtest;

namespace {

// Values as digits ('0' + value), for short expectations.
std::string Digits(const std::deque<uint8_t>& values) {
  // Readable for values up to 9; a larger one becomes whatever character follows the digits.
  std::string text;
  for (uint8_t v : values) text += static_cast<char>('0' + v);
  return text;
}

SongTrack Track(uint32_t barLength, const std::string& map, TrackKind kind = TRACK_KIND_DRUMS) {
  SongTrack track;
  track.barLength = barLength;
  track.kind = kind;
  // Fills the map up to 32 steps a bar. The given text must not be longer than that, since the
  // unsigned subtraction would wrap to a huge count.
  std::string full = map + std::string(32 * barLength - map.size(), '0');
  for (char c : full) track.beatMap.push_back(static_cast<uint8_t>(c - '0'));
  return track;
}

LayerTrack Entry(uint32_t trackNo, int32_t playCount, int32_t barOffset, int32_t priority) {
  // LayerTrack takes the priority second, before the counts and offsets, unlike the argument order
  // here, which follows the song file's attributes.
  return LayerTrack{trackNo, priority, {playCount}, {barOffset}};
}

StepList List(int32_t id, const std::string& digits) {
  StepList list;
  list.id = id;
  for (char c : digits) {
    list.values.push_back(static_cast<uint8_t>(c - '0'));
    // Kinds run parallel to values, entry for entry: a rest gets kind 0, and a sounding step gets
    // 1.
    list.kinds.push_back(c == '0' ? 0 : 1);
  }
  return list;
}

// One beat a bar and two bars a phase: 8 steps a bar, N = 16.
const SongShape kSmall{1, 2};
// Maps hold 32 steps a bar, but a bar of kSmall has only 8, so the builders use the first 8 steps
// of a one-bar track and the first 16 of a two-bar one. The second 9 of track 1, at index 15, is
// therefore its last step.
const std::vector<SongTrack> kTracks = {
    Track(1, "12345678"),                         // 0: one bar
    Track(2, "9000000000000009", TRACK_KIND_BASS),  // 1: two bars
    Track(1, "5"),                                // 2: one bar
    Track(0, ""),                                 // 3: no bars
};

}  // namespace

TEST(StepListBuilders, PhaseStepsOfOneLayer) {
  struct Case {
    const char* name;
    // An entry gives track, play count, bar offset and priority. A count of -1 repeats to the end
    // of the phase, and other negative counts write nothing. Entries of one priority share a list,
    // where a later one overwrites whole bars: in "later write wins", track 2 turns bar 1 from
    // 12345678 into 50000000. An unknown track makes no list at all, while a track of no bars
    // still makes one of zeros.
    std::vector<LayerTrack> layer;
    std::vector<std::pair<int32_t, std::string>> lists;
  } cases[] = {
      {"every bar", {Entry(0, -1, 0, 0)}, {{0, "1234567812345678"}}},
      {"once from bar 1", {Entry(0, 1, 1, 0)}, {{0, "0000000012345678"}}},
      {"count beyond the phase", {Entry(0, 5, 0, 0)}, {{0, "1234567812345678"}}},
      {"negative offset as bar 0", {Entry(0, -1, -2, 0)}, {{0, "1234567812345678"}}},
      {"other counts write nothing", {Entry(0, -2, 0, 0)}, {{0, "0000000000000000"}}},
      {"two bars from bar 0", {Entry(1, -1, 0, 0)}, {{0, "9000000000000009"}}},
      {"two bars clipped at the phase end", {Entry(1, -1, 1, 0)}, {{0, "0000000090000000"}}},
      {"later write wins, zeros too", {Entry(0, -1, 0, 4), Entry(2, 1, 1, 4)}, {{4, "1234567850000000"}}},
      {"one list per priority", {Entry(0, 1, 0, 0), Entry(1, 1, 0, 3)}, {{0, "1234567800000000"}, {3, "9000000000000009"}}},
      {"no bars writes nothing", {Entry(3, -1, 0, 1)}, {{1, "0000000000000000"}}},
      {"unknown track is skipped", {Entry(9, -1, 0, 0)}, {}},
  };
  for (const Case& c : cases) {
    std::vector<StepList> lists = BuildPhaseSteps(SongLayer{c.layer}, kTracks, kSmall);
    // ASSERT rather than EXPECT, because the loop below indexes the expected lists by the same
    // count.
    ASSERT_EQ(lists.size(), c.lists.size()) << c.name;
    for (size_t i = 0; i < lists.size(); ++i) {
      EXPECT_EQ(lists[i].id, c.lists[i].first) << c.name;
      EXPECT_EQ(Digits(lists[i].values), c.lists[i].second) << c.name;
    }
  }
}

TEST(StepListBuilders, EntriesOfOneLayerTrackWriteInOrder) {
  LayerTrack both{0, 0, {1, 1}, {1, 0}};  // bar 1, then bar 0
  std::vector<StepList> lists = BuildPhaseSteps(SongLayer{{both}}, kTracks, kSmall);
  EXPECT_EQ(Digits(lists[0].values), "1234567812345678");
  EXPECT_EQ(lists[0].kinds[0], TRACK_KIND_DRUMS);
  std::vector<StepList> bass = BuildPhaseSteps(SongLayer{{Entry(1, 1, 0, 0)}}, kTracks, kSmall);
  // Each step carries the kind of the track that wrote it, so a list mixing tracks can still tell
  // them apart.
  EXPECT_EQ(bass[0].kinds[0], TRACK_KIND_BASS);
  EXPECT_EQ(bass[0].kinds.size(), 16u);
}

TEST(StepListBuilders, MergeAppendsAndPadsNewIds) {
  // With no lists to append to there is no time to make up, so the new list isn't padded.
  EXPECT_EQ(Digits(MergeStepLists({}, {List(2, "34")})[0].values), "34");
  std::vector<StepList> merged = MergeStepLists({List(0, "12")}, {List(0, "34"), List(1, "56")});
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(Digits(merged[0].values), "1234");
  EXPECT_EQ(merged[1].id, 1);
  // List 1 is new, so it gets two zeros for the two steps list 0 already had. Without them its
  // steps would come two steps too early.
  EXPECT_EQ(Digits(merged[1].values), "0056");
}

TEST(StepListBuilders, LayerStepsPlayOutThePhaseThenRepeatTheNextOnesStart) {
  SongLayer from{{Entry(0, -1, 0, 0)}};
  SongLayer to{{Entry(2, -1, 0, 0), Entry(1, -1, 0, 1)}};
  // Three of the 16 steps have passed. The result is 13 + 16 + 3 = 32 steps, so it spans two
  // phases wherever in the phase it is built.
  std::vector<StepList> lists = BuildLayerSteps(from, to, 3, kTracks, kSmall);
  ASSERT_EQ(lists.size(), 2u);
  // 13 steps left of this phase, then the next phase, then its first 3 steps again.
  EXPECT_EQ(Digits(lists[0].values), "4567812345678" "5000000050000000" "500");
  // Only the new layer has priority 1, so its list starts with 13 zeros for the rest of the
  // current phase.
  EXPECT_EQ(Digits(lists[1].values), "0000000000000" "9000000000000009" "900");
  // A list only the old layer has stays at the rest of this phase.
  std::vector<StepList> fading = BuildLayerSteps(SongLayer{{Entry(0, -1, 0, 7)}}, to, 3, kTracks, kSmall);
  EXPECT_EQ(Digits(fading[0].values), "4567812345678");
  // Steps passed beyond the phase are taken as the whole phase.
  EXPECT_EQ(BuildLayerSteps(from, to, 99, kTracks, kSmall)[0].values.size(), 32u);
}

TEST(StepListBuilders, AdvanceKeepsTheWindowAndAShortNewestFirstHistory) {
  std::vector<StepList> lists = {List(0, "12345678123456781234567812345678")};
  std::vector<StepList> history;
  // 40 steps are five rounds of the 8-step pattern, so a window that is refilled as it advances
  // must read the same as at the start.
  for (int step = 0; step < 40; ++step) AdvanceStepLists(lists, history, 16);
  ASSERT_EQ(history.size(), 1u);
  // More steps have passed than the history keeps, so the oldest must have been dropped, from
  // values and kinds alike.
  EXPECT_EQ(history[0].values.size(), kStepHistoryLength);
  EXPECT_EQ(history[0].kinds.size(), kStepHistoryLength);
  EXPECT_EQ(history[0].values.front(), 8);  // the 40th step passed
  EXPECT_EQ(Digits(lists[0].values), "12345678123456781234567812345678");

  std::vector<StepList> shortLists = {List(1, "123")};
  AdvanceStepListsWithoutHistory(shortLists, 16);
  // Three steps are less than the phase of 16. Such a list isn't refilled; it loses its front step
  // and runs out, as the list of a track leaving the song should.
  EXPECT_EQ(Digits(shortLists[0].values), "23");
}

// The song is a member of the derived fixture, so it is built after the cue service it points to
// and destroyed before it.
class SongSteps : public SongFixture {
 protected:
  void LoadTestSong() { MustLoad(song, TestSongPath()); }
  void LoadDownbeats() {
    SongRecipe recipe;  // Drums, 1 on each downbeat, every bar
    MustLoad(song, WriteSong(recipe));
  }
  uint32_t Layer() const { return song.BeatSnapshot().layer; }
  Song song{&cues};
};

TEST_F(SongSteps, OneTrackGivesOneListOfTwoPhases) {
  LoadDownbeats();
  std::vector<StepList> lists = song.CopyStepLists(Song::StepLists::Upcoming);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].id, 0);
  ASSERT_EQ(lists[0].values.size(), 128u);
  // A one-bar track has its 1 at every 32nd step: 0, 32, 64 and 96.
  for (size_t i = 0; i < 128; ++i) EXPECT_EQ(lists[0].values[i], i % 32 == 0 ? 1 : 0) << i;
}

TEST_F(SongSteps, LayerLadderStaysInsideItsLayers) {
  Song unloaded(&cues);
  // Without a song the ladder calls do nothing and report layer 0.
  EXPECT_EQ(unloaded.AddLayer(), 0u);
  EXPECT_EQ(unloaded.RemoveLayer(), 0u);
  unloaded.GoToLayer(2);

  LoadTestSong();
  // The test song has layers 0 to 2, so the third call stays at 2, just as the third removal below
  // stays at 0.
  const uint32_t adds[] = {1, 2, 2};
  for (uint32_t expected : adds) EXPECT_EQ(song.AddLayer(), expected);
  const uint32_t removes[] = {1, 0, 0};
  for (uint32_t expected : removes) EXPECT_EQ(song.RemoveLayer(), expected);
  struct Case {
    int32_t asked;
    uint32_t layer;
  } gotos[] = {{1, 1}, {3, 2}, {7, 2}, {0, 0}, {-1, 2}, {INT32_MIN, 2}};
  // A negative number goes to the top layer, as one too large does, and not to layer 0.
  for (const Case& c : gotos) {
    song.GoToLayer(c.asked);
    EXPECT_EQ(Layer(), c.layer) << c.asked;  // the stored layer is the clamped one
  }
  song.GoToLayer(99);
  // If the 99 had been stored as asked, this step down would give 98, or the top layer again.
  EXPECT_EQ(song.RemoveLayer(), 1u);  // a clamped layer steps down from the top
}

TEST_F(SongSteps, AddLayerTakesTheNextLayerListsAndChangesTheCuesAtThePhaseStart) {
  LoadTestSong();
  song.PlayOrResume();
  song.Update(0.5f);  // phase start: layer 0 (drums) is scheduled
  // Copied before AddLayer, which replaces the upcoming lists with these at once. The queries thus
  // know the new layer early, while its cues wait for the phase start.
  const std::vector<StepList> nextLayer = song.CopyStepLists(Song::StepLists::NextLayer);
  song.AddLayer();
  std::vector<StepList> upcoming = song.CopyStepLists(Song::StepLists::Upcoming);
  ASSERT_EQ(upcoming.size(), nextLayer.size());
  for (size_t i = 0; i < upcoming.size(); ++i) EXPECT_EQ(upcoming[i].values, nextLayer[i].values);
  // The bass (priority 1) comes in at the next phase, 63 steps and one step time away.
  EXPECT_FLOAT_EQ(song.GetNextStepTime(1, 3, 3), 0.0625f * 64);
  song.Update(2.0f);  // bar 1
  EXPECT_EQ(cues.Plays("Bass"), 0);
  song.Update(2.0f);  // the next phase
  // The phase began at 0.5 s and lasts 4 s, so the next one starts at 4.5 s, which this update
  // reaches.
  EXPECT_EQ(cues.Plays("Bass"), 1);
  // The one-bar drums start anew on each bar: bars 0 and 1 of the first phase and bar 0 of the
  // second.
  EXPECT_EQ(cues.Plays("Drums"), 3);
}

TEST_F(SongSteps, NextLayerListsBecomeTheTemplateAtEachPhaseStart) {
  LoadTestSong();
  song.PlayOrResume();
  song.Update(0.5f);  // the phase starts, then one step passes
  std::vector<StepList> nextLayer = song.CopyStepLists(Song::StepLists::NextLayer);
  std::vector<StepList> templ = song.CopyStepLists(Song::StepLists::NextPhaseTemplate);
  ASSERT_EQ(nextLayer.size(), templ.size());
  for (size_t i = 0; i < templ.size(); ++i) {
    EXPECT_EQ(nextLayer[i].id, templ[i].id);
    ASSERT_EQ(nextLayer[i].values.size(), templ[i].values.size());
    // The lists have moved on by one step while the template stands still, so entry j matches
    // entry j + 1. The last entry is left out because it has no counterpart in the template.
    for (size_t j = 0; j + 1 < templ[i].values.size(); ++j) EXPECT_EQ(nextLayer[i].values[j], templ[i].values[j + 1]);
  }
}

TEST_F(SongSteps, ProximityAroundADownbeat) {
  LoadDownbeats();
  song.PlayOrResume();
  song.Update(0.5f);  // the first downbeat passes now
  EXPECT_EQ(song.GetLastStepTime(0, 1, 1), 0.0f);
  EXPECT_EQ(song.GetStepProximity(0, 1, 1), 0.0f);
  // The step that has just passed no longer counts as the next one, which lies a bar away: 4 x 0.5
  // s.
  EXPECT_FLOAT_EQ(song.GetNextStepTime(0, 1, 1), 2.0f);
  song.Update(0.01f);
  // Proximity is measured in half beats, here 0.25 s: 0.01 / 0.25 = 0.04. It is negative for a
  // step behind, while GetPastProximity gives the same distance as a positive number.
  EXPECT_NEAR(song.GetStepProximity(0, 1, 1), -0.04f, 1e-5);
  EXPECT_NEAR(song.GetPastProximity(0, 1, 1), 0.04f, 1e-5);
  song.Update(0.29f);  // 0.3 s past, 1.7 s to go: more than half a beat either way
  // Distances beyond half a beat are held at 1, and the sign still tells that the nearer step is
  // the one behind.
  EXPECT_EQ(song.GetStepProximity(0, 1, 1), -1.0f);
  EXPECT_EQ(song.GetPastProximity(0, 1, 1), 1.0f);
  song.Update(1.575f);  // 0.125 s to the next downbeat
  EXPECT_NEAR(song.GetStepProximity(0, 1, 1), 0.5f, 1e-5);
  // No match gives 1, the same as a step far ahead. GetPastProximity and the time queries use -1
  // for it.
  EXPECT_EQ(song.GetStepProximity(0, 7, 9), 1.0f);  // no match either way
  EXPECT_EQ(song.GetPastProximity(0, 7, 9), -1.0f);
  EXPECT_EQ(song.GetNextStepTime(0, 7, 9), -1.0f);
  EXPECT_EQ(song.GetStepProximity(5, 0, 9), 1.0f);  // no such list
  EXPECT_EQ(song.GetLastStepTime(5, 0, 9), -1.0f);

  Song unloaded(&cues);
  // Here the answer is 0, which a loaded song gives for a step passing right now.
  EXPECT_EQ(unloaded.GetStepProximity(0, 0, 9), 0.0f);
  EXPECT_EQ(unloaded.GetPastProximity(0, 0, 9), -1.0f);
  EXPECT_EQ(unloaded.GetNextStepTime(0, 0, 9), -1.0f);
  EXPECT_TRUE(unloaded.GetSteps(0, 0, 9).empty());
}

TEST_F(SongSteps, RemovingAStepBehindClearsTheHistoryUntilNewStepsPass) {
  LoadDownbeats();
  song.PlayOrResume();
  song.Update(0.5f);
  song.Update(0.01f);
  // The downbeat 0.01 s behind is closer than the one 1.99 s ahead, so this removal acts on the
  // history.
  song.RemoveClosestStep(0, 1, 9);
  EXPECT_EQ(song.GetLastStepTime(0, 1, 9), -1.0f);
  EXPECT_NEAR(song.GetNextStepTime(0, 1, 1), 1.99f, 1e-5);  // the next one is kept
  song.Update(2.0f);
  // 2.01 s after the first downbeat the second has passed, so the cleared history has a match
  // again.
  EXPECT_NEAR(song.GetLastStepTime(0, 1, 1), 0.01f, 1e-5);
  song.RemoveClosestStep(5, 0, 9);  // no such list: nothing happens
  song.RemoveClosestStep(0, 7, 9);  // no match: nothing happens
  EXPECT_NEAR(song.GetLastStepTime(0, 1, 1), 0.01f, 1e-5);
}

TEST_F(SongSteps, RemovingAStepAheadClearsItInBothUpcomingLists) {
  LoadDownbeats();
  song.PlayOrResume();
  song.Update(0.5f);
  song.Update(1.875f);  // 0.125 s before the next downbeat
  song.RemoveClosestStep(0, 1, 1);
  // The step 0.125 s ahead is gone, so the answer is the downbeat a bar after it.
  EXPECT_FLOAT_EQ(song.GetNextStepTime(0, 1, 1), 2.125f);
  std::vector<StepList> nextLayer = song.CopyStepLists(Song::StepLists::NextLayer);
  // The removed step was at index 1, two steps away, and the next downbeat follows 32 later. Index
  // 0 is one step away, so index 33 means 34 x 0.0625 = 2.125 s, in line with the time above.
  EXPECT_EQ(FirstMatchingStep(nextLayer[0].values, 1, 1), 33);
  EXPECT_EQ(song.GetLastStepTime(0, 1, 1), -1.0f);  // the history is cleared as well
}

TEST_F(SongSteps, HistoryHoldsTheLast32StepsNewestFirst) {
  SongRecipe recipe;
  recipe.tracks = {TrackRecipe{"drums", 1, "Drums", "12345678123456781234567812345678"}};
  MustLoad(song, WriteSong(recipe));
  song.PlayOrResume();
  song.Update(0.5f);
  // The first update passes step 1 and these pass 44 more. 0.0625 is exact in binary, so the clock
  // doesn't drift and each update passes one step.
  for (int step = 1; step < 45; ++step) song.Update(0.0625f);  // 45 steps in all
  std::vector<StepList> history = song.CopyStepLists(Song::StepLists::History);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].values.size(), 32u);
  EXPECT_EQ(history[0].values.front(), 5);  // step 45 is the fifth of its beat
  EXPECT_EQ(history[0].values[1], 4);
}

TEST_F(SongSteps, StepsSoonerThanAWindow) {
  LoadDownbeats();
  song.PlayOrResume();
  song.Update(0.5f);
  // Even the next step, rest or not, is one step time away, so a window of 0 holds nothing.
  EXPECT_TRUE(song.GetStepsSoonerThan(0, 0.0f, 0, 9).empty());
  EXPECT_TRUE(song.GetStepsSoonerThan(0, 1.0f, 1, 1).empty());
  // The downbeats come after 2 and 4 s, and only the first lies within 2.1 s.
  std::vector<StepEntry> soon = song.GetStepsSoonerThan(0, 2.1f, 1, 1);
  ASSERT_EQ(soon.size(), 1u);
  EXPECT_FLOAT_EQ(soon[0].time, 2.0f);
  EXPECT_EQ(soon[0].value, 1);
  std::vector<StepEntry> all = song.GetSteps(0, 1, 1);
  // The 128 steps ahead hold a downbeat every 32, the last of them at 128 x 0.0625 = 8 s.
  ASSERT_EQ(all.size(), 4u);
  for (size_t i = 0; i < all.size(); ++i) EXPECT_FLOAT_EQ(all[i].time, 2.0f * (i + 1));
  EXPECT_EQ(song.GetSteps(0, 0, 255).size(), 128u);
  EXPECT_TRUE(song.GetSteps(3, 0, 255).empty());
}

TEST_F(SongSteps, TrackerSoundPlaysWithItsIndexAndIsPreparedAgain) {
  LoadTestSong();
  song.PlayTrackerSound(3.0f);
  EXPECT_EQ(cues.Plays("Tracker"), 1);
  EXPECT_EQ(cues.LastTrackerIndex(), 3.0f);
  // Once at the load and once after playing, so the next call finds a cue ready.
  EXPECT_EQ(cues.CountsOf("Tracker").prepares, 2);
  EXPECT_EQ(song.RunningCueCount(), 1u);
  song.PlayTrackerSound(1.0f);
  EXPECT_EQ(cues.Plays("Tracker"), 2);
  EXPECT_EQ(cues.LastTrackerIndex(), 1.0f);
  cues.EndPlayingCues();
  // An ended cue is released by Update, not when it ends, and an update of no time is enough.
  song.Update(0.0f);  // released even before the song starts
  EXPECT_EQ(song.RunningCueCount(), 0u);

  Song unloaded(&cues);
  unloaded.PlayTrackerSound(1.0f);
  EXPECT_EQ(cues.Plays("Tracker"), 2);
}
