#include "audio/SongManager.h"

#include "audio/AudioManager.h"
#include "core/DebugConsole.h"
#include "core/ProgramState.h"
#include "platform/sys/Clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>
#include <thread>

namespace {

// The song thread waits at most this long between ticks, and less when a
// beat falls due sooner: then it sleeps until shortly before the beat and
// spins until just after it. A processor woken from idle can take a
// millisecond or more to run the thread, so the last stretch is spent awake,
// and the beat is posted close to its time. It spins rather than yields: on
// a busy processor a yield hands over a whole time slice, several
// milliseconds, while a thread woken from sleep runs at once.
constexpr double kTickPeriod = 0.001;
constexpr double kAwakeBeforeTheBeat = 0.0003;
constexpr double kPastTheBeat = 0.00001;

void SleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

}  // namespace

SongManager::SongManager(SongManagerOptions options) : m_options(std::move(options)) {
  if (!m_options.clock) m_options.clock = [] { return platform::sys::NowSeconds(); };
  if (!m_options.sleep) m_options.sleep = SleepFor;
  if (!m_options.spin) m_options.spin = platform::sys::SpinPause;
  const int processors = m_options.processorCount > 0 ? m_options.processorCount : ProgramProcessorCount();
  if (processors > 1) StartSongThread(processors);
}

SongManager::~SongManager() { Shutdown(); }

CueService* SongManager::Cues() const { return m_options.cues ? m_options.cues : AudioManager::GetInstance(); }

void SongManager::StartSongThread(int processors) {
  ConsolePrint("Detected " + std::to_string(processors) + " processors...Initializing threaded SongManager...");
  m_threaded.store(true);
  try {
    m_thread.Start([this](const std::atomic<bool>& stopRequested) { RunSongThread(stopRequested); });
  } catch (const std::system_error&) {
    m_threaded.store(false);
    ConsolePrint("The song thread could not be started; the frame loop ticks the song");
    return;
  }
  m_thread.SetPriority(platform::sys::ThreadPriority::AboveNormal);
  m_thread.PinToAllowedCpu(1);
}

void SongManager::RunSongThread(const std::atomic<bool>& stopRequested) {
  m_exited.store(false);
  platform::sys::UseFinestTimerSlack();
  {
    std::lock_guard<platform::sys::Mutex> lock(m_lock);
    m_lastTickTime = m_options.clock();
  }
  while (!stopRequested.load() && !m_stop.load()) WaitForNextTick(TickFromThread(), stopRequested);
  m_exited.store(true);
}

double SongManager::TickFromThread() {
  std::lock_guard<platform::sys::Mutex> lock(m_lock);
  CatchUpLocked();
  const Song* song = CurrentSong();
  return m_lastTickTime + (song ? song->SecondsToNextBeat() : HUGE_VAL);
}

void SongManager::WaitForNextTick(double beatDue, const std::atomic<bool>& stopRequested) {
  const double tickAt = beatDue + kPastTheBeat;
  const double sleep = tickAt - m_options.clock() - kAwakeBeforeTheBeat;
  if (sleep >= kTickPeriod) {
    m_options.sleep(kTickPeriod);
    return;
  }
  if (sleep > 0.0) m_options.sleep(sleep);
  while (m_options.clock() < tickAt && !stopRequested.load() && !m_stop.load()) m_options.spin();
}

void SongManager::CatchUpLocked() {
  if (!m_threaded.load()) return;
  const double now = m_options.clock();
  const double dt = now - m_lastTickTime;
  m_lastTickTime = now;
  if (Song* song = CurrentSong()) song->Update(static_cast<float>(dt));
}

void SongManager::Tick(float dt) {
  if (m_threaded.load() || m_stop.load()) return;
  std::lock_guard<platform::sys::Mutex> lock(m_lock);
  if (Song* song = CurrentSong()) song->Update(dt);
}

int32_t SongManager::LoadSong(const std::string& fileName, uint32_t soundBank) {
  // Loading reads the file and prepares cues; the song thread keeps ticking
  // the current song meanwhile, as the new song is not in the list yet.
  auto song = std::make_unique<Song>(Cues());
  const bool loaded = song->Load(fileName, soundBank);
  m_loadError = song->LastLoadError();
  if (!loaded) {
    ConsolePrint("SongManager: cannot load the song '" + fileName + "': " + m_loadError);
    return -1;
  }
  std::lock_guard<platform::sys::Mutex> lock(m_lock);
  m_songs.push_back(std::move(song));
  return static_cast<int32_t>(m_songs.size() - 1);
}

void SongManager::RemoveSong(int32_t index) {
  std::unique_ptr<Song> removed;
  {
    std::lock_guard<platform::sys::Mutex> lock(m_lock);
    if (!GetSong(index)) return;
    removed = std::move(m_songs[static_cast<size_t>(index)]);
  }
  // Out of the list, no tick can reach it any more.
  removed->Unload();
}

