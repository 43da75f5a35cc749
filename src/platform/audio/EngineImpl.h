#pragma once

// The cue engine's inner state, shared by the API (AudioEngine.cpp) and the
// mixer (Mixer.cpp). Everything here is guarded by Impl::mutex.

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/BankFormats.h"
#include "platform/audio/StreamSource.h"
#include "platform/audio/WaveDecoder.h"
#include "platform/sys/Mutex.h"

namespace platform::audio {

constexpr uint32_t kMixBlockFrames = 1024;  // the mixer works in pieces of at most this

struct WaveEntry {
  std::string name;
  std::string file;
  PcmBuffer pcm;  // in-memory banks only
};

struct WaveBankRec {
  std::string name;
  bool streaming = false;
  std::vector<WaveEntry> entries;
  std::unordered_map<std::string, uint32_t> byName;
};

struct CueDef {
  CueDesc desc;
  uint16_t category = 0;
  int volumeVariable = -1;              // global variable index, or -1
  int selectorVariable = -1;            // cue variable index, or -1
  std::vector<VariableDesc> variables;  // [0] is "Volume"
  uint32_t releaseFrames = 0;
  uint32_t nextOrdered = 0;
};

struct SoundBankRec {
  std::string name;
  std::vector<CueDef> cues;
  std::unordered_map<std::string, uint16_t> byName;
};

// A slot of a handle table: the record and the generation its handle carries.
template <typename T>
struct Slot {
  uint32_t generation = 0;
  std::unique_ptr<T> rec;
};

struct Voice {
  bool inUse = false;
  bool finished = false;  // no more sound: set by the mixer
  bool detached = false;  // its cue let go of it; freed outside the mixer
  uint32_t waveBank = 0;  // slot of the wave bank it reads
  float volume = 1.0f;
  const float* data = nullptr;  // in memory
  uint32_t frames = 0;
  uint32_t position = 0;
  int loopsLeft = 0;
  std::shared_ptr<StreamSource> stream;  // streamed
};

struct CueInstance {
  uint32_t generation = 0;
  bool live = false;
  bool starting = false;     // Play is opening streams outside the lock
  bool autoDestroy = false;  // fire and forget
  uint32_t bankSlot = 0;
  uint32_t bankGeneration = 0;
  uint16_t cueIndex = 0;
  CueDef* def = nullptr;
  uint32_t state = 0;
  std::vector<float> variables;
  std::array<uint32_t, kMaxTracksPerSound> voices{};
  uint32_t voiceCount = 0;
  bool sounded = false;
  uint64_t startFrame = 0;
  uint64_t playedFrames = 0;
  float gain = 0.0f;       // smoothed towards the target gain
  float fade = 1.0f;       // an as-authored stop fades this to 0
  float fadeStep = 0.0f;
};

// What Play resolved one track of the chosen sound to.
struct TrackPlan {
  uint32_t waveBank = 0;
  uint32_t waveBankGeneration = 0;
  float volume = 1.0f;
  const PcmBuffer* pcm = nullptr;  // in memory
  std::string streamFile;          // streamed
  std::shared_ptr<StreamSource> stream;
};

class AudioEngine::Impl {
 public:
  mutable platform::sys::Mutex mutex;  // priority-inheriting: the song thread plays cues under it
  bool initialised = false;
  EngineConfig config;
  std::string outputName;

  GlobalSettingsDesc settings;
  std::vector<float> categoryVolumes;
  std::vector<float> globals;

  std::vector<Slot<WaveBankRec>> waveBanks;
  std::vector<Slot<SoundBankRec>> soundBanks;
  std::vector<CueInstance> instances;  // reserved up front, never reallocated
  std::vector<uint32_t> freeInstances;
  std::vector<uint32_t> playing;       // instances the mixer visits
  std::vector<uint32_t> fireAndForget; // auto-destroyed once stopped
  std::vector<Voice> voices;
  std::vector<float> envelope;         // mixer scratch, kMixBlockFrames
  uint64_t mixedFrames = 0;

  std::atomic<int> openStreamFiles{0};
  uint32_t streamCapacityFrames = 0;
  uint32_t streamAheadFrames = 0;

  AudioOutput output;
  std::thread feeder;
  std::mutex feederMutex;
  std::condition_variable feederWake;
  bool feederStop = false;

  // ---- mixer (Mixer.cpp), called with the lock held ----
  void MixLocked(float* out, uint32_t frames);
  void Mix(float* out, uint32_t frames);

  // ---- helpers (AudioEngine.cpp), called with the lock held ----
  CueInstance* FindCue(CueHandle h);
  const CueInstance* FindCue(CueHandle h) const;
  SoundBankRec* FindSoundBank(SoundBankHandle h, uint32_t* slot = nullptr) const;
  WaveBankRec* FindWaveBank(WaveBankHandle h) const;
  int FindWaveBankByName(const std::string& name) const;
  Result PrepareLocked(SoundBankHandle bank, uint16_t cueIndex, CueHandle* out);
  // The tracks of one sound as voice plans; with plans null only the check.
  Result ResolveSound(const CueDef& def, const SoundDesc& sound, std::vector<TrackPlan>* plans) const;
  size_t ChooseSound(CueInstance& inst);
  Result StartVoices(CueInstance& inst, uint32_t slot, std::vector<TrackPlan>& plans);
  void StopNow(CueInstance& inst, uint32_t slot);
  void DestroyLocked(CueInstance& inst, uint32_t slot);
  void ReleaseVoices(CueInstance& inst);
  void Reclaim();
  float TargetGain(const CueInstance& inst) const;
  void CollectStreams(std::vector<std::shared_ptr<StreamSource>>* out) const;

  bool StartFeeder(std::string* reason);
  void FeederLoop();
  void FillStreams(uint32_t aheadFrames);
};

template <typename Desc>
uint16_t IndexByName(const std::vector<Desc>& items, std::string_view name) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].name == name) return static_cast<uint16_t>(i);
  return kInvalidIndex;
}

uint64_t MakeHandle(uint32_t slot, uint32_t generation);
uint32_t HandleSlot(uint64_t value);
uint32_t HandleGeneration(uint64_t value);

}  // namespace platform::audio
