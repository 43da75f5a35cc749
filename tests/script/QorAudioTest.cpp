#include "AudioScriptFixture.h"

#include "audio/CCuePlayer.h"
#include "script/Bindings.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace qortest {
namespace {

// The audio script host with the test banks at wave bank 0 and sound bank 0.
class QorAudioTest : public AudioScriptTest {
 protected:
  void SetUp() override {
    AudioScriptTest::SetUp();
    ASSERT_EQ(0, audio()->AddWaveBank(banks.Path("waves.xwb"), false));
    ASSERT_EQ(0, audio()->AddSoundBank(banks.Path("sounds.xsb")));
    SetGlobal("testSong", TestData("audio/data/TestSong.xml").c_str());
  }

  std::string SettingsFile() override { return banks.Path("settings.xgs"); }

  // The test song (120 bpm, 4 beats a bar, 2 bars a phase), loaded and playing.
  void PlayTestSong() {
    ASSERT_THAT(Eval("song = QorAudio.loadSong(testSong, 0) QorAudio.playLayers(song) return song"), ElementsAre("0"));
  }

  // Renders the offline output, so cue states move on.
  static void Render(uint32_t frames = audiotest::kRenderBlock) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    ASSERT_EQ(platform::audio::kOk, audio()->GetEngine().RenderOffline(out.data(), frames));
  }

  audiotest::TestBanks banks;
};

// A device never ends: every loader refuses it at once instead of reading
// until memory runs out.
TEST_F(QorAudioTest, LoadsRefuseFilesThatAreNotRegularFiles) {
  EXPECT_THAT(Eval("return QorAudio.loadSong('/dev/zero', 0), QorAudio.addSoundBank('/dev/zero'), "
                   "QorAudio.addWaveBank('/dev/zero', 0), QorAudio.addWaveBank('/dev/zero', 1)"),
              ElementsAre("-1", "-1", "-1", "-1"));
  EXPECT_EQ(songs()->SongSlotCount(), 0u);
}

TEST_F(QorAudioTest, FailedLoadsGiveMinusOne) {
  EXPECT_THAT(Eval("return QorAudio.loadSong('Assets/Songs/Missing.xml', 0), QorAudio.loadSong()"),
              ElementsAre("-1", "-1"));
  EXPECT_EQ(songs()->SongSlotCount(), 0u);
  // Bank loaders give a failure as -1, not as its unsigned form.
  EXPECT_THAT(Eval("return QorAudio.addSoundBank('missing.xsb'), QorAudio.addWaveBank('missing.xwb', 0), "
                   "QorAudio.addWaveBank('missing.xwb', 1), QorAudio.addSoundBank()"),
              ElementsAre("-1", "-1", "-1", "-1"));
  SetGlobal("moreSounds", banks.Path("more.xsb").c_str());
  SetGlobal("streamWaves", banks.Path("stream.xwb").c_str());
  EXPECT_THAT(Eval("return QorAudio.addSoundBank(moreSounds), QorAudio.addWaveBank(streamWaves, 1)"),
              ElementsAre("1", "1"));
}

// Also a song whose sound bank failed to load: it plays silently.
TEST_F(QorAudioTest, LoadedSongsSendTheirBeatsToTheMainThread) {
  ASSERT_THAT(Eval("song = QorAudio.loadSong(testSong, -1) QorAudio.playLayers(song) return song"), ElementsAre("0"));
  songs()->Tick(1.01f);  // two beats
  EXPECT_EQ(PendingSongEventCount(), 2u);  // beats only: no bar or phase events
  ASSERT_NE(Start("QorAudioPulses"), nullptr);
  EXPECT_THAT(TakeLines(), ElementsAre("waiting"));
  Frame(0.016f);
  EXPECT_THAT(TakeLines(), ElementsAre("pulse 1", "pulse 2"));
}

