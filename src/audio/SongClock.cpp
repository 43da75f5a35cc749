// The beat clock of a song: ticks, events, cue scheduling and the transport.
#include "audio/Song.h"

#include "core/BeatEventQueue.h"

#include <algorithm>
#include <cmath>

using platform::audio::kCueStatePaused;
using platform::audio::kCueStatePlaying;
using platform::audio::kCueStateStopped;

namespace {

// A longer tick is a stalled process; the song skips the rest rather than
// firing thousands of beats at once.
constexpr float kMaxTickSeconds = 10.0f;

// NaN, infinite and negative lengths become 0, and 25 s becomes 10 s. A NaN would stay in the
// clocks for good and make each countdown test false, so no beat would fire again.
float SaneTickLength(float dt) {
  if (!std::isfinite(dt) || dt < 0.0f) return 0.0f;
  return std::min(dt, kMaxTickSeconds);
}

}  // namespace

void Song::Update(float dt) {
  if (!m_loaded.load()) return;
  // Commands run first, so a queued stop takes effect before this tick moves the clock. They also
  // run while the song is paused or not started.
  ProcessCommands();
  if (!AdvanceClock(SaneTickLength(dt))) {
    ReleaseStoppedCues();
    return;
  }
  // The events go out first: the cue work after them waits on the audio
  // engine, and the beats should reach the main thread on time.
  DispatchEvents();
  HandOverPlayedCues();
  ReleaseStoppedCues();
}

void Song::ProcessCommands() {
  for (;;) {
    int32_t command = 0;
    {
      // The events lock is held just to take one command. The commands themselves take locks that
      // come earlier in the order, and a stop takes the events lock again, so holding it while
      // they run could deadlock.
      std::lock_guard<platform::sys::Mutex> events(m_eventsLock);
      if (m_commands.empty()) return;
      command = m_commands.front();
      m_commands.pop_front();
    }
    ExecuteCommand(command);
  }
}

void Song::ExecuteCommand(int32_t command) {
  switch (command) {
    case SONG_COMMAND_ADD_LAYER: AddLayer(); break;
    case SONG_COMMAND_REMOVE_LAYER: RemoveLayer(); break;
    case SONG_COMMAND_STOP_ALL_CUES: StopAllCues(); break;
    default: break;
  }
}

bool Song::AdvanceClock(float dt) {
  std::lock_guard<platform::sys::Mutex> steps(m_stepsLock);
  std::lock_guard<platform::sys::Mutex> clock(m_clockLock);
  if (!m_started || m_paused) return false;
  // HandOverPlayedCues compares this with the current count to notice a reset that came between
  // the two.
  m_resetCountAtAdvance = m_resetCount;
  m_songClock += dt;
  m_barClock += dt;
  m_stepClock += dt;
  m_beatCountdown -= dt;
  m_stepCountdown -= dt;
  // Beats go before steps: a new phase zeroes the step count and refills the next-layer lists, and
  // the steps of this tick must count from there.
  FireDueBeats();
  AdvanceDueSteps();
  return true;
}

void Song::FireDueBeats() {
  // A tick longer than a beat fires every beat it covers, in order.
  while (m_beatCountdown <= 0.0) {
    ++m_beat;
    const double overshoot = -m_beatCountdown;
    // Adding the beat time, rather than setting it, keeps the overshoot. With 0.5 s beats and a
    // countdown of -0.6, the first beat leaves -0.1 and the second 0.4, where the loop ends.
    m_beatCountdown += m_beatTime;
    EmitEvent(SONG_EVENT_BEAT);
    // The division rounds down: the event comes on beat 2 of 4 and on beat 1 of 3.
    if (m_beat == m_info.beatsPerBar / 2) EmitEvent(SONG_EVENT_HALF_BAR);
    if (m_beat >= m_info.beatsPerBar) StartBar(overshoot);
  }
}

void Song::StartBar(double overshoot) {
  ++m_bar;
  // The bar began when its beat was due, not when the tick arrived, so its clock starts at the
  // time already past.
  m_barClock = overshoot;
  m_beat = 0;
  EmitEvent(SONG_EVENT_BAR);
  // Held over both calls, since they read the active layer and change the tracks' play queues.
  std::lock_guard<platform::sys::Mutex> layer(m_layerLock);
  if (m_bar >= m_info.barsPerPhase) StartPhase();
  ScheduleDueTracks();
}

