/*
 * Drives the audio manager through its public calls and checks what it returns, what it prints and
 * what the engine then holds. Most tests load the small banks, start cues or a fade, step with
 * Render and Update, and read the result. Render lets cues run to their end, while Update moves
 * the fade and releases finished managed cues, so a cue test usually needs both in that order.
 * Failure tests count console lines before and after a call, because a failed load or start must
 * print exactly one. Tests that need a fresh start call Shutdown and Init again inside the body.
 */
#include "audio/AudioManager.h"

#include "audio/CAudio.h"
#include "audio/CCuePlayer.h"
#include "AudioManagerFixture.h"
#include "platform/sys/Thread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using audiotest::AudioManagerTest;
using platform::audio::CueHandle;
using platform::audio::kCueStatePlaying;
using platform::audio::kCueStateStopped;
using platform::audio::kInvalidIndex;

namespace {

// The fade callback is a plain function and can't carry a test's own state, so it records here.
// The list outlives each test, so a test that reads it must clear it first.
std::vector<MusicFadeDone> g_fadeCalls;
void RecordFade(MusicFadeDone done) { g_fadeCalls.push_back(done); }

}  // namespace

// ---- life cycle ----

TEST_F(AudioManagerTest, SingletonLifeAndTypeRegistration) {
  EXPECT_NE(nullptr, AudioManager::GetInstance());
  EXPECT_EQ(manager(), FindModuleForType(CT_AUDIO));
  EXPECT_EQ(manager(), CoreSystem(MODULE_AUDIO));
  // SetUp has already initialised the manager, so a second Init returns 1 where a first one
  // returns 0.
  EXPECT_EQ(1, manager()->Init(banks.Path("settings.xgs")));
  manager()->Shutdown(true);
  EXPECT_FALSE(manager()->IsInitialized());
  // Shutdown alone takes the type registration away; the instance still exists until
  // DeleteInstance.
  EXPECT_EQ(nullptr, FindModuleForType(CT_AUDIO));
  AudioManager::DeleteInstance();
  EXPECT_EQ(nullptr, AudioManager::GetInstance());
  EXPECT_EQ(nullptr, CoreSystem(MODULE_AUDIO));
}

TEST_F(AudioManagerTest, GameSettingsAndDemoBanksLoad) {
  manager()->Shutdown(true);
  // These asset paths are relative, so the test must run from the folder that holds Assets. The
  // bank paths use backslashes and must load just as the one with a forward slash does.
  ASSERT_EQ(0, manager()->Init("Assets/Qorvane.xgs", audiotest::OfflineConfig()));
  EXPECT_EQ(0, manager()->AddWaveBankAndWait("Assets\\Audio\\DemoWaves.xwb", false));
  EXPECT_EQ(0, manager()->AddSoundBank("Assets\\Audio\\DemoSounds.xsb"));
  uint16_t cue = kInvalidIndex;
  EXPECT_EQ(0, manager()->FindCue("Groove", &cue));
  manager()->PlayManagedCue("Click");
  ASSERT_EQ(1u, manager()->GetManagedCueCount());
  // One second of sound has to be enough for "Click" to end, so that the next Update can release
  // it.
  Render(48000);
  manager()->Update(1.0f);
  EXPECT_EQ(0u, manager()->GetManagedCueCount());
}

TEST_F(AudioManagerTest, EverythingIsIgnoredWhileNotInitialised) {
  manager()->Shutdown(true);
  EXPECT_EQ(-1, manager()->AddWaveBank(banks.Path("waves.xwb"), false));
  EXPECT_EQ(-1, manager()->AddSoundBank(banks.Path("sounds.xsb")));
  EXPECT_FALSE(manager()->RemoveSoundBank(0));
  // With no banks there is nothing left to prepare, so the answer is true even while the manager
  // is down.
  EXPECT_TRUE(manager()->AreWaveBanksPrepared());
  EXPECT_EQ(kInvalidIndex, manager()->GetCueIndex("Short", 0));
  EXPECT_FALSE(manager()->PrepareCue(0, 0));
  manager()->PlayManagedCue("Short");
  EXPECT_EQ(0u, manager()->GetManagedCueCount());
  manager()->FadeMusic(1.0f, 0.0f, nullptr);
  // The step is twice the fade's length and would finish it if the manager were running.
  manager()->Update(2.0f);
  EXPECT_TRUE(manager()->IsMusicFading());  // the fade waits for an initialised manager
}

