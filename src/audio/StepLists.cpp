/*
 * Turns a layer's play counts and bar offsets into flat rows with one entry per step, then slides
 * those rows forward as the song plays. BuildLayerSteps puts the unplayed rest of the current
 * phase before a full phase of the next layer and tops the rows up to two phases; the advance
 * functions then drop one step and append one, so a full row keeps its length. The values and
 * kinds of a list are parallel, so each change is made to both. Nothing here locks, so callers
 * must keep two threads off the same lists.
 */
#include "audio/StepLists.h"

#include <algorithm>

namespace {

StepList MakeStepList(int32_t id, size_t zeros) {
  StepList list;
  list.id = id;
  list.values.assign(zeros, 0);
  list.kinds.assign(zeros, 0);
  return list;
}

// The zero count matters only when the list is new. The reference points into the vector, so it
// holds just until another list is added.
StepList& ListWithId(std::vector<StepList>& lists, int32_t id, size_t zeros) {
  if (StepList* found = FindStepList(lists, id)) return *found;
  lists.push_back(MakeStepList(id, zeros));
  return lists.back();
}

void Append(StepList& to, const StepList& from) {
  to.values.insert(to.values.end(), from.values.begin(), from.values.end());
  to.kinds.insert(to.kinds.end(), from.kinds.begin(), from.kinds.end());
}

void DropFront(StepList& list, size_t count) {
  // A list shorter than the count is emptied, since erasing past the end would be undefined.
  count = std::min(count, list.values.size());
  list.values.erase(list.values.begin(), list.values.begin() + static_cast<long>(count));
  list.kinds.erase(list.kinds.begin(), list.kinds.begin() + static_cast<long>(count));
}

// Writes the track's pattern into the list from the first step of `bar`.
// A bar has beatsPerBar x 8 steps, read in order from the beat map.
void WritePattern(StepList& list, const SongTrack& track, uint64_t bar, const SongShape& shape) {
  const uint64_t stepsPerPhase = shape.StepsPerPhase();
  const uint64_t patternSteps = static_cast<uint64_t>(track.barLength) * shape.StepsPerBar();
  const uint64_t first = bar * shape.StepsPerBar();
  // A beat map shorter than the pattern ends the writing early and leaves the steps after it as
  // they were.
  const uint64_t available = std::min<uint64_t>(patternSteps, track.beatMap.size());
  // A pattern that runs over the phase end is cut there, not wrapped. The list must already hold a
  // full phase of steps, as this writes by index.
  for (uint64_t j = 0; j < available && first + j < stepsPerPhase; ++j) {
    list.values[first + j] = track.beatMap[j];
    list.kinds[first + j] = track.kind;
  }
}

// The bars at which one (play count, bar offset) pair writes its pattern:
// every barLength bars from the offset, count times (-1: to the phase end).
// A negative offset starts at bar 0, as the cue scheduling does.
void WritePair(StepList& list, const SongTrack& track, int32_t playCount, int32_t barOffset,
               const SongShape& shape) {
  // A bar length of 0 would keep the loop below on the same bar forever.
  if (track.barLength == 0 || (playCount != -1 && playCount <= 0)) return;
  uint64_t bar = barOffset < 0 ? 0 : static_cast<uint64_t>(barOffset);
  // In an 8-bar phase, a 2-bar pattern at offset 1 with count 2 writes at bars 1 and 3; with count
  // -1 it writes at 1, 3, 5 and 7, the last cut after one bar.
  for (int64_t written = 0; bar < shape.barsPerPhase; bar += track.barLength, ++written) {
    if (playCount > 0 && written >= playCount) break;
    WritePattern(list, track, bar, shape);
  }
}

void ShiftWindow(StepList& list, size_t stepsPerPhase) {
  // Before the front is dropped, index N is the same place one phase later, so copying it repeats
  // the phase. A list of N steps or fewer gets no copy and shrinks by one per step. The caller
  // makes sure the list isn't empty.
  if (list.values.size() > stepsPerPhase) {
    list.values.push_back(list.values[stepsPerPhase]);
    list.kinds.push_back(list.kinds[stepsPerPhase]);
  }
  list.values.pop_front();
  list.kinds.pop_front();
}

void PushHistory(StepList& history, uint8_t value, int32_t kind) {
  history.values.push_front(value);
  history.kinds.push_front(kind);
  if (history.values.size() > kStepHistoryLength) history.values.pop_back();
  if (history.kinds.size() > kStepHistoryLength) history.kinds.pop_back();
}

}  // namespace

