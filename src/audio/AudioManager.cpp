/*
 * Runs sound for the game on top of one cue engine, which Init starts and Shutdown ends; nearly
 * all other work is refused or does nothing outside that span. Banks are loaded into slots whose
 * index callers keep, and cues are found, prepared and played through those slots under the bank
 * lock. Update drives each frame in a fixed order: the music fade, the components, the managed
 * cues, the engine, and last the fade callback. Volumes pass through SetVolume, which remembers
 * them so that they can be applied again after a bank load.
 */
#include "audio/AudioManager.h"

#include "platform/sys/AssetPath.h"

#include "audio/CAudio.h"
#include "Factory/ComponentManager.h"
#include "core/DebugConsole.h"
#include "platform/sys/Clock.h"

#include <algorithm>
#include <cmath>

namespace audio = platform::audio;

namespace {

using BankLock = std::lock_guard<platform::sys::Mutex>;

// Stands in for a zero, negative or non-finite duration, so the fade step never divides by zero. A
// frame of 0.016 s then adds 1600 to the progress, and the fade ends in its first step.
constexpr float kShortestFade = 0.00001f;
constexpr int32_t kNoBank = -1;

template <typename Handle>
Handle HandleAt(const std::vector<Handle>& banks, uint32_t index) {
  // An index out of range and an emptied slot both give a null handle, so callers need one test.
  // No lock is taken here; callers that share the vector hold it.
  return index < banks.size() ? banks[index] : Handle{};
}

// Appends a loaded bank under the lock; its index.
template <typename Handle>
int32_t AppendBank(platform::sys::Mutex& mutex, std::vector<Handle>& banks, Handle bank) {
  BankLock lock(mutex);
  banks.push_back(bank);
  // The index is worked out while the lock is still held, so it belongs to this bank even if
  // another append follows at once.
  return static_cast<int32_t>(banks.size() - 1);
}

// Removes the bank at index from the engine and leaves its slot empty, all
// under the lock, so that no other thread uses the bank meanwhile.
template <typename Handle, typename RemoveFn>
bool RemoveBankAt(platform::sys::Mutex& mutex, std::vector<Handle>& banks, uint32_t index, RemoveFn remove) {
  BankLock lock(mutex);
  Handle bank = HandleAt(banks, index);
  if (!bank) return false;
  remove(bank);
  // The slot is emptied, not erased: with three banks loaded, removing bank 1 leaves bank 2 at
  // index 2.
  banks[index] = Handle{};
  return true;
}

}  // namespace

AudioManager::AudioManager() : AbstractModule(MODULE_AUDIO) {}

AudioManager::~AudioManager() {
  // Components outliving the manager must not reach back into it.
  for (CAudio* component : m_audioComponents) component->Detach();
  m_audioComponents.clear();
  m_managedCues.clear();
  // The engine member shuts down with the manager.
}

// ---- life cycle ----

AudioManager::Result AudioManager::Init(const std::string& settingsName) {
  return Init(settingsName, audio::EngineConfig{});
}

AudioManager::Result AudioManager::Init(const std::string& settingsName, const audio::EngineConfig& config) {
  if (IsInitialized()) return 1;
  // A new start forgets the fade and volumes of an earlier run; otherwise the first bank load
  // would apply them again.
  m_musicFade = MusicFade{};
  m_categoryVolumes.clear();
  Result r = InitEngine(settingsName, config);
  if (audio::Succeeded(r)) m_initialised = true;
  RegisterModuleTypes(this);
  return r;
}

AudioManager::Result AudioManager::InitEngine(const std::string& settingsName, const audio::EngineConfig& config) {
  // Without a readable settings file the engine starts on its built-in
  // categories, as with no settings at all; malformed settings fail.
  std::string settings;
  // The text read here only shows whether the file is usable. It is then dropped, and the engine
  // gets the name, not the contents.
  if (!settingsName.empty() && (!platform::sys::ReadAssetFile(settingsName, settings) || settings.empty())) {
    ConsolePrint("AudioManager: cannot read global settings '" + settingsName + "'; using the built-in settings");
    Result r = m_engine.Init("", config);
    if (audio::Failed(r)) ReportFailure("Init");
    return r;
  }
  Result r = m_engine.Init(settingsName, config);
  if (audio::Failed(r)) ReportFailure("Init");
  return r;
}

