/*
 * Passes song events from the posting thread to the frame's pump through one locked queue.
 * PumpEvents hands beats on and drops the other kinds. As the lock is free while a target runs, a
 * target may itself post, and that event is handled in the same pump.
 */
#include "core/BeatEventQueue.h"

#include "platform/sys/Mutex.h"

#include <deque>
#include <mutex>
#include <optional>

namespace {

platform::sys::Mutex g_queueLock;  // priority-inheriting: the song thread posts under it
std::deque<SongEvent> g_queue;

std::optional<SongEvent> TakeFront() {
  std::lock_guard<platform::sys::Mutex> lock(g_queueLock);
  if (g_queue.empty()) return std::nullopt;
  SongEvent event = g_queue.front();
  g_queue.pop_front();
  return event;
}

void HandleBeat(const BeatTargets& targets) {
  // Read when the beat is pumped, not when it was posted, and just once, so the four targets work
  // from the same moment.
  float seconds = targets.countdown ? targets.countdown() : 0.0f;
  float milliseconds = static_cast<float>(static_cast<double>(seconds) * 1000.0);
  if (targets.graphics) targets.graphics(seconds);
  if (targets.script) targets.script(milliseconds);
  if (targets.input) targets.input(milliseconds);
  if (targets.physics) targets.physics(seconds);
}

}  // namespace

void PostEvent(int32_t kind, int32_t value) {
  std::lock_guard<platform::sys::Mutex> lock(g_queueLock);
  g_queue.push_back(SongEvent{kind, value});
}

void PumpEvents(const BeatTargets& targets) {
  while (std::optional<SongEvent> event = TakeFront()) {
    if (event->kind == SONG_EVENT_BEAT) HandleBeat(targets);
  }
}

size_t PendingSongEventCount() {
  std::lock_guard<platform::sys::Mutex> lock(g_queueLock);
  return g_queue.size();
}

void ClearSongEvents() {
  std::lock_guard<platform::sys::Mutex> lock(g_queueLock);
  g_queue.clear();
}
