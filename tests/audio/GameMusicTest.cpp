// The game's music: the level's and the boss's songs on the music banks.
// What their files say (tracks, layers, step channels), that a layer change
// is heard from the next bar that begins a phase, and how the layers sound
// rendered offline: never clipped, each louder and different from the last,
// every drum step where its sound is.
#include "audio/FakeCueService.h"
#include "audio/OfflineSongRender.h"
#include "audio/Song.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace songtest;

namespace {

constexpr size_t kStepsPerPhase = 64;  // four beats of eight steps, two bars

struct GameSong {
  const char* name;
  const char* file;
  const char* title;
  float bpm;
  std::vector<std::string> cues;  // track n is cue n and writes step channel n
  std::vector<TrackKind> kinds;
  // The steps of the kick, snare and hats in their one-bar patterns: the
  // steps of "Low Beat", "Mid Beat" and "High Beat".
  std::vector<std::set<size_t>> drumSteps;
  std::vector<size_t> layerTracks;  // layer n plays the first layerTracks[n] tracks
};

const GameSong kLevel{"Level",
                      "Assets\\Songs\\Level.xml",
                      "Halls of the Pulse",
                      120.0f,
                      {"LevelKick", "LevelSnare", "LevelHats", "LevelBass", "LevelPad", "LevelLead"},
                      {TRACK_KIND_DRUMS, TRACK_KIND_DRUMS, TRACK_KIND_DRUMS, TRACK_KIND_BASS, TRACK_KIND_PAD,
                       TRACK_KIND_LEAD},
                      {{0, 8, 16, 24}, {8, 24}, {4, 12, 20, 28}},
                      {3, 4, 5, 6}};
const GameSong kBoss{"Boss",
                     "Assets\\Songs\\Boss.xml",
                     "Heart of the Engine",
                     150.0f,
                     {"BossKick", "BossSnare", "BossHats", "BossBass", "BossLead", "BossStabs"},
                     {TRACK_KIND_DRUMS, TRACK_KIND_DRUMS, TRACK_KIND_DRUMS, TRACK_KIND_BASS, TRACK_KIND_LEAD,
                      TRACK_KIND_SYNTH},
                     {{0, 8, 16, 24, 28}, {8, 24}, {4, 12, 20, 28}},
                     {3, 4, 5, 6}};

std::vector<std::string> AllCues() {
  std::vector<std::string> names = kLevel.cues;
  names.insert(names.end(), kBoss.cues.begin(), kBoss.cues.end());
  names.push_back("Tracker");
  return names;
}

const StepList* FindList(const std::vector<StepList>& lists, int32_t id) {
  for (const StepList& list : lists) {
    if (list.id == id) return &list;
  }
  return nullptr;
}

std::vector<int32_t> Ids(const std::vector<StepList>& lists) {
  std::vector<int32_t> ids;
  for (const StepList& list : lists) ids.push_back(list.id);
  return ids;
}

std::vector<int32_t> ZeroTo(size_t count) {
  std::vector<int32_t> ids;
  for (size_t i = 0; i < count; ++i) ids.push_back(static_cast<int32_t>(i));
  return ids;
}

class GameSongModel : public ::testing::TestWithParam<GameSong> {
 protected:
  void SetUp() override { FreeXmlDocuments(); }
  void TearDown() override { FreeXmlDocuments(); }

  void MustLoad(Song& song) { ASSERT_TRUE(song.Load(GetParam().file, 0)) << song.LastLoadError(); }