// A bank that never becomes ready makes addWaveBank give up after its bound,
// with the failure result and the bank removed again; the game goes on.
TEST_F(QorAudioTest, WaveBankWaitIsBounded) {
  audio()->SetWaveBankStateQuery([](platform::audio::WaveBankHandle) { return 0u; });
  SetGlobal("waves", banks.Path("waves.xwb").c_str());
  EXPECT_THAT(Eval("return QorAudio.addWaveBank(waves, 0)"), ElementsAre("-1"));
  audio()->SetWaveBankStateQuery(nullptr);
  EXPECT_THAT(Eval("return QorAudio.addWaveBank(waves, 0)"), ElementsAre("2"));
  EXPECT_TRUE(audio()->AreWaveBanksPrepared());
}

TEST_F(QorAudioTest, BankIndicesOutOfRangeDoNothing) {
  EXPECT_THAT(Eval("QorAudio.removeSoundBank(-1) QorAudio.removeSoundBank(4294967296) QorAudio.removeWaveBank(-1) "
                   "QorAudio.removeWaveBank(7) return QorAudio.makeCuePlayer('Short') ~= nil"),
              ElementsAre("true"));
  Eval("QorAudio.removeSoundBank(0)");
  EXPECT_THAT(Eval("return QorAudio.makeCuePlayer('Short')"), ElementsAre("nil"));
}

TEST_F(QorAudioTest, StepSlots) {
  PlayTestSong();
  songs()->Tick(0.51f);  // the first phase started 10 ms ago: the drums' steps are listed
  const std::vector<std::string> kicksAndSnares = Eval("return QorAudio.getSteps(0, 1, 9)");
  ASSERT_EQ(kicksAndSnares.size(), 2u);
  const std::string count = kicksAndSnares[0];
  EXPECT_GT(std::stoi(count), 1);
  EXPECT_THAT(kicksAndSnares[1], HasSubstr("userdata"));

  // An out-of-range slot touches no slot and gives the empty slot's results.
  for (const char* slot : {"-1", "3", "1e300", "-1e300"}) {
    EXPECT_THAT(Eval(std::string("return QorAudio.getSteps(") + slot + ", 0, 255)"), ElementsAre("0", "nil")) << slot;
    EXPECT_THAT(Eval(std::string("return QorAudio.getStepsSoonerThan(") + slot + ", 100, 0, 255)"), ElementsAre("0"));
    EXPECT_THAT(Eval(std::string("return QorAudio.getStepData(") + slot + ")"), ElementsAre("0", "0")) << slot;
  }
  // The kick on the phase's first step has passed: next is the snare, one
  // beat after it; then the slot empties and gives 0, 0.
  EXPECT_THAT(Eval("local t, v = QorAudio.getStepData(0) return math.abs(t - 0.49) < 0.001, v"),
              ElementsAre("true", "2"));
  EXPECT_THAT(Eval("local n = 1 while select(2, QorAudio.getStepData(0)) ~= 0 do n = n + 1 end "
                   "return n, QorAudio.getStepData(0)"),
              ElementsAre(count, "0", "0"));

  // A refill discards what the slot held: only the snares are left.
  const std::vector<std::string> snares = Eval("QorAudio.getSteps(0, 0, 255) return QorAudio.getSteps(0, 2, 2)");
  ASSERT_EQ(snares.size(), 2u);
  EXPECT_GT(std::stoi(snares[0]), 0);
  EXPECT_LT(std::stoi(snares[0]), std::stoi(count));
  EXPECT_THAT(Eval("local values = {} for i = 1, " + snares[0] +
                   " do local _, v = QorAudio.getStepData(0) values[v] = (values[v] or 0) + 1 end "
                   "return values[2], QorAudio.getStepData(0)"),
              ElementsAre(snares[0], "0", "0"));

  // Within a quarter beat come four steps, all with value 0. Bounds are
  // bytes: 256 reads as 0, -1 as 255, so (-5, 300) is (251, 44) and matches
  // nothing. Within half a beat: one snare, also as (258, -254).
  EXPECT_THAT(Eval("return QorAudio.getStepsSoonerThan(0, 0.25, 0, 255), QorAudio.getStepsSoonerThan(0, 0.25, 256, -1), "
                   "QorAudio.getStepsSoonerThan(0, 0.25, -5, 300), QorAudio.getStepsSoonerThan(0, 0.25, 1, 9)"),
              ElementsAre("4", "4", "0", "0"));
  EXPECT_THAT(Eval("return QorAudio.getStepsSoonerThan(0, 0.5, 258, -254), select(2, QorAudio.getStepData(0))"),
              ElementsAre("1", "2"));
}

