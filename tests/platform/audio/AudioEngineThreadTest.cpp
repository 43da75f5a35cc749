// The cue engine under concurrent use: one thread prepares and plays cues,
// another removes and reloads the banks, and the mixer renders meanwhile.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "AudioTestFiles.h"
#include "platform/audio/AudioEngine.h"

using namespace platform::audio;

namespace {

// Three threads share one engine here: the test's own thread swaps the banks in BankChurner, a
// second runs CuePlayer, and a third pulls frames or idles, depending on the output mode. The
// current bank handles travel between them as raw 64-bit values in atomics, and the stop flag ends
// the two looping threads. CuePlayer can hold a handle that was removed a moment ago, so its
// engine calls may fail and their results go unchecked. The removals and loads must succeed, since
// just one thread at a time makes them.
const char* kSounds = R"(<SoundBank name="S" waveBank="W">
  <Cue name="Short"><Sound wave="short"/></Cue>
  <Cue name="Loop" loop="infinite" release="0.002"><Sound wave="short"/></Cue>
  <Cue name="Pick" variable="TrackerIndex"><Sound wave="short"/><Sound wave="long"/></Cue>
  <Cue name="Both"><Sound><Track wave="short"/><Track wave="long"/></Sound></Cue>
</SoundBank>)";

class AudioEngineThreadTest : public ::testing::TestWithParam<OutputMode> {
 protected:
  void SetUp() override {
    files.Write("short.wav", audiotest::ConstantWav(300, 4000));
    files.Write("long.wav", audiotest::RampWav(3000));
    files.Write("waves.xwb", "<WaveBank name='W'><Wave name='short' file='" + files.Path("short.wav") +
                                 "'/><Wave name='long' file='" + files.Path("long.wav") + "'/></WaveBank>");
    files.Write("sounds.xsb", kSounds);
    EngineConfig config;
    config.output = GetParam();
    config.deviceBufferFrames = 256;
    config.maxVoices = 16;
    config.maxCueInstances = 64;
    ASSERT_EQ(kOk, engine.Init("", config)) << LastError();
    LoadBanks(false);
  }

  // The handles are published after both loads succeed. A failed ASSERT leaves just this function,
  // so the caller runs on with the old values.
  void LoadBanks(bool streaming) {
    WaveBankHandle waves;
    SoundBankHandle sounds;
    ASSERT_EQ(kOk, engine.LoadWaveBank(files.Path("waves.xwb"), streaming, &waves)) << LastError();
    ASSERT_EQ(kOk, engine.LoadSoundBank(files.Path("sounds.xsb"), &sounds)) << LastError();
    waveBank.store(waves.value);
    soundBank.store(sounds.value);
  }

  // Plays, steers and drops cues of whatever sound bank is current.
  void CuePlayer() {
    std::vector<CueHandle> held;
    for (int i = 0; !stop.load(); ++i) {
      // Read once per pass, so that index and cue come from the same bank even if a swap happens
      // in between.
      SoundBankHandle bank{soundBank.load()};
      CueHandle cue;
      static const char* names[] = {"Short", "Loop", "Pick", "Both"};
      uint16_t index = engine.GetCueIndex(bank, names[i % 4]);
      // Passes 1, 2, 4, 5, 7, 8, 10 and 11 of every twelve prepare a cue, which reaches each of
      // the four names twice.
      if (i % 3 == 0) {
        engine.PlayCue(bank, engine.GetCueIndex(bank, "Short"));  // fire and forget
      } else if (Succeeded(engine.PrepareCue(bank, index, &cue))) {
        engine.SetVariable(cue, engine.GetVariableIndex(cue, "TrackerIndex"), static_cast<float>(i % 2));
        engine.SetVariable(cue, engine.GetVariableIndex(cue, "Volume"), 0.5f);
        engine.Play(cue);
        held.push_back(cue);
      }
      // At most seven cues are held before the oldest goes. "Loop" cues have no end of their own,
      // so they need this.
      if (held.size() > 6) {
        CueHandle old = held.front();
        held.erase(held.begin());
        engine.Pause(old, i % 2 == 0);
        engine.Stop(old, i % 4 == 0);
        engine.GetState(old);
        engine.Destroy(old);
      }
      engine.SetCategoryVolume(0, (i % 10) / 10.0f);
      engine.DoWork();
    }
    for (CueHandle cue : held) engine.Destroy(cue);
  }

  // Removes and reloads the banks, alternating in-memory and streamed waves.
  void BankChurner(int rounds) {
    for (int i = 0; i < rounds; ++i) {
      EXPECT_EQ(kOk, engine.RemoveSoundBank(SoundBankHandle{soundBank.load()}));
      EXPECT_EQ(kOk, engine.RemoveWaveBank(WaveBankHandle{waveBank.load()}));
      LoadBanks(i % 2 == 0);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }

  // Declared before the engine, so the folder outlives it on destruction.
  qortest::ScratchFolder files;
  AudioEngine engine;
  std::atomic<uint64_t> waveBank{0};
  std::atomic<uint64_t> soundBank{0};
  std::atomic<bool> stop{false};
};

INSTANTIATE_TEST_SUITE_P(Outputs, AudioEngineThreadTest, ::testing::Values(OutputMode::Offline, OutputMode::Device),
                         [](const auto& info) { return info.param == OutputMode::Offline ? "Offline" : "Device"; });

TEST_P(AudioEngineThreadTest, BanksComeAndGoWhileCuesPlayAndTheMixerRuns) {
  std::thread mixer([this] {
    std::vector<float> out(2 * 256);
    while (!stop.load()) {
      // With a device this thread pulls no frames and just polls the counter.
      if (GetParam() == OutputMode::Offline) {
        EXPECT_EQ(kOk, engine.RenderOffline(out.data(), 256));
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      engine.GetMixedFrames();
    }
  });
  std::thread player([this] { CuePlayer(); });
  BankChurner(60);
  // Both threads must be joined before Shutdown; the player destroys its held cues on its way out.
  stop.store(true);
  player.join();
  mixer.join();

  // Everything still works afterwards, and nothing streams any more.
  BankChurner(1);
  CueHandle cue;
  ASSERT_EQ(kOk, engine.PlayCueByName(SoundBankHandle{soundBank.load()}, "Short", &cue)) << LastError();
  EXPECT_NE(0u, engine.GetState(cue) & (kCueStatePlaying | kCueStateStopped));
  engine.Shutdown();
  // The single extra round has i = 0 and so loaded the waves streamed, which gives Shutdown stream
  // files to close.
  EXPECT_EQ(0, engine.OpenStreamFileCount());
}

}  // namespace