  FakeCueService cues{AllCues()};
};

TEST_P(GameSongModel, TracksInfoAndLayers) {
  const GameSong& expected = GetParam();
  Song song(&cues);
  MustLoad(song);
  const SongInfo info = song.GetInfo();
  EXPECT_EQ(info.title, expected.title);
  EXPECT_EQ(info.author, "Qorvane");
  EXPECT_EQ(info.bpm, expected.bpm);
  EXPECT_EQ(info.beatsPerBar, 4u);
  EXPECT_EQ(info.barsPerPhase, 2u);

  const std::vector<SongTrack>& tracks = song.Tracks();
  ASSERT_EQ(tracks.size(), expected.cues.size());
  for (size_t i = 0; i < tracks.size(); ++i) {
    EXPECT_EQ(tracks[i].cueName, expected.cues[i]);
    EXPECT_EQ(tracks[i].kind, expected.kinds[i]) << expected.cues[i];
    EXPECT_EQ(tracks[i].barLength, i < 3 ? 1u : 2u) << expected.cues[i];  // drums loop every bar, the rest every phase
    EXPECT_TRUE(tracks[i].preparedCue) << expected.cues[i];
  }

  // Layer n plays the first layerTracks[n] tracks, each on its own step
  // channel: the channels that step in the first phase of its template.
  for (size_t layer = 0; layer < expected.layerTracks.size(); ++layer) {
    song.GoToLayer(static_cast<int32_t>(layer));
    std::vector<int32_t> stepping;
    for (const StepList& list : song.CopyStepLists(Song::StepLists::NextPhaseTemplate)) {
      if (std::any_of(list.values.begin(), list.values.begin() + kStepsPerPhase, [](uint8_t v) { return v != 0; }))
        stepping.push_back(list.id);
    }
    EXPECT_EQ(stepping, ZeroTo(expected.layerTracks[layer])) << "layer " << layer;
    EXPECT_EQ(song.BeatSnapshot().layer, layer);
  }
  song.GoToLayer(99);
  EXPECT_EQ(song.BeatSnapshot().layer, expected.layerTracks.size() - 1);
}

// From the first layer on, channels 0, 1 and 2 hold exactly the kick, snare
// and hat steps of every bar, two phases ahead; no other channel has steps.
TEST_P(GameSongModel, TheFirstLayerHoldsTheDrumStepsOnChannelsZeroToTwo) {
  const GameSong& expected = GetParam();
  Song song(&cues);
  MustLoad(song);
  const std::vector<StepList> lists = song.CopyStepLists(Song::StepLists::Upcoming);
  EXPECT_EQ(Ids(lists), ZeroTo(3));
  for (int32_t channel = 0; channel < 3; ++channel) {
    const StepList* list = FindList(lists, channel);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->values.size(), 2 * kStepsPerPhase);
    for (size_t step = 0; step < list->values.size(); ++step) {
      const bool drum = expected.drumSteps[channel].count(step % 32) > 0;
      EXPECT_EQ(list->values[step], drum ? channel + 1 : 0) << expected.cues[channel] << " step " << step;
    }
  }
}

// Gone to the top layer at load, the first phase still steps as the first
// layer and the next one as the top: the new channels are silent until the
// phase starts, then hold their tracks' beat maps.
TEST_P(GameSongModel, ALayerChangeReachesTheStepListsAtTheNextPhase) {
  const GameSong& expected = GetParam();
  Song song(&cues);
  MustLoad(song);
  song.GoToLayer(static_cast<int32_t>(expected.layerTracks.size() - 1));
  const std::vector<StepList> lists = song.CopyStepLists(Song::StepLists::Upcoming);
  EXPECT_EQ(Ids(lists), ZeroTo(expected.cues.size()));
  for (size_t channel = 3; channel < expected.cues.size(); ++channel) {
    const StepList* list = FindList(lists, static_cast<int32_t>(channel));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->values.size(), 2 * kStepsPerPhase);
    const std::vector<uint8_t>& map = song.Tracks()[channel].beatMap;
    ASSERT_EQ(map.size(), kStepsPerPhase);
    size_t notes = 0;
    for (size_t step = 0; step < kStepsPerPhase; ++step) {
      EXPECT_EQ(list->values[step], 0) << expected.cues[channel] << " step " << step;
      EXPECT_EQ(list->values[kStepsPerPhase + step], map[step]) << expected.cues[channel] << " step " << step;
      notes += map[step] != 0;
    }
    EXPECT_GE(notes, 3u) << expected.cues[channel];
  }
}

