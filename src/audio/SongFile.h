#pragma once

#include "audio/SongTypes.h"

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
// clock and the step lists would grow without bound.
constexpr float kMaxSongBpm = 1000.0f;
constexpr int kMaxBeatsPerBar = 32;
constexpr int kMaxBarsPerPhase = 128;

// Reads a song document. False, with a one-line reason, when the root is not
// "song" (any case), a required element, text or attribute is missing or not
// a number, the structure is out of range, a beat map does not hold exactly
// 32 x barLength steps, or the progression has no layer.
bool ReadSongDefinition(const TiXmlElement& root, SongDefinition& out, std::string& reason);