// ---- the music fade ----

struct FadeCase {
  const char* name;
  float duration;
  // Fade levels run from 0 to 100, while the category volumes below run from 0 to 1, so a target
  // of 50 ends at volume 0.5.
  float target;
  float dt;
  std::vector<float> musicVolumes;  // after each update
};

// Each step moves the level in a straight line from its start to the target. In the second case a
// quarter of the way from 100 to 50 is 87.5, which reads as volume 0.875. A zero or negative
// duration still waits for the next Update, which jumps to the target and ends the fade.
TEST_F(AudioManagerTest, MusicFadeSteps) {
  const FadeCase cases[] = {
      {"two seconds to silence", 2.0f, 0.0f, 0.5f, {0.75f, 0.5f, 0.25f, 0.0f}},
      {"one second to half", 1.0f, 50.0f, 0.25f, {0.875f, 0.75f, 0.625f, 0.5f}},
      {"zero duration ends at once", 0.0f, 20.0f, 0.016f, {0.2f}},
      {"negative duration ends at once", -3.0f, 10.0f, 0.016f, {0.1f}},
  };
  for (const FadeCase& c : cases) {
    SCOPED_TRACE(c.name);
    manager()->Shutdown(true);  // a fresh music level of 100
    ASSERT_EQ(0, manager()->Init(banks.Path("settings.xgs"), audiotest::OfflineConfig()));
    g_fadeCalls.clear();
    manager()->FadeMusic(c.duration, c.target, RecordFade);
    for (size_t i = 0; i < c.musicVolumes.size(); ++i) {
      // Checked before each step, so the fade must still be running, and the callback unused,
      // right up to the last update.
      EXPECT_TRUE(manager()->IsMusicFading());
      EXPECT_TRUE(g_fadeCalls.empty());
      manager()->Update(c.dt);
      EXPECT_NEAR(c.musicVolumes[i], manager()->GetCategoryVolume("Music"), 1e-5f) << "update " << i;
    }
    EXPECT_FALSE(manager()->IsMusicFading());
    EXPECT_FLOAT_EQ(c.target, manager()->GetMusicFade().level);
    ASSERT_EQ(1u, g_fadeCalls.size());
    EXPECT_FLOAT_EQ(c.target, g_fadeCalls[0].target);
    EXPECT_EQ(&RecordFade, g_fadeCalls[0].callback);
    // An update after the end must not report the same fade again.
    manager()->Update(1.0f);
    EXPECT_EQ(1u, g_fadeCalls.size());
  }
}

// The callback receives the settings of the fade that has just ended, here a duration of 2 and a
// target of 0, and is called only by the update that completes it.
TEST_F(AudioManagerTest, FadeCallbackGetsTheFadeItEnded) {
  g_fadeCalls.clear();
  manager()->FadeMusic(2.0f, 0.0f, RecordFade);
  manager()->Update(1.0f);
  EXPECT_NEAR(0.5f, manager()->GetCategoryVolume("Music"), 1e-6f);
  manager()->Update(1.0f);
  EXPECT_FLOAT_EQ(0.0f, manager()->GetCategoryVolume("Music"));
  ASSERT_EQ(1u, g_fadeCalls.size());
  EXPECT_FLOAT_EQ(2.0f, g_fadeCalls[0].duration);
  EXPECT_FLOAT_EQ(0.0f, g_fadeCalls[0].target);
}

TEST_F(AudioManagerTest, NewFadeRestartsFromThePresentLevel) {
  manager()->FadeMusic(2.0f, 0.0f, nullptr);
  manager()->Update(1.0f);  // level 50
  manager()->FadeMusic(1.0f, 100.0f, nullptr);
  EXPECT_FLOAT_EQ(50.0f, manager()->GetMusicFade().startLevel);
  // Half of the one-second fade from 50 to 100 gives level 75, so volume 0.75. Starting from 100
  // instead would have left it at 1.0.
  manager()->Update(0.5f);
  EXPECT_NEAR(0.75f, manager()->GetCategoryVolume("Music"), 1e-6f);
}