// The song clock, ticked in steps of 1/64 of a beat from its start: the
// first beat (and bar and phase) comes one beat in, and phase k starts
// 8k beats after it. A layer asked for at any moment is first heard at the
// next phase start, never before, while the drums start on every bar.
TEST_P(GameSongModel, ALayerAskedForIsHeardFromTheNextPhaseStart) {
  const GameSong& expected = GetParam();
  const double beat = 60.0 / expected.bpm;
  const float tick = static_cast<float>(beat / 64.0);
  struct Case {
    double askedAtBeat;  // from the start
    int heardAtPhase;
  };
  for (const Case& c : {Case{2.2, 1}, Case{6.9, 1}, Case{8.95, 1}, Case{9.3, 2}}) {
    FakeCueService counts{AllCues()};
    Song song(&counts);
    MustLoad(song);
    song.PlayOrResume();
    const std::string& bass = expected.cues[3];
    int ticks = 0;
    const int askTick = static_cast<int>(c.askedAtBeat * 64.0);
    const int heardTick = (1 + 8 * c.heardAtPhase) * 64;  // the first beat, then 8 beats a phase
    for (; ticks < askTick; ++ticks) song.Update(tick);
    song.QueueCommand(SONG_COMMAND_ADD_LAYER);
    while (counts.Plays(bass) == 0 && ticks < heardTick + 64) {
      song.Update(tick);
      ++ticks;
    }
    EXPECT_NEAR(ticks, heardTick, 1) << "asked at beat " << c.askedAtBeat;
    EXPECT_EQ(song.BeatSnapshot().beat, 0u);
    EXPECT_EQ(song.BeatSnapshot().bar, 0u);
    EXPECT_EQ(counts.Plays(expected.cues[0]), 1 + 2 * c.heardAtPhase) << "the kick starts on every bar";
  }
}

INSTANTIATE_TEST_SUITE_P(GameSongs, GameSongModel, ::testing::Values(kLevel, kBoss),
                         [](const ::testing::TestParamInfo<GameSong>& info) { return std::string(info.param.name); });

// ---- rendered on the music banks

struct Levels {
  float peak = 0.0f;
  double rms = 0.0;
};

Levels Measure(const std::vector<float>& signal) {
  Levels levels;
  double sum = 0.0;
  for (float sample : signal) {
    levels.peak = std::max(levels.peak, std::fabs(sample));
    sum += static_cast<double>(sample) * sample;
  }
  levels.rms = signal.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(signal.size()));
  return levels;
}

double DifferenceRms(const std::vector<float>& a, const std::vector<float>& b) {
  std::vector<float> difference;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) difference.push_back(a[i] - b[i]);
  return Measure(difference).rms;
}

// Frames where the sound's level jumps: the peak of a 12 ms window (longer
// than half the period of the lowest drum pitch) is more than 1.5 times the
// peak of the window before it, and above a floor. A jump spread over two
// windows (the resampler rings a little ahead of a hit) counts once.
std::vector<uint64_t> Transients(const std::vector<float>& signal) {
  constexpr size_t kWindow = 576;
  std::vector<uint64_t> found;
  float previous = 0.0f;
  for (size_t start = 0; start + kWindow <= signal.size(); start += kWindow) {
    float peak = 0.0f;
    for (size_t i = start; i < start + kWindow; ++i) peak = std::max(peak, std::fabs(signal[i]));
    const bool continues = !found.empty() && start - found.back() <= kWindow;
    if (peak > 0.02f && peak > 1.5f * previous && !continues) found.push_back(start);
    previous = peak;
  }
  return found;
}

class GameSongSound : public OfflineSongTest, public ::testing::WithParamInterface<GameSong> {
 protected:
  void SetUp() override { StartAudio("Assets/Audio/MusicWaves.xwb", "Assets/Audio/MusicSounds.xsb"); }

