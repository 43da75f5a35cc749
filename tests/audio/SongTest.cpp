// Loading, unloading and resetting songs; the song file format.
#include "audio/Song.h"
#include "audio/SongFile.h"
#include "audio/SongTestFiles.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

using namespace songtest;

namespace {

using SongLoad = SongFixture;

// Swaps only the first occurrence. A pattern that isn't found fails the test, because otherwise a
// case could go on with the unchanged song and prove nothing.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // EXPECT_NE doesn't stop the function, and std::string::replace throws when the position is
  // npos.
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A song never loaded, one unloaded and one whose load failed must all look alike: empty info and
// a clock at zero.
void ExpectUnloaded(const Song& song) {
  EXPECT_FALSE(song.IsLoaded());
  SongInfo info = song.GetInfo();
  EXPECT_EQ(info.title, "");
  EXPECT_EQ(info.bpm, 0.0f);
  EXPECT_EQ(info.beatsPerBar, 0u);
  BeatState state = song.BeatSnapshot();
  EXPECT_EQ(state.beatTime, 0.0f);
  EXPECT_EQ(state.beat, 0u);
}

}  // namespace

TEST_F(SongLoad, TestSongFieldsAfterLoad) {
  Song song(&cues);
  // Bank 2 rather than the default 0, so that the soundBank check below shows the argument
  // reaching each track.
  MustLoad(song, TestSongPath(), 2);
  SongInfo info = song.GetInfo();
  EXPECT_EQ(info.title, "Test Song");
  EXPECT_EQ(info.author, "Qorvane Tests");
  EXPECT_EQ(info.genre, "Test");
  EXPECT_EQ(info.year, "2026");
  EXPECT_EQ(info.bpm, 120.0f);
  EXPECT_EQ(info.beatsPerBar, 4u);
  EXPECT_EQ(info.barsPerPhase, 2u);

  const std::vector<SongTrack>& tracks = song.Tracks();
  ASSERT_EQ(tracks.size(), 4u);
  // The arrays run in file order. The last track's group is unknown, which gives it no kind but
  // still leaves it loaded and prepared like the others.
  const TrackKind kinds[] = {TRACK_KIND_DRUMS, TRACK_KIND_BASS, TRACK_KIND_LEAD, TRACK_KIND_NONE};
  const char* names[] = {"Drums", "Bass", "Lead", "Pad"};
  const uint32_t lengths[] = {1, 2, 1, 1};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(tracks[i].kind, kinds[i]) << i;
    EXPECT_EQ(tracks[i].cueName, names[i]);
    EXPECT_EQ(tracks[i].barLength, lengths[i]);
    // A beat map holds 32 steps for each bar, so the two-bar bass has 64.
    EXPECT_EQ(tracks[i].beatMap.size(), 32u * lengths[i]);
    EXPECT_EQ(tracks[i].soundBank, 2u);
    EXPECT_EQ(tracks[i].cueIndex, i);
    EXPECT_TRUE(tracks[i].preparedCue);
    EXPECT_EQ(cues.CountsOf(names[i]).prepares, 1);
  }
  EXPECT_EQ(tracks[0].beatMap[0], 1);
  // A beat is eight steps, so index 8 is the first step of the bar's second beat.
  EXPECT_EQ(tracks[0].beatMap[8], 2);
  EXPECT_EQ(cues.CountsOf("Tracker").prepares, 1);

  BeatState state = song.BeatSnapshot();
  // 60 s / 120 bpm = 0.5 s a beat.
  EXPECT_EQ(state.beatTime, 0.5f);
  // Before the first beat the clock stands at the end of a phase, with beat equal to beatsPerBar
  // and bar equal to barsPerPhase. The first beat then opens bar 0 of a new phase.
  EXPECT_EQ(state.beat, 4u);
  EXPECT_EQ(state.bar, 2u);
  EXPECT_EQ(state.layer, 0u);
  EXPECT_FALSE(song.IsStarted());
  EXPECT_FALSE(song.IsPaused());
  EXPECT_EQ(song.GetNextStepTime(0, 1, 1), 0.5f);  // the first step comes one beat after the start
}

