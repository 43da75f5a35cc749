#pragma once

#include "audio/SongTypes.h"

#include <cstddef>
#include <string>
#include <vector>

class TiXmlElement;

// What a song file describes, before any cue is prepared.
struct SongDefinition {
  SongInfo info;
  std::string trackerCueName;
  std::vector<SongTrack> tracks;  // cue fields still unset
  std::vector<SongLayer> layers;
};

// Limits of the song structure a file may ask for; beyond them the beat
// clock and the step lists would grow without bound. Below 1 bpm a beat
// would take over a minute, and a tiny tempo none ever fires.
constexpr float kMinSongBpm = 1.0f;
constexpr float kMaxSongBpm = 1000.0f;
constexpr int kMaxBeatsPerBar = 32;
constexpr int kMaxBarsPerPhase = 128;
// Each step channel (a distinct priority) holds two phases of steps in three
// step-list vectors, so the channels bound a song's memory; the tracks and
// layers bound the work of every layer change.
constexpr size_t kMaxSongTracks = 256;
constexpr size_t kMaxSongLayers = 256;
constexpr size_t kMaxStepChannels = 32;

// Reads a song document. False, with a one-line reason, when the root is not
// "song" (any case), a required element or attribute is missing or not a
// number, the structure is out of range, a beat map does not hold exactly
// 32 x barLength steps, the progression has no layer, or the song has more
// tracks, layers or step channels than the limits above. Texts may be empty.
bool ReadSongDefinition(const TiXmlElement& root, SongDefinition& out, std::string& reason);