void AudioManager::Shutdown(bool destroyComponents) {
  if (!IsInitialized()) return;
  UnregisterModuleTypes(this);
  // The components' prepared cues go before the engine does; the
  // components themselves are freed a frame later.
  for (CAudio* component : m_audioComponents) component->ReleaseCues();
  // Managed cues are destroyed while the engine still runs, since their handles mean nothing to it
  // afterwards.
  for (CueHandle cue : m_managedCues) m_engine.Destroy(cue);
  m_managedCues.clear();
  ShutdownEngine();
  if (destroyComponents) {
    std::list<CAudio*> components;
    // The list is moved out first, so a component that unlinks itself while being destroyed cannot
    // erase from the list this loop walks.
    components.swap(m_audioComponents);
    for (CAudio* component : components) {
      component->Detach();
      AbstractModule::DestroyComponent(component);
    }
  }
  m_initialised = false;
}

void AudioManager::ShutdownEngine() {
  // Held until the engine is down, so a cue call from the song thread either finishes first or
  // finds no bank. Clearing the vectors also makes indices start at 0 after the next Init.
  BankLock lock(m_bankLock);
  // The engine frees the banks and closes the streaming files itself.
  m_soundBanks.clear();
  m_waveBanks.clear();
  m_engine.Shutdown();
}

void AudioManager::ReportFailure(const std::string& operation) {
  ConsolePrint("AudioManager: " + operation + " failed: " + audio::LastError());
}

// ---- frame update ----

void AudioManager::Update(float dt) {
  if (!IsInitialized()) return;
  // The fade steps before the engine's work, so that work already sees this frame's music volume.
  bool fadeEnded = StepMusicFade(dt);
  for (CAudio* component : m_audioComponents) component->Update(dt);
  UpdateManagedCues();
  m_engine.DoWork();
  // Called last and with a copy of the fade's values, so the callback may start another fade with
  // FadeMusic without disturbing this update.
  if (fadeEnded && m_musicFade.callback) {
    m_musicFade.callback(MusicFadeDone{m_musicFade.duration, m_musicFade.target, m_musicFade.callback});
  }
}

bool AudioManager::StepMusicFade(float dt) {
  MusicFade& fade = m_musicFade;
  if (!fade.active) return false;
  bool ended = false;
  if (std::isfinite(dt) && dt > 0.0f) fade.progress += dt / fade.duration;  // a bad clock step stalls it
  if (fade.progress >= 1.0f) {
    fade.active = false;
    // The level is set to the target itself, because a long frame can carry the progress past 1
    // and the blend would overshoot.
    fade.level = fade.target;
    ended = true;
  } else {
    // A fade from 100 to 20 over 2 s has progress 0.25 after 0.5 s: 0.75 * 100 + 20 * 0.25 = 80,
    // so the category gets 0.8.
    fade.level = (1.0f - fade.progress) * fade.startLevel + fade.target * fade.progress;
  }
  SetVolume("Music", fade.level / 100.0f);
  return ended;
}

void AudioManager::UpdateManagedCues() {
  for (auto it = m_managedCues.begin(); it != m_managedCues.end();) {
    if (!*it) {
      it = m_managedCues.erase(it);
    } else if (m_engine.GetState(*it) & audio::kCueStateStopped) {
      // The list holds the manager's handle to this cue, so the cue is destroyed before the handle
      // is erased.
      m_engine.Destroy(*it);
      it = m_managedCues.erase(it);
    } else {
      ++it;
    }
  }
}

void AudioManager::FadeMusic(float duration, float target, MusicFadeCallback callback) {
  // A target that is not a finite number is ignored, and a running fade carries on.
  if (!std::isfinite(target)) return;
  // Written as a negation so that NaN, which fails every comparison, is caught as well.
  if (!(duration > 0.0f) || !std::isfinite(duration)) duration = kShortestFade;
  MusicFade& fade = m_musicFade;
  fade.active = true;
  fade.progress = 0.0f;
  // Starting from the present level avoids a jump when a running fade is replaced. The replaced
  // fade's callback is overwritten and not called.
  fade.startLevel = fade.level;
  fade.duration = duration;
  fade.target = target;
  fade.callback = callback;
}