TEST_F(SongLoad, StepTimeIsAnEighthOfABeat) {
  Song song(&cues);
  MustLoad(song, TestSongPath());
  song.PlayOrResume();
  song.Update(0.5f);  // the first beat and step
  // The range 0 to 9 also accepts rests (value 0), so the very next step matches: 0.5 s / 8 =
  // 0.0625 s.
  EXPECT_EQ(song.GetNextStepTime(0, 0, 9), 0.0625f);
}

TEST_F(SongLoad, RootNameIsMatchedWithoutCase) {
  // Strips the root tags from a good song, so that each case wraps the same content and only the
  // root name decides the result.
  const std::string body = SongXml(SongRecipe{}).substr(std::string("<song>").size());
  const std::string inner = body.substr(0, body.size() - std::string("</song>").size());
  struct Case {
    const char* root;
    // "songs" starts with the right name but must fail: the whole name is compared, not a prefix.
    bool loads;
  } cases[] = {{"song", true}, {"SONG", true}, {"Song", true}, {"tune", false}, {"songs", false}};
  for (const Case& c : cases) {
    Song song(&cues);
    const std::string root = c.root;
    // The closing tag repeats the case's own spelling. XML names are case-sensitive, so a
    // differing end tag would make the document malformed.
    EXPECT_EQ(song.Load(WriteSong("<" + root + ">" + inner + "</" + root + ">"), 0), c.loads) << c.root;
  }
}

TEST_F(SongLoad, MissingOrFileWithoutXmlFails) {
  Song song(&cues);
  EXPECT_FALSE(song.Load(folder.Path("nothing-here.xml"), 0));
  EXPECT_FALSE(song.Load(WriteSong("not xml at all"), 0));
  ExpectUnloaded(song);
}

// Every part the song needs: without it, or with a value the clock cannot
// run on, the load fails and leaves no cue behind.
TEST_F(SongLoad, RequiredPartsAndBadStructureFailCleanly) {
  // Each case changes one place in this loadable text, so a failure comes from that change alone.
  const std::string good = SongXml(SongRecipe{});
  struct Case {
    const char* name;
    std::string from, to;
  } cases[] = {
      {"no header", "<header>", "<head>"},
      {"no info", "<info>", "<inf>"},
      {"no structure", "<structure ", "<struct "},
      {"no title", "<title>Made</title>", ""},
      {"no tracker cue", "<trackerCue>Tracker</trackerCue>", ""},
      {"no tracks", "<tracks>", "<trax>"},
      {"no progression", "<progression>", "<progress>"},
      {"no layer", "<layer><entry trackNo=\"0\" playCount=\"-1\" barOffset=\"0\" priority=\"0\"/></layer>", ""},
      {"track without barLength", "barLength=\"1\"", ""},
      {"negative barLength", "barLength=\"1\"", "barLength=\"-1\""},
      {"entry without trackNo", "trackNo=\"0\"", ""},
      {"entry without playCount", "playCount=\"-1\"", ""},
      {"entry without barOffset", "barOffset=\"0\"", ""},
      {"entry without priority", "priority=\"0\"", ""},
      {"entry with a word for a number", "priority=\"0\"", "priority=\"high\""},
      {"no bpm", "bpm=\"120\"", ""},
      {"bpm 0", "bpm=\"120\"", "bpm=\"0\""},
      {"bpm below 1", "bpm=\"120\"", "bpm=\"0.99\""},
      {"bpm too small for a beat ever to fire", "bpm=\"120\"", "bpm=\"1e-44\""},
      {"negative bpm", "bpm=\"120\"", "bpm=\"-120\""},
      {"bpm nan", "bpm=\"120\"", "bpm=\"nan\""},
      {"bpm inf", "bpm=\"120\"", "bpm=\"inf\""},
      {"bpm beyond the limit", "bpm=\"120\"", "bpm=\"1e9\""},
      {"bpm a word", "bpm=\"120\"", "bpm=\"fast\""},
      {"beatsPerBar 0", "beatsPerBar=\"4\"", "beatsPerBar=\"0\""},
      {"beatsPerBar negative", "beatsPerBar=\"4\"", "beatsPerBar=\"-4\""},
      {"beatsPerBar huge", "beatsPerBar=\"4\"", "beatsPerBar=\"99999999999\""},
      {"barsPerPhase 0", "barsPerPhase=\"2\"", "barsPerPhase=\"0\""},
      {"barsPerPhase beyond the limit", "barsPerPhase=\"2\"", "barsPerPhase=\"100000\""},
  };
  for (const Case& c : cases) {
    Song song(&cues);
    EXPECT_FALSE(song.Load(WriteSong(Replaced(good, c.from, c.to)), 0)) << c.name;
    EXPECT_FALSE(song.LastLoadError().empty()) << c.name;
    ExpectUnloaded(song);
    // All the cases share one cue service, so a cue left behind by a failed load would show up
    // here and in the cases after it.
    EXPECT_EQ(cues.LiveCount(), 0u) << c.name;
  }
}

