#pragma once

// The cue engine: global settings (categories, global variables), wave banks,
// sound banks and cue instances, mixed by our own mixer into the SDL audio
// device or, for tests, offline into a caller's buffer.
//
// Every call is thread-safe: the main thread, the song thread and the mixer
// may call in at the same time. Handles are ids with a generation, never raw
// pointers: a handle whose cue was destroyed or whose bank was removed is a
// harmless no-op (queries give neutral values, operations kErrStaleHandle).
//
// Errors are HRESULT-style: negative values fail. The reason of the calling
// thread's most recent failure is LastError(); the engine never prints.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::audio {

using Result = int32_t;

constexpr bool Failed(Result r) { return r < 0; }
constexpr bool Succeeded(Result r) { return r >= 0; }

constexpr Result kOk = 0;
constexpr Result kErrFail = static_cast<Result>(0x80004005u);
constexpr Result kErrNotInitialized = static_cast<Result>(0x8AD00001u);
constexpr Result kErrAlreadyInitialized = static_cast<Result>(0x8AD00002u);
constexpr Result kErrInvalidArgument = static_cast<Result>(0x8AD00003u);
constexpr Result kErrFileNotFound = static_cast<Result>(0x8AD00004u);
constexpr Result kErrReadFailed = static_cast<Result>(0x8AD00005u);
constexpr Result kErrInvalidData = static_cast<Result>(0x8AD00006u);    // malformed XML or audio file
constexpr Result kErrUnsupportedFormat = static_cast<Result>(0x8AD00007u);
constexpr Result kErrStaleHandle = static_cast<Result>(0x8AD00008u);    // destroyed cue or removed bank
constexpr Result kErrInvalidCueIndex = static_cast<Result>(0x8AD00009u);
constexpr Result kErrNoWaveBank = static_cast<Result>(0x8AD0000Au);     // a sound names a wave bank not loaded
constexpr Result kErrInvalidState = static_cast<Result>(0x8AD0000Bu);   // e.g. Play on a cue that already played
constexpr Result kErrInvalidVariable = static_cast<Result>(0x8AD0000Cu);
constexpr Result kErrInvalidCategory = static_cast<Result>(0x8AD0000Du);
constexpr Result kErrOutOfInstances = static_cast<Result>(0x8AD0000Eu); // instance or voice limit reached
constexpr Result kErrWrongOutput = static_cast<Result>(0x8AD0000Fu);    // RenderOffline on a device engine

// A short constant name for a result ("kErrStaleHandle"), for log lines.
const char* ResultName(Result r);

// The reason of the calling thread's most recent failing engine call
// ("sound bank 'x.xml': line 3: cue without a name"); empty when none yet.
std::string LastError();

// Cue state bits. A stopped cue reads exactly kCueStateStopped.
constexpr uint32_t kCueStateCreated = 0x01;
constexpr uint32_t kCueStatePreparing = 0x02;
constexpr uint32_t kCueStatePrepared = 0x04;
constexpr uint32_t kCueStatePlaying = 0x08;
constexpr uint32_t kCueStateStopping = 0x10;  // an as-authored stop is fading out
constexpr uint32_t kCueStateStopped = 0x20;
constexpr uint32_t kCueStatePaused = 0x40;    // together with Playing or Stopping

// Wave bank state bits.
constexpr uint32_t kWaveBankInUse = 0x01;     // some playing cue reads from it
constexpr uint32_t kWaveBankPrepared = 0x02;  // loaded and ready to play

constexpr uint16_t kInvalidIndex = 0xFFFF;    // unknown cue, variable or category

// Ids with a generation; value 0 is the null handle.
struct CueHandle {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const CueHandle&) const = default;
};
struct WaveBankHandle {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const WaveBankHandle&) const = default;
};
struct SoundBankHandle {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const SoundBankHandle&) const = default;
};

enum class OutputMode {
  // The SDL audio device; when none can be opened the engine mixes on a
  // real-time timer thread into nothing, so cues still advance and end.
  Device,
  // No thread: time advances only through RenderOffline (tests, tools).
  Offline,
};

struct EngineConfig {
  OutputMode output = OutputMode::Device;
  int sampleRate = 48000;     // the mixer runs in stereo float at this rate
  int deviceBufferFrames = 512;
  int maxVoices = 128;        // voices playing at once; Play beyond fails
  int maxCueInstances = 4096; // prepared or playing cue instances at once
};

class AudioEngine {
 public:
  AudioEngine();
  ~AudioEngine();  // shuts down
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  // Reads the global settings XML. An empty name gives the built-in settings
  // (categories "Default", "Music", "SFX", "Speech" at 1.0, no global
  // variables). A missing, empty or malformed file fails with a reason and
  // leaves the engine uninitialised. Never fails for lack of an audio device;
  // when the system gives none of the engine's threads (the mixer's timer
  // without a device, the stream feeder), it fails and stays uninitialised.
  Result Init(std::string_view settingsPath, const EngineConfig& config = {});
  void Shutdown();
  bool IsInitialized() const;