TEST_F(AudioManagerTest, NonFiniteFadeInputIsSurvived) {
  manager()->FadeMusic(NAN, 10.0f, nullptr);  // the shortest fade
  // One short step is enough to reach level 10, so the NaN duration acts like a zero one.
  manager()->Update(0.016f);
  EXPECT_FALSE(manager()->IsMusicFading());
  EXPECT_NEAR(0.1f, manager()->GetCategoryVolume("Music"), 1e-6f);
  manager()->FadeMusic(1.0f, NAN, nullptr);  // ignored
  EXPECT_FALSE(manager()->IsMusicFading());
  manager()->FadeMusic(1.0f, 50.0f, nullptr);
  // None of these steps may move the fade. The volume stays at 0.1, and the valid one-second step
  // that follows still covers the whole way to 50.
  for (float badStep : {NAN, -1.0f, INFINITY}) manager()->Update(badStep);
  EXPECT_NEAR(0.1f, manager()->GetCategoryVolume("Music"), 1e-6f);
  manager()->Update(1.0f);
  EXPECT_FALSE(manager()->IsMusicFading());
  EXPECT_NEAR(0.5f, manager()->GetCategoryVolume("Music"), 1e-6f);
}

// ---- remembered volumes ----

TEST_F(AudioManagerTest, SoundBankLoadReappliesMusicVolumeAndLevel) {
  ASSERT_EQ(0, manager()->AddWaveBank(banks.Path("waves.xwb"), false));
  manager()->SetVolume("Music", 0.3f);
  EXPECT_FLOAT_EQ(100.0f, manager()->GetMusicFade().level);  // setting the volume alone keeps the level
  // This sets the engine's volume behind the manager's back. The 0.3 read after the bank load can
  // then only come from the manager putting its remembered volume back.
  manager()->GetEngine().SetCategoryVolume(manager()->GetEngine().GetCategoryIndex("Music"), 1.0f);
  ASSERT_EQ(0, manager()->AddSoundBank(banks.Path("sounds.xsb")));
  EXPECT_FLOAT_EQ(0.3f, manager()->GetCategoryVolume("Music"));
  // The load also brings the fade level into line with the volume: 0.3 becomes level 30, and the
  // next fade would start there.
  EXPECT_FLOAT_EQ(30.0f, manager()->GetMusicFade().level);
  EXPECT_FLOAT_EQ(30.0f, manager()->GetMusicFade().startLevel);
}

// SetVolume leaves the fade level at 100 until a sound bank is loaded. Half of a fade to 0
// therefore gives 50, and the volume goes up from 0.3 to 0.5 rather than down to 0.15.
TEST_F(AudioManagerTest, FadeBeforeTheNextBankLoadStartsFromTheEarlierLevel) {
  manager()->SetVolume("Music", 0.3f);
  manager()->FadeMusic(2.0f, 0.0f, nullptr);
  manager()->Update(1.0f);
  EXPECT_NEAR(0.5f, manager()->GetCategoryVolume("Music"), 1e-6f);
}

TEST_F(AudioManagerTest, UnknownCategoryIsRememberedAndHarmless) {
  LoadTestBanks();
  manager()->SetVolume("Nonexistent", 0.5f);
  manager()->SetGlobalVariable("Nonexistent", 3.0f);
  // Loading a bank puts remembered volumes back, and the unknown name is now among them. It must
  // neither stop the load nor change a real category.
  EXPECT_EQ(1, manager()->AddSoundBank(banks.Path("more.xsb")));
  EXPECT_FLOAT_EQ(1.0f, manager()->GetCategoryVolume("SFX"));
  manager()->SetGlobalVariable("Intensity", 0.25f);
  float value = 0.0f;
  manager()->GetEngine().GetGlobalVariable(manager()->GetEngine().GetGlobalVariableIndex("Intensity"), &value);
  EXPECT_FLOAT_EQ(0.25f, value);
}

// ---- banks ----

