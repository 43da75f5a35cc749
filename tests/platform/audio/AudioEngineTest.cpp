/*
 * Plays cues on an engine with offline output and compares the rendered samples with worked-out
 * levels. The fixture writes small waves and bank files to a scratch folder and loads the settings
 * first, then the wave bank, then the sound bank; each of its tests runs once with the waves in
 * memory and once streamed. Time moves only when a test renders, so starts, loops and stops can be
 * checked to the frame. The tests at the end use engines of their own to cover Init, Shutdown, the
 * demo assets and device output, and they read Assets relative to the working directory.
 */
#include "platform/audio/AudioEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "AudioTestFiles.h"
#include "platform/sys/Thread.h"

using namespace platform::audio;
using qortest::ScratchFolder;

namespace {

// Length in frames of the waves below, except the ramp, which is twice as long. The loop and stop
// positions in the tests are multiples of it.
constexpr int kWaveFrames = 100;

// Level starts at 1, so a cue scaled by it plays as authored until a test changes the variable.
const char* kSettings = R"(<GlobalSettings>
  <Category name="Default"/><Category name="Music"/><Category name="SFX"/><Category name="Speech"/>
  <Variable name="Level" initial="1" min="0" max="1"/>
</GlobalSettings>)";

// A cue finds its waves through the name of the wave bank. Cues without a category belong to
// Default, and loop="2" means two repeats after the first pass. "Half" must stay first, because
// some tests play the cue with index 0.
const char* kSounds = R"(<SoundBank name="TestSounds" waveBank="TestWaves">
  <Cue name="Half" category="SFX"><Sound wave="half"/></Cue>
  <Cue name="Ramp" category="SFX"><Sound wave="ramp"/></Cue>
  <Cue name="Loop2" loop="2"><Sound wave="half"/></Cue>
  <Cue name="LoopForever" loop="infinite"><Sound wave="half"/></Cue>
  <Cue name="Fading" loop="infinite" release="0.001"><Sound wave="half"/></Cue>
  <Cue name="Pick" variable="TrackerIndex">
    <Sound wave="v0"/><Sound wave="v1"/><Sound wave="v2"/>
  </Cue>
  <Cue name="Ordered" select="ordered"><Sound wave="v0"/><Sound wave="v1"/></Cue>
  <Cue name="Layered"><Sound><Track wave="half"/><Track waveIndex="1" volume="0.5"/></Sound></Cue>
  <Cue name="Scaled" volumeVariable="Level"><Sound wave="half"/></Cue>
  <Cue name="Silent"><Sound/></Cue>
  <Cue name="Broken"><Sound wave="broken"/></Cue>
</SoundBank>)";