void Song::StartPhase() {
  m_bar = 0;
  m_stepsInPhase = 0;
  m_dueTracks.clear();
  for (const LayerTrack& layerTrack : m_activeLayer.tracks) {
    if (layerTrack.playCounts.empty() || layerTrack.trackNo >= m_tracks.size()) continue;
    SongTrack& track = m_tracks[layerTrack.trackNo];
    // The track gets its own copies because ScheduleDueTracks uses them up during the phase; the
    // layer keeps the full queues for the next one.
    track.playCounts = layerTrack.playCounts;
    track.barOffsets = layerTrack.barOffsets;
    m_dueTracks.push_back(layerTrack.trackNo);
  }
  m_nextLayerStepLists = m_nextPhaseTemplate;
  EmitEvent(SONG_EVENT_PHASE);
  // Comes after the beat, bar and phase events, which already carry their counts. With 4 beats and
  // 4 bars, the beat that opens the next phase is number 16 and the one after it number 1.
  ResetEventCounts();
}

// The caller makes sure that there is an offset. Repeats fall on multiples of the bar length
// counted from the phase start, not from the offset: offset 1 with length 2 matches bars 1, 2 and
// 4, but not 3.
bool Song::TrackStartsThisBar(const SongTrack& track) const {
  // Compared as signed 64-bit numbers: a negative offset is before every bar.
  const int64_t offset = track.barOffsets.front();
  const int64_t bar = m_bar;
  if (offset == bar) return true;
  return track.barLength > 0 && m_bar % track.barLength == 0 && bar >= offset;
}

void Song::ScheduleDueTracks() {
  for (uint32_t trackNo : m_dueTracks) {
    SongTrack& track = m_tracks[trackNo];
    // Counts and offsets are used in pairs. With counts {2, 1}, offsets {0, 4} and bar length 1,
    // the track starts in bars 0 and 1, then the first pair is dropped and the second starts it in
    // bar 4.
    while (!track.playCounts.empty() && track.playCounts.front() == 0) {
      track.playCounts.pop_front();
      if (!track.barOffsets.empty()) track.barOffsets.pop_front();
    }
    if (track.playCounts.empty() || track.barOffsets.empty() || !TrackStartsThisBar(track)) continue;
    // Only a count above zero is lowered, so a negative one does not run out within the phase.
    if (track.playCounts.front() > 0) --track.playCounts.front();
    StartTrack(trackNo);
  }
}

void Song::StartTrack(uint32_t trackNo) {
  // Due twice in one tick (after a stall): the instance started for the
  // earlier bar is the one that sounds now; a second start would find the
  // same, already playing instance.
  if (std::find(m_playedTracks.begin(), m_playedTracks.end(), trackNo) != m_playedTracks.end()) return;
  const CueHandle cue = m_tracks[trackNo].preparedCue;
  if (cue && m_cues) m_cues->Play(cue);
  // A track without a prepared cue is noted too, so that HandOverPlayedCues tries again to prepare
  // one.
  m_playedTracks.push_back(trackNo);
}

void Song::AdvanceDueSteps() {
  const size_t stepsPerPhase = Shape().StepsPerPhase();
  while (m_stepCountdown <= 0.0) {
    ++m_stepsInPhase;
    const double overshoot = -m_stepCountdown;
    // The next step is due from when this one should have passed: with 0.0625 s steps and an
    // overshoot of 0.01 s, 0.0525 s remain.
    m_stepCountdown = m_stepTime - overshoot;
    m_stepClock = overshoot;
    AdvanceStepLists(m_stepLists, m_stepHistory, stepsPerPhase);
    AdvanceStepListsWithoutHistory(m_nextLayerStepLists, stepsPerPhase);
  }
}