TEST_F(AudioManagerTest, BankIndicesStayStableAfterRemoval) {
  ASSERT_EQ(0, manager()->AddWaveBank(banks.Path("waves.xwb"), false));
  ASSERT_EQ(1, manager()->AddWaveBank(banks.Path("stream.xwb"), true));
  ASSERT_EQ(0, manager()->AddSoundBank(banks.Path("sounds.xsb")));
  ASSERT_EQ(1, manager()->AddSoundBank(banks.Path("more.xsb")));

  EXPECT_TRUE(manager()->RemoveWaveBank(0));
  // An emptied slot and an index past the end both give false.
  EXPECT_FALSE(manager()->RemoveWaveBank(0));
  EXPECT_FALSE(manager()->RemoveWaveBank(7));
  EXPECT_TRUE(manager()->AreWaveBanksPrepared());
  EXPECT_EQ(2, manager()->AddWaveBank(banks.Path("waves.xwb"), false));

  EXPECT_TRUE(manager()->RemoveSoundBank(0));
  EXPECT_FALSE(manager()->RemoveSoundBank(0));
  EXPECT_EQ(kInvalidIndex, manager()->GetCueIndex("Short", 0));
  EXPECT_FALSE(manager()->PrepareCue(0, 0));
  // "Short" is the second cue of more.xsb, hence index 1 in bank 1.
  EXPECT_EQ(1u, manager()->GetCueIndex("Short", 1));
  EXPECT_TRUE(manager()->PrepareCue(1, 1));
  uint16_t cue = kInvalidIndex;
  EXPECT_EQ(1, manager()->FindCue("Short", &cue));  // the first bank that still has it
  EXPECT_EQ(2, manager()->AddSoundBank(banks.Path("sounds.xsb")));
  // Two banks are loaded, but the list has three entries because the emptied first slot still
  // counts.
  ASSERT_EQ(3u, manager()->GetSoundBanks().size());
  EXPECT_FALSE(manager()->GetSoundBanks()[0]);
}

TEST_F(AudioManagerTest, AreWaveBanksPreparedWithNoBanks) { EXPECT_TRUE(manager()->AreWaveBanksPrepared()); }

TEST_F(AudioManagerTest, WaitingForAWaveBankIsBounded) {
  manager()->SetWaveBankStateQuery([](platform::audio::WaveBankHandle) { return 0u; });  // never ready
  size_t lines = ConsoleLineCount();
  EXPECT_TRUE(manager()->WaitForWaveBanks(0));  // nothing loaded yet: nothing to wait for
  // The bank file itself is good; only the query holds it back, so the wait runs out after 20 ms
  // and the call reports failure.
  EXPECT_EQ(-1, manager()->AddWaveBankAndWait(banks.Path("waves.xwb"), false, 20));
  EXPECT_EQ(lines + 1, ConsoleLineCount());
  EXPECT_NE(std::string::npos, LastConsoleLine().find("not ready after 20 ms")) << LastConsoleLine();
  EXPECT_FALSE(manager()->RemoveWaveBank(0));  // it was taken out again
  EXPECT_TRUE(manager()->AreWaveBanksPrepared());

  manager()->SetWaveBankStateQuery(nullptr);
  // The bank that timed out had already used index 0, so this one gets 1.
  EXPECT_EQ(1, manager()->AddWaveBankAndWait(banks.Path("waves.xwb"), false, 20));
  EXPECT_TRUE(manager()->WaitForWaveBanks(0));
}

struct BadFile {
  const char* name;
  const char* content;  // null: the file doesn't exist
};

// The same contents are tried as wave bank, sound bank and settings, so an entry added here must
// be invalid for all three.
const BadFile kBadFiles[] = {
    {"missing", nullptr},
    {"empty", ""},
    {"corrupt", "<WaveBank name=\"x\"><Wave name=\"a\" file="},
    {"binary", "\x01\x02\xff\xfe\x00garbage"},
    {"wrong root", "<Something/>"},
};

// Each file is tried as an in-memory wave bank, a streaming wave bank and a sound bank, which
// makes three failures and three lines. The good banks loaded first show that failures add no
// slots: both counts must still be 1 at the end.
TEST_F(AudioManagerTest, BadBankFilesGiveMinusOneAndOneLine) {
  LoadTestBanks();
  for (const BadFile& bad : kBadFiles) {
    SCOPED_TRACE(bad.name);
    std::string path = bad.content ? banks.Write("bad.xml", bad.content) : banks.Path("absent.xml");
    size_t lines = ConsoleLineCount();
    EXPECT_EQ(-1, manager()->AddWaveBank(path, false));
    EXPECT_EQ(-1, manager()->AddWaveBank(path, true));
    EXPECT_EQ(-1, manager()->AddSoundBank(path));
    ASSERT_EQ(lines + 3, ConsoleLineCount());
    EXPECT_EQ(0u, LastConsoleLine().find("AudioManager: AddSoundBank failed: ")) << LastConsoleLine();
    // The line must go on after the prefix, so that it gives a reason.
    EXPECT_GT(LastConsoleLine().size(), std::string("AudioManager: AddSoundBank failed: ").size());
  }
  EXPECT_EQ(1u, manager()->GetSoundBanks().size());
  EXPECT_EQ(1u, manager()->GetWaveBankCount());
}