// The bool parameter is the streaming flag of LoadWaveBank. Both modes must give the same samples,
// so few tests look at it.
class AudioEngineTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // 16-bit samples are divided by 32768, so 16384 plays at 0.5, 8192 at 0.25 and 4096 at 0.125.
    // These are exact in floating point, which lets the tests compare levels tightly.
    files.Write("half.wav", audiotest::ConstantWav(kWaveFrames, 16384));
    files.Write("quarter.wav", audiotest::ConstantWav(kWaveFrames, 8192));
    files.Write("ramp.wav", audiotest::RampWav(kWaveFrames * 2));
    files.Write("v0.wav", audiotest::ConstantWav(kWaveFrames, 4096));
    files.Write("v1.wav", audiotest::ConstantWav(kWaveFrames, 8192));
    files.Write("v2.wav", audiotest::ConstantWav(kWaveFrames, 16384));
    // NaN has no 16-bit form, so this wave is written with float samples.
    files.Write("broken.wav", audiotest::FloatWavBytes(std::vector<float>(kWaveFrames, NAN), 1, 48000));
    std::string waves = "<WaveBank name=\"TestWaves\">";
    // The order fixes the wave indices: "quarter" must stay second, because the Layered cue asks
    // for waveIndex="1", counted from 0.
    for (const char* name : {"half", "quarter", "ramp", "v0", "v1", "v2", "broken"})
      waves += std::string("<Wave name=\"") + name + "\" file=\"" + files.Path(std::string(name) + ".wav") + "\"/>";
    files.Write("waves.xwb", waves + "</WaveBank>");
    files.Write("sounds.xsb", kSounds);
    EngineConfig config;
    config.output = OutputMode::Offline;
    // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs with half of
    // its banks loaded.
    ASSERT_EQ(kOk, engine.Init(files.Write("settings.xgs", kSettings), config)) << LastError();
    ASSERT_EQ(kOk, engine.LoadWaveBank(files.Path("waves.xwb"), GetParam(), &waveBank)) << LastError();
    ASSERT_EQ(kOk, engine.LoadSoundBank(files.Path("sounds.xsb"), &soundBank)) << LastError();
  }

  // A second, offline engine with the test banks and the given limits.
  void LoadTestBanks(AudioEngine& other, EngineConfig config, SoundBankHandle* sounds) {
    config.output = OutputMode::Offline;
    // The handle is dropped on return, but the bank stays loaded; the cues find it by its name.
    WaveBankHandle waves;
    // ASSERT returns only from this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    ASSERT_EQ(kOk, other.Init(files.Path("settings.xgs"), config)) << LastError();
    ASSERT_EQ(kOk, other.LoadWaveBank(files.Path("waves.xwb"), GetParam(), &waves)) << LastError();
    ASSERT_EQ(kOk, other.LoadSoundBank(files.Path("sounds.xsb"), sounds)) << LastError();
  }

  // Renders n frames and returns the left channel (the right is checked equal).
  std::vector<float> Render(uint32_t frames) {
    // The fill value lies outside the range of the mix, so a frame that the engine fails to write
    // shows up and can't pass for silence.
    std::vector<float> stereo(frames * 2, -9.0f);
    EXPECT_EQ(kOk, engine.RenderOffline(stereo.data(), frames));
    std::vector<float> left(frames);
    for (uint32_t i = 0; i < frames; ++i) {
      // Samples are interleaved, with frame i at 2 * i for the left and 2 * i + 1 for the right
      // channel.
      left[i] = stereo[2 * i];
      EXPECT_EQ(stereo[2 * i], stereo[2 * i + 1]) << "frame " << i;
    }
    return left;
  }

  // Makes an instance without starting it, so that a test can set its variables before Play. It
  // uses EXPECT because ASSERT can't be used in a function that returns a value.
  CueHandle Prepare(const char* name) {
    CueHandle cue;
    EXPECT_EQ(kOk, engine.PrepareCue(soundBank, engine.GetCueIndex(soundBank, name), &cue)) << LastError();
    return cue;
  }

  CueHandle Start(const char* name) {
    CueHandle cue = Prepare(name);
    EXPECT_EQ(kOk, engine.Play(cue)) << LastError();
    return cue;
  }

  // Checks the half-open range from `from` up to but not including `to`. The ASSERT stops at the
  // first wrong frame, which avoids a message for each one after it, but it leaves only this
  // helper and the test goes on.
  static void ExpectLevel(const std::vector<float>& samples, size_t from, size_t to, float level) {
    for (size_t i = from; i < to; ++i) ASSERT_FLOAT_EQ(level, samples[i]) << "frame " << i;
  }

  // Members are destroyed in reverse order, so the engine goes before the folder object whose
  // files it may be streaming.
  ScratchFolder files;
  AudioEngine engine;
  WaveBankHandle waveBank;
  SoundBankHandle soundBank;
};