  // What the mixer feeds: "sdl:<driver>", "null" (no device: timer thread),
  // "offline", or "" when not initialised.
  std::string OutputDescription() const;
  int SampleRate() const;

  // Per-frame housekeeping: releases the voices of ended cues and the
  // fire-and-forget cues that stopped. Optional; the engine also does it lazily.
  void DoWork();

  // ---- wave banks: XML naming WAV / Ogg Vorbis files ----
  // In memory (streaming false) decodes every file now; streaming keeps the
  // bank's files open and decodes as cues play. Loading is synchronous: a
  // bank that loads is prepared at once. The bank's name (its XML "name")
  // is what sound banks refer to.
  Result LoadWaveBank(std::string_view path, bool streaming, WaveBankHandle* out);
  // Stops every cue that plays from the bank and closes its files.
  Result RemoveWaveBank(WaveBankHandle bank);
  // kWaveBankPrepared (| kWaveBankInUse) for a loaded bank; 0 for a stale one.
  uint32_t GetWaveBankState(WaveBankHandle bank) const;
  // Files kept open by streaming banks and their voices (diagnostics, tests).
  int OpenStreamFileCount() const;

  // ---- sound banks: XML listing cues ----
  Result LoadSoundBank(std::string_view path, SoundBankHandle* out);
  // Stops and destroys every cue instance of the bank; their handles go stale.
  Result RemoveSoundBank(SoundBankHandle bank);
  // kInvalidIndex for an unknown name or a stale bank.
  uint16_t GetCueIndex(SoundBankHandle bank, std::string_view cueName) const;
  int GetCueCount(SoundBankHandle bank) const;

  // ---- cue instances ----
  // A prepared instance (state kCueStatePrepared); *out is null on failure.
  Result PrepareCue(SoundBankHandle bank, uint16_t cueIndex, CueHandle* out);
  // Prepare and play. With out null the instance is fire-and-forget: the
  // engine destroys it when it stops. With out given, the caller owns it.
  Result PlayCue(SoundBankHandle bank, uint16_t cueIndex, CueHandle* out = nullptr);
  Result PlayCueByName(SoundBankHandle bank, std::string_view cueName, CueHandle* out = nullptr);

  // A prepared instance starts on the next mixed frame; an instance plays once.
  Result Play(CueHandle cue);
  // Immediate: silent from the next frame. As authored: fades out over the
  // cue's release time (state kCueStateStopping), then stops.
  Result Stop(CueHandle cue, bool immediate);
  Result Pause(CueHandle cue, bool pause);
  // Stops the instance at once and frees it; the handle goes stale.
  Result Destroy(CueHandle cue);
  // State bits; kCueStateStopped for a handle that names no live cue, 0 for null.
  uint32_t GetState(CueHandle cue) const;

  // Cue variables: "Volume" (the instance's volume scale, read while it
  // plays), the cue's selector variable (e.g. "TrackerIndex") and any the
  // sound bank declares. kInvalidIndex when unknown.
  uint16_t GetVariableIndex(CueHandle cue, std::string_view name) const;
  // The value is clamped to the variable's range.
  Result SetVariable(CueHandle cue, uint16_t index, float value);
  Result GetVariable(CueHandle cue, uint16_t index, float* value) const;

  // Frames the instance has played (paused time does not count) and the
  // engine frame on which it began; kErrInvalidState before it first sounds.
  Result GetCuePlayedFrames(CueHandle cue, uint64_t* frames) const;
  Result GetCueStartFrame(CueHandle cue, uint64_t* engineFrame) const;
  // Frames mixed since Init (the engine's position on the output).
  uint64_t GetMixedFrames() const;

  // ---- categories ----
  uint16_t GetCategoryIndex(std::string_view name) const;
  Result SetCategoryVolume(uint16_t category, float volume);  // 1.0 as authored
  float GetCategoryVolume(uint16_t category) const;           // 0 when unknown

  // ---- global variables ----
  uint16_t GetGlobalVariableIndex(std::string_view name) const;
  Result SetGlobalVariable(uint16_t index, float value);      // clamped to range
  Result GetGlobalVariable(uint16_t index, float* value) const;

  // ---- offline output ----
  // Mixes the next `frames` stereo frames (interleaved float L R) into out.
  // Only for OutputMode::Offline; sample-exact: a cue played before the first
  // call starts on frame 0 of it.
  Result RenderOffline(float* out, uint32_t frames);

  class Impl;

 private:
  std::unique_ptr<Impl> m_impl;
};

}  // namespace platform::audio