// The bank's XML is well formed and its wave file exists, so the failure has to come from reading
// the wave data.
TEST_F(AudioManagerTest, WaveBankWithACorruptWaveFails) {
  banks.Write("broken.wav", "RIFF....WAVEnonsense");
  std::string bank = banks.Write("broken.xwb", "<WaveBank name=\"Broken\"><Wave name=\"b\" file=\"" +
                                                   banks.Path("broken.wav") + "\"/></WaveBank>");
  size_t lines = ConsoleLineCount();
  EXPECT_EQ(-1, manager()->AddWaveBank(bank, false));
  EXPECT_EQ(lines + 1, ConsoleLineCount());
  EXPECT_NE(std::string::npos, LastConsoleLine().find("AddWaveBank failed")) << LastConsoleLine();
}

TEST_F(AudioManagerTest, BadSettingsFailInitWithOneLine) {
  for (const BadFile& bad : kBadFiles) {
    if (!bad.content || !*bad.content) continue;  // unreadable settings: the next test
    SCOPED_TRACE(bad.name);
    manager()->Shutdown(true);
    // Each file gets a new manager, so nothing from the previous failed Init can affect the
    // result.
    AudioManager::DeleteInstance();
    AudioManager::CreateInstance();
    std::string path = bad.content ? banks.Write("bad.xgs", bad.content) : banks.Path("absent.xgs");
    size_t lines = ConsoleLineCount();
    EXPECT_LT(manager()->Init(path, audiotest::OfflineConfig()), 0);
    EXPECT_FALSE(manager()->IsInitialized());
    EXPECT_EQ(manager(), FindModuleForType(CT_AUDIO));  // registered in every case
    ASSERT_EQ(lines + 1, ConsoleLineCount());
    EXPECT_EQ(0u, LastConsoleLine().find("AudioManager: Init failed: ")) << LastConsoleLine();
    // After a failed Init the manager acts as if it were never started: loads give -1 and Update
    // does nothing harmful.
    EXPECT_EQ(-1, manager()->AddSoundBank(banks.Path("sounds.xsb")));
    manager()->Update(0.1f);
  }
}

// When the audio engine's threads can't start, the manager stays down with
// one console line: no engine thread, no sound, and the game goes on.
TEST_F(AudioManagerTest, FailedEngineThreadStartGivesSilenceAndOneLine) {
  manager()->Shutdown(true);
  AudioManager::DeleteInstance();
  AudioManager::CreateInstance();
  size_t lines = ConsoleLineCount();
  platform::sys::RefuseNextThreadStarts(2);  // the mixer's timer (without a device) or the stream feeder
  // The default configuration is used instead of the offline one, so that the engine tries to
  // start its threads.
  EXPECT_LT(manager()->Init(banks.Path("settings.xgs"), platform::audio::EngineConfig{}), 0);
  // Refusals left over from the failed start would hit threads started later, so the count is put
  // back to zero.
  platform::sys::RefuseNextThreadStarts(0);
  EXPECT_FALSE(manager()->IsInitialized());
  ASSERT_EQ(lines + 1, ConsoleLineCount());
  EXPECT_EQ(0u, LastConsoleLine().find("AudioManager: Init failed: the audio engine could not start (")) << LastConsoleLine();
  EXPECT_NE(std::string::npos, LastConsoleLine().find("thread could not start")) << LastConsoleLine();
  EXPECT_EQ(-1, manager()->AddSoundBank(banks.Path("sounds.xsb")));
  manager()->PlayManagedCue("Short");
  manager()->Update(0.1f);
}

// Without a readable settings file the engine runs on its built-in categories.
TEST_F(AudioManagerTest, MissingOrEmptySettingsStartOnBuiltInCategories) {
  // The cast gives both list entries the same type; without it the list of a null pointer and a
  // string literal wouldn't compile.
  for (const char* content : {static_cast<const char*>(nullptr), ""}) {
    manager()->Shutdown(true);
    AudioManager::DeleteInstance();
    AudioManager::CreateInstance();
    std::string path = content ? banks.Write("empty.xgs", content) : banks.Path("absent.xgs");
    size_t lines = ConsoleLineCount();
    // Unlike corrupt settings, a missing or empty file isn't a failure. Init still prints one line
    // to say so.
    EXPECT_GE(manager()->Init(path, audiotest::OfflineConfig()), 0);
    EXPECT_TRUE(manager()->IsInitialized());
    ASSERT_EQ(lines + 1, ConsoleLineCount());
    EXPECT_NE(std::string::npos, LastConsoleLine().find("using the built-in settings")) << LastConsoleLine();
    manager()->SetVolume("Music", 0.5f);
    EXPECT_FLOAT_EQ(0.5f, manager()->GetCategoryVolume("Music"));
  }
}