INSTANTIATE_TEST_SUITE_P(InMemoryAndStreamed, AudioEngineTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Streamed" : "InMemory"; });

TEST_P(AudioEngineTest, CueStartsOnFrameZeroAndEndsAfterItsSamples) {
  CueHandle cue = Start("Ramp");
  EXPECT_EQ(kCueStatePlaying, engine.GetState(cue));
  std::vector<float> out = Render(512);
  // Each ramp frame has its expected value, so a start that is late by a frame or a dropped sample
  // is noticed, which a constant wave would hide.
  for (int i = 0; i < 2 * kWaveFrames; ++i) ASSERT_FLOAT_EQ(audiotest::RampValue(i), out[i]) << "frame " << i;
  ExpectLevel(out, 2 * kWaveFrames, out.size(), 0.0f);
  EXPECT_EQ(kCueStateStopped, engine.GetState(cue));
  // Starting at 99 makes sure that the 0 read below was written by the call.
  uint64_t start = 99, played = 0;
  EXPECT_EQ(kOk, engine.GetCueStartFrame(cue, &start));
  EXPECT_EQ(kOk, engine.GetCuePlayedFrames(cue, &played));
  EXPECT_EQ(0u, start);
  EXPECT_EQ(2u * kWaveFrames, played);
  // The engine counts all rendered frames, the silent ones after the end of the cue included,
  // while the cue counts only its own 200.
  EXPECT_EQ(512u, engine.GetMixedFrames());
}

// A wave of NaN samples plays as silence and leaves the other cues' sound
// in the mix (a NaN would survive every gain and the clamp).
TEST_P(AudioEngineTest, NonFiniteSamplesLeaveTheOtherCuesSound) {
  Start("Broken");
  Start("Half");
  ExpectLevel(Render(kWaveFrames), 0, kWaveFrames, 0.5f);
}

TEST_P(AudioEngineTest, CueStartsOnTheNextMixedFrame) {
  // Moves the engine to a frame that is no round number, so a cue that waited for the next block
  // boundary would start late and fail.
  Render(37);
  CueHandle cue = Start("Half");
  std::vector<float> out = Render(200);
  ExpectLevel(out, 0, kWaveFrames, 0.5f);
  ExpectLevel(out, kWaveFrames, 200, 0.0f);
  uint64_t start = 0;
  EXPECT_EQ(kOk, engine.GetCueStartFrame(cue, &start));
  EXPECT_EQ(37u, start);
}

TEST_P(AudioEngineTest, VolumesMultiply) {
  struct Case {
    const char* what;
    float category, cueVolume, level, expected;
  } cases[] = {
      {"as authored", 1.0f, 1.0f, 1.0f, 0.5f},
      {"category at half", 0.5f, 1.0f, 1.0f, 0.25f},
      {"cue variable Volume at half", 1.0f, 0.5f, 1.0f, 0.25f},
      {"global volume variable at a quarter", 1.0f, 1.0f, 0.25f, 0.125f},
      {"category muted", 0.0f, 1.0f, 1.0f, 0.0f},
  };
  // The Scaled cue names no category, so Default is the one that acts on it.
  uint16_t category = engine.GetCategoryIndex("Default");
  uint16_t level = engine.GetGlobalVariableIndex("Level");
  // Each row changes at most one factor of the wave's own 0.5; with Level at 0.25 the result is
  // 0.5 * 0.25 = 0.125. The volumes are set before Play, because a change during play is ramped
  // and the first frames would not match.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(kOk, engine.SetCategoryVolume(category, c.category));
    ASSERT_EQ(kOk, engine.SetGlobalVariable(level, c.level));
    CueHandle cue = Prepare("Scaled");
    ASSERT_EQ(kOk, engine.SetVariable(cue, engine.GetVariableIndex(cue, "Volume"), c.cueVolume));
    ASSERT_EQ(kOk, engine.Play(cue));
    ExpectLevel(Render(kWaveFrames), 0, kWaveFrames, c.expected);
    engine.Destroy(cue);
  }
}

TEST_P(AudioEngineTest, CategoryVolumeHalvesOnlyItsCues) {
  ASSERT_EQ(kOk, engine.SetCategoryVolume(engine.GetCategoryIndex("SFX"), 0.5f));
  EXPECT_FLOAT_EQ(0.5f, engine.GetCategoryVolume(engine.GetCategoryIndex("SFX")));
  Start("Half");                                  // SFX
  ExpectLevel(Render(kWaveFrames), 0, kWaveFrames, 0.25f);
  // Half has used up its 100 frames by now, so only Loop2 is heard.
  Start("Loop2");                                 // Default
  ExpectLevel(Render(kWaveFrames), 0, kWaveFrames, 0.5f);
}

TEST_P(AudioEngineTest, VolumeVariableIsReadWhilePlaying) {
  CueHandle cue = Start("LoopForever");
  ExpectLevel(Render(256), 0, 256, 0.5f);
  ASSERT_EQ(kOk, engine.SetVariable(cue, engine.GetVariableIndex(cue, "Volume"), 0.5f));
  std::vector<float> out = Render(1024);
  // The first frame after the change must already lie between the old and the new level, which
  // rules out both a jump and a late start. The ramp has to be over by frame 512, about 10.7 ms at
  // 48000 frames per second.
  EXPECT_LT(out[0], 0.5f);   // ramps down without a click ...
  EXPECT_GT(out[0], 0.25f);
  ExpectLevel(out, 512, out.size(), 0.25f);  // ... and settles
  float value = 0;
  EXPECT_EQ(kOk, engine.GetVariable(cue, engine.GetVariableIndex(cue, "Volume"), &value));
  EXPECT_FLOAT_EQ(0.5f, value);
}

TEST_P(AudioEngineTest, LoopCountRepeatsThenStops) {
  CueHandle cue = Start("Loop2");
  std::vector<float> out = Render(5 * kWaveFrames);
  // One pass and two repeats of 100 frames make 300 frames of sound, with no gap where the passes
  // join.
  ExpectLevel(out, 0, 3 * kWaveFrames, 0.5f);
  ExpectLevel(out, 3 * kWaveFrames, out.size(), 0.0f);
  EXPECT_EQ(kCueStateStopped, engine.GetState(cue));
}