// ---- volumes and variables ----

void AudioManager::SetVolume(const std::string& category, float volume) {
  if (!IsInitialized()) return;
  m_categoryVolumes[category] = volume;
  m_engine.SetCategoryVolume(m_engine.GetCategoryIndex(category), volume);
}

float AudioManager::GetCategoryVolume(const std::string& category) const {
  return m_engine.GetCategoryVolume(m_engine.GetCategoryIndex(category));
}

void AudioManager::ReapplyVolumes() {
  for (const auto& [category, volume] : m_categoryVolumes) {
    m_engine.SetCategoryVolume(m_engine.GetCategoryIndex(category), volume);
    if (category == "Music") {
      // Keeps the fade in step with the remembered volume: 0.5 becomes level 50, and the next
      // FadeMusic starts there.
      m_musicFade.level = volume * 100.0f;
      m_musicFade.startLevel = volume * 100.0f;
    }
  }
}

void AudioManager::SetGlobalVariable(const std::string& name, float value) {
  if (!IsInitialized()) return;
  m_engine.SetGlobalVariable(m_engine.GetGlobalVariableIndex(name), value);
}

// ---- banks ----

int32_t AudioManager::AddWaveBank(const std::string& name, bool streaming) {
  if (!IsInitialized()) return kNoBank;
  WaveBankHandle bank;
  if (audio::Failed(m_engine.LoadWaveBank(name, streaming, &bank))) {
    ReportFailure("AddWaveBank");
    return kNoBank;
  }
  // Only the append takes the lock. The load above runs without it, so the song thread can go on
  // using the banks already present.
  int32_t index = AppendBank(m_bankLock, m_waveBanks, bank);
  if (streaming) ReapplyVolumes();
  return index;
}

int32_t AudioManager::AddSoundBank(const std::string& name) {
  if (!IsInitialized()) return kNoBank;
  SoundBankHandle bank;
  if (audio::Failed(m_engine.LoadSoundBank(name, &bank))) {
    ReportFailure("AddSoundBank");
    return kNoBank;
  }
  int32_t index = AppendBank(m_bankLock, m_soundBanks, bank);
  ReapplyVolumes();
  return index;
}

int32_t AudioManager::AddWaveBankAndWait(const std::string& name, bool streaming, int timeoutMs) {
  int32_t index = AddWaveBank(name, streaming);
  // The wait comes first in the test, so it runs even when this load failed. It covers all wave
  // banks, not just the new one.
  if (WaitForWaveBanks(timeoutMs) || index < 0) return index;
  WaveBankHandle bank;
  {
    BankLock lock(m_bankLock);
    bank = HandleAt(m_waveBanks, static_cast<uint32_t>(index));
  }
  // The time-out may be due to another bank, so this bank's own state decides whether it stays.
  if (WaveBankState(bank) & audio::kWaveBankPrepared) return index;
  ConsolePrint("AudioManager: AddWaveBank failed: wave bank '" + name + "' was not ready after " +
               std::to_string(timeoutMs) + " ms");
  RemoveWaveBank(static_cast<uint32_t>(index));
  return kNoBank;
}

bool AudioManager::RemoveWaveBank(uint32_t index) {
  return IsInitialized() &&
         RemoveBankAt(m_bankLock, m_waveBanks, index, [this](WaveBankHandle bank) { m_engine.RemoveWaveBank(bank); });
}

bool AudioManager::RemoveSoundBank(uint32_t index) {
  return IsInitialized() &&
         RemoveBankAt(m_bankLock, m_soundBanks, index, [this](SoundBankHandle bank) { m_engine.RemoveSoundBank(bank); });
}

uint32_t AudioManager::WaveBankState(WaveBankHandle bank) const {
  return m_waveBankState ? m_waveBankState(bank) : m_engine.GetWaveBankState(bank);
}

