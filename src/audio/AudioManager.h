#pragma once

#include "Components/AbstractModule.h"
#include "audio/CueService.h"
#include "core/Singleton.h"
#include "platform/audio/AudioEngine.h"
#include "platform/sys/Mutex.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CAudio;

struct MusicFadeDone;
// Called once when a music fade reaches its target.
using MusicFadeCallback = void (*)(MusicFadeDone done);

struct MusicFadeDone {
  float duration = 0.0f;
  float target = 0.0f;
  MusicFadeCallback callback = nullptr;
};

// The fade of the "Music" category. Levels run 0 to 100; the category gets
// level / 100.
struct MusicFade {
  bool active = false;
  float progress = 0.0f;
  float startLevel = 100.0f;
  float level = 100.0f;
  float duration = 0.0f;
  float target = 0.0f;
  MusicFadeCallback callback = nullptr;
};

// The audio module: owns the cue engine and what is loaded into it (wave and
// sound banks addressed by stable indices), the remembered category volumes,
// the music fade, the fire-and-forget cues that scripts play (managed cues)
// and the registered audio components.
//
// Main thread, except the CueService operations, which the song thread also
// calls: the bank vectors are read and changed only under the bank lock, and
// the lock is held across every engine call that uses a bank handle. The
// manager keeps engine handles only (ids with a generation), never pointers
// into the engine, so a removed bank turns every cue of it into a no-op.
class AudioManager : public AbstractModule, public CueService, public Singleton<AudioManager> {
 public:
  using WaveBankHandle = platform::audio::WaveBankHandle;
  using SoundBankHandle = platform::audio::SoundBankHandle;
  using Result = platform::audio::Result;

  // How long QorAudio.addWaveBank waits for the wave banks to be ready.
  static constexpr int kWaveBankWaitMs = 5000;

  // Made with CreateInstance on the main thread before the song thread
  // starts, deleted with DeleteInstance after Shutdown.
  ~AudioManager() override;

  // 1 when already initialised; else the engine's result (negative on
  // failure, with one console line giving the reason). The game plays
  // through the audio device; tests pass an offline config.
  Result Init(const std::string& settingsName);
  Result Init(const std::string& settingsName, const platform::audio::EngineConfig& config);
  bool IsInitialized() const { return m_initialised.load(); }
  // Releases every cue, bank and the engine; with destroyComponents the
  // registered audio components go to the component manager.
  void Shutdown(bool destroyComponents);

  // ---- module slots ----
  // Steps the music fade, the audio components, releases stopped managed
  // cues and lets the engine do its housekeeping. Pass the real elapsed time.
  void Update(float dt) override;
  // Type 5 only: created through the component manager and registered.
  Component* CreateComponent(ArgList* record) override;
  // Type 5 only: created, registered, then loaded; a failed load gives null
  // and the component is destroyed.
  Component* CreateComponent(ComponentType type, Composite* owner, const TiXmlElement* element) override;
  Component* CreateComponent(ComponentType type, Composite* owner, std::string name) override;
  void DestroyComponent(Component* component) override;

  // ---- banks ----
  // The new bank's index, or -1 (not initialised, or the load failed: one
  // console line gives the reason). Indices are never reused.
  int32_t AddWaveBank(const std::string& name, bool streaming);
  int32_t AddSoundBank(const std::string& name);
  // QorAudio.addWaveBank: adds the bank, then waits at most timeoutMs for the
  // wave banks to be ready; a bank still not ready is removed again and the
  // result is -1.
  int32_t AddWaveBankAndWait(const std::string& name, bool streaming, int timeoutMs = kWaveBankWaitMs);
  // False when not initialised, out of range or already removed. A removed
  // sound bank stops and frees its cues; a removed streaming wave bank
  // closes its files.
  bool RemoveWaveBank(uint32_t index);
  bool RemoveSoundBank(uint32_t index);
  // True when not initialised or every present wave bank is prepared.
  bool AreWaveBanksPrepared();
  // Polls AreWaveBanksPrepared for at most timeoutMs; false on time-out.
  bool WaitForWaveBanks(int timeoutMs);
  // A snapshot of the sound banks by index; a removed bank is a null handle.
  std::vector<SoundBankHandle> GetSoundBanks() const;
  size_t GetWaveBankCount() const;
  // The first sound bank, in index order, that has the cue: its index, and
  // the cue's index in *cueIndex; -1 when none has it.
  int32_t FindCue(const std::string& cueName, uint16_t* cueIndex) const;