TEST_P(AudioEngineTest, InfiniteLoopPlaysUntilStopped) {
  CueHandle cue = Start("LoopForever");
  // The 17 extra frames end the rendering inside a pass, so the stop below does not fall on a loop
  // boundary.
  ExpectLevel(Render(40 * kWaveFrames + 17), 0, 40 * kWaveFrames + 17, 0.5f);
  EXPECT_EQ(kCueStatePlaying, engine.GetState(cue));
  // With true the stop is immediate: the state is Stopped before another frame is rendered.
  ASSERT_EQ(kOk, engine.Stop(cue, true));
  EXPECT_EQ(kCueStateStopped, engine.GetState(cue));
  ExpectLevel(Render(300), 0, 300, 0.0f);
}

TEST_P(AudioEngineTest, AsAuthoredStopFadesOverTheRelease) {
  CueHandle cue = Start("Fading");
  Render(64);
  ASSERT_EQ(kOk, engine.Stop(cue, false));
  // No frame has been mixed since the stop, so the fade is still to come and the cue counts as
  // Stopping.
  EXPECT_EQ(kCueStateStopping, engine.GetState(cue));
  std::vector<float> out = Render(200);  // release 1 ms = 48 frames
  EXPECT_LT(out[10], 0.5f);
  // Frame 10 being louder than frame 30 shows a falling level. From frame 48 on the release is
  // over and the output must be exactly silent.
  EXPECT_GT(out[10], out[30]);
  ExpectLevel(out, 48, out.size(), 0.0f);
  EXPECT_EQ(kCueStateStopped, engine.GetState(cue));
}

TEST_P(AudioEngineTest, PauseFreezesAndResumeContinues) {
  CueHandle cue = Start("Ramp");
  Render(40);
  ASSERT_EQ(kOk, engine.Pause(cue, true));
  // The states are bit flags: a paused cue keeps its Playing bit, so comparing with
  // kCueStatePlaying alone would miss it.
  EXPECT_EQ(kCueStatePlaying | kCueStatePaused, engine.GetState(cue));
  ExpectLevel(Render(300), 0, 300, 0.0f);
  ASSERT_EQ(kOk, engine.Pause(cue, false));
  std::vector<float> out = Render(10);
  // The ramp goes on with sample 40, the first one not yet heard. The 300 frames rendered during
  // the pause don't count, so the total is 40 + 10 = 50.
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(audiotest::RampValue(40 + i), out[i]);
  uint64_t played = 0;
  EXPECT_EQ(kOk, engine.GetCuePlayedFrames(cue, &played));
  EXPECT_EQ(50u, played);
}

