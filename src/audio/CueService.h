#pragma once

#include "platform/audio/AudioEngine.h"

#include <cstdint>
#include <string>

// What songs and cue players need from the audio side: cue look-up and
// preparation by sound-bank index, and the operations on a cue instance.
// The audio manager provides it; tests may give a fake that counts plays.
// Handles that name no live cue are harmless no-ops throughout.
class CueService {
 public:
  using CueHandle = platform::audio::CueHandle;

  virtual ~CueService() = default;

  // 0xFFFF for an unknown name or a bank index that names no bank.
  virtual uint16_t GetCueIndex(const std::string& name, uint32_t soundBank) = 0;
  // A null handle when the bank or the cue is unknown or preparation fails.
  virtual CueHandle PrepareCue(uint16_t cueIndex, uint32_t soundBank) = 0;
  virtual CueHandle PlayCue(uint16_t cueIndex, uint32_t soundBank) = 0;

  virtual void Play(CueHandle cue) = 0;
  virtual void Stop(CueHandle cue, bool immediate) = 0;
  virtual void Pause(CueHandle cue, bool pause) = 0;
  virtual void Destroy(CueHandle cue) = 0;
  // State bits of the engine (0x08 playing, 0x20 stopped, 0x40 paused).
  virtual uint32_t GetState(CueHandle cue) = 0;
  virtual uint16_t GetVariableIndex(CueHandle cue, const std::string& name) = 0;
  virtual void SetVariable(CueHandle cue, uint16_t index, float value) = 0;
};