TEST_F(QorAudioTest, BeatClockAndSongInfo) {
  EXPECT_THAT(Eval("return QorAudio.getSongInfo(0)"), ElementsAre("", "", ""));
  EXPECT_THAT(Eval("return QorAudio.getBeatsPerPhase(0), QorAudio.getTimePerBeat(-1), QorAudio.getPastProximity(0, 0, 9)"),
              ElementsAre("0", "0", "-1"));
  ASSERT_THAT(Eval("song = QorAudio.loadSong(testSong, 0) return song"), ElementsAre("0"));
  EXPECT_THAT(Eval("return QorAudio.getSongInfo(song)"), ElementsAre("Test Song", "Qorvane Tests", "Test"));
  EXPECT_THAT(Eval("return QorAudio.getSongInfo(1)"), ElementsAre("", "", ""));
  EXPECT_THAT(Eval("return QorAudio.getBeatsPerPhase(song), QorAudio.getTimePerBeat(song)"), ElementsAre("8", "0.5"));
  // Before the first beat the counters stand past the phase: 0, not a wrap.
  EXPECT_THAT(Eval("return QorAudio.getBeatsToMeasure(song)"), ElementsAre("0"));

  // -1 does nothing at all; the song's own index starts it.
  Eval("QorAudio.playLayers(-1)");
  EXPECT_EQ(songs()->CurrentSongIndex(), -1);
  Eval("QorAudio.playLayers(song)");
  songs()->Tick(0.51f);  // first beat: phase start
  EXPECT_THAT(Eval("return QorAudio.getBeatsToMeasure(song), QorAudio.getTimePerBeat(-1)"), ElementsAre("8", "0.5"));
  songs()->Tick(1.0f);
  EXPECT_THAT(Eval("return QorAudio.getBeatsToMeasure(song), QorAudio.getBeatsToMeasure(-1), "
                   "QorAudio.getBeatsToMeasure(5)"),
              ElementsAre("6", "0", "0"));
  Eval("QorAudio.playLayers(-1)");
  EXPECT_TRUE(songs()->GetSong(0)->IsStarted());

  // Layers: go to the last, remove one, beyond the end goes to the last.
  EXPECT_THAT(Eval("return QorAudio.getCurrentLayer(-1)"), ElementsAre("0"));
  EXPECT_THAT(Eval("QorAudio.goToLayer(2) return QorAudio.getCurrentLayer(-1)"), ElementsAre("2"));
  EXPECT_THAT(Eval("QorAudio.removeLayer() return QorAudio.getCurrentLayer(song)"), ElementsAre("1"));
  EXPECT_THAT(Eval("QorAudio.goToLayer(99) return QorAudio.getCurrentLayer(-1)"), ElementsAre("2"));

  Eval("QorAudio.pauseSong()");
  EXPECT_TRUE(songs()->GetSong(0)->IsPaused());
  Eval("QorAudio.unpauseSong()");
  EXPECT_FALSE(songs()->GetSong(0)->IsPaused());

  Eval("QorAudio.removeSong(-1) QorAudio.removeSong(3)");
  EXPECT_NE(songs()->GetSong(0), nullptr);
  EXPECT_THAT(Eval("QorAudio.removeSong(song) return QorAudio.getSongInfo(song)"), ElementsAre("", "", ""));
  EXPECT_EQ(songs()->SongSlotCount(), 1u);
}

