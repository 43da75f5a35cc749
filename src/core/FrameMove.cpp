/*
 * Runs one frame's steps in a fixed sequence, skipping null participants, and keeps no state
 * between frames.
 */
#include "core/FrameMove.h"

#include "Components/AbstractModule.h"
#include "Factory/ComponentManager.h"
#include "core/TimeManager.h"

namespace {
void UpdateModule(AbstractModule* module, float dt) {
  if (module) module->Update(dt);
}
}  // namespace

void RunFrameMove(const FrameParticipants& frame, float elapsed, bool multiProcessor) {
  float dt = 0.0f;
  // Without a timer, realDt stays at the raw elapsed time while dt stays 0, so the game-time
  // modules are updated with a zero step.
  float realDt = elapsed;
  if (frame.timer) {
    frame.timer->SetElapsed(elapsed);
    frame.timer->Tick();
    dt = frame.timer->GetElapsed();
    realDt = frame.timer->GetActualElapsed();
  }
  if (frame.components) frame.components->FlushPendingDeletes();
  UpdateModule(frame.input, dt);
  UpdateModule(frame.script, dt);
  UpdateModule(frame.audio, realDt);
  if (!multiProcessor && frame.songTick) frame.songTick(realDt);
  PumpEvents(frame.beats);
  UpdateModule(frame.physics, dt);
  UpdateModule(frame.graphics, realDt);
}
