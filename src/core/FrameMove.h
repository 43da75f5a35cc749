#pragma once

#include "core/BeatEventQueue.h"

#include <functional>

class AbstractModule;
class ComponentManager;
class TimeManager;

// Who takes part in a frame move. Managers that don't exist are null and
// are skipped.
struct FrameParticipants {
  TimeManager* timer = nullptr;
  ComponentManager* components = nullptr;
  AbstractModule* input = nullptr;
  AbstractModule* script = nullptr;
  AbstractModule* audio = nullptr;
  std::function<void(float realDt)> songTick;  // the song clock on a one-processor machine
  BeatTargets beats;
  AbstractModule* physics = nullptr;
  AbstractModule* graphics = nullptr;
};

// One frame move, in the fixed order: timer, pending deletions, input and
// script with game time, audio with real time, the song clock (only on one
// processor), the beat pump, physics with game time, graphics with real time.
void RunFrameMove(const FrameParticipants& frame, float elapsed, bool multiProcessor);
