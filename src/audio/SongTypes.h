#pragma once

#include "platform/audio/AudioEngine.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// The records a song is made of: its information header, its tracks, the
// layers of its progression, the step lists and the beat snapshot.

struct SongInfo {
  std::string title = "Untitled";
  std::string author = "No Author";
  std::string year = "Unknown";
  std::string genre = "None";
  float bpm = 0.0f;
  uint32_t beatsPerBar = 0;
  uint32_t barsPerPhase = 0;
};

// From the name of a track's grouping element, lower-cased.
enum TrackKind : int32_t {
  TRACK_KIND_NONE = 0,
  TRACK_KIND_BEAT = 1,
  TRACK_KIND_DRUMS = 2,
  TRACK_KIND_BASS = 3,
  TRACK_KIND_LEAD = 4,
  TRACK_KIND_SYNTH = 5,
  TRACK_KIND_PAD = 6,
  TRACK_KIND_FX = 7,
  TRACK_KIND_VOCALS = 8,
};

// Any name outside the table gives TRACK_KIND_NONE; the match ignores case.
TrackKind TrackKindFromName(std::string_view groupName);

// Steps in one bar of a beat map.
constexpr uint32_t kBeatMapStepsPerBar = 32;
// Steps in one beat of the song clock.
constexpr uint32_t kStepsPerBeat = 8;

struct SongTrack {
  // The remaining (play count, bar offset) pairs of the current phase; the
  // front is the pair being played. -1 plays every repetition to the phase end.
  std::deque<int32_t> playCounts;
  std::deque<int32_t> barOffsets;
  platform::audio::CueHandle preparedCue;  // the instance for the track's next start
  uint32_t barLength = 0;                  // pattern length in bars
  std::vector<uint8_t> beatMap;            // 32 values per bar: character code - '0'
  TrackKind kind = TRACK_KIND_NONE;
  std::string cueName = "UNINITIALIZED";
  uint16_t cueIndex = 0;
  uint32_t soundBank = 0;
};

// One track's part in one layer: every progression entry naming the track,
// in document order. The last entry sets the step channel (priority).
struct LayerTrack {
  uint32_t trackNo = 0;
  int32_t priority = 0;
  std::deque<int32_t> playCounts;
  std::deque<int32_t> barOffsets;
};

struct SongLayer {
  std::vector<LayerTrack> tracks;  // in the order of each trackNo's first entry
};

// One step channel: a value and the writing track's kind per step, the front
// being the next step to pass. 0 where no track writes, and for removed steps.
struct StepList {
  int32_t id = 0;
  std::deque<uint8_t> values;
  std::deque<int32_t> kinds;
};

struct StepEntry {
  float time = 0.0f;  // seconds from now until the step
  uint8_t value = 0;
};

// The beat snapshot; all zero for a song that is not loaded.
struct BeatState {
  float beatCountdown = 0.0f;  // seconds to the next beat
  float songClock = 0.0f;
  float barClock = 0.0f;
  float beatTime = 0.0f;       // T, seconds per beat
  uint32_t beat = 0;           // beat within the bar
  uint32_t bar = 0;            // bar within the phase
  uint32_t layer = 0;          // current layer
};

// Where the clock stands in the phase, beside the song's structure, read at
// one moment without the info strings; all zero for a song that is not loaded.
struct PhasePosition {
  uint32_t beatsPerBar = 0;
  uint32_t barsPerPhase = 0;
  uint32_t beat = 0;  // beat within the bar
  uint32_t bar = 0;   // bar within the phase
};

// A subscriber of song events: (event kind, count of that kind this phase).
using SongEventCallback = void (*)(int32_t kind, int32_t count);

// Event kinds 0-3 fire (phase, bar, half bar, beat); 4-6 may be subscribed
// to but never fire.
constexpr int32_t kSongEventKindCount = 7;

struct SongSubscriber {
  SongEventCallback callback = nullptr;
  int32_t kind = 0;
  int32_t count = 0;  // +1 each time the kind fires, back to 0 after each phase event
};

struct PendingSongEvent {
  SongEventCallback callback = nullptr;
  int32_t kind = 0;
  int32_t count = 0;
};

// Layer commands queued by the main thread, run by the thread that ticks the song.
enum SongCommand : int32_t {
  SONG_COMMAND_ADD_LAYER = 0,
  SONG_COMMAND_REMOVE_LAYER = 1,
  SONG_COMMAND_STOP_ALL_CUES = 2,
};