bool AudioManager::AreWaveBanksPrepared() {
  if (!IsInitialized()) return true;
  // The engine is worked on each poll because a caller blocked in WaitForWaveBanks runs no Update
  // meanwhile.
  m_engine.DoWork();
  std::vector<WaveBankHandle> banks;
  {
    BankLock lock(m_bankLock);
    // The handles are copied so that the state queries run outside the lock.
    banks = m_waveBanks;
  }
  return std::all_of(banks.begin(), banks.end(), [this](WaveBankHandle bank) {
    // An emptied slot counts as prepared; otherwise one removed bank would make every later wait
    // time out.
    return !bank || (WaveBankState(bank) & audio::kWaveBankPrepared);
  });
}

bool AudioManager::WaitForWaveBanks(int timeoutMs) {
  // A negative time-out counts as 0, and 250 gives a deadline 0.25 s ahead. The banks are tested
  // before the clock, so even 0 polls once.
  const double deadline = platform::sys::NowSeconds() + std::max(timeoutMs, 0) / 1000.0;
  while (!AreWaveBanksPrepared()) {
    if (platform::sys::NowSeconds() >= deadline) return false;
    platform::sys::sleep_ms(1);
  }
  return true;
}

std::vector<AudioManager::SoundBankHandle> AudioManager::GetSoundBanks() const {
  BankLock lock(m_bankLock);
  return m_soundBanks;
}

size_t AudioManager::GetWaveBankCount() const {
  BankLock lock(m_bankLock);
  return m_waveBanks.size();
}

AudioManager::SoundBankHandle AudioManager::SoundBankAt(uint32_t index) const {
  return IsInitialized() ? HandleAt(m_soundBanks, index) : SoundBankHandle{};
}

int32_t AudioManager::FindCue(const std::string& cueName, uint16_t* cueIndex) const {
  // Held for the whole search, so no bank can be removed between reading its slot and asking the
  // engine about it. On a miss *cueIndex is left as it was.
  BankLock lock(m_bankLock);
  for (size_t i = 0; IsInitialized() && i < m_soundBanks.size(); ++i) {
    if (!m_soundBanks[i]) continue;
    uint16_t index = m_engine.GetCueIndex(m_soundBanks[i], cueName);
    if (index == audio::kInvalidIndex) continue;
    if (cueIndex) *cueIndex = index;
    return static_cast<int32_t>(i);
  }
  return kNoBank;
}

// ---- cue operations ----

uint16_t AudioManager::GetCueIndex(const std::string& name, uint32_t soundBank) {
  BankLock lock(m_bankLock);
  SoundBankHandle bank = SoundBankAt(soundBank);
  return bank ? m_engine.GetCueIndex(bank, name) : audio::kInvalidIndex;
}

AudioManager::CueHandle AudioManager::PrepareCue(uint16_t cueIndex, uint32_t soundBank) {
  CueHandle cue;
  BankLock lock(m_bankLock);
  // With no bank in the slot the engine is not called and the cue handle stays null.
  if (SoundBankHandle bank = SoundBankAt(soundBank)) m_engine.PrepareCue(bank, cueIndex, &cue);
  return cue;
}

AudioManager::CueHandle AudioManager::PlayCue(uint16_t cueIndex, uint32_t soundBank) {
  CueHandle cue;
  BankLock lock(m_bankLock);
  if (SoundBankHandle bank = SoundBankAt(soundBank)) m_engine.PlayCue(bank, cueIndex, &cue);
  return cue;
}

// These calls take no bank lock because they pass a cue handle, not a bank handle.
void AudioManager::Play(CueHandle cue) { m_engine.Play(cue); }
void AudioManager::Stop(CueHandle cue, bool immediate) { m_engine.Stop(cue, immediate); }
void AudioManager::Pause(CueHandle cue, bool pause) { m_engine.Pause(cue, pause); }
void AudioManager::Destroy(CueHandle cue) { m_engine.Destroy(cue); }
uint32_t AudioManager::GetState(CueHandle cue) { return m_engine.GetState(cue); }