void SongManager::PlaySong(int32_t index) {
  // One hold of the lock across stop and start: no tick runs in between, so
  // none can start a cue after the stop.
  std::lock_guard<platform::sys::Mutex> lock(m_lock);
  CatchUpLocked();
  // The current song stops here and now. What was queued for it (a stop of
  // its layers, a layer to add) belonged to the run that ends, and must not
  // reach the song when it is played again.
  if (Song* current = CurrentSong()) {
    current->DropQueuedCommands();
    current->StopAllCues();
  }
  if (index < 0 || static_cast<size_t>(index) >= m_songs.size()) return;
  m_current = index;
  if (Song* song = CurrentSong()) song->PlayOrResume();
}

void SongManager::Shutdown() {
  if (m_threaded.load()) {
    m_stop.store(true);
    m_thread.RequestStop();
    m_thread.Join();
    m_threaded.store(false);
  }
  // The thread has ended: nothing ticks the songs while they are freed.
  std::lock_guard<platform::sys::Mutex> lock(m_lock);
  while (!m_songs.empty()) {
    if (m_songs.back()) m_songs.back()->Unload();
    m_songs.pop_back();
  }
  m_current = -1;
}

Song* SongManager::GetSong(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_songs.size()) return nullptr;
  return m_songs[static_cast<size_t>(index)].get();
}

void SongManager::PauseSong() {
  std::lock_guard<platform::sys::Mutex> lock(m_lock);
  CatchUpLocked();
  if (Song* song = CurrentSong()) song->Pause();
}

void SongManager::UnpauseSong() {
  std::lock_guard<platform::sys::Mutex> lock(m_lock);
  CatchUpLocked();
  if (Song* song = CurrentSong()) song->PlayOrResume();
}

void SongManager::StopLayers() {
  if (Song* song = CurrentSong()) song->QueueCommand(SONG_COMMAND_STOP_ALL_CUES);
}

int32_t SongManager::AddLayer() {
  if (Song* song = CurrentSong()) song->QueueCommand(SONG_COMMAND_ADD_LAYER);
  return 0;
}

int32_t SongManager::RemoveLayer() {
  Song* song = CurrentSong();
  return song ? static_cast<int32_t>(song->RemoveLayer()) : 0;
}

void SongManager::GoToLayer(int32_t layer) {
  if (Song* song = CurrentSong()) song->GoToLayer(layer);
}

void SongManager::Subscribe(int32_t index, SongEventCallback callback, int32_t kind) {
  if (Song* song = GetSong(index)) song->Subscribe(callback, kind);
}

BeatState SongManager::GetBeatState(int32_t index) const {
  const Song* song = index == -1 ? CurrentSong() : GetSong(index);
  return song ? song->BeatSnapshot() : BeatState{};
}

float SongManager::GetBeatProximity(int32_t index) const {
  const Song* song = GetSong(index);
  return song ? song->BeatProximity() : 0.0f;
}

float SongManager::GetStepProximity(int32_t id, uint8_t low, uint8_t high) const {
  const Song* song = CurrentSong();
  return song ? song->GetStepProximity(id, low, high) : 0.0f;
}

void SongManager::RemoveClosestStep(int32_t id, uint8_t low, uint8_t high) {
  if (Song* song = CurrentSong()) song->RemoveClosestStep(id, low, high);
}

float SongManager::GetPastProximity(int32_t id, uint8_t low, uint8_t high) const {
  const Song* song = CurrentSong();
  return song ? song->GetPastProximity(id, low, high) : -1.0f;
}

void SongManager::PlayTrackerSound(float value) {
  if (Song* song = CurrentSong()) song->PlayTrackerSound(value);
}

SongInfo SongManager::GetSongInfo(int32_t index) const {
  const Song* song = GetSong(index);
  return song ? song->GetInfo() : SongInfo{"", "", "", "", 0.0f, 0, 0};
}

PhasePosition SongManager::GetPhasePosition(int32_t index) const {
  const Song* song = GetSong(index);
  return song ? song->GetPhasePosition() : PhasePosition{};
}

std::vector<StepEntry> SongManager::GetSteps(int32_t id, uint8_t low, uint8_t high) const {
  const Song* song = CurrentSong();
  return song ? song->GetSteps(id, low, high) : std::vector<StepEntry>{};
}

std::vector<StepEntry> SongManager::GetStepsSoonerThan(int32_t id, float seconds, uint8_t low, uint8_t high) const {
  const Song* song = CurrentSong();
  return song ? song->GetStepsSoonerThan(id, seconds, low, high) : std::vector<StepEntry>{};
}
