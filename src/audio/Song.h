#pragma once

#include "audio/CueService.h"
#include "audio/SongTypes.h"
#include "audio/StepLists.h"
#include "platform/sys/Mutex.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

struct SongDefinition;

// One loaded piece of music and the game's clock: its tracks' cues are
// started bar by bar from the active layer, its beats, bars and phases go
// to the subscribers, and its step lists tell the game where the steps are.
//
// Threads: Update runs on the thread that ticks the song; everything else
// runs on the main thread. Load, Unload and Reset must not run while another
// thread is inside Update (the song manager's lock sees to that). The locks
// are always taken in the order steps, clock, layer, events. Subscriber
// callbacks run with the events lock held and must not call back into the song.
class Song {
 public:
  using CueHandle = platform::audio::CueHandle;

  // Which of the four step-list vectors (for inspection).
  enum class StepLists { Upcoming, NextLayer, NextPhaseTemplate, History };

  // Cues are looked up, prepared and played through `cues`; without one the
  // song runs silently.
  explicit Song(CueService* cues = nullptr);
  ~Song();
  Song(const Song&) = delete;
  Song& operator=(const Song&) = delete;

  // ---- life cycle ----
  // Reads the song file (through the XML document cache); its cues come from
  // sound bank `soundBank`. A loaded song is unloaded first. On failure the
  // song is left unloaded with no cue prepared; LastLoadError says why.
  bool Load(const std::string& fileName, uint32_t soundBank);
  // Destroys every cue of the song (running, stopping, prepared, tracker)
  // and resets it. Nothing happens to a song that is not loaded.
  void Unload();
  void Reset();
  bool IsLoaded() const { return m_loaded.load(); }
  const std::string& LastLoadError() const { return m_loadError; }
  // Empty strings and zeros for a song that is not loaded.
  SongInfo GetInfo() const;
  // The tracks, for inspection while nothing ticks the song (the ticking
  // thread writes their play queues and prepared cues).
  const std::vector<SongTrack>& Tracks() const { return m_tracks; }

  // ---- beat clock ----
  void Update(float dt);
  // Kinds 0 to 6; a null callback, another kind or an unloaded song is ignored.
  void Subscribe(SongEventCallback callback, int32_t kind);
  void QueueCommand(int32_t command);
  // Forgets the commands not yet run.
  void DropQueuedCommands();
  // Starts the song (first beat, bar and phase one beat time later), or
  // resumes it where it was paused.
  void PlayOrResume();
  void Pause();
  // Stops every running cue and puts the clock back to the start, not started.
  void StopAllCues();
  void ResetClock();
  void ReleaseStoppedCues();
  BeatState BeatSnapshot() const;
  PhasePosition GetPhasePosition() const;
  // 1 on a beat, falling to 0 half-way between beats; 0 when not loaded.
  float BeatProximity() const;
  // Seconds until the next beat fires; infinite unless the song is running.
  double SecondsToNextBeat() const;
  bool IsStarted() const;
  bool IsPaused() const;
  size_t RunningCueCount() const;

  // ---- layers and steps ----
  // A number at or above the layer count, or negative, goes to the last layer.
  void GoToLayer(int32_t layer);
  uint32_t AddLayer();
  uint32_t RemoveLayer();
  float GetNextStepTime(int32_t id, uint8_t low, uint8_t high) const;
  float GetLastStepTime(int32_t id, uint8_t low, uint8_t high) const;
  float GetStepProximity(int32_t id, uint8_t low, uint8_t high) const;
  float GetPastProximity(int32_t id, uint8_t low, uint8_t high) const;
  void RemoveClosestStep(int32_t id, uint8_t low, uint8_t high);
  std::vector<StepEntry> GetStepsSoonerThan(int32_t id, float seconds, uint8_t low, uint8_t high) const;
  std::vector<StepEntry> GetSteps(int32_t id, uint8_t low, uint8_t high) const;
  // Plays the tracker cue with its "TrackerIndex" variable set to value.
  void PlayTrackerSound(float value);
  std::vector<StepList> CopyStepLists(StepLists which) const;
  uint32_t StepsInPhase() const;