// ---- managed cues ----

TEST_F(AudioManagerTest, ManagedCueIsReleasedOnTheFirstUpdateAfterItStops) {
  LoadTestBanks();
  manager()->PlayManagedCue("Short");
  manager()->PlayManagedCue("Unknown");
  // The unknown name adds no entry, so only "Short" is counted.
  ASSERT_EQ(1u, manager()->GetManagedCueCount());
  manager()->Update(0.016f);
  EXPECT_EQ(1u, manager()->GetManagedCueCount());  // not mixed yet: still playing
  Render();
  manager()->Update(0.016f);
  EXPECT_EQ(0u, manager()->GetManagedCueCount());
}

// A pool of three instances makes a leak show up within a few plays, where the usual 4096 would
// hide it.
class FewInstancesTest : public AudioManagerTest {
 protected:
  int MaxCueInstances() const override { return 3; }
};

// If a finished cue kept its instance, the pool of three would be used up and the fourth round
// would fail.
TEST_F(FewInstancesTest, ReleasedManagedCuesFreeTheirInstances) {
  LoadTestBanks();
  for (int round = 0; round < 10; ++round) {
    manager()->PlayManagedCue("Short");
    ASSERT_EQ(1u, manager()->GetManagedCueCount()) << "round " << round;
    Render();
    manager()->Update(0.016f);
  }
}

// ---- removing banks while cues are held ----

TEST_F(AudioManagerTest, RemovingASoundBankLeavesEveryHolderWithHarmlessHandles) {
  LoadTestBanks();
  CueHandle songCue = manager()->PrepareCue(manager()->GetCueIndex("Long", 0), 0);
  CueHandle playing = manager()->PlayCue(manager()->GetCueIndex("Loop", 0), 0);
  manager()->PlayManagedCue("Loop");
  auto* player = static_cast<CCuePlayer*>(components()->CreateComponent(CT_CUEPLAYER, nullptr));
  ASSERT_EQ(kCuePlayerOk, player->SetCue("Loop"));
  ASSERT_EQ(kCuePlayerOk, player->Play());
  auto* audio = static_cast<CAudio*>(manager()->CreateComponent(
      CT_AUDIO, nullptr, Xml("<component type=\"AUDIO\"><cue>Long</cue></component>")));
  ASSERT_NE(nullptr, audio);
  Render();

  ASSERT_TRUE(manager()->RemoveSoundBank(0));
  Render();
  manager()->Update(0.016f);

  // The player's handle is read before its next Play, which empties its list of instances.
  for (CueHandle cue : {songCue, playing, audio->GetEntries()[0].preparedCue, player->GetInstances().front()}) {
    EXPECT_EQ(kCueStateStopped, manager()->GetState(cue));
    manager()->Play(cue);
    manager()->Stop(cue, true);
    manager()->Pause(cue, true);
    manager()->SetVariable(cue, 0, 0.5f);
    EXPECT_EQ(kInvalidIndex, manager()->GetVariableIndex(cue, "Volume"));
    manager()->Destroy(cue);
  }
  EXPECT_EQ(0u, manager()->GetManagedCueCount());
  EXPECT_EQ(kCueStateStopped, player->GetState());
  EXPECT_EQ(kCuePlayerOk, player->Stop());
  EXPECT_EQ(kCuePlayerOk, player->Pause(false));
  // With no live instance, Stop and Pause still report success, but setting a volume is an error.
  EXPECT_LT(player->SetVolume(0.5f), 0);
  EXPECT_EQ(kCuePlayerErrNoInstance, player->Play());  // its bank is gone
  EXPECT_TRUE(player->GetInstances().empty());         // the stale instance was released first
  components()->DestroyComponent(player);
  manager()->DestroyComponent(audio);
  components()->FlushPendingDeletes();
}