// Controls a cue player made from the test bank's looping cue; the players
// travel as the global `player`.
class CuePlayerTest : public QorAudioTest {
 protected:
  CCuePlayer* MakePlayer(const char* cue) {
    Eval(std::string("player = QorAudio.makeCuePlayer('") + cue + "')");
    return GlobalPlayer("player");
  }
  CCuePlayer* GlobalPlayer(const char* name) {
    lua_getglobal(L(), name);
    auto* player = script::ArgComponent<CCuePlayer>(L(), -1, CT_CUEPLAYER);
    lua_pop(L(), 1);
    return player;
  }
  std::vector<std::string> Control(const std::string& arguments) {
    return Eval("return QorAudio.controlCuePlayer(player, " + arguments + ")");
  }
  static uint32_t OldestState(CCuePlayer* player) {
    return audio()->GetEngine().GetState(player->GetInstances().front());
  }
  static float OldestVolume(CCuePlayer* player) {
    auto& engine = audio()->GetEngine();
    const platform::audio::CueHandle oldest = player->GetInstances().front();
    float volume = -1.0f;
    engine.GetVariable(oldest, engine.GetVariableIndex(oldest, "Volume"), &volume);
    return volume;
  }
};

TEST_F(CuePlayerTest, FailureIsNilAndTestable) {
  EXPECT_THAT(Eval("return QorAudio.makeCuePlayer('NoSuchCue'), QorAudio.makeCuePlayer(), "
                   "QorAudio.makeCuePlayer({}), not QorAudio.makeCuePlayer('NoSuchCue')"),
              ElementsAre("nil", "nil", "nil", "true"));
  ComponentManager::GetInstance()->FlushPendingDeletes();
  EXPECT_EQ(ComponentManager::GetInstance()->GetLiveCount(), 0u);  // the cueless players were not kept
}

TEST_F(CuePlayerTest, OperationCodes) {
  CCuePlayer* player = MakePlayer("Loop");
  ASSERT_NE(player, nullptr);
  EXPECT_THAT(Control("5"), ElementsAre("true"));  // nothing started: state 0 has no stopped bit
  EXPECT_THAT(Control("0"), IsEmpty());
  EXPECT_THAT(Control("0.9"), IsEmpty());  // truncated: a second play
  ASSERT_EQ(player->GetInstances().size(), 2u);
  Render();
  EXPECT_THAT(Control("5"), ElementsAre("true"));

  EXPECT_THAT(Control("2"), IsEmpty());
  EXPECT_TRUE(OldestState(player) & platform::audio::kCueStatePaused);
  EXPECT_THAT(Control("3"), IsEmpty());
  EXPECT_FALSE(OldestState(player) & platform::audio::kCueStatePaused);

  EXPECT_THAT(Control("6, 0.25"), IsEmpty());
  EXPECT_FLOAT_EQ(OldestVolume(player), 0.25f);

  // Codes outside 0 to 6 do nothing and return nothing.
  for (const char* code : {"7", "-1", "1e300"}) {
    EXPECT_THAT(Control(code), IsEmpty()) << code;
    EXPECT_EQ(player->GetInstances().size(), 2u) << code;
  }

  EXPECT_THAT(Control("1"), IsEmpty());
  for (int i = 0; i < 20 && !(OldestState(player) & platform::audio::kCueStateStopped); ++i) Render();
  EXPECT_THAT(Control("5"), ElementsAre("false"));
}

// Destroyed players are refused from the moment of the request, before and
// after the component manager frees them.
TEST_F(CuePlayerTest, DestroyedPlayerIsRefused) {
  CCuePlayer* player = MakePlayer("Loop");
  ASSERT_NE(player, nullptr);
  EXPECT_THAT(Control("0"), IsEmpty());
  EXPECT_THAT(Control("4"), IsEmpty());
  EXPECT_EQ(ComponentManager::GetInstance()->GetPendingCount(), 1u);
  EXPECT_THAT(Control("5"), IsEmpty());
  EXPECT_THAT(Control("0"), IsEmpty());
  EXPECT_THAT(Control("4"), IsEmpty());
  ComponentManager::GetInstance()->FlushPendingDeletes();
  EXPECT_THAT(Control("5"), IsEmpty());
  // Other light user data is no cue player either.
  EXPECT_THAT(Eval("local _, list = QorAudio.getSteps(0) return QorAudio.controlCuePlayer(list, 5)"), IsEmpty());
  EXPECT_THAT(Eval("return QorAudio.controlCuePlayer(nil, 5)"), IsEmpty());
}