TEST_P(AudioEngineTest, SelectorVariablePicksTheVariation) {
  struct Case {
    // A value outside the three variations goes to the nearest end: 9 plays the last one and -3
    // the first. A fraction is allowed too, and 2.7 plays the last.
    float index;
    float level;
  } cases[] = {{0, 0.125f}, {1, 0.25f}, {2, 0.5f}, {2.7f, 0.5f}, {9, 0.5f}, {-3, 0.125f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    CueHandle cue = Prepare("Pick");
    uint16_t index = engine.GetVariableIndex(cue, "TrackerIndex");
    ASSERT_NE(kInvalidIndex, index);
    // The variable belongs to this instance and is set between Prepare and Play, which is why the
    // test doesn't use Start.
    ASSERT_EQ(kOk, engine.SetVariable(cue, index, c.index));
    ASSERT_EQ(kOk, engine.Play(cue));
    ExpectLevel(Render(kWaveFrames), 0, kWaveFrames, c.level);
    engine.Destroy(cue);
  }
}

TEST_P(AudioEngineTest, OrderedVariationsTakeTurns) {
  // Each play is a new instance, so the turn has to be remembered outside it. The third play wraps
  // round to the first wave.
  for (float level : {0.125f, 0.25f, 0.125f}) {
    ASSERT_EQ(kOk, engine.PlayCueByName(soundBank, "Ordered"));
    ExpectLevel(Render(kWaveFrames), 0, kWaveFrames, level);
  }
}

TEST_P(AudioEngineTest, LayeredTracksAddUp) {
  Start("Layered");
  // The second track plays the quarter wave at volume 0.5, so the sum is 0.5 + 0.125 = 0.625.
  ExpectLevel(Render(kWaveFrames), 0, kWaveFrames, 0.5f + 0.25f * 0.5f);
}

TEST_P(AudioEngineTest, SilentVariationStopsAtOnce) {
  CueHandle cue = Start("Silent");
  // The cue has no track to wait for, so a single mixed frame is enough to end it.
  Render(1);
  EXPECT_EQ(kCueStateStopped, engine.GetState(cue));
}

TEST_P(AudioEngineTest, AnInstancePlaysOnce) {
  CueHandle cue = Start("Half");
  // An instance can't be started again, neither while it plays nor after it has stopped. Playing
  // the sound once more takes a new instance.
  EXPECT_EQ(kErrInvalidState, engine.Play(cue));
  Render(2 * kWaveFrames);
  EXPECT_EQ(kErrInvalidState, engine.Play(cue));
}

TEST_P(AudioEngineTest, UnknownNamesGiveInvalidIndices) {
  EXPECT_EQ(kInvalidIndex, engine.GetCueIndex(soundBank, "NoSuchCue"));
  EXPECT_EQ(kInvalidIndex, engine.GetCueIndex(soundBank, "half"));  // names are case-sensitive
  EXPECT_EQ(kInvalidIndex, engine.GetCategoryIndex("Nope"));
  EXPECT_EQ(kInvalidIndex, engine.GetGlobalVariableIndex("Nope"));
  CueHandle cue(Prepare("Half"));
  EXPECT_EQ(kInvalidIndex, engine.GetVariableIndex(cue, "TrackerIndex"));
  // The index is out of range for this cue, which must give an error and not a write to some other
  // variable.
  EXPECT_EQ(kErrInvalidVariable, engine.SetVariable(cue, 7, 1.0f));
  // The handle starts out non-zero to show that a failed call clears it, so a caller can't go on
  // with an old value.
  CueHandle none{12345};
  EXPECT_EQ(kErrInvalidCueIndex, engine.PrepareCue(soundBank, kInvalidIndex, &none));
  EXPECT_FALSE(none);
  EXPECT_EQ(kErrInvalidCueIndex, engine.PlayCueByName(soundBank, "NoSuchCue", &none));
  EXPECT_FALSE(none);
  EXPECT_EQ(kErrInvalidCategory, engine.SetCategoryVolume(kInvalidIndex, 1.0f));
}

TEST_P(AudioEngineTest, DestroyedCueHandleIsHarmless) {
  CueHandle cue = Start("LoopForever");
  ASSERT_EQ(kOk, engine.Destroy(cue));
  ExpectLevel(Render(200), 0, 200, 0.0f);
  // GetState has no way to report an error, so a stale handle reads as Stopped, while the calls
  // below return kErrStaleHandle.
  EXPECT_EQ(kCueStateStopped, engine.GetState(cue));
  EXPECT_EQ(kErrStaleHandle, engine.Play(cue));
  EXPECT_EQ(kErrStaleHandle, engine.Stop(cue, true));
  EXPECT_EQ(kErrStaleHandle, engine.Pause(cue, true));
  EXPECT_EQ(kErrStaleHandle, engine.SetVariable(cue, 0, 1.0f));
  EXPECT_EQ(kErrStaleHandle, engine.Destroy(cue));
  EXPECT_EQ(kInvalidIndex, engine.GetVariableIndex(cue, "Volume"));
  // A new instance in the same slot does not answer to the old handle.
  CueHandle fresh = Start("LoopForever");
  EXPECT_NE(fresh, cue);
  EXPECT_EQ(kErrStaleHandle, engine.Stop(cue, true));
  EXPECT_EQ(kCueStatePlaying, engine.GetState(fresh));
  // A null handle has no state bits at all, unlike a stale one, which reads as Stopped.
  EXPECT_EQ(0u, engine.GetState(CueHandle{}));
}

TEST_P(AudioEngineTest, RemovingTheSoundBankStopsAndStalesItsCues) {
  // One cue is playing and the other only prepared, because removing the bank must end both kinds
  // of instance.
  CueHandle playing = Start("LoopForever");
  CueHandle prepared = Prepare("Half");
  ASSERT_EQ(kOk, engine.RemoveSoundBank(soundBank));
  EXPECT_EQ(kCueStateStopped, engine.GetState(playing));
  EXPECT_EQ(kErrStaleHandle, engine.Play(prepared));
  ExpectLevel(Render(300), 0, 300, 0.0f);
  EXPECT_EQ(kInvalidIndex, engine.GetCueIndex(soundBank, "Half"));
  EXPECT_EQ(kErrStaleHandle, engine.RemoveSoundBank(soundBank));
  CueHandle none;
  // The lookup by name already fails, so the index is given directly to reach PrepareCue's own
  // check of the bank handle.
  EXPECT_EQ(kErrStaleHandle, engine.PrepareCue(soundBank, 0, &none));
}

TEST_P(AudioEngineTest, RemovingTheWaveBankStopsItsCuesAndClosesFiles) {
  CueHandle cue = Start("LoopForever");
  Render(10);
  // The bank counts as in use because a cue is playing one of its waves.
  EXPECT_EQ(kWaveBankPrepared | kWaveBankInUse, engine.GetWaveBankState(waveBank));
  // The bank lists seven wave files, but only the one being streamed is open. In memory no file
  // stays open.
  EXPECT_EQ(GetParam() ? 1 : 0, engine.OpenStreamFileCount());
  ASSERT_EQ(kOk, engine.RemoveWaveBank(waveBank));
  EXPECT_EQ(0, engine.OpenStreamFileCount());
  EXPECT_EQ(kCueStateStopped, engine.GetState(cue));
  EXPECT_EQ(0u, engine.GetWaveBankState(waveBank));
  ExpectLevel(Render(300), 0, 300, 0.0f);
  CueHandle none;
  // The sound bank is still loaded and finds the cue's index. It is the missing wave bank that
  // makes PrepareCue refuse.
  EXPECT_EQ(kErrNoWaveBank, engine.PrepareCue(soundBank, engine.GetCueIndex(soundBank, "Half"), &none));
  EXPECT_FALSE(none);
  EXPECT_EQ(kErrStaleHandle, engine.RemoveWaveBank(waveBank));
}

TEST_P(AudioEngineTest, PreparedCueWhoseWaveBankWentCannotPlay) {
  CueHandle cue = Prepare("Half");
  ASSERT_EQ(kOk, engine.RemoveWaveBank(waveBank));
  // The bank was there when the cue was prepared, so Play has to check again and must not rely on
  // what Prepare found.
  EXPECT_EQ(kErrNoWaveBank, engine.Play(cue));
  EXPECT_NE(std::string::npos, LastError().find("'TestWaves' is not loaded")) << LastError();
  EXPECT_EQ(kCueStateStopped, engine.GetState(cue));
  CueHandle none;
  EXPECT_EQ(kErrNoWaveBank, engine.PlayCueByName(soundBank, "Half", &none));
  EXPECT_FALSE(none);
}

TEST_P(AudioEngineTest, FireAndForgetCuesAreReleased) {
  EngineConfig config;
  // With room for two instances, the third of the ten plays below would fail if finished cues kept
  // their slots.
  config.maxCueInstances = 2;
  AudioEngine small;
  SoundBankHandle sounds;
  ASSERT_NO_FATAL_FAILURE(LoadTestBanks(small, config, &sounds));
  std::vector<float> out(2 * kWaveFrames);
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(kOk, small.PlayCueByName(sounds, "Half")) << "play " << i << ": " << LastError();
    ASSERT_EQ(kOk, small.RenderOffline(out.data(), kWaveFrames));
  }
  // Owned instances are not released behind the owner's back.
  CueHandle a, b, c;
  // Passing a handle makes the caller the owner, so the two instances fill both slots and the
  // third play must fail and clear its handle.
  ASSERT_EQ(kOk, small.PlayCue(sounds, 0, &a));
  ASSERT_EQ(kOk, small.PlayCue(sounds, 0, &b));
  EXPECT_EQ(kErrOutOfInstances, small.PlayCue(sounds, 0, &c));
  EXPECT_FALSE(c);
}

