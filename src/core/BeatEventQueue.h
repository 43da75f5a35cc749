#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Song event kinds as the beat clock posts them.
enum SongEventKind : int32_t { SONG_EVENT_PHASE = 0, SONG_EVENT_BAR = 1, SONG_EVENT_HALF_BAR = 2, SONG_EVENT_BEAT = 3 };

struct SongEvent {
  int32_t kind;
  int32_t value;
};

// Carries beats from whichever thread ticks the song to the main thread.
// PostEvent has the form of a song-event subscriber and only appends.
void PostEvent(int32_t kind, int32_t value);

// Where PumpEvents hands each beat. countdown gives the current song's time
// to the next beat in seconds (0 without a song); the four modules each get
// the beat in their own unit: graphics and physics seconds, script and input
// milliseconds. Any of them may be empty.
struct BeatTargets {
  std::function<float()> countdown;
  std::function<void(float seconds)> graphics;
  std::function<void(float milliseconds)> script;
  std::function<void(float milliseconds)> input;
  std::function<void(float seconds)> physics;
};

// Main thread, once a frame: empties the queue in posting order. Each event
// is taken out under the lock and handled outside it.
void PumpEvents(const BeatTargets& targets);

size_t PendingSongEventCount();
void ClearSongEvents();