long FirstMatchingStep(const std::deque<uint8_t>& values, uint8_t low, uint8_t high) {
  for (size_t i = 0; i < values.size(); ++i) {
    if (StepMatches(values[i], low, high)) return static_cast<long>(i);
  }
  return -1;
}

StepList* FindStepList(std::vector<StepList>& lists, int32_t id) {
  for (StepList& list : lists) {
    if (list.id == id) return &list;
  }
  return nullptr;
}

const StepList* FindStepList(const std::vector<StepList>& lists, int32_t id) {
  for (const StepList& list : lists) {
    if (list.id == id) return &list;
  }
  return nullptr;
}

std::vector<StepList> BuildPhaseSteps(const SongLayer& layer, const std::vector<SongTrack>& tracks,
                                      const SongShape& shape) {
  std::vector<StepList> lists;
  for (const LayerTrack& layerTrack : layer.tracks) {
    if (layerTrack.trackNo >= tracks.size()) continue;
    const SongTrack& track = tracks[layerTrack.trackNo];
    StepList& list = ListWithId(lists, layerTrack.priority, shape.StepsPerPhase());
    // A play count without a matching bar offset, or the reverse, is ignored.
    size_t pairs = std::min(layerTrack.playCounts.size(), layerTrack.barOffsets.size());
    for (size_t i = 0; i < pairs; ++i) WritePair(list, track, layerTrack.playCounts[i], layerTrack.barOffsets[i], shape);
  }
  return lists;
}

std::vector<StepList> MergeStepLists(const std::vector<StepList>& earlier, const std::vector<StepList>& later) {
  if (earlier.empty()) return later;
  std::vector<StepList> merged = earlier;
  // The first list's length stands for all of `earlier`, so its lists must be equally long.
  const size_t padding = earlier.front().values.size();
  for (const StepList& list : later) Append(ListWithId(merged, list.id, padding), list);
  return merged;
}

std::vector<StepList> BuildLayerSteps(const SongLayer& from, const SongLayer& to, uint32_t stepsPassed,
                                      const std::vector<SongTrack>& tracks, const SongShape& shape) {
  const size_t stepsPerPhase = shape.StepsPerPhase();
  const size_t passed = std::min<size_t>(stepsPassed, stepsPerPhase);
  std::vector<StepList> rest = BuildPhaseSteps(from, tracks, shape);
  for (StepList& list : rest) DropFront(list, passed);
  std::vector<StepList> merged = MergeStepLists(rest, BuildPhaseSteps(to, tracks, shape));
  if (stepsPerPhase == 0) return merged;
  for (StepList& list : merged) {
    // A list still shorter than a phase has an id that just `from` uses; it is left to run out at
    // the phase end.
    if (list.values.size() < stepsPerPhase) continue;
    for (size_t j = 0; list.values.size() < 2 * stepsPerPhase; ++j) {
      // With N = 32 and 8 steps passed, a merged list holds 24 + 32 = 56 steps. The next phase
      // starts at index 24, so indices 24 to 31 are repeated to reach 64. With 0 passed, the
      // modulo brings the start back to index 0.
      size_t at = (stepsPerPhase - passed + j) % stepsPerPhase;
      list.values.push_back(list.values[at]);
      list.kinds.push_back(list.kinds[at]);
    }
  }
  return merged;
}

void AdvanceStepLists(std::vector<StepList>& lists, std::vector<StepList>& history, size_t stepsPerPhase) {
  for (StepList& list : lists) {
    if (list.values.empty()) continue;
    // The front must be recorded before ShiftWindow removes it. A history list starts without
    // padding, so it holds just steps that really passed.
    PushHistory(ListWithId(history, list.id, 0), list.values.front(), list.kinds.front());
    ShiftWindow(list, stepsPerPhase);
  }
}

void AdvanceStepListsWithoutHistory(std::vector<StepList>& lists, size_t stepsPerPhase) {
  for (StepList& list : lists) {
    if (!list.values.empty()) ShiftWindow(list, stepsPerPhase);
  }
}