TEST_P(AudioEngineTest, VoiceLimitRefusesPlay) {
  EngineConfig config;
  // The limit counts voices, one for each track, so a single Layered cue takes both.
  config.maxVoices = 2;
  AudioEngine small;
  SoundBankHandle sounds;
  ASSERT_NO_FATAL_FAILURE(LoadTestBanks(small, config, &sounds));
  CueHandle layered, extra;
  ASSERT_EQ(kOk, small.PlayCueByName(sounds, "Layered", &layered));  // two voices
  EXPECT_EQ(kErrOutOfInstances, small.PlayCueByName(sounds, "Half", &extra));
  EXPECT_FALSE(extra);
  // Two channels for 200 frames, which is more than the Layered cue needs to finish.
  std::vector<float> out(2 * 2 * kWaveFrames);
  ASSERT_EQ(kOk, small.RenderOffline(out.data(), 2 * kWaveFrames));
  // The voices are free again once the sound has ended, although the test still holds the handle
  // of the Layered cue.
  EXPECT_EQ(kOk, small.PlayCueByName(sounds, "Half", &extra)) << LastError();
}

// ---- without parameters ----

TEST(AudioEngineLifeTest, CallsBeforeInitAndAfterShutdownFailHarmlessly) {
  AudioEngine engine;
  float out[4] = {};
  WaveBankHandle waves;
  SoundBankHandle sounds;
  CueHandle cue;
  EXPECT_EQ(kErrNotInitialized, engine.RenderOffline(out, 2));
  EXPECT_EQ(kErrNotInitialized, engine.LoadWaveBank("Assets/Audio/DemoWaves.xwb", false, &waves));
  EXPECT_EQ(kErrNotInitialized, engine.LoadSoundBank("Assets/Audio/DemoSounds.xsb", &sounds));
  EXPECT_EQ(kErrNotInitialized, engine.PrepareCue(sounds, 0, &cue));
  EXPECT_EQ(kInvalidIndex, engine.GetCategoryIndex("Default"));
  // A made-up handle reads as Stopped even on an engine that was never started.
  EXPECT_EQ(kCueStateStopped, engine.GetState(CueHandle{77}));
  EngineConfig config;
  config.output = OutputMode::Offline;
  ASSERT_EQ(kOk, engine.Init("Assets/Qorvane.xgs", config));
  EXPECT_EQ(kErrAlreadyInitialized, engine.Init("Assets/Qorvane.xgs", config));
  ASSERT_EQ(kOk, engine.LoadWaveBank("Assets/Audio/DemoWaves.xwb", false, &waves)) << LastError();
  ASSERT_EQ(kOk, engine.LoadSoundBank("Assets/Audio/DemoSounds.xsb", &sounds)) << LastError();
  ASSERT_EQ(kOk, engine.PlayCueByName(sounds, "Groove", &cue));
  engine.Shutdown();
  EXPECT_FALSE(engine.IsInitialized());
  // The engine being down is reported before the handle is looked at, so the result is not
  // kErrStaleHandle.
  EXPECT_EQ(kErrNotInitialized, engine.Stop(cue, true));
  EXPECT_EQ(kInvalidIndex, engine.GetCueIndex(sounds, "Groove"));
  // A second life starts clean.
  ASSERT_EQ(kOk, engine.Init("", config));
  // Handles from before the Shutdown must not find anything in the new life.
  EXPECT_EQ(kInvalidIndex, engine.GetCueIndex(sounds, "Groove"));
  EXPECT_EQ(0u, engine.GetMixedFrames());
}