  // ---- CueService (also from the song thread) ----
  uint16_t GetCueIndex(const std::string& name, uint32_t soundBank) override;
  CueHandle PrepareCue(uint16_t cueIndex, uint32_t soundBank) override;
  // A started instance that the caller owns (and destroys).
  CueHandle PlayCue(uint16_t cueIndex, uint32_t soundBank) override;
  void Play(CueHandle cue) override;
  void Stop(CueHandle cue, bool immediate) override;
  void Pause(CueHandle cue, bool pause) override;
  void Destroy(CueHandle cue) override;
  uint32_t GetState(CueHandle cue) override;
  uint16_t GetVariableIndex(CueHandle cue, const std::string& name) override;
  void SetVariable(CueHandle cue, uint16_t index, float value) override;
  // SetVariable with the engine's result.
  Result SetCueVariable(CueHandle cue, uint16_t index, float value);

  // ---- scripts' operations ----
  // Plays the cue from the first sound bank that has it; the manager
  // releases it on the first update after it stops.
  void PlayManagedCue(const std::string& cueName);
  size_t GetManagedCueCount() const { return m_managedCues.size(); }
  // Remembers the volume (1.0 as authored) and sets the category; the
  // remembered volumes are applied again after each sound-bank and
  // streaming wave-bank load.
  void SetVolume(const std::string& category, float volume);
  // The engine's present volume of the category; 0 when unknown.
  float GetCategoryVolume(const std::string& category) const;
  void SetGlobalVariable(const std::string& name, float value);
  // Fades the music level from its present value to target (0 to 100) over
  // duration seconds; a new fade replaces a running one.
  void FadeMusic(float duration, float target, MusicFadeCallback callback);
  bool IsMusicFading() const { return m_musicFade.active; }
  const MusicFade& GetMusicFade() const { return m_musicFade; }

  // ---- audio components ----
  // Null when not initialised or already registered.
  CAudio* AddAudioComponent(CAudio* component);
  void RemoveAudioComponent(CAudio* component);
  const std::list<CAudio*>& GetAudioComponents() const { return m_audioComponents; }

  // The engine itself (offline rendering and diagnostics).
  platform::audio::AudioEngine& GetEngine() { return m_engine; }

  // How a wave bank's state is read; tests substitute one to model a bank
  // that never becomes ready. Null restores the engine's.
  using WaveBankStateQuery = std::function<uint32_t(WaveBankHandle)>;
  void SetWaveBankStateQuery(WaveBankStateQuery query) { m_waveBankState = std::move(query); }

 private:
  friend class CAudio;
  friend class Singleton<AudioManager>;

  AudioManager();
  Result InitEngine(const std::string& settingsName, const platform::audio::EngineConfig& config);
  void ShutdownEngine();
  void ReapplyVolumes();
  void UpdateManagedCues();
  bool StepMusicFade(float dt);
  // The bank at index under the lock held by the caller; null when none.
  SoundBankHandle SoundBankAt(uint32_t index) const;
  uint32_t WaveBankState(WaveBankHandle bank) const;
  CAudio* RegisterCreated(Component* component);
  Component* LoadCreated(CAudio* audio, const std::function<bool(CAudio&)>& load);
  // A component going away unlinks itself, whatever the manager's state.
  void ForgetAudioComponent(CAudio* component);
  void ReportFailure(const std::string& operation);

  std::list<CueHandle> m_managedCues;
  platform::audio::AudioEngine m_engine;
  std::vector<WaveBankHandle> m_waveBanks;
  std::vector<SoundBankHandle> m_soundBanks;
  mutable platform::sys::Mutex m_bankLock;  // the song thread prepares cues under it
  std::list<CAudio*> m_audioComponents;
  std::atomic<bool> m_initialised{false};
  MusicFade m_musicFade;
  std::map<std::string, float> m_categoryVolumes;
  WaveBankStateQuery m_waveBankState;
};
