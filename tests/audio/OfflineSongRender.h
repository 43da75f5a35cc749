#pragma once

// Songs on the real cue engine, rendered offline through the audio manager:
// the song is ticked once per mixer block, as a frame would.

#include "audio/AudioManager.h"
#include "audio/SongManager.h"
#include "core/XmlCache.h"
#include "Factory/ComponentManager.h"
#include "Factory/StandardComponentFactory.h"
#include "platform/audio/AudioTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace songtest {

constexpr uint32_t kBlock = 1024;
constexpr uint64_t kRate = 48000;

// Forwards to the audio manager and remembers which cue each started
// instance belongs to.
class RecordingCues : public CueService {
 public:
  explicit RecordingCues(CueService& inner) : m_inner(inner) {}
  uint16_t GetCueIndex(const std::string& name, uint32_t bank) override {
    uint16_t index = m_inner.GetCueIndex(name, bank);
    m_names[index] = name;
    return index;
  }
  CueHandle PrepareCue(uint16_t index, uint32_t bank) override {
    CueHandle cue = m_inner.PrepareCue(index, bank);
    m_cueNames[cue.value] = m_names[index];
    return cue;
  }
  CueHandle PlayCue(uint16_t index, uint32_t bank) override { return m_inner.PlayCue(index, bank); }
  void Play(CueHandle cue) override {
    m_inner.Play(cue);
    started.push_back(Start{m_cueNames[cue.value], cue, kUnknown});
  }
  void Stop(CueHandle cue, bool immediate) override { m_inner.Stop(cue, immediate); }
  void Pause(CueHandle cue, bool pause) override { m_inner.Pause(cue, pause); }
  void Destroy(CueHandle cue) override { m_inner.Destroy(cue); }
  uint32_t GetState(CueHandle cue) override { return m_inner.GetState(cue); }
  uint16_t GetVariableIndex(CueHandle cue, const std::string& name) override {
    return m_inner.GetVariableIndex(cue, name);
  }
  void SetVariable(CueHandle cue, uint16_t index, float value) override { m_inner.SetVariable(cue, index, value); }

  // The engine frame each started instance began on, read while it lives.
  void ReadStartFrames(const platform::audio::AudioEngine& engine) {
    for (Start& start : started) {
      if (start.frame == kUnknown) engine.GetCueStartFrame(start.cue, &start.frame);
    }
  }

  static constexpr uint64_t kUnknown = ~uint64_t{0};
  struct Start {
    std::string name;
    CueHandle cue;
    uint64_t frame;
  };
  std::vector<Start> started;  // in play order

 private:
  CueService& m_inner;
  std::map<uint16_t, std::string> m_names;
  std::map<uint64_t, std::string> m_cueNames;
};

// The audio manager on the offline engine with the game's global settings
// and the given banks (wave bank 0, sound bank 0), and a song manager
// without a song thread whose cues go through RecordingCues.
class OfflineSongTest : public ::testing::Test {
 protected:
  void StartAudio(const std::string& waveBank, const std::string& soundBank) {
    ComponentManager::DeleteInstance();
    ComponentManager::CreateInstance()->Init(std::make_unique<StandardComponentFactory>());
    platform::audio::EngineConfig config;
    config.output = platform::audio::OutputMode::Offline;
    ASSERT_EQ(0, audio()->Init("Assets/Qorvane.xgs", config));
    ASSERT_EQ(0, audio()->AddWaveBank(waveBank, false));
    ASSERT_EQ(0, audio()->AddSoundBank(soundBank));
    SongManagerOptions options;
    options.processorCount = 1;  // the test ticks, once per block
    options.cues = &cues;
    songs = std::make_unique<SongManager>(options);
  }
  void TearDown() override {
    songs.reset();
    audio()->Shutdown(true);
    AudioManager::DeleteInstance();
    ComponentManager::GetInstance()->DestroyAll();
    ComponentManager::DeleteInstance();
    FreeXmlDocuments();
  }
  static AudioManager* audio() { return AudioManager::GetInstance(); }

  // Renders `blocks` mixer blocks, ticking the song after each; returns the
  // left channel.
  std::vector<float> Run(int blocks) {
    std::vector<float> left;
    std::vector<float> block(kBlock * 2);
    for (int i = 0; i < blocks; ++i) {
      EXPECT_EQ(platform::audio::kOk, audio()->GetEngine().RenderOffline(block.data(), kBlock));
      for (uint32_t f = 0; f < kBlock; ++f) left.push_back(block[2 * f]);
      cues.ReadStartFrames(audio()->GetEngine());
      songs->Tick(static_cast<float>(kBlock) / kRate);
      audio()->Update(static_cast<float>(kBlock) / kRate);
    }
    return left;
  }

  RecordingCues cues{*AudioManager::CreateInstance()};
  std::unique_ptr<SongManager> songs;
};

// Frames at which the signal rises out of at least 20 ms of near silence.
inline std::vector<uint64_t> Onsets(const std::vector<float>& signal, float threshold) {
  std::vector<uint64_t> onsets;
  uint64_t quiet = 0;
  for (uint64_t i = 0; i < signal.size(); ++i) {
    if (std::fabs(signal[i]) < threshold) {
      ++quiet;
      continue;
    }
    if (quiet >= kRate / 50) onsets.push_back(i);
    quiet = 0;
  }
  return onsets;
}

// With QOR_TEST_SOUNDS naming a folder, the signal is kept there as a mono
// float WAV named `name`, to listen to.
inline void KeepSound(const std::string& name, const std::vector<float>& signal) {
  const char* folder = std::getenv("QOR_TEST_SOUNDS");
  if (!folder) return;
  std::ofstream(std::string(folder) + "/" + name + ".wav", std::ios::binary)
      << audiotest::FloatWavBytes(signal, 1, static_cast<int>(kRate));
}

}  // namespace songtest