TEST(AudioEngineLifeTest, BuiltInSettingsHaveTheFourCategories) {
  AudioEngine engine;
  EngineConfig config;
  config.output = OutputMode::Offline;
  ASSERT_EQ(kOk, engine.Init("", config));
  for (const char* name : {"Default", "Music", "SFX", "Speech"}) {
    uint16_t index = engine.GetCategoryIndex(name);
    ASSERT_NE(kInvalidIndex, index) << name;
    EXPECT_FLOAT_EQ(1.0f, engine.GetCategoryVolume(index));
  }
  EXPECT_EQ("offline", engine.OutputDescription());
}

TEST(AudioEngineLifeTest, DemoAssetsHaveOneBarLoopsAndAToneTracker) {
  AudioEngine engine;
  EngineConfig config;
  config.output = OutputMode::Offline;
  ASSERT_EQ(kOk, engine.Init("Assets/Qorvane.xgs", config)) << LastError();
  uint16_t level = engine.GetGlobalVariableIndex("MusicIntensity");
  ASSERT_NE(kInvalidIndex, level);
  float value = 0;
  EXPECT_EQ(kOk, engine.GetGlobalVariable(level, &value));
  EXPECT_FLOAT_EQ(1.0f, value);
  WaveBankHandle waves;
  SoundBankHandle sounds;
  ASSERT_EQ(kOk, engine.LoadWaveBank("Assets/Audio/DemoWaves.xwb", false, &waves)) << LastError();
  ASSERT_EQ(kOk, engine.LoadSoundBank("Assets/Audio/DemoSounds.xsb", &sounds)) << LastError();
  for (const char* name : {"Click", "Effect", "Drums", "Bass", "Lead", "Groove", "Tracker"})
    EXPECT_NE(kInvalidIndex, engine.GetCueIndex(sounds, name)) << name;
  // One bar at 120 bpm is 2.0 s: the loop, resampled from 22050 Hz, lasts
  // exactly 96000 frames, in memory and streamed.
  WaveBankHandle streamed;
  ASSERT_EQ(kOk, engine.LoadWaveBank("Assets/Audio/DemoWaves.xwb", true, &streamed)) << LastError();
  for (bool streaming : {false, true}) {
    SCOPED_TRACE(streaming ? "streamed" : "in memory");
    if (streaming) {
      // The sound bank finds its wave bank by name when a cue is played, so the same `sounds`
      // handle now plays from the streamed bank.
      ASSERT_EQ(kOk, engine.RemoveWaveBank(waves));  // the streamed bank of that name remains
    }
    CueHandle drums;
    ASSERT_EQ(kOk, engine.PlayCueByName(sounds, "Drums", &drums));
    std::vector<float> out(2 * 48000);
    float peak = 0;
    // Renders three seconds in steps of one, more than the 2.0 s of the loop, so the cue must have
    // ended by itself.
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(kOk, engine.RenderOffline(out.data(), 48000));
      for (float v : out) peak = std::max(peak, std::abs(v));
    }
    uint64_t played = 0;
    ASSERT_EQ(kOk, engine.GetCuePlayedFrames(drums, &played));
    EXPECT_EQ(96000u, played);
    // The frame count alone would also pass for silence, so the peak shows that the drums were
    // heard.
    EXPECT_GT(peak, 0.3f);
    EXPECT_EQ(kCueStateStopped, engine.GetState(drums));
    engine.Destroy(drums);
  }
  CueHandle tracker;
  ASSERT_EQ(kOk, engine.PrepareCue(sounds, engine.GetCueIndex(sounds, "Tracker"), &tracker));
  uint16_t index = engine.GetVariableIndex(tracker, "TrackerIndex");
  EXPECT_EQ(kOk, engine.SetVariable(tracker, index, 4.0f));
  EXPECT_EQ(kOk, engine.GetVariable(tracker, index, &value));
  EXPECT_FLOAT_EQ(4.0f, value);
  EXPECT_EQ(kOk, engine.Play(tracker));
}

