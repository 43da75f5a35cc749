// Layer changes, step queries and the tracker sound of a song.
#include "audio/Song.h"

#include <algorithm>

namespace {

// Stands for "no such step" in the time queries. It is handed on unchanged, so comparing it with
// == is exact.
constexpr float kNoStep = -1.0f;

// Zeroes the entries but keeps the length, so positions in the list still mean the same times.
void ClearStepList(StepList& list) {
  for (uint8_t& value : list.values) value = 0;
  for (int32_t& kind : list.kinds) kind = 0;
}

void ClearFirstMatch(StepList* list, uint8_t low, uint8_t high) {
  if (!list) return;
  // FirstMatchingStep gives a negative index when nothing matches; it must be tested before the
  // cast to size_t.
  long at = FirstMatchingStep(list->values, low, high);
  if (at >= 0) list->values[static_cast<size_t>(at)] = 0;
}

}  // namespace

uint32_t Song::NextLayerOf(uint32_t layer) const {
  // The top layer is its own successor: with three layers, 0 gives 1, 1 gives 2 and 2 gives 2. The
  // result is thus a valid index whenever the current layer is one.
  return layer + 1 < m_layers.size() ? layer + 1 : layer;
}

// Merges a whole phase of the current layer with one of the layer after it. Callers hold the
// locks, have checked that there is a layer, and have already set m_currentLayer.
void Song::RebuildTemplate() {
  const SongShape shape = Shape();
  m_nextPhaseTemplate = MergeStepLists(BuildPhaseSteps(m_layers[m_currentLayer], m_tracks, shape),
                                       BuildPhaseSteps(m_layers[NextLayerOf(m_currentLayer)], m_tracks, shape));
}

void Song::GoToLayer(int32_t layer) {
  if (!m_loaded.load()) return;
  // Steps, then clock, then layers: AddLayer and RemoveLayer take the locks in this same order,
  // and the step queries take the first two likewise. Another order could deadlock.
  std::lock_guard<platform::sys::Mutex> steps(m_stepsLock);
  std::lock_guard<platform::sys::Mutex> clock(m_clockLock);
  std::lock_guard<platform::sys::Mutex> layers(m_layerLock);
  if (m_layers.empty()) return;
  // Negative numbers read as large unsigned ones, so they too reach the top.
  const uint32_t target = std::min<uint32_t>(static_cast<uint32_t>(layer), static_cast<uint32_t>(m_layers.size() - 1));
  const SongShape shape = Shape();
  m_currentLayer = target;
  // m_activeLayer must still be the layer being left here, as the lists are built from the old
  // layer to the new one. It is replaced just after.
  m_stepLists = BuildLayerSteps(m_activeLayer, m_layers[target], m_stepsInPhase, m_tracks, shape);
  m_activeLayer = m_layers[target];
  m_nextLayerStepLists =
      BuildLayerSteps(m_activeLayer, m_layers[NextLayerOf(target)], m_stepsInPhase, m_tracks, shape);
  RebuildTemplate();
}

uint32_t Song::AddLayer() {
  if (!m_loaded.load()) return 0;
  std::lock_guard<platform::sys::Mutex> steps(m_stepsLock);
  std::lock_guard<platform::sys::Mutex> clock(m_clockLock);
  std::lock_guard<platform::sys::Mutex> layers(m_layerLock);
  if (m_layers.empty()) return 0;
  // At the top layer the number stays as it is, and that number is returned.
  if (m_currentLayer + 1 < m_layers.size()) ++m_currentLayer;
  // The lists for the next layer were prepared in advance, so they just move up. This must happen
  // before they are rebuilt below.
  m_stepLists = m_nextLayerStepLists;
  m_nextLayerStepLists =
      BuildLayerSteps(m_activeLayer, m_layers[NextLayerOf(m_currentLayer)], m_stepsInPhase, m_tracks, Shape());
  RebuildTemplate();
  m_activeLayer = m_layers[m_currentLayer];
  return m_currentLayer;
}