 private:
  // Load
  void InstallDefinition(SongDefinition&& definition, uint32_t soundBank);
  void DestroyAllCues();
  // Cue service helpers; all of them accept a missing service.
  CueHandle Prepare(uint16_t cueIndex, uint32_t soundBank) const;
  uint16_t CueIndexOf(const std::string& name, uint32_t soundBank) const;
  void DestroyCue(CueHandle& cue) const;
  uint32_t CueState(CueHandle cue) const;

  // Update
  void ProcessCommands();
  void ExecuteCommand(int32_t command);
  bool AdvanceClock(float dt);
  void FireDueBeats();
  void StartBar(double overshoot);
  void StartPhase();
  void ScheduleDueTracks();
  bool TrackStartsThisBar(const SongTrack& track) const;
  void StartTrack(uint32_t trackNo);
  void AdvanceDueSteps();
  void HandOverPlayedCues();
  void EmitEvent(int32_t kind);
  void ResetEventCounts();
  void DispatchEvents();
  void PauseCues(bool pause);        // clock lock held
  void RetireRunningCues();          // clock lock held
  void ReleaseStoppedIn(std::vector<CueHandle>& cues);  // clock lock held

  // Layers
  SongShape Shape() const { return SongShape{m_info.beatsPerBar, m_info.barsPerPhase}; }
  uint32_t NextLayerOf(uint32_t layer) const;
  void RebuildTemplate();
  struct StepTiming {
    double stepTime;
    double stepClock;    // since the last step
    double firstStepIn;  // until the front step passes
  };
  // The steps lock and then the clock lock, held for a whole step query.
  struct StepQueryLock {
    explicit StepQueryLock(const Song& song);
    std::lock_guard<platform::sys::Mutex> steps;
    std::lock_guard<platform::sys::Mutex> clock;
  };
  // The *Locked helpers run under a StepQueryLock.
  StepTiming StepTimingLocked() const;
  // The first match's position in the list with this id, or -1.
  long FirstMatchIn(const std::vector<StepList>& lists, int32_t id, uint8_t low, uint8_t high) const;
  float NextStepTimeLocked(int32_t id, uint8_t low, uint8_t high) const;
  float LastStepTimeLocked(int32_t id, uint8_t low, uint8_t high) const;

  CueService* m_cues;
  std::string m_loadError;

  SongInfo m_info;
  std::vector<SongTrack> m_tracks;
  SongLayer m_activeLayer;
  std::vector<SongLayer> m_layers;
  uint32_t m_currentLayer = 0;

  // The clocks run in double so that hours of ticks add no audible drift.
  float m_beatTime = 0.0f;
  float m_stepTime = 0.0f;
  double m_songClock = 0.0;
  double m_barClock = 0.0;
  double m_stepClock = 0.0;
  double m_stepCountdown = 0.0;
  double m_beatCountdown = 0.0;
  uint32_t m_beat = 0;
  uint32_t m_bar = 0;
  uint32_t m_stepsInPhase = 0;
  std::vector<uint32_t> m_dueTracks;

  std::atomic<bool> m_loaded{false};
  bool m_paused = false;
  bool m_started = false;
  // Bumped by every clock reset, so a tick that started cues before a reset
  // on another thread stops them instead of keeping them.
  uint64_t m_resetCount = 0;
  uint64_t m_resetCountAtAdvance = 0;

  std::vector<CueHandle> m_runningCues;   // started, oldest first
  std::vector<CueHandle> m_stoppingCues;  // stopped by the transport, fading out
  std::vector<uint32_t> m_playedTracks;   // tracks started in the current tick
  uint16_t m_trackerCueIndex = 0;
  CueHandle m_trackerCue;                 // main thread only
  uint32_t m_soundBank = 0;

  std::vector<StepList> m_stepLists;
  std::vector<StepList> m_nextLayerStepLists;
  std::vector<StepList> m_nextPhaseTemplate;
  std::vector<StepList> m_stepHistory;

  std::vector<std::vector<SongSubscriber>> m_subscribers;
  std::deque<PendingSongEvent> m_pendingEvents;
  std::deque<int32_t> m_commands;

  // Priority-inheriting: the song thread may run at real-time priority.
  mutable platform::sys::Mutex m_stepsLock;
  mutable platform::sys::Mutex m_clockLock;
  mutable platform::sys::Mutex m_layerLock;
  mutable platform::sys::Mutex m_eventsLock;
};