// The engine's own threads: the stream feeder beside a device, or the
// mixer's timer when no device opens. When one can't start, Init fails with
// the reason and leaves no thread behind; the next Init starts cleanly.
TEST(AudioEngineLifeTest, FailedThreadStartLeavesTheEngineDown) {
  struct Case {
    const char* driver;  // SDL's audio driver; a missing one gives no device
    const char* reason;
  } cases[] = {{"dummy", "the stream feeder thread could not start"},
               {"no-such-driver", "no audio device, and the mixer thread could not start"}};
  const char* before = std::getenv("SDL_AUDIODRIVER");
  // A later setenv may invalidate the pointer from getenv, so the text is copied first. After that
  // `before` is only tested for null.
  const std::string saved = before ? before : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    AudioEngine engine;
    // Makes just the next thread start fail, which hits the one thread that Init needs with the
    // given driver.
    platform::sys::RefuseNextThreadStarts(1);
    EXPECT_EQ(kErrFail, engine.Init(""));
    // Clears a refusal that was not used up, which would otherwise hit the second Init or a later
    // test.
    platform::sys::RefuseNextThreadStarts(0);
    EXPECT_NE(std::string::npos, LastError().find(c.reason)) << LastError();
    EXPECT_FALSE(engine.IsInitialized());
    EXPECT_EQ("", engine.OutputDescription());
    // The same object is used again, so anything left over from the failed attempt would show
    // here.
    ASSERT_EQ(kOk, engine.Init("")) << LastError();
    EXPECT_TRUE(engine.IsInitialized());
  }
  // An unset variable and an empty one are different, so the variable is removed when there was
  // none before.
  if (before) {
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
}

TEST(AudioEngineLifeTest, DeviceOutputRunsWithoutASoundCard) {
  AudioEngine engine;
  ASSERT_EQ(kOk, engine.Init("Assets/Qorvane.xgs")) << LastError();
  std::string output = engine.OutputDescription();
  // rfind with position 0 tests whether the text starts with "sdl:". Without a device the engine
  // reports "null" and still mixes on a timer.
  EXPECT_TRUE(output.rfind("sdl:", 0) == 0 || output == "null") << output;
  float scratch[2];
  // Here the engine's own output does the mixing, so a caller can't render frames as well.
  EXPECT_EQ(kErrWrongOutput, engine.RenderOffline(scratch, 1));
  WaveBankHandle waves;
  SoundBankHandle sounds;
  ASSERT_EQ(kOk, engine.LoadWaveBank("Assets/Audio/DemoWaves.xwb", true, &waves)) << LastError();
  ASSERT_EQ(kOk, engine.LoadSoundBank("Assets/Audio/DemoSounds.xsb", &sounds)) << LastError();
  CueHandle click;
  ASSERT_EQ(kOk, engine.PlayCueByName(sounds, "Click", &click));
  // The click lasts 20 ms; the output (device or timer) plays it out.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // This test runs in real time. The loop ends as soon as the cue has stopped, and the deadline
  // turns a stuck output into a failure instead of a hang.
  while (engine.GetState(click) != kCueStateStopped && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(kCueStateStopped, engine.GetState(click));
  EXPECT_GT(engine.GetMixedFrames(), 0u);
  engine.Destroy(click);
  engine.DoWork();
  engine.Shutdown();
  // The click came from a streamed bank that was never removed, so Shutdown itself has to close
  // its files.
  EXPECT_EQ(0, engine.OpenStreamFileCount());
}

}  // namespace
