#pragma once

#include "audio/CueService.h"
#include "audio/Song.h"
#include "audio/SongTypes.h"
#include "core/Singleton.h"
#include "platform/sys/Mutex.h"
#include "platform/sys/Thread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// How a song manager runs; every field has a default for the game.
struct SongManagerOptions {
  int processorCount = 0;                     // 0: the program's processor count
  std::function<double()> clock;              // monotonic seconds; default the system clock
  std::function<void(double seconds)> sleep;  // the song thread's wait; default a real sleep
  std::function<void()> spin;                 // one turn of its wait just before a beat; default a processor pause
  CueService* cues = nullptr;                 // default: the audio manager
};

// The owner of the loaded songs, addressed by index (a removed song leaves
// an empty slot, so other indices stay valid), and of the current song's
// clock. With more than one processor a song thread ticks the current song
// about once a millisecond, at raised priority on the second processor;
// with one, the frame loop calls Tick. The song is never ticked by both.
//
// Threads: every operation but the song thread's tick runs on the main
// thread. The manager's lock guards the song list and the current index and
// is held for each tick; it is always taken before any lock of a song.
//
// DeleteInstance shuts the manager down (when not done already) and deletes it.
class SongManager : public Singleton<SongManager> {
 public:
  explicit SongManager(SongManagerOptions options = {});
  virtual ~SongManager();
  SongManager(const SongManager&) = delete;
  SongManager& operator=(const SongManager&) = delete;

  // The frame's tick, with the real elapsed time. Ignored while the song
  // thread runs and after a threaded shut-down.
  void Tick(float dt);
  bool IsThreaded() const { return m_threaded.load(); }
  bool HasThreadExited() const { return m_exited.load(); }

  // The new song's index, or -1 when the file does not load; then
  // LastLoadError says why, and the console shows it.
  int32_t LoadSong(const std::string& fileName, uint32_t soundBank);
  const std::string& LastLoadError() const { return m_loadError; }
  void RemoveSong(int32_t index);
  // Stops the current song, then makes song `index` current and starts it
  // from its first beat (or resumes it when it is paused and not current).
  // An index without a song only stops the current one.
  void PlaySong(int32_t index);
  // Stops the song thread (and waits for it), then frees every song.
  void Shutdown();

  // ---- forwarded to the current song (or song `index`); neutral without one ----
  void PauseSong();
  void UnpauseSong();
  void StopLayers();
  int32_t AddLayer();
  int32_t RemoveLayer();
  void GoToLayer(int32_t layer);
  void Subscribe(int32_t index, SongEventCallback callback, int32_t kind);
  // Index -1 is the current song.
  BeatState GetBeatState(int32_t index) const;
  float GetBeatProximity(int32_t index) const;
  float GetStepProximity(int32_t id, uint8_t low, uint8_t high) const;
  void RemoveClosestStep(int32_t id, uint8_t low, uint8_t high);
  float GetPastProximity(int32_t id, uint8_t low, uint8_t high) const;
  void PlayTrackerSound(float value);
  SongInfo GetSongInfo(int32_t index) const;
  PhasePosition GetPhasePosition(int32_t index) const;
  std::vector<StepEntry> GetSteps(int32_t id, uint8_t low, uint8_t high) const;
  std::vector<StepEntry> GetStepsSoonerThan(int32_t id, float seconds, uint8_t low, uint8_t high) const;

  // ---- inspection ----
  size_t SongSlotCount() const { return m_songs.size(); }
  int32_t CurrentSongIndex() const { return m_current; }
  Song* GetSong(int32_t index) const;

 private:
  void StartSongThread(int processors);
  void RunSongThread(const std::atomic<bool>& stopRequested);
  // One tick; the clock time at which the current song's next beat falls due.
  double TickFromThread();
  void WaitForNextTick(double beatDue, const std::atomic<bool>& stopRequested);
  // Threaded: brings the current song's clock up to now, so a transport
  // change acts at the moment it is asked for. Manager lock held.
  void CatchUpLocked();
  Song* CurrentSong() const { return GetSong(m_current); }
  CueService* Cues() const;

  SongManagerOptions m_options;
  std::string m_loadError;
  std::vector<std::unique_ptr<Song>> m_songs;
  int32_t m_current = -1;
  mutable platform::sys::Mutex m_lock;  // priority-inheriting, as the song thread may be real-time
  std::atomic<bool> m_threaded{false};
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_exited{false};
  double m_lastTickTime = 0.0;  // the song thread's last tick, manager lock held
  platform::sys::Thread m_thread;
};