// The started cues join the running list and their tracks get fresh
// instances, prepared outside the clock and step locks.
void Song::HandOverPlayedCues() {
  for (uint32_t trackNo : m_playedTracks) {
    SongTrack& track = m_tracks[trackNo];
    if (const CueHandle cue = track.preparedCue) {
      std::lock_guard<platform::sys::Mutex> clock(m_clockLock);
      // The clock was reset after this tick started the cue. The reset could not retire it, as it
      // was not yet in the running list, so it is stopped here.
      if (m_resetCount != m_resetCountAtAdvance) {
        if (m_cues) m_cues->Stop(cue, false);
        m_stoppingCues.push_back(cue);
      } else {
        m_runningCues.push_back(cue);
        // A pause since the clock advanced reached just the cues then in the running list; this
        // one has to be paused separately.
        if (m_paused && m_cues) m_cues->Pause(cue, true);
      }
    }
    // The old handle now belongs to the running or stopping list, so it is replaced without being
    // destroyed.
    track.preparedCue = Prepare(track.cueIndex, track.soundBank);
  }
  m_playedTracks.clear();
}

void Song::EmitEvent(int32_t kind) {
  std::lock_guard<platform::sys::Mutex> events(m_eventsLock);
  for (SongSubscriber& subscriber : m_subscribers[static_cast<size_t>(kind)]) {
    ++subscriber.count;
    // The event is queued with its count, not delivered, because the steps and clock locks are
    // held here. DispatchEvents calls the subscribers after AdvanceClock has released them.
    m_pendingEvents.push_back(PendingSongEvent{subscriber.callback, kind, subscriber.count});
  }
}

void Song::ResetEventCounts() {
  std::lock_guard<platform::sys::Mutex> events(m_eventsLock);
  for (std::vector<SongSubscriber>& list : m_subscribers) {
    for (SongSubscriber& subscriber : list) subscriber.count = 0;
  }
}

void Song::DispatchEvents() {
  std::lock_guard<platform::sys::Mutex> events(m_eventsLock);
  while (!m_pendingEvents.empty()) {
    // Copied, since the pop destroys the queued element before the callback runs.
    const PendingSongEvent event = m_pendingEvents.front();
    m_pendingEvents.pop_front();
    event.callback(event.kind, event.count);
  }
}

void Song::Subscribe(SongEventCallback callback, int32_t kind) {
  if (!callback || !m_loaded.load() || kind < 0 || kind >= kSongEventKindCount) return;
  std::lock_guard<platform::sys::Mutex> events(m_eventsLock);
  m_subscribers[static_cast<size_t>(kind)].push_back(SongSubscriber{callback, kind, 0});
}

void Song::QueueCommand(int32_t command) {
  if (!m_loaded.load()) return;
  std::lock_guard<platform::sys::Mutex> events(m_eventsLock);
  m_commands.push_back(command);
}

void Song::DropQueuedCommands() {
  std::lock_guard<platform::sys::Mutex> events(m_eventsLock);
  m_commands.clear();
}

void Song::ReleaseStoppedCues() {
  std::lock_guard<platform::sys::Mutex> clock(m_clockLock);
  ReleaseStoppedIn(m_runningCues);
  ReleaseStoppedIn(m_stoppingCues);
}

void Song::ReleaseStoppedIn(std::vector<CueHandle>& cues) {
  auto stopped = [this](CueHandle& cue) {
    if (!(CueState(cue) & kCueStateStopped)) return false;
    DestroyCue(cue);
    return true;
  };
  cues.erase(std::remove_if(cues.begin(), cues.end(), stopped), cues.end());
}

void Song::PauseCues(bool pause) {
  if (!m_cues) return;
  // Cues in the stopping list are left out and go on fading through a pause.
  for (CueHandle cue : m_runningCues) {
    if (CueState(cue) & (kCueStatePlaying | kCueStatePaused)) m_cues->Pause(cue, pause);
  }
}

void Song::RetireRunningCues() {
  // Playing cues stop as authored and are destroyed once silent; paused ones
  // have nothing left to sound and go at once.
  for (CueHandle& cue : m_runningCues) {
    if (m_paused || !m_cues) {
      DestroyCue(cue);
      continue;
    }
    m_cues->Stop(cue, false);
    m_stoppingCues.push_back(cue);
  }
  m_runningCues.clear();
}

void Song::PlayOrResume() {
  if (!m_loaded.load()) return;
  std::lock_guard<platform::sys::Mutex> clock(m_clockLock);
  if (m_paused) {
    PauseCues(false);
    m_paused = false;
  } else if (!m_started) {
    m_stepsInPhase = 0;
    m_beatCountdown = m_beatTime;
    // Both countdowns start at one beat time, so the first step falls together with the first
    // beat.
    m_stepCountdown = m_beatTime;
    m_started = true;
  }
}