TEST_F(AudioManagerTest, RemovingAStreamingBankClosesItsFiles) {
  ASSERT_EQ(0, manager()->AddWaveBank(banks.Path("stream.xwb"), true));
  ASSERT_EQ(0, manager()->AddSoundBank(banks.Path("streamsounds.xsb")));
  // Loading a streaming bank leaves no file open; one is opened once a cue plays from it.
  EXPECT_EQ(0, manager()->GetEngine().OpenStreamFileCount());
  manager()->PlayManagedCue("Streamed");
  Render();
  EXPECT_EQ(1, manager()->GetEngine().OpenStreamFileCount());
  ASSERT_TRUE(manager()->RemoveWaveBank(0));
  EXPECT_EQ(0, manager()->GetEngine().OpenStreamFileCount());
  manager()->Update(0.016f);
  EXPECT_EQ(0u, manager()->GetManagedCueCount());

  // The same through the sound bank and through shut-down.
  ASSERT_EQ(1, manager()->AddWaveBank(banks.Path("stream.xwb"), true));
  manager()->PlayManagedCue("Streamed");
  Render();
  EXPECT_EQ(1, manager()->GetEngine().OpenStreamFileCount());
  ASSERT_TRUE(manager()->RemoveSoundBank(0));
  EXPECT_EQ(0, manager()->GetEngine().OpenStreamFileCount());
  ASSERT_EQ(1, manager()->AddSoundBank(banks.Path("streamsounds.xsb")));
  manager()->PlayManagedCue("Streamed");
  Render();
  EXPECT_EQ(1, manager()->GetEngine().OpenStreamFileCount());
  manager()->Shutdown(true);
  // The engine object must still answer after Shutdown, since the file count is read from it here.
  EXPECT_EQ(0, manager()->GetEngine().OpenStreamFileCount());
}

// ---- audio components through the manager ----