// Texts may be empty: the info strings, the tracker cue (then there is no
// tracker sound) and a track's cue name (then the track is silent).
TEST_F(SongLoad, EmptyTextsLoad) {
  std::string text = SongXml(SongRecipe{});
  for (const char* element : {"title", "author", "genre", "year", "trackerCue"}) {
    const std::string open = std::string("<") + element + ">";
    // Deletes what stands between the opening tag and the next '<', which keeps the element
    // itself: <title>Made</title> becomes <title></title>.
    const size_t from = text.find(open) + open.size();
    text.erase(from, text.find('<', from) - from);
  }
  text = Replaced(text, ">Drums</track>", "></track>");
  text = Replaced(text, "bpm=\"120\"", "bpm=\"1\"");  // the slowest tempo allowed
  Song song(&cues);
  MustLoad(song, WriteSong(text));
  const SongInfo info = song.GetInfo();
  EXPECT_EQ(info.title, "");
  EXPECT_EQ(info.author, "");
  EXPECT_EQ(info.genre, "");
  EXPECT_EQ(info.year, "");
  // 60 s / 1 bpm gives a beat a minute long.
  EXPECT_EQ(song.BeatSnapshot().beatTime, 60.0f);
  EXPECT_EQ(song.Tracks()[0].cueName, "");
  EXPECT_FALSE(song.Tracks()[0].preparedCue);
  song.PlayOrResume();
  // Six updates of 10 s add up to exactly one beat at this tempo. Bar then goes from its waiting
  // value, 2, to 0, which is how the check below sees that the beat came.
  for (int i = 0; i < 6; ++i) song.Update(10.0f);  // the first beat, a minute in
  song.PlayTrackerSound(1.0f);
  EXPECT_EQ(song.BeatSnapshot().bar, 0u);
  EXPECT_EQ(cues.Plays("Drums"), 0);
  EXPECT_EQ(song.RunningCueCount(), 0u);
}