uint32_t Song::RemoveLayer() {
  if (!m_loaded.load()) return 0;
  std::lock_guard<platform::sys::Mutex> steps(m_stepsLock);
  std::lock_guard<platform::sys::Mutex> clock(m_clockLock);
  std::lock_guard<platform::sys::Mutex> layers(m_layerLock);
  if (m_layers.empty()) return 0;
  // A copy, because m_activeLayer is overwritten before BuildLayerSteps needs the layer that was
  // left.
  const SongLayer before = m_activeLayer;
  if (m_currentLayer >= 1) --m_currentLayer;
  // Going down makes the layer just left the next one, so its upcoming steps are kept as the next
  // layer's lists before m_stepLists is rebuilt.
  m_nextLayerStepLists = m_stepLists;
  m_activeLayer = m_layers[m_currentLayer];
  RebuildTemplate();
  m_stepLists = BuildLayerSteps(before, m_activeLayer, m_stepsInPhase, m_tracks, Shape());
  return m_currentLayer;
}

// Every step query holds the steps lock and then the clock lock for its
// whole work, so the lists and the clock it reads belong to one moment: a
// step that the song thread passes meanwhile can't make it one step off.
Song::StepQueryLock::StepQueryLock(const Song& song) : steps(song.m_stepsLock), clock(song.m_clockLock) {}

Song::StepTiming Song::StepTimingLocked() const {
  // Before the start the first step is one beat time away, as it will be
  // once the song starts.
  return StepTiming{m_stepTime, m_stepClock, m_started ? m_stepCountdown : m_beatTime};
}

long Song::FirstMatchIn(const std::vector<StepList>& lists, int32_t id, uint8_t low, uint8_t high) const {
  // A missing list and a list without a match both give -1, so callers need a single test.
  const StepList* list = FindStepList(lists, id);
  return list ? FirstMatchingStep(list->values, low, high) : -1;
}

float Song::NextStepTimeLocked(int32_t id, uint8_t low, uint8_t high) const {
  const long at = FirstMatchIn(m_stepLists, id, low, high);
  if (at < 0) return kNoStep;
  const StepTiming timing = StepTimingLocked();
  // The first entry is firstStepIn away and the others follow at stepTime. With 0.05 s, 0.1 s and
  // a match at index 3, the answer is 0.35 s.
  return static_cast<float>(timing.firstStepIn + static_cast<double>(at) * timing.stepTime);
}

float Song::LastStepTimeLocked(int32_t id, uint8_t low, uint8_t high) const {
  const long at = FirstMatchIn(m_stepHistory, id, low, high);
  if (at < 0) return kNoStep;
  const StepTiming timing = StepTimingLocked();
  // The history runs backwards from the newest step, which lies stepClock in the past. With a
  // stepTime of 0.125 s, a stepClock of 0.05 s and a match at index 2, the step was 0.3 s ago. The
  // result is an age, so it is positive.
  return static_cast<float>(static_cast<double>(at) * timing.stepTime + timing.stepClock);
}

float Song::GetNextStepTime(int32_t id, uint8_t low, uint8_t high) const {
  if (!m_loaded.load()) return kNoStep;
  StepQueryLock lock(*this);
  return NextStepTimeLocked(id, low, high);
}

float Song::GetLastStepTime(int32_t id, uint8_t low, uint8_t high) const {
  if (!m_loaded.load()) return kNoStep;
  StepQueryLock lock(*this);
  return LastStepTimeLocked(id, low, high);
}

// Tells how far the closest matching step is, in half beats: negative when it has passed, positive
// when it is to come, and -1 or 1 from half a beat on. With a beat of 0.5 s, a step 0.05 s ago and
// the next in 0.45 s, the result is -0.05 / 0.25 = -0.2.
float Song::GetStepProximity(int32_t id, uint8_t low, uint8_t high) const {
  if (!m_loaded.load()) return 0.0f;
  StepQueryLock lock(*this);
  const float next = NextStepTimeLocked(id, low, high);
  const float last = LastStepTimeLocked(id, low, high);
  if (next == kNoStep && last == kNoStep) return 1.0f;
  // kNoStep is below any real distance, so each side is tested for it before the two are compared.
  // A tie goes to the passed step.
  const bool behind = last != kNoStep && (next == kNoStep || last <= next);
  const float distance = behind ? last : next;
  const float sign = behind ? -1.0f : 1.0f;
  const float half = m_beatTime * 0.5f;
  return distance < half ? sign * distance / half : sign;
}

