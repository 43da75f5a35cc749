#pragma once

// Readers of the cue engine's three XML formats: global settings, wave banks
// and sound banks. They parse text into plain descriptions and check them;
// resolving names against loaded banks is the engine's work.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioEngine.h"

namespace platform::audio {

struct CategoryDesc {
  std::string name;
  float volume = 1.0f;
};

struct VariableDesc {
  std::string name;
  float initial = 0.0f;
  float min = 0.0f;
  float max = 1.0f;
};

struct GlobalSettingsDesc {
  std::vector<CategoryDesc> categories;  // always holds "Default"
  std::vector<VariableDesc> variables;
};

struct WaveEntryDesc {
  std::string name;
  std::string file;  // an asset name, resolved through the asset resolver
};

struct WaveBankDesc {
  std::string name;
  std::vector<WaveEntryDesc> waves;
};

// One wave of a sound; a wave is named either by its name or by its index.
struct TrackDesc {
  std::string waveBank;
  std::string wave;
  int waveIndex = -1;
  float volume = 1.0f;
};

struct SoundDesc {
  float volume = 1.0f;
  std::vector<TrackDesc> tracks;  // layered; empty = a silent variation
};

enum class VariationSelect { First, Ordered, Variable };

constexpr int kLoopInfinite = -1;

struct CueDesc {
  std::string name;
  std::string category = "Default";
  float volume = 1.0f;
  int loopCount = 0;          // repeats after the first play; kLoopInfinite
  float releaseSeconds = 0.0f;  // fade of an as-authored stop
  VariationSelect select = VariationSelect::First;
  std::string selectorVariable;  // with VariationSelect::Variable
  std::string volumeVariable;    // a global variable scaling the cue, or ""
  std::vector<VariableDesc> variables;  // besides "Volume" and the selector
  std::vector<SoundDesc> sounds;        // the variations
};

struct SoundBankDesc {
  std::string name;
  std::vector<CueDesc> cues;
};

constexpr size_t kMaxEntries = 0xFFFE;  // cues, waves, categories, variables
constexpr size_t kMaxTracksPerSound = 8;
constexpr float kMaxVolume = 16.0f;

// Each returns kOk, or a failure with *reason saying what and where
// (sourceName is put in front of it).
Result ParseGlobalSettings(std::string_view xml, std::string_view sourceName,
                           GlobalSettingsDesc* out, std::string* reason);
Result ParseWaveBank(std::string_view xml, std::string_view sourceName, WaveBankDesc* out,
                     std::string* reason);
Result ParseSoundBank(std::string_view xml, std::string_view sourceName, SoundBankDesc* out,
                      std::string* reason);

}  // namespace platform::audio
