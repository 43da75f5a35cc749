/*
 * Loads a song, hands its cues out to the tracks and tears everything down again. Load unloads the
 * old song, reads the XML into a SongDefinition, and InstallDefinition prepares the cues and moves
 * the definition into the members under the locks. The loaded flag is raised after that, because
 * the clock and transport methods ignore a song without it. Unload has to destroy the cues before
 * Reset, which drops the handles.
 */
#include "audio/Song.h"

#include "audio/SongFile.h"
#include "core/XmlCache.h"

#include <tinyxml.h>

using platform::audio::kInvalidIndex;

Song::Song(CueService* cues) : m_cues(cues) { Reset(); }

Song::~Song() { DestroyAllCues(); }

void Song::Reset() {
  std::lock_guard<platform::sys::Mutex> steps(m_stepsLock);
  std::lock_guard<platform::sys::Mutex> clock(m_clockLock);
  std::lock_guard<platform::sys::Mutex> layer(m_layerLock);
  m_loaded.store(false);
  m_info = SongInfo{};
  m_tracks.clear();
  m_activeLayer = SongLayer{};
  m_layers.clear();
  m_currentLayer = 0;
  m_beatTime = m_stepTime = 0.0f;
  m_songClock = m_barClock = m_stepClock = m_stepCountdown = m_beatCountdown = 0.0;
  m_beat = m_bar = m_stepsInPhase = 0;
  m_dueTracks.clear();
  m_paused = m_started = false;
  // Unload destroys the cues before; here the lists only forget them.
  m_runningCues.clear();
  m_stoppingCues.clear();
  m_playedTracks.clear();
  m_trackerCue = CueHandle{};
  m_trackerCueIndex = 0;
  m_stepLists.clear();
  m_nextLayerStepLists.clear();
  m_nextPhaseTemplate.clear();
  m_stepHistory.clear();
  m_soundBank = 0;
  std::lock_guard<platform::sys::Mutex> events(m_eventsLock);
  // Makes one empty list for each event kind, which EmitEvent indexes by kind. Subscriptions end
  // here, so a subscriber has to subscribe again after each load.
  m_subscribers.assign(kSongEventKindCount, {});
  m_pendingEvents.clear();
  m_commands.clear();
}

bool Song::Load(const std::string& fileName, uint32_t soundBank) {
  Unload();
  m_loadError.clear();
  TiXmlElement* root = nullptr;
  if (GetXmlRoot(fileName, &root) != XML_OK || !root) {
    m_loadError = "the file is missing or not readable as XML";
    return false;
  }
  SongDefinition definition;
  if (!ReadSongDefinition(*root, definition, m_loadError)) return false;
  InstallDefinition(std::move(definition), soundBank);
  m_loaded.store(true);
  GoToLayer(0);
  return true;
}

void Song::InstallDefinition(SongDefinition&& definition, uint32_t soundBank) {
  // The cues are prepared before the locks are taken; nothing ticks an
  // unloaded song.
  const uint16_t trackerIndex = CueIndexOf(definition.trackerCueName, soundBank);
  const CueHandle trackerCue = Prepare(trackerIndex, soundBank);
  // A cue that the bank lacks gives kInvalidIndex and a null handle. The load still succeeds and
  // that track stays silent.
  for (SongTrack& track : definition.tracks) {
    track.soundBank = soundBank;
    track.cueIndex = CueIndexOf(track.cueName, soundBank);
    track.preparedCue = Prepare(track.cueIndex, soundBank);
  }
  std::lock_guard<platform::sys::Mutex> steps(m_stepsLock);
  std::lock_guard<platform::sys::Mutex> clock(m_clockLock);
  std::lock_guard<platform::sys::Mutex> layer(m_layerLock);
  m_soundBank = soundBank;
  m_info = std::move(definition.info);
  m_tracks = std::move(definition.tracks);
  m_layers = std::move(definition.layers);
  m_trackerCueIndex = trackerIndex;
  m_trackerCue = trackerCue;
  // The first beat after the start also starts a bar and a phase.
  m_bar = m_info.barsPerPhase;
  // With 4 beats per bar the first beat raises this to 5, which is at least 4, so StartBar runs
  // and sets it to 0; the bar counter starts the phase in the same way.
  m_beat = m_info.beatsPerBar;
  m_stepsInPhase = 0;
  // At 120 bpm a beat lasts 0.5 s and a step, an eighth of it, 0.0625 s.
  m_beatTime = static_cast<float>(60.0 / static_cast<double>(m_info.bpm));
  m_stepTime = m_beatTime * 0.125f;
  m_beatCountdown = m_stepCountdown = 0.0;
  m_songClock = m_barClock = m_stepClock = 0.0;
}

void Song::Unload() {
  if (!m_loaded.load()) return;
  ReleaseStoppedCues();
  DestroyAllCues();
  Reset();
}

void Song::DestroyAllCues() {
  std::lock_guard<platform::sys::Mutex> clock(m_clockLock);
  for (CueHandle& cue : m_runningCues) DestroyCue(cue);
  for (CueHandle& cue : m_stoppingCues) DestroyCue(cue);
  m_runningCues.clear();
  m_stoppingCues.clear();
  DestroyCue(m_trackerCue);
  // The layer lock guards the tracks and is taken after the clock lock, as the lock order demands.
  std::lock_guard<platform::sys::Mutex> layer(m_layerLock);
  for (SongTrack& track : m_tracks) DestroyCue(track.preparedCue);
}

SongInfo Song::GetInfo() const {
  if (!m_loaded.load()) return SongInfo{"", "", "", "", 0.0f, 0, 0};
  return m_info;
}

Song::CueHandle Song::Prepare(uint16_t cueIndex, uint32_t soundBank) const {
  if (!m_cues || cueIndex == kInvalidIndex) return CueHandle{};
  return m_cues->PrepareCue(cueIndex, soundBank);
}

uint16_t Song::CueIndexOf(const std::string& name, uint32_t soundBank) const {
  return m_cues ? m_cues->GetCueIndex(name, soundBank) : kInvalidIndex;
}

// Clears the caller's handle as well, so a second call on the same variable does nothing.
void Song::DestroyCue(CueHandle& cue) const {
  if (m_cues && cue) m_cues->Destroy(cue);
  cue = CueHandle{};
}

// A null handle or a missing service counts as stopped, which lets ReleaseStoppedIn drop such
// entries.
uint32_t Song::CueState(CueHandle cue) const {
  return m_cues && cue ? m_cues->GetState(cue) : platform::audio::kCueStateStopped;
}