// Tracks, layers and step channels (distinct priorities) are bounded, so a
// small file can't ask for gigabytes of step lists; beyond a bound the load
// fails at once and says why.
TEST_F(SongLoad, TracksLayersAndStepChannelsAreBounded) {
  // The "x" marks a beat map that is emptied before the load; an empty map is what a track of no
  // bars needs.
  auto tracks = [](size_t count) { return std::vector<TrackRecipe>(count, TrackRecipe{"drums", 0, "Drums", "x"}); };
  // Each layer has one default entry at priority 0, so however many layers there are, they need
  // only one step channel.
  auto layers = [](size_t count) { return std::vector<std::vector<EntryRecipe>>(count, {EntryRecipe{}}); };
  auto channels = [](size_t count) {
    std::vector<EntryRecipe> layer;
    // Each entry plays track 0 but has a priority of its own, so count entries make count
    // channels.
    for (size_t i = 0; i < count; ++i) layer.push_back(EntryRecipe{0, -1, 0, static_cast<int>(i)});
    return std::vector<std::vector<EntryRecipe>>{layer};
  };
  struct Case {
    const char* name;
    std::vector<TrackRecipe> tracks;
    std::vector<std::vector<EntryRecipe>> layers;
    // Serves as both expectations: with an empty reason the load must succeed and LastLoadError
    // must be empty as well.
    std::string reason;  // empty: loads
  } cases[] = {
      {"256 tracks", tracks(256), layers(1), ""},
      {"257 tracks", tracks(257), layers(1), "more than 256 tracks"},
      {"256 layers", tracks(1), layers(256), ""},
      {"257 layers", tracks(1), layers(257), "more than 256 layers"},
      {"32 channels", tracks(1), channels(32), ""},
      {"33 channels", tracks(1), channels(33), "more than 32 step channels (distinct priorities)"},
      {"1500 tracks of no bars, each on its own channel", tracks(1500), channels(1500), "more than 256 tracks"},
  };
  for (const Case& c : cases) {
    SongRecipe recipe;
    recipe.beatsPerBar = 32;
    // 32 beats x 8 steps x 128 bars is 32768 steps a phase, and a channel's upcoming list covers
    // two phases, 65536 steps. The accepted cases thus load at the largest size.
    recipe.barsPerPhase = 128;  // the largest phase
    recipe.tracks = c.tracks;
    recipe.layers = c.layers;
    std::string text = SongXml(recipe);
    // 11 is the length of beatMap="x". The loop ends because the replacement no longer contains
    // the text searched for.
    for (size_t at; (at = text.find("beatMap=\"x\"")) != std::string::npos;) text.replace(at, 11, "beatMap=\"\"");
    Song song(&cues);
    EXPECT_EQ(song.Load(WriteSong(text), 0), c.reason.empty()) << c.name;
    // The text must match exactly. The case with 1500 tracks breaks the channel bound too, yet
    // must name the tracks, so that bound has to be reported first.
    EXPECT_EQ(song.LastLoadError(), c.reason) << c.name;
  }
}

TEST_F(SongLoad, BeatMapMustHold32StepsPerBar) {
  struct Case {
    size_t length;
    bool loads;
  } cases[] = {{63, false}, {64, true}, {65, false}};
  for (const Case& c : cases) {
    SongRecipe recipe;
    // The bass has two bars and needs exactly 64 steps. Valid tracks stand before and after it, so
    // cleaning up after the failure covers more than the bad track.
    recipe.tracks = {TrackRecipe{}, TrackRecipe{"bass", 2, "Bass", std::string(c.length, '1')}, TrackRecipe{"lead", 1, "Lead", ""}};
    Song song(&cues);
    EXPECT_EQ(song.Load(WriteSong(recipe), 0), c.loads) << c.length;
    if (!c.loads) {
      EXPECT_EQ(cues.LiveCount(), 0u) << "a failed load leaves no prepared cue behind";
    }
  }
}