// Looks at passed steps alone and gives 0 to 1 without a sign, so -1 is free to mean that there is
// none. With a beat of 0.5 s, a step 0.1 s ago gives 0.4.
float Song::GetPastProximity(int32_t id, uint8_t low, uint8_t high) const {
  if (!m_loaded.load()) return kNoStep;
  const float last = GetLastStepTime(id, low, high);
  if (last == kNoStep) return kNoStep;
  const float half = m_beatTime * 0.5f;
  return last < half ? last / half : 1.0f;
}

void Song::RemoveClosestStep(int32_t id, uint8_t low, uint8_t high) {
  if (!m_loaded.load()) return;
  StepQueryLock lock(*this);
  const float next = NextStepTimeLocked(id, low, high);
  const float last = LastStepTimeLocked(id, low, high);
  if (next == kNoStep && last == kNoStep) return;
  // Wipes the whole history of this id, not just the match, and does so even when the coming step
  // is the closer one. Both times must be taken before this.
  if (StepList* history = FindStepList(m_stepHistory, id)) ClearStepList(*history);
  // The coming step is removed only if it is strictly closer; on a tie the passed one counts.
  if (next != kNoStep && (last == kNoStep || next < last)) {
    ClearFirstMatch(FindStepList(m_stepLists, id), low, high);
    // AddLayer copies these lists over m_stepLists, so they lose their first match as well.
    ClearFirstMatch(FindStepList(m_nextLayerStepLists, id), low, high);
  }
}

std::vector<StepEntry> Song::GetStepsSoonerThan(int32_t id, float seconds, uint8_t low, uint8_t high) const {
  std::vector<StepEntry> found;
  if (!m_loaded.load()) return found;
  StepQueryLock lock(*this);
  const StepList* list = FindStepList(m_stepLists, id);
  if (!list) return found;
  const StepTiming timing = StepTimingLocked();
  double time = timing.firstStepIn;
  // Time advances over steps that don't match too, and the limit itself is excluded: with the
  // first step in 0.125 s, a stepTime of 0.25 s and a limit of 0.625 s, the steps at 0.125 and
  // 0.375 are looked at.
  for (size_t i = 0; i < list->values.size() && time < seconds; ++i, time += timing.stepTime) {
    if (StepMatches(list->values[i], low, high)) found.push_back(StepEntry{static_cast<float>(time), list->values[i]});
  }
  return found;
}

std::vector<StepEntry> Song::GetSteps(int32_t id, uint8_t low, uint8_t high) const {
  if (!m_loaded.load()) return {};
  // The limit is 64 seconds for each bar of a phase, so 256 s for 4 bars. Steps further off,
  // possible at a very slow tempo, are left out.
  return GetStepsSoonerThan(id, static_cast<float>(m_info.barsPerPhase * 64), low, high);
}

void Song::PlayTrackerSound(float value) {
  if (!m_loaded.load() || !m_trackerCue || !m_cues) return;
  const CueHandle cue = m_trackerCue;
  const uint16_t variable = m_cues->GetVariableIndex(cue, "TrackerIndex");
  // Set before Play, so the sound starts with this value. A cue without the variable is played all
  // the same.
  if (variable != platform::audio::kInvalidIndex) m_cues->SetVariable(cue, variable, value);
  m_cues->Play(cue);
  {
    // The clock lock guards the list of running cues. The block ends it before the next cue is
    // prepared, so the song thread isn't held up by that.
    std::lock_guard<platform::sys::Mutex> clock(m_clockLock);
    m_runningCues.push_back(cue);
  }
  // The played handle now belongs to the running cues, so a new one is prepared at once for the
  // next call. If none comes back, that call returns at its first check.
  m_trackerCue = Prepare(m_trackerCueIndex, m_soundBank);
}

std::vector<StepList> Song::CopyStepLists(StepLists which) const {
  // The result is copied while the lock is still held, so the caller can read it freely
  // afterwards. No times are worked out here, so the clock lock isn't needed.
  std::lock_guard<platform::sys::Mutex> steps(m_stepsLock);
  switch (which) {
    case StepLists::Upcoming: return m_stepLists;
    case StepLists::NextLayer: return m_nextLayerStepLists;
    case StepLists::NextPhaseTemplate: return m_nextPhaseTemplate;
    case StepLists::History: return m_stepHistory;
  }
  return {};
}