  int BlocksOf(double seconds) const { return static_cast<int>(std::ceil(seconds * kRate / kBlock)); }
  double PhaseSeconds() const { return 8.0 * 60.0 / GetParam().bpm; }
};

// Each layer alone, from its first bar: the second phase (the loop with the
// tails of the first) is measured. Every layer sounds, none clips, and each
// adds to the one below it.
TEST_P(GameSongSound, EachLayerAddsToTheLastWithoutClipping) {
  const GameSong& expected = GetParam();
  const double beat = 60.0 / expected.bpm;
  std::vector<std::vector<float>> phases;
  for (size_t layer = 0; layer < expected.layerTracks.size(); ++layer) {
    const int32_t song = songs->LoadSong(expected.file, 0);
    ASSERT_GE(song, 0);
    for (const SongTrack& track : songs->GetSong(song)->Tracks()) {
      EXPECT_NE(track.cueIndex, platform::audio::kInvalidIndex) << track.cueName;
    }
    songs->PlaySong(song);
    songs->GoToLayer(static_cast<int32_t>(layer));  // before the first phase starts
    const std::vector<float> rendered = Run(BlocksOf(beat + 2.0 * PhaseSeconds()));
    songs->StopLayers();
    const std::vector<float> after = Run(BlocksOf(0.5));  // beyond the cues' release
    EXPECT_EQ(Measure(std::vector<float>(after.end() - kBlock, after.end())).peak, 0.0f) << "layer " << layer << " fell silent";
    const size_t first = static_cast<size_t>((beat + PhaseSeconds()) * kRate);
    phases.emplace_back(rendered.begin() + static_cast<long>(first),
                        rendered.begin() + static_cast<long>(first + PhaseSeconds() * kRate));
    KeepSound(std::string(expected.name) + "Layer" + std::to_string(layer), rendered);
  }
  for (size_t layer = 0; layer < phases.size(); ++layer) {
    const Levels levels = Measure(phases[layer]);
    EXPECT_LT(levels.peak, 0.95f) << "layer " << layer;
    EXPECT_GT(levels.rms, 0.08) << "layer " << layer;
    if (layer == 0) continue;
    EXPECT_GT(levels.rms, Measure(phases[layer - 1]).rms * 1.02) << "layer " << layer;
    EXPECT_GT(DifferenceRms(phases[layer], phases[layer - 1]), 0.03) << "layer " << layer;
  }
}

// Each drum cue played alone sounds a hit on every step of its beat map and
// nowhere else: the steps a beat press is judged against are where the
// player hears them.
TEST_P(GameSongSound, EveryDrumStepIsWhereItsHitSounds) {
  const GameSong& expected = GetParam();
  const int32_t song = songs->LoadSong(expected.file, 0);
  ASSERT_GE(song, 0);
  const double stepSeconds = 60.0 / expected.bpm / 8.0;
  for (size_t channel = 0; channel < 3; ++channel) {
    const SongTrack& track = songs->GetSong(song)->Tracks()[channel];
    audio()->PlayCue(track.cueIndex, 0);
    const std::vector<float> sound = Run(BlocksOf(32 * stepSeconds));
    std::vector<uint64_t> steps;
    for (size_t step = 0; step < track.beatMap.size(); ++step) {
      if (track.beatMap[step] != 0) steps.push_back(static_cast<uint64_t>(std::lround(step * stepSeconds * kRate)));
    }
    const std::vector<uint64_t> hits = Transients(sound);
    ASSERT_EQ(hits.size(), steps.size()) << track.cueName;
    for (size_t i = 0; i < hits.size(); ++i) {
      EXPECT_NEAR(static_cast<double>(hits[i]), static_cast<double>(steps[i]), 2.0 * 576) << track.cueName << " hit " << i;
    }
    Run(BlocksOf(0.5));  // its tail dies away
  }
}

INSTANTIATE_TEST_SUITE_P(GameSongs, GameSongSound, ::testing::Values(kLevel, kBoss),
                         [](const ::testing::TestParamInfo<GameSong>& info) { return std::string(info.param.name); });

}  // namespace