TEST_F(SongLoad, BarLengthIsCheckedAgainstTheBeatMapIn64Bits) {
  // 32 x 2^27 is 2^32, which would wrap to 0 and match an empty beat map.
  SongRecipe recipe;
  // The beat map is given as "x" because an empty one makes SongXml call DownbeatMap, which for
  // 2^27 bars would build a string of 4 GiB.
  recipe.tracks = {TrackRecipe{"drums", 134217728, "Drums", "x"}};
  std::string text = Replaced(SongXml(recipe), "beatMap=\"x\"", "beatMap=\"\"");
  Song song(&cues);
  EXPECT_FALSE(song.Load(WriteSong(text), 0));

  // A track of no bars with an empty beat map is allowed; it writes no steps.
  recipe.tracks = {TrackRecipe{"drums", 0, "Drums", "x"}};
  text = Replaced(SongXml(recipe), "beatMap=\"x\"", "beatMap=\"\"");
  MustLoad(song, WriteSong(text));
  EXPECT_EQ(song.Tracks()[0].barLength, 0u);
  // The entry still creates its list, two phases of 64 steps, though the track writes nothing into
  // it. The range from 1 in the next check leaves out the zeros and so finds no step.
  EXPECT_EQ(song.GetSteps(0, 0, 255).size(), 128u);  // the list exists, all zeros
  EXPECT_TRUE(song.GetSteps(0, 1, 255).empty());
}

TEST_F(SongLoad, BeatMapCharactersBecomeTheirCodeMinusZero) {
  SongRecipe recipe;
  // Four characters and 28 zeros fill the 32 steps of one bar.
  recipe.tracks = {TrackRecipe{"drums", 1, "Drums", "09A!" + std::string(28, '0')}};
  Song song(&cues);
  MustLoad(song, WriteSong(recipe));
  const std::vector<uint8_t>& map = song.Tracks()[0].beatMap;
  EXPECT_EQ(map[0], 0);
  EXPECT_EQ(map[1], 9);
  EXPECT_EQ(map[2], 17);
  // '!' is 33 and '0' is 48, so the difference of -15 wraps to 241 in a byte.
  EXPECT_EQ(map[3], static_cast<uint8_t>('!' - '0'));
}