void Song::Pause() {
  if (!m_loaded.load()) return;
  std::lock_guard<platform::sys::Mutex> clock(m_clockLock);
  if (!m_started || m_paused) return;
  PauseCues(true);
  m_paused = true;
}

void Song::StopAllCues() {
  if (!m_loaded.load()) return;
  {
    std::lock_guard<platform::sys::Mutex> clock(m_clockLock);
    if (!m_started) return;
    // Cleared before the reset so that a tick in between does not advance the clock. The clock
    // lock is then released, because ResetClock has to take the steps lock first.
    m_started = false;
  }
  ResetClock();
}

void Song::ResetClock() {
  if (!m_loaded.load()) return;
  {
    std::lock_guard<platform::sys::Mutex> steps(m_stepsLock);
    std::lock_guard<platform::sys::Mutex> clock(m_clockLock);
    std::lock_guard<platform::sys::Mutex> layer(m_layerLock);
    m_beatCountdown = m_stepCountdown = m_beatTime;
    m_stepsInPhase = 0;
    m_songClock = m_barClock = m_stepClock = 0.0;
    m_beat = m_info.beatsPerBar;
    m_bar = m_info.barsPerPhase;
    m_activeLayer = SongLayer{};
    m_dueTracks.clear();
    // Has to run before m_paused is cleared, as that flag decides whether the cues are destroyed
    // at once or left to fade. m_started is not changed here, so a running song goes on from the
    // start.
    RetireRunningCues();
    m_paused = false;
    ++m_resetCount;
    m_stepLists.clear();
    m_nextLayerStepLists.clear();
    m_nextPhaseTemplate.clear();
    m_stepHistory.clear();
    // As after a fresh load, the first phase counts its events from 1.
    ResetEventCounts();
  }
  GoToLayer(0);
}

BeatState Song::BeatSnapshot() const {
  if (!m_loaded.load()) return BeatState{};
  std::lock_guard<platform::sys::Mutex> clock(m_clockLock);
  BeatState state;
  state.beatCountdown = static_cast<float>(m_beatCountdown);
  state.songClock = static_cast<float>(m_songClock);
  state.barClock = static_cast<float>(m_barClock);
  state.beatTime = m_beatTime;
  state.beat = m_beat;
  state.bar = m_bar;
  state.layer = m_currentLayer;
  return state;
}

PhasePosition Song::GetPhasePosition() const {
  if (!m_loaded.load()) return PhasePosition{};
  std::lock_guard<platform::sys::Mutex> clock(m_clockLock);
  return PhasePosition{m_info.beatsPerBar, m_info.barsPerPhase, m_beat, m_bar};
}

float Song::BeatProximity() const {
  if (!m_loaded.load()) return 0.0f;
  std::lock_guard<platform::sys::Mutex> clock(m_clockLock);
  const double half = m_beatTime * 0.5;
  const double countdown = m_beatCountdown;
  // With 0.5 s beats, half is 0.25. A countdown of 0.1 gives 0.6 ahead of the beat, 0.4 gives 0.6
  // after it, and 0.25 gives 0.
  if (countdown <= half) return static_cast<float>(1.0 - countdown / half);
  return static_cast<float>(1.0 - std::fabs(m_beatTime - countdown) / half);
}

double Song::SecondsToNextBeat() const {
  if (!m_loaded.load()) return HUGE_VAL;
  std::lock_guard<platform::sys::Mutex> clock(m_clockLock);
  // The countdown is as of the last tick; time passed since then is not taken off.
  return m_started && !m_paused ? m_beatCountdown : HUGE_VAL;
}

bool Song::IsStarted() const {
  std::lock_guard<platform::sys::Mutex> clock(m_clockLock);
  // Stays true while the song is paused.
  return m_started;
}

bool Song::IsPaused() const {
  std::lock_guard<platform::sys::Mutex> clock(m_clockLock);
  return m_paused;
}

size_t Song::RunningCueCount() const {
  std::lock_guard<platform::sys::Mutex> clock(m_clockLock);
  // Cues that are still fading out count as well.
  return m_runningCues.size() + m_stoppingCues.size();
}

uint32_t Song::StepsInPhase() const {
  std::lock_guard<platform::sys::Mutex> clock(m_clockLock);
  return m_stepsInPhase;
}
