#pragma once

#include "audio/SongTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Building, merging and advancing the step lists of a song. A phase has
// beatsPerBar x barsPerPhase x 8 steps (N); the lists look two phases ahead.

struct SongShape {
  uint32_t beatsPerBar = 0;
  uint32_t barsPerPhase = 0;

  size_t StepsPerBar() const { return static_cast<size_t>(beatsPerBar) * kStepsPerBeat; }
  size_t StepsPerPhase() const { return StepsPerBar() * barsPerPhase; }
};

// low <= value <= high, as unsigned bytes.
inline bool StepMatches(uint8_t value, uint8_t low, uint8_t high) { return low <= value && value <= high; }

// Position of the first matching value from the front, or -1.
long FirstMatchingStep(const std::deque<uint8_t>& values, uint8_t low, uint8_t high);

StepList* FindStepList(std::vector<StepList>& lists, int32_t id);
const StepList* FindStepList(const std::vector<StepList>& lists, int32_t id);

// One full phase of a layer: one list per priority, N steps each. Layer
// tracks naming no track are skipped; later writes win, zeros included.
std::vector<StepList> BuildPhaseSteps(const SongLayer& layer, const std::vector<SongTrack>& tracks,
                                      const SongShape& shape);

// The steps of `later` appended after those of `earlier`; an id that only
// `later` has is padded in front with as many zero steps as `earlier` holds.
std::vector<StepList> MergeStepLists(const std::vector<StepList>& earlier, const std::vector<StepList>& later);

// The upcoming steps when `from` plays out the current phase, of which
// `stepsPassed` steps are gone, and `to` plays from the next phase on; lists
// of at least N steps are completed to 2N by repeating the next phase's start.
std::vector<StepList> BuildLayerSteps(const SongLayer& from, const SongLayer& to, uint32_t stepsPassed,
                                      const std::vector<SongTrack>& tracks, const SongShape& shape);

// Passes one step: each list's front goes to the front of its history list
// (at most kStepHistoryLength kept), and lists longer than N keep their
// window by appending the value one phase ahead.
constexpr size_t kStepHistoryLength = 32;
void AdvanceStepLists(std::vector<StepList>& lists, std::vector<StepList>& history, size_t stepsPerPhase);
// The same without a history, for the next-layer step lists.
void AdvanceStepListsWithoutHistory(std::vector<StepList>& lists, size_t stepsPerPhase);