// A script destroys p1 and makes p2 two frames later; the allocator may put
// p2 where p1 was (in a release build it usually does). p1's value still
// names only p1: it neither reads nor destroys p2.
TEST_F(CuePlayerTest, StaleCuePlayersDriveNothing) {
  ASSERT_NE(Start("StaleCuePlayer"), nullptr);
  CCuePlayer* first = GlobalPlayer("p1");
  ASSERT_NE(first, nullptr);  // destroyed, but not yet freed
  const CCuePlayer* firstAddress = first;
  Frame(0.016f);
  Frame(0.016f);
  CCuePlayer* second = GlobalPlayer("p2");
  ASSERT_NE(second, nullptr);
  RecordProperty("p2AtP1sAddress", second == firstAddress ? "yes" : "no");
  EXPECT_THAT(TakeLines(), ElementsAre("p1 == p2: false", "p1 playing gives 0 values", "p2 playing: true",
                                       "p2 after destroying p1 again: true"));
  EXPECT_EQ(GlobalPlayer("p1"), nullptr);
  EXPECT_EQ(GlobalPlayer("p2"), second);
  EXPECT_EQ(second->GetInstances().size(), 1u);
}

TEST_F(QorAudioTest, VolumesVariablesFadeAndManagedCues) {
  Eval("QorAudio.setVolume('GLOBAL', 0.5)");
  for (const char* category : {"Default", "SFX", "Music", "Speech"}) {
    EXPECT_FLOAT_EQ(audio()->GetCategoryVolume(category), 0.5f) << category;
  }
  Eval("QorAudio.setVolume('Music', 0.25)");
  EXPECT_FLOAT_EQ(audio()->GetCategoryVolume("Music"), 0.25f);
  EXPECT_FLOAT_EQ(audio()->GetCategoryVolume("SFX"), 0.5f);
  Eval("QorAudio.setSoundVolume(0.75)");
  EXPECT_FLOAT_EQ(audio()->GetCategoryVolume("SFX"), 0.75f);
  EXPECT_FLOAT_EQ(audio()->GetCategoryVolume("Speech"), 0.75f);
  EXPECT_FLOAT_EQ(audio()->GetCategoryVolume("Default"), 0.5f);
  Eval("QorAudio.setMusicVolume(1)");
  EXPECT_FLOAT_EQ(audio()->GetCategoryVolume("Music"), 1.0f);

  Eval("QorAudio.setGlobalVariable('Intensity', 0.5)");
  auto& engine = audio()->GetEngine();
  float intensity = -1.0f;
  engine.GetGlobalVariable(engine.GetGlobalVariableIndex("Intensity"), &intensity);
  EXPECT_FLOAT_EQ(intensity, 0.5f);

  EXPECT_THAT(Eval("return QorAudio.isMusicFading()"), ElementsAre("false"));
  EXPECT_THAT(Eval("QorAudio.fadeMusic(40, 2, 'ignored') return QorAudio.isMusicFading()"), ElementsAre("true"));
  EXPECT_FLOAT_EQ(audio()->GetMusicFade().target, 40.0f);
  EXPECT_FLOAT_EQ(audio()->GetMusicFade().duration, 2.0f);
  audio()->Update(2.5f);
  EXPECT_THAT(Eval("return QorAudio.isMusicFading()"), ElementsAre("false"));

  Eval("QorAudio.playManagedCue('Short') QorAudio.playManagedCue('NoSuchCue')");
  EXPECT_EQ(audio()->GetManagedCueCount(), 1u);
}

// Every function, with no arguments and with arguments of every wrong kind,
// on a playing song: no crash and no Lua error.
TEST_F(QorAudioTest, GarbageArgumentsNeverCrash) {
  PlayTestSong();
  songs()->Tick(0.51f);
  ASSERT_NE(Start("QorAudioGarbage"), nullptr);
  const std::vector<std::string> lines = TakeLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "QorAudio garbage: 35 names, 0 errors, 0 missing, 0 extra") << ::testing::PrintToString(lines);
  Frame(0.016f);
  songs()->Tick(1.0f);
  Frame(0.016f);
}

}  // namespace
}  // namespace qortest