uint16_t AudioManager::GetVariableIndex(CueHandle cue, const std::string& name) {
  return m_engine.GetVariableIndex(cue, name);
}

void AudioManager::SetVariable(CueHandle cue, uint16_t index, float value) { SetCueVariable(cue, index, value); }

AudioManager::Result AudioManager::SetCueVariable(CueHandle cue, uint16_t index, float value) {
  return m_engine.SetVariable(cue, index, value);
}

void AudioManager::PlayManagedCue(const std::string& cueName) {
  if (!IsInitialized()) return;
  uint16_t cueIndex = audio::kInvalidIndex;
  int32_t bank = FindCue(cueName, &cueIndex);
  if (bank < 0) return;
  // FindCue has released the lock by now. If the bank was removed in between, PlayCue finds an
  // empty slot and gives a null cue, which the next test turns away.
  CueHandle cue = PlayCue(cueIndex, static_cast<uint32_t>(bank));
  // A handle is listed once only, so UpdateManagedCues destroys it once.
  if (cue && std::find(m_managedCues.begin(), m_managedCues.end(), cue) == m_managedCues.end()) {
    m_managedCues.push_back(cue);
  }
}

// ---- audio components ----

CAudio* AudioManager::AddAudioComponent(CAudio* component) {
  // A component that is already registered gives null too, so null does not mean that it is
  // missing from the list.
  if (!IsInitialized() || !component || component->IsRegistered()) return nullptr;
  component->Attach(this);
  m_audioComponents.push_back(component);
  return component;
}

void AudioManager::RemoveAudioComponent(CAudio* component) {
  if (IsInitialized()) ForgetAudioComponent(component);
}

void AudioManager::ForgetAudioComponent(CAudio* component) {
  // The pointer is looked for before it is used, so a component that is not in the list is left
  // untouched.
  auto found = std::find(m_audioComponents.begin(), m_audioComponents.end(), component);
  if (found == m_audioComponents.end()) return;
  component->Detach();
  m_audioComponents.erase(found);
}

CAudio* AudioManager::RegisterCreated(Component* component) {
  if (!component) return nullptr;
  // The cast is unchecked and relies on callers having tested for CT_AUDIO before creating the
  // component.
  auto* audio = static_cast<CAudio*>(component);
  if (AddAudioComponent(audio)) return audio;
  // The base version is enough here, since a component that was refused never entered the list.
  AbstractModule::DestroyComponent(component);
  return nullptr;
}

Component* AudioManager::CreateComponent(ArgList* record) {
  if (!record || record->GetType() != CT_AUDIO) return nullptr;
  return RegisterCreated(CreateRegistered(record));
}

Component* AudioManager::LoadCreated(CAudio* audio, const std::function<bool(CAudio&)>& load) {
  if (!audio) return nullptr;
  if (load(*audio)) return audio;
  // A component that failed to load frees its cues now and goes away.
  audio->ReleaseCues();
  // Unlinked before it is destroyed, so the next Update does not call a component that is going
  // away.
  ForgetAudioComponent(audio);
  AbstractModule::DestroyComponent(audio);
  return nullptr;
}

Component* AudioManager::CreateComponent(ComponentType type, Composite* owner, const TiXmlElement* element) {
  if (type != CT_AUDIO) return nullptr;
  CAudio* audio = RegisterCreated(CreateRegistered(type, owner));
  return LoadCreated(audio, [element](CAudio& c) { return c.LoadXml(element); });
}

Component* AudioManager::CreateComponent(ComponentType type, Composite* owner, std::string name) {
  if (type != CT_AUDIO) return nullptr;
  CAudio* audio = RegisterCreated(CreateRegistered(type, owner));
  return LoadCreated(audio, [&name](CAudio& c) { return c.Load(name); });
}

void AudioManager::DestroyComponent(Component* component) {
  // Audio components leave the list before the base class destroys them; other types go straight
  // to it.
  if (component && component->GetType() == CT_AUDIO) RemoveAudioComponent(static_cast<CAudio*>(component));
  AbstractModule::DestroyComponent(component);
}