TEST_F(SongLoad, GroupNamesGiveTrackKindsWithoutCase) {
  // The last two are near misses: "strings" is no group, and "drum" lacks the final s.
  const char* names[] = {"beat", "DRUMS", "Bass", "lead", "synth", "pad", "fx", "vocals", "strings", "drum"};
  const TrackKind kinds[] = {TRACK_KIND_BEAT,  TRACK_KIND_DRUMS, TRACK_KIND_BASS, TRACK_KIND_LEAD,   TRACK_KIND_SYNTH,
                             TRACK_KIND_PAD, TRACK_KIND_FX,    TRACK_KIND_VOCALS, TRACK_KIND_NONE, TRACK_KIND_NONE};
  for (size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(TrackKindFromName(names[i]), kinds[i]) << names[i];
}

TEST(SongFileTest, EntriesOfOneTrackJoinInOneLayerTrack) {
  // Parses the file directly, without a Song, a cue service or the document cache, so only
  // ReadSongDefinition is under test.
  TiXmlDocument document(TestSongPath().c_str());
  ASSERT_TRUE(document.LoadFile());
  SongDefinition definition;
  std::string reason;
  ASSERT_TRUE(ReadSongDefinition(*document.RootElement(), definition, reason)) << reason;
  ASSERT_EQ(definition.layers.size(), 3u);
  const SongLayer& full = definition.layers[2];
  ASSERT_EQ(full.tracks.size(), 4u);
  const LayerTrack& pad = full.tracks[3];
  EXPECT_EQ(pad.trackNo, 3u);
  EXPECT_EQ(pad.priority, 2);  // the second entry's
  // Play counts and bar offsets pair up by position: the pad plays once from bar 0, then once from
  // bar 1.
  EXPECT_EQ(pad.playCounts, (std::deque<int32_t>{1, 1}));
  EXPECT_EQ(pad.barOffsets, (std::deque<int32_t>{0, 1}));
  EXPECT_EQ(full.tracks[2].playCounts, (std::deque<int32_t>{2}));
  EXPECT_EQ(full.tracks[2].barOffsets, (std::deque<int32_t>{1}));
  EXPECT_EQ(definition.trackerCueName, "Tracker");
}

TEST_F(SongLoad, GetInfoOfAnUnloadedSongIsEmpty) {
  Song song(&cues);
  ExpectUnloaded(song);
}

TEST_F(SongLoad, UnloadDestroysEveryCue) {
  Song song(&cues);
  MustLoad(song, TestSongPath());
  EXPECT_EQ(cues.LiveCount(), 5u);  // four prepared tracks and the tracker cue
  song.PlayOrResume();
  song.Update(0.5f);  // starts the drums
  song.PlayTrackerSound(2.0f);
  EXPECT_EQ(cues.Plays("Drums"), 1);
  // A cue that plays stays alive while a fresh one is prepared for its next start, so the count
  // rises above the five made by the load.
  EXPECT_GT(cues.LiveCount(), 5u);
  song.Unload();
  EXPECT_EQ(cues.LiveCount(), 0u);
  ExpectUnloaded(song);
  song.Unload();  // a song that is not loaded is left as it is
  ExpectUnloaded(song);
}

TEST_F(SongLoad, FailedLoadOverALoadedSongLeavesNoCue) {
  Song song(&cues);
  MustLoad(song, TestSongPath());
  song.PlayOrResume();
  song.Update(0.5f);
  SongRecipe bad;
  // The first track is good and the second is one step short of its 64, so the load fails on a
  // later track.
  bad.tracks = {TrackRecipe{}, TrackRecipe{"bass", 2, "Bass", std::string(63, '1')}};
  EXPECT_FALSE(song.Load(WriteSong(bad), 0));
  EXPECT_EQ(cues.LiveCount(), 0u);
  // The old song is gone too: after a failed load there is nothing left to go on playing.
  ExpectUnloaded(song);
}

TEST_F(SongLoad, SecondLoadReleasesTheFirstSongsCues) {
  Song song(&cues);
  MustLoad(song, TestSongPath());
  song.PlayOrResume();
  song.Update(0.5f);
  MustLoad(song, WriteSong(SongRecipe{}));
  EXPECT_EQ(cues.LiveCount(), 2u);  // the new song's drums and tracker, prepared
  // The bass isn't in the starting layer, so this is its prepared cue that never played.
  EXPECT_EQ(cues.CountsOf("Bass").destroys, 1);
  // A new song waits for its own PlayOrResume, even if the one it replaces was running.
  EXPECT_FALSE(song.IsStarted());
}

TEST_F(SongLoad, DestroyingASongDestroysItsCues) {
  {
    // The inner scope runs the destructor before the count is taken; the cue service belongs to
    // the fixture and outlives the song.
    Song song(&cues);
    MustLoad(song, TestSongPath());
    song.PlayOrResume();
    song.Update(0.5f);
  }
  EXPECT_EQ(cues.LiveCount(), 0u);
}

TEST_F(SongLoad, UnknownCuesAndMissingServiceRunSilently) {
  SongRecipe recipe;
  recipe.tracks = {TrackRecipe{"drums", 1, "NoSuchCue", ""}};
  Song song(&cues);
  MustLoad(song, WriteSong(recipe));
  // The service doesn't know this name. The load succeeds all the same, and the track merely has
  // no prepared cue.
  EXPECT_FALSE(song.Tracks()[0].preparedCue);
  song.PlayOrResume();
  song.Update(2.0f);
  EXPECT_EQ(song.RunningCueCount(), 0u);

  Song silent(nullptr);
  MustLoad(silent, TestSongPath());
  silent.PlayOrResume();
  // One update may span several beats. They fall at 0.5, 1, 1.5, 2 and 2.5 s, and the fifth opens
  // bar 1, so the clock runs without a cue service.
  silent.Update(2.5f);
  silent.PlayTrackerSound(1.0f);
  EXPECT_EQ(silent.BeatSnapshot().bar, 1u);
}