TEST_F(AudioManagerTest, CreatingAnAudioComponentHonoursItsLoad) {
  // Each case is tried against the same loaded banks. A failed load must return null and leave
  // neither a registered component nor a live one, even when an earlier cue in its list was found.
  LoadTestBanks();
  struct Case {
    const char* name;
    const char* xml;
    bool loads;
  };
  const Case cases[] = {
      {"known cues", "<component type=\"AUDIO\"><cue>Short</cue><cue>Long</cue></component>", true},
      {"no cues", "<component type=\"AUDIO\"/>", true},
      {"unknown cue after a known one", "<component type=\"AUDIO\"><cue>Short</cue><cue>Nope</cue></component>", false},
      {"wrong type", "<component type=\"audio\"/>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t liveBefore = components()->GetLiveCount();
    Component* made = manager()->CreateComponent(CT_AUDIO, nullptr, Xml(c.xml));
    EXPECT_EQ(c.loads, made != nullptr);
    EXPECT_EQ(c.loads ? 1u : 0u, manager()->GetAudioComponents().size());
    EXPECT_EQ(liveBefore + (c.loads ? 1u : 0u), components()->GetLiveCount());
    if (made) manager()->DestroyComponent(made);
    EXPECT_TRUE(manager()->GetAudioComponents().empty());
    // Destroyed components wait in a queue, so it is emptied before the next case starts.
    components()->FlushPendingDeletes();
  }
  // The XML is valid for an audio component, so the refusal comes from the requested type alone.
  EXPECT_EQ(nullptr, manager()->CreateComponent(CT_GRAPHICS, nullptr, Xml("<component type=\"AUDIO\"/>")));
}

TEST_F(FewInstancesTest, FailedLoadFreesItsPreparedCuesAtOnce) {
  LoadTestBanks();
  const char* xml = "<component type=\"AUDIO\"><cue>Short</cue><cue>Long</cue><cue>Nope</cue></component>";
  ASSERT_EQ(nullptr, manager()->CreateComponent(CT_AUDIO, nullptr, Xml(xml)));
  ASSERT_EQ(1u, components()->GetPendingCount());  // freed at the next flush, its cues already now
  // The failed component had prepared two cues before "Nope". If it held them until the flush,
  // only one of the three instances would be free and the second pass would fail. The returned
  // handles are dropped without being destroyed, so each pass needs an instance of its own.
  for (int i = 0; i < MaxCueInstances(); ++i) {
    EXPECT_TRUE(manager()->PrepareCue(manager()->GetCueIndex("Short", 0), 0)) << "instance " << i;
  }
}

TEST_F(AudioManagerTest, CreatingByNameUsesTheXmlCache) {
  LoadTestBanks();
  std::string good = banks.Write("good.xml", "<component type=\"AUDIO\"><cue layer=\"true\">Loop</cue><root id=\"0\"/></component>");
  auto* audio = static_cast<CAudio*>(manager()->CreateComponent(CT_AUDIO, nullptr, good));
  ASSERT_NE(nullptr, audio);
  EXPECT_TRUE(audio->IsRegistered());
  EXPECT_EQ(manager(), audio->GetAudioManager());
  // The fallback of 99 tells a missing root layer apart from layer 0.
  EXPECT_EQ(0u, audio->GetRootLayer().value_or(99));
  EXPECT_EQ(nullptr, manager()->CreateComponent(CT_AUDIO, nullptr, banks.Path("absent.xml")));
  EXPECT_EQ(1u, manager()->GetAudioComponents().size());
}

TEST_F(AudioManagerTest, CreatingFromARecordRegisters) {
  CAudioArgList record;
  auto* audio = static_cast<CAudio*>(manager()->CreateComponent(&record));
  ASSERT_NE(nullptr, audio);
  EXPECT_EQ(record.id, audio->GetID());
  EXPECT_TRUE(audio->IsRegistered());
  EXPECT_EQ(nullptr, manager()->AddAudioComponent(audio));  // already registered
  // A record for another component type is refused, and so is a null one.
  CCuePlayerArgList other;
  EXPECT_EQ(nullptr, manager()->CreateComponent(&other));
  EXPECT_EQ(nullptr, manager()->CreateComponent(nullptr));
}

TEST_F(AudioManagerTest, ShutdownFreesComponentCuesBeforeTheEngineAndDestroysComponents) {
  LoadTestBanks();
  auto* audio = static_cast<CAudio*>(
      manager()->CreateComponent(CT_AUDIO, nullptr, Xml("<component type=\"AUDIO\"><cue>Long</cue></component>")));
  ASSERT_NE(nullptr, audio);
  CueHandle prepared = audio->GetEntries()[0].preparedCue;
  ASSERT_EQ(platform::audio::kCueStatePrepared, manager()->GetState(prepared));
  manager()->Shutdown(true);
  // The component has been destroyed but not yet freed, so it can still be read here. After the
  // flush below, the pointer is dangling.
  EXPECT_FALSE(audio->GetEntries()[0].preparedCue);
  EXPECT_TRUE(manager()->GetAudioComponents().empty());
  EXPECT_EQ(1u, components()->GetPendingCount());
  components()->FlushPendingDeletes();
  EXPECT_EQ(0u, components()->GetLiveCount());
}

// Shutdown(false) leaves the component registered, and DeleteInstance then has to clear its link
// to the manager. Otherwise destroying it afterwards would reach a manager that no longer exists.
TEST_F(AudioManagerTest, ComponentsOutlivingTheManagerLetGoOfIt) {
  LoadTestBanks();
  auto* audio = static_cast<CAudio*>(
      manager()->CreateComponent(CT_AUDIO, nullptr, Xml("<component type=\"AUDIO\"><cue>Long</cue></component>")));
  auto* player = static_cast<CCuePlayer*>(components()->CreateComponent(CT_CUEPLAYER, nullptr));
  ASSERT_EQ(kCuePlayerOk, player->SetCue("Loop"));
  ASSERT_EQ(kCuePlayerOk, player->Play());
  manager()->Shutdown(false);
  EXPECT_EQ(1u, manager()->GetAudioComponents().size());  // not asked to destroy them
  AudioManager::DeleteInstance();
  EXPECT_FALSE(audio->IsRegistered());
  EXPECT_EQ(nullptr, audio->GetAudioManager());
  // The cue player has no manager to play through, so it reports a missing instance.
  EXPECT_EQ(kCuePlayerErrNoInstance, player->Play());
  components()->DestroyComponent(audio);
  components()->DestroyComponent(player);
  components()->FlushPendingDeletes();
  // Destroying the components must not create the singleton again. TearDown checks for null for
  // this reason.
  EXPECT_EQ(nullptr, AudioManager::GetInstance());  // nothing brought it back
}

// A registered component has to leave the manager's list when it is destroyed by someone else. A
// pointer left behind would be used after the flush, which is why Update runs once more at the
// end.
TEST_F(AudioManagerTest, DestroyingARegisteredComponentDirectlyUnlinksIt) {
  auto* audio = static_cast<CAudio*>(manager()->CreateComponent(CT_AUDIO, nullptr, Xml("<component type=\"AUDIO\"/>")));
  ASSERT_NE(nullptr, audio);
  components()->DestroyComponent(audio);  // not through the manager
  components()->FlushPendingDeletes();
  EXPECT_TRUE(manager()->GetAudioComponents().empty());
  manager()->Update(0.016f);
}
