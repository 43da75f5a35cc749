#pragma once

#include "ScriptFixture.h"

#include "audio/AudioManager.h"
#include "audio/AudioManagerFixture.h"
#include "audio/SongManager.h"

#include <string>

namespace qortest {

// The script host with the audio manager on the offline engine and a song
// manager without a song thread, so each test ticks the song itself.
class AudioScriptTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    SetProgramProcessorCount(1);
    SongManager::DeleteInstance();
    SongManager::CreateInstance();
    AudioManager::CreateInstance();
    ASSERT_EQ(0, audio()->Init(SettingsFile(), audiotest::OfflineConfig()));
    ASSERT_FALSE(songs()->IsThreaded());
  }

  void TearDown() override {
    SongManager::DeleteInstance();
    if (audio()) audio()->Shutdown(true);
    AudioManager::DeleteInstance();
    SetProgramProcessorCount(0);
    ScriptTest::TearDown();
  }

  // The global settings the engine starts with; empty: the built-in ones.
  virtual std::string SettingsFile() { return ""; }

  static AudioManager* audio() { return AudioManager::GetInstance(); }
  static SongManager* songs() { return SongManager::GetInstance(); }
};

}  // namespace qortest
