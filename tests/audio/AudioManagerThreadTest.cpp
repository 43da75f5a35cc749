/*
 * Runs cue calls on one thread while another removes and reloads the banks those cues come from,
 * so that lookup, preparation and playback overlap with bank changes. A song thread repeats
 * SongTick until the atomic stop flag is set, while the main thread swaps one pair of banks per
 * round and updates the manager. The atomic counter shows at the end that the song thread got cues
 * to play. That thread uses the manager on every pass, so it has to be joined before Shutdown.
 */
#include "audio/AudioManager.h"

#include "AudioManagerFixture.h"
#include "platform/sys/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using audiotest::AudioManagerTest;
using platform::audio::CueHandle;

namespace {

// The manager on the audio device (SDL's dummy driver under test), so the
// mixer and the stream feeder run on their own threads.
class AudioManagerThreadTest : public AudioManagerTest {
 protected:
  platform::audio::EngineConfig Config() const override { return platform::audio::EngineConfig{}; }
};

// What a song's tick does with its cues: look up, prepare, start, steer, end.
int SongTick(CueService& service, uint32_t bankCount) {
  int started = 0;
  std::vector<CueHandle> cues;
  for (uint32_t bank = 0; bank < bankCount; ++bank) {
    // The bank may have gone since its count was read, so both lookups can miss. The invalid index
    // is then passed on, and an empty handle from PrepareCue skips the Play.
    uint16_t index = service.GetCueIndex("Short", bank);
    if (index == platform::audio::kInvalidIndex) index = service.GetCueIndex("Streamed", bank);
    if (CueHandle cue = service.PrepareCue(index, bank)) {
      service.Play(cue);
      cues.push_back(cue);
      ++started;
    }
    if (CueHandle cue = service.PlayCue(index, bank)) cues.push_back(cue);
  }
  for (CueHandle cue : cues) {
    service.SetVariable(cue, service.GetVariableIndex(cue, "Volume"), 0.5f);
    service.Pause(cue, true);
    service.Pause(cue, false);
    // A cue may have ended by now, so Stop depends on the state, but Destroy is called for every
    // handle collected.
    if (service.GetState(cue) & platform::audio::kCueStatePlaying) service.Stop(cue, true);
    service.Destroy(cue);
  }
  return started;
}

}  // namespace

TEST_F(AudioManagerThreadTest, SongThreadPlaysCuesWhileBanksComeAndGo) {
  ASSERT_NE("offline", manager()->GetEngine().OutputDescription());  // a mixer thread runs
  ASSERT_EQ(0, manager()->AddWaveBank(banks.Path("waves.xwb"), false));
  ASSERT_EQ(1, manager()->AddWaveBank(banks.Path("stream.xwb"), true));
  ASSERT_EQ(0, manager()->AddSoundBank(banks.Path("sounds.xsb")));
  ASSERT_EQ(1, manager()->AddSoundBank(banks.Path("streamsounds.xsb")));

  std::atomic<bool> stop{false};
  std::atomic<int> started{0};
  std::thread song([&] {
    while (!stop.load()) {
      started += SongTick(*manager(), static_cast<uint32_t>(manager()->GetSoundBanks().size()));
    }
  });

  // Each round replaces the in-memory or the streamed pair of banks.
  int32_t waveBank[2] = {0, 1};
  int32_t soundBank[2] = {0, 1};
  const char* waveFile[2] = {"waves.xwb", "stream.xwb"};
  const char* soundFile[2] = {"sounds.xsb", "streamsounds.xsb"};
  for (int round = 0; round < 40; ++round) {
    // Even rounds swap pair 0 and odd rounds pair 1, so 40 rounds reload each pair 20 times.
    const int kind = round % 2;
    // Starts a cue just before the banks of this round's kind are removed, so that removal can
    // meet a cue in use.
    manager()->PlayManagedCue(kind ? "Streamed" : "Loop");
    manager()->Update(0.016f);
    EXPECT_TRUE(manager()->RemoveSoundBank(static_cast<uint32_t>(soundBank[kind])));
    EXPECT_TRUE(manager()->RemoveWaveBank(static_cast<uint32_t>(waveBank[kind])));
    // The returned index is kept because the next removal of this kind must name the slot the
    // reload was given.
    waveBank[kind] = manager()->AddWaveBank(banks.Path(waveFile[kind]), kind == 1);
    soundBank[kind] = manager()->AddSoundBank(banks.Path(soundFile[kind]));
    // A negative index cast to uint32_t would become a huge bank number in a later removal, so the
    // loop ends here.
    if (waveBank[kind] < 0 || soundBank[kind] < 0) {
      ADD_FAILURE() << "a bank failed to load again in round " << round;
      break;
    }
    manager()->Update(0.016f);
    platform::sys::sleep_ms(2);
  }
  stop = true;
  song.join();
  EXPECT_GT(started.load(), 0);
  manager()->Shutdown(true);
  EXPECT_EQ(0, manager()->GetEngine().OpenStreamFileCount());
}
