/*
 * Runs the audio engine's life cycle, its wave and sound banks, categories and global variables,
 * and keeps streamed waves supplied for mixing. Init validates and parses first, then fills the
 * shared state and, for device output, opens the output and starts the feeder thread; an offline
 * engine is driven by RenderOffline instead. One mutex guards the state that callers, mixer and
 * feeder share. Files are read and streams filled or closed outside it, so that mixing does not
 * wait for them. Banks and cues are reached through handles whose generation number exposes a
 * stale one.
 */
#include "platform/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "platform/audio/AudioError.h"
#include "platform/audio/EngineImpl.h"
#include "platform/sys/AssetPath.h"
#include "platform/sys/Thread.h"

namespace platform::audio {

// The generation takes the high 32 bits and slot + 1 the low ones, so slot 0 with generation 1 is
// 0x100000001. Adding 1 keeps 0 free as the null handle.
uint64_t MakeHandle(uint32_t slot, uint32_t generation) {
  return static_cast<uint64_t>(generation) << 32 | (static_cast<uint64_t>(slot) + 1);
}
// For the null handle this wraps to 0xFFFFFFFF, so callers also test for 0.
uint32_t HandleSlot(uint64_t value) { return static_cast<uint32_t>(value & 0xFFFFFFFFu) - 1; }
uint32_t HandleGeneration(uint64_t value) { return static_cast<uint32_t>(value >> 32); }

namespace {

using Lock = std::lock_guard<platform::sys::Mutex>;

Result NotInitialised() { return Fail(kErrNotInitialized, "the audio engine is not initialised"); }

// Wraps from 0xFFFFFFFF to 1 and skips 0.
uint32_t NextGeneration(uint32_t generation) { return generation == 0xFFFFFFFFu ? 1 : generation + 1; }

// Returns null for a null handle, a slot out of range, an empty slot or a generation that has
// moved on. The pointer is good only while the lock is held, because a removal can free the
// record. slotOut is written only on success.
template <typename T>
T* FindSlot(const std::vector<Slot<T>>& slots, uint64_t handle, uint32_t* slotOut) {
  uint32_t slot = HandleSlot(handle);
  if (handle == 0 || slot >= slots.size()) return nullptr;
  const Slot<T>& s = slots[slot];
  if (!s.rec || s.generation != HandleGeneration(handle)) return nullptr;
  if (slotOut) *slotOut = slot;
  return s.rec.get();
}

// Reuses the lowest empty slot and grows the vector only when there is none. Growing may move the
// slots but not the records, which they own through pointers.
template <typename T>
uint64_t InsertSlot(std::vector<Slot<T>>& slots, std::unique_ptr<T> rec) {
  size_t slot = 0;
  while (slot < slots.size() && slots[slot].rec) ++slot;
  if (slot == slots.size()) slots.emplace_back();
  slots[slot].generation = NextGeneration(slots[slot].generation);
  slots[slot].rec = std::move(rec);
  return MakeHandle(static_cast<uint32_t>(slot), slots[slot].generation);
}

// Empties a slot but leaves it in the vector, so the other slots keep their indices. The
// generation moves on here and again on insert: a bank loaded as 5 leaves 6 behind, and the next
// one in that slot gets 7. The caller receives the record and decides when it is destroyed.
template <typename T>
std::unique_ptr<T> TakeSlot(std::vector<Slot<T>>& slots, uint32_t slot) {
  slots[slot].generation = NextGeneration(slots[slot].generation);
  return std::move(slots[slot].rec);
}

Result ReadSource(std::string_view path, const char* what, std::string* text) {
  if (path.empty()) return Fail(kErrInvalidArgument, std::string("no ") + what + " file named");
  if (platform::sys::FileRead read = platform::sys::ReadAssetFile(path, *text); !read)
    return Fail(kErrFileNotFound, std::string("cannot read ") + what + " '" + std::string(path) + "': " + read.reason);
  return kOk;
}

// All limits are inclusive. Init runs this before it changes any state, so a rejected
// configuration leaves the engine as it was.
Result CheckConfig(const EngineConfig& c) {
  if (c.sampleRate < 8000 || c.sampleRate > 192000)
    return Fail(kErrInvalidArgument, "sample rate must be 8000..192000 Hz");
  if (c.deviceBufferFrames < 64 || c.deviceBufferFrames > 8192)
    return Fail(kErrInvalidArgument, "device buffer must be 64..8192 frames");
  if (c.maxVoices < 1 || c.maxVoices > 4096) return Fail(kErrInvalidArgument, "voice limit must be 1..4096");
  if (c.maxCueInstances < 1 || c.maxCueInstances > 65536)
    return Fail(kErrInvalidArgument, "cue instance limit must be 1..65536");
  return kOk;
}

// Gives a usable set of categories, all at full volume 1.0, when Init gets no settings path.
GlobalSettingsDesc BuiltInSettings() {
  GlobalSettingsDesc s;
  for (const char* name : {"Default", "Music", "SFX", "Speech"}) s.categories.push_back({name, 1.0f});
  return s;
}

}  // namespace

// ---- lookups (lock held) ----

CueInstance* AudioEngine::Impl::FindCue(CueHandle h) {
  // Shares the const lookup; casting const away is fine because this overload is called on a
  // non-const Impl.
  return const_cast<CueInstance*>(static_cast<const Impl*>(this)->FindCue(h));
}

const CueInstance* AudioEngine::Impl::FindCue(CueHandle h) const {
  uint32_t slot = HandleSlot(h.value);
  if (!h || slot >= instances.size()) return nullptr;
  const CueInstance& inst = instances[slot];
  // Cue instances stay in place in the vector after they are destroyed, so the live flag is tested
  // as well as the generation.
  return inst.live && inst.generation == HandleGeneration(h.value) ? &inst : nullptr;
}

SoundBankRec* AudioEngine::Impl::FindSoundBank(SoundBankHandle h, uint32_t* slot) const {
  return FindSlot(soundBanks, h.value, slot);
}

WaveBankRec* AudioEngine::Impl::FindWaveBank(WaveBankHandle h) const { return FindSlot(waveBanks, h.value, nullptr); }

// Returns a slot index, not a handle, or -1. If two loaded banks share a name, the one in the
// lower slot is found.
int AudioEngine::Impl::FindWaveBankByName(const std::string& name) const {
  for (size_t i = 0; i < waveBanks.size(); ++i)
    if (waveBanks[i].rec && waveBanks[i].rec->name == name) return static_cast<int>(i);
  return -1;
}

// ---- life cycle ----

AudioEngine::AudioEngine() : m_impl(std::make_unique<Impl>()) {}
// Joins the feeder and closes the output before the Impl they use goes away.
AudioEngine::~AudioEngine() { Shutdown(); }

bool AudioEngine::IsInitialized() const {
  Lock lock(m_impl->mutex);
  return m_impl->initialised;
}

Result AudioEngine::Init(std::string_view settingsPath, const EngineConfig& config) {
  // An early refusal that saves reading the settings file; the check that counts is the one made
  // under the lock below.
  if (IsInitialized()) return Fail(kErrAlreadyInitialized, "the audio engine is already initialised");
  if (Result r = CheckConfig(config); Failed(r)) return r;
  GlobalSettingsDesc settings = BuiltInSettings();
  if (!settingsPath.empty()) {
    std::string text, reason;
    if (Result r = ReadSource(settingsPath, "global settings", &text); Failed(r)) return r;
    if (Result r = ParseGlobalSettings(text, settingsPath, &settings, &reason); Failed(r))
      return Fail(r, "global settings " + reason);
  }
  Impl& m = *m_impl;
  {
    Lock lock(m.mutex);
    // The lock was free while the settings were parsed, so another thread may have finished Init
    // in the meantime.
    if (m.initialised) return Fail(kErrAlreadyInitialized, "the audio engine is already initialised");
    m.config = config;
    m.settings = std::move(settings);
    m.categoryVolumes.clear();
    // Entry i belongs to settings.categories[i], and globals pairs with settings.variables in the
    // same way. Index checks on one therefore hold for the other.
    for (const CategoryDesc& c : m.settings.categories) m.categoryVolumes.push_back(c.volume);
    m.globals.clear();
    for (const VariableDesc& v : m.settings.variables) m.globals.push_back(v.initial);
    m.instances.clear();
    // Reserving the full limit means that growing up to maxCueInstances neither allocates nor
    // moves an instance.
    m.instances.reserve(static_cast<size_t>(config.maxCueInstances));
    m.freeInstances.clear();
    m.playing.clear();
    m.playing.reserve(static_cast<size_t>(config.maxCueInstances));
    m.fireAndForget.clear();
    // The pool has a fixed size, and cue instances refer to their voices by index into it.
    m.voices.assign(static_cast<size_t>(config.maxVoices), Voice{});
    m.envelope.assign(kMixBlockFrames, 0.0f);
    m.mixedFrames = 0;
    // A quarter of a second: 12000 frames at 48000 Hz. The capacity is then 24000 frames plus one
    // mix block.
    m.streamAheadFrames = static_cast<uint32_t>(config.sampleRate / 4);
    m.streamCapacityFrames = m.streamAheadFrames * 2 + kMixBlockFrames;
    // Set before the output opens, since Shutdown returns at once without it and could not clean
    // up a failed start.
    m.initialised = true;
    m.outputName = "offline";
  }
  if (config.output == OutputMode::Device) {
    std::string reason;
    // Runs without the lock, which the output and the feeder take themselves. If Open fails, the
    // feeder is not started.
    if (!m.output.Open(config.sampleRate, config.deviceBufferFrames, [&m](float* out, uint32_t n) { m.Mix(out, n); },
                       &reason) ||
        !m.StartFeeder(&reason)) {
      // No engine thread: the engine stays down, and the game runs silently.
      Shutdown();
      return Fail(kErrFail, "the audio engine could not start (" + reason + "); there is no sound");
    }
    Lock lock(m.mutex);
    m.outputName = m.output.Description();
  }
  return kOk;
}

bool AudioEngine::Impl::StartFeeder(std::string* reason) {
  {
    std::lock_guard<std::mutex> feederLock(feederMutex);
    // An earlier Shutdown leaves the flag set, and a new feeder would then end at once.
    feederStop = false;
  }
  try {
    // A failed launch throws std::system_error; it is turned into a reason and false, so Init can
    // undo the opened output.
    feeder = platform::sys::LaunchThread([this] { FeederLoop(); });
  } catch (const std::system_error& e) {
    *reason = std::string("the stream feeder thread could not start: ") + e.what();
    return false;
  }
  return true;
}

void AudioEngine::Shutdown() {
  Impl& m = *m_impl;
  {
    Lock lock(m.mutex);
    // Makes a second call harmless, including the destructor's call after an explicit Shutdown.
    if (!m.initialised) return;
    // Cleared first, so calls that take the lock from now on see the engine as down while the
    // output and feeder are still stopping.
    m.initialised = false;
  }
  // The output and the feeder take the lock themselves: stop them outside it.
  m.output.Close();
  // Not joinable for an offline engine, or when the start failed before the thread was launched.
  if (m.feeder.joinable()) {
    {
      std::lock_guard<std::mutex> feederLock(m.feederMutex);
      // Changed under the mutex the feeder waits on, so the wake-up cannot fall between its test
      // of the flag and its sleep.
      m.feederStop = true;
    }
    m.feederWake.notify_all();
    m.feeder.join();
  }
  // Declared outside the lock's scope: the swaps below move the contents here, and they are
  // destroyed after the lock is released.
  std::vector<Slot<WaveBankRec>> waves;
  std::vector<Slot<SoundBankRec>> sounds;
  std::vector<Voice> voices;
  {
    Lock lock(m.mutex);
    for (CueInstance& inst : m.instances) inst.generation = NextGeneration(inst.generation);
    m.instances.clear();
    m.freeInstances.clear();
    m.playing.clear();
    m.fireAndForget.clear();
    voices.swap(m.voices);
    waves.swap(m.waveBanks);
    sounds.swap(m.soundBanks);
    m.outputName.clear();
  }
}

std::string AudioEngine::OutputDescription() const {
  Lock lock(m_impl->mutex);
  return m_impl->outputName;
}

// Returns 0 while the engine is down; the bank loaders use that as their test for an initialised
// engine.
int AudioEngine::SampleRate() const {
  Lock lock(m_impl->mutex);
  return m_impl->initialised ? m_impl->config.sampleRate : 0;
}

// Does the same clean-up as the feeder loop, which an offline engine does not have.
void AudioEngine::DoWork() {
  Lock lock(m_impl->mutex);
  if (m_impl->initialised) m_impl->Reclaim();
}

// ---- housekeeping (lock held) ----

void AudioEngine::Impl::ReleaseVoices(CueInstance& inst) {
  for (uint32_t k = 0; k < inst.voiceCount; ++k) {
    // Assigning a fresh Voice returns it to the pool and drops its reference to any stream.
    voices[inst.voices[k]] = Voice{};
  }
  inst.voiceCount = 0;
}

// Removes the slot from playing by overwriting it with the last entry: taking 3 out of [3, 7, 9]
// leaves [9, 7]. The order changes, so this must not be called while iterating over playing. A
// slot that isn't listed is fine.
void AudioEngine::Impl::StopNow(CueInstance& inst, uint32_t slot) {
  ReleaseVoices(inst);
  auto it = std::find(playing.begin(), playing.end(), slot);
  if (it != playing.end()) {
    *it = playing.back();
    playing.pop_back();
  }
  inst.state = kCueStateStopped;
}

// Ends an instance for good: its voices are freed, its handles go stale through the new
// generation, and its slot can be reused. The def pointer is cleared because the sound bank that
// owns it may be about to go.
void AudioEngine::Impl::DestroyLocked(CueInstance& inst, uint32_t slot) {
  StopNow(inst, slot);
  inst.live = false;
  inst.generation = NextGeneration(inst.generation);
  inst.def = nullptr;
  if (inst.autoDestroy) {
    auto it = std::find(fireAndForget.begin(), fireAndForget.end(), slot);
    if (it != fireAndForget.end()) fireAndForget.erase(it);
  }
  freeInstances.push_back(slot);
}

void AudioEngine::Impl::Reclaim() {
  for (Voice& v : voices)
    if (v.inUse && v.detached) v = Voice{};
  // The index stays put after a removal, since the next entry has moved into place i. This relies
  // on each listed instance having autoDestroy set; otherwise DestroyLocked would leave the entry
  // there and the loop would not advance.
  for (size_t i = 0; i < fireAndForget.size();) {
    uint32_t slot = fireAndForget[i];
    // A stopped instance that is still starting is kept for a later pass.
    if (instances[slot].state == kCueStateStopped && !instances[slot].starting) {
      DestroyLocked(instances[slot], slot);  // erases entry i
    } else {
      ++i;
    }
  }
}

// ---- wave banks ----

namespace {

// Fails on the first bad wave, so a bank loads completely or not at all. A streaming bank keeps
// only names and files and checks that each file opens; otherwise the whole wave is decoded at the
// engine's rate.
Result LoadWaveEntries(const WaveBankDesc& desc, bool streaming, int rate, const std::string& source,
                       WaveBankRec* rec) {
  for (const WaveEntryDesc& w : desc.waves) {
    WaveEntry entry{w.name, w.file, {}};
    std::string reason;
    Result r = kOk;
    if (streaming) {
      std::unique_ptr<WaveStream> probe;  // checks the file; closed again at once
      r = WaveStream::Open(w.file, rate, nullptr, &probe, &reason);
    } else {
      r = DecodeWaveFile(w.file, rate, &entry.pcm, &reason);
    }
    if (Failed(r)) return Fail(r, "wave bank '" + source + "': wave '" + w.name + "': " + reason);
    // The size before push_back is the index the new entry will get.
    rec->byName.emplace(w.name, static_cast<uint32_t>(rec->entries.size()));
    rec->entries.push_back(std::move(entry));
  }
  return kOk;
}

}  // namespace

Result AudioEngine::LoadWaveBank(std::string_view path, bool streaming, WaveBankHandle* out) {
  if (!out) return Fail(kErrInvalidArgument, "LoadWaveBank needs an out handle");
  *out = {};
  // Takes the lock only briefly, so that the slow decoding below runs without it.
  int rate = SampleRate();
  if (rate == 0) return NotInitialised();
  std::string text, reason;
  if (Result r = ReadSource(path, "wave bank", &text); Failed(r)) return r;
  WaveBankDesc desc;
  if (Result r = ParseWaveBank(text, path, &desc, &reason); Failed(r)) return Fail(r, "wave bank " + reason);
  auto rec = std::make_unique<WaveBankRec>();
  rec->name = desc.name;
  rec->streaming = streaming;
  if (Result r = LoadWaveEntries(desc, streaming, rate, std::string(path), rec.get()); Failed(r)) return r;
  Lock lock(m_impl->mutex);
  // The engine may have been shut down, or started again at another rate, while the waves were
  // being decoded. Data decoded for the old rate must not be added.
  if (!m_impl->initialised || m_impl->config.sampleRate != rate) return NotInitialised();
  out->value = InsertSlot(m_impl->waveBanks, std::move(rec));
  return kOk;
}

Result AudioEngine::RemoveWaveBank(WaveBankHandle bank) {
  Impl& m = *m_impl;
  // These references keep the streams alive after their voices are reset, so they can be closed
  // once the lock is released. The removed bank in dead is also destroyed outside it.
  std::vector<std::shared_ptr<StreamSource>> streams;
  std::unique_ptr<WaveBankRec> dead;
  {
    Lock lock(m.mutex);
    if (!m.initialised) return NotInitialised();
    uint32_t slot = HandleSlot(bank.value);
    if (!m.FindWaveBank(bank)) return Fail(kErrStaleHandle, "no such wave bank (removed or never loaded)");
    for (Voice& v : m.voices)
      if (v.inUse && v.waveBank == slot && v.stream) streams.push_back(v.stream);
    // The slots are collected first because StopNow reorders playing.
    std::vector<uint32_t> affected;
    for (uint32_t s : m.playing) {
      const CueInstance& inst = m.instances[s];
      for (uint32_t k = 0; k < inst.voiceCount; ++k)
        if (m.voices[inst.voices[k]].waveBank == slot) {
          affected.push_back(s);
          // One matching voice is enough; a second entry for the same cue would stop it twice.
          break;
        }
    }
    // Stops the whole cue, including voices that play waves from other banks.
    for (uint32_t s : affected) m.StopNow(m.instances[s], s);
    for (Voice& v : m.voices)
      if (v.inUse && v.waveBank == slot) v = Voice{};  // finished voices not yet reclaimed
    dead = TakeSlot(m.waveBanks, slot);
  }
  for (auto& s : streams) s->Close();
  return kOk;
}

// Returns 0 for a stale handle or an engine that is down. A loaded bank has at least the prepared
// flag; voices that have finished but are not yet reclaimed do not count as use.
uint32_t AudioEngine::GetWaveBankState(WaveBankHandle bank) const {
  Lock lock(m_impl->mutex);
  if (!m_impl->initialised || !m_impl->FindWaveBank(bank)) return 0;
  uint32_t slot = HandleSlot(bank.value);
  uint32_t state = kWaveBankPrepared;
  for (const Voice& v : m_impl->voices)
    if (v.inUse && !v.finished && v.waveBank == slot) state |= kWaveBankInUse;
  return state;
}

// Reads an atomic counter, so it needs no lock.
int AudioEngine::OpenStreamFileCount() const { return m_impl->openStreamFiles.load(); }

// ---- sound banks ----

namespace {

// Resolves the names in a cue description to indices, so playback needs no lookup by name. The
// messages leave out the bank and cue, which LoadSoundBank adds.
Result BuildCue(const CueDesc& desc, const GlobalSettingsDesc& settings, int rate, CueDef* def) {
  def->desc = desc;
  uint16_t category = IndexByName(settings.categories, desc.category);
  if (category == kInvalidIndex) return Fail(kErrInvalidCategory, "unknown category '" + desc.category + "'");
  def->category = category;
  if (!desc.volumeVariable.empty()) {
    uint16_t v = IndexByName(settings.variables, desc.volumeVariable);
    if (v == kInvalidIndex) return Fail(kErrInvalidVariable, "unknown global variable '" + desc.volumeVariable + "'");
    def->volumeVariable = v;
  }
  // Volume takes index 0. A selector variable, if there is one, comes next at index 1, and the
  // cue's own variables follow.
  def->variables.push_back({"Volume", 1.0f, 0.0f, kMaxVolume});
  if (desc.select == VariationSelect::Variable) {
    def->selectorVariable = static_cast<int>(def->variables.size());
    // The range covers the valid sound indices: four sounds give 0 to 3.
    def->variables.push_back({desc.selectorVariable, 0.0f, 0.0f, static_cast<float>(desc.sounds.size() - 1)});
  }
  def->variables.insert(def->variables.end(), desc.variables.begin(), desc.variables.end());
  // Rounded to the nearest frame: 0.5 seconds at 48000 Hz is 24000 frames.
  def->releaseFrames = static_cast<uint32_t>(std::lround(desc.releaseSeconds * static_cast<float>(rate)));
  return kOk;
}

}  // namespace

Result AudioEngine::LoadSoundBank(std::string_view path, SoundBankHandle* out) {
  if (!out) return Fail(kErrInvalidArgument, "LoadSoundBank needs an out handle");
  *out = {};
  Impl& m = *m_impl;
  int rate = SampleRate();
  if (rate == 0) return NotInitialised();
  std::string text, reason;
  if (Result r = ReadSource(path, "sound bank", &text); Failed(r)) return r;
  SoundBankDesc desc;
  if (Result r = ParseSoundBank(text, path, &desc, &reason); Failed(r)) return Fail(r, "sound bank " + reason);
  auto rec = std::make_unique<SoundBankRec>();
  rec->name = desc.name;
  // Sized once, so that each definition is built in its final place.
  rec->cues.resize(desc.cues.size());
  // Taken before the cues are built, because their names are resolved against m.settings.
  Lock lock(m.mutex);
  if (!m.initialised) return NotInitialised();
  for (size_t i = 0; i < desc.cues.size(); ++i) {
    // An error drops the whole record; nothing has been inserted yet, and the out handle stays
    // null.
    if (Result r = BuildCue(desc.cues[i], m.settings, rate, &rec->cues[i]); Failed(r))
      return Fail(r, "sound bank '" + std::string(path) + "': cue '" + desc.cues[i].name + "': " + LastError());
    rec->byName.emplace(desc.cues[i].name, static_cast<uint16_t>(i));
  }
  out->value = InsertSlot(m.soundBanks, std::move(rec));
  return kOk;
}

// Destroys the bank's cue instances before the bank itself, since they point into its definitions.
Result AudioEngine::RemoveSoundBank(SoundBankHandle bank) {
  Impl& m = *m_impl;
  std::unique_ptr<SoundBankRec> dead;
  std::vector<std::shared_ptr<StreamSource>> streams;
  {
    Lock lock(m.mutex);
    if (!m.initialised) return NotInitialised();
    uint32_t slot = 0;
    if (!m.FindSoundBank(bank, &slot)) return Fail(kErrStaleHandle, "no such sound bank (removed or never loaded)");
    // Goes through all instances rather than playing, because stopped ones also refer to the bank.
    for (uint32_t i = 0; i < m.instances.size(); ++i) {
      CueInstance& inst = m.instances[i];
      if (!inst.live || inst.bankSlot != slot) continue;
      // The streams have to be collected before DestroyLocked resets the voices that hold them.
      for (uint32_t k = 0; k < inst.voiceCount; ++k)
        if (m.voices[inst.voices[k]].stream) streams.push_back(m.voices[inst.voices[k]].stream);
      m.DestroyLocked(inst, i);
    }
    dead = TakeSlot(m.soundBanks, slot);
  }
  for (auto& s : streams) s->Close();
  return kOk;
}

uint16_t AudioEngine::GetCueIndex(SoundBankHandle bank, std::string_view cueName) const {
  Lock lock(m_impl->mutex);
  const SoundBankRec* rec = m_impl->initialised ? m_impl->FindSoundBank(bank) : nullptr;
  // A stale bank and an unknown cue name give the same result.
  if (!rec) return kInvalidIndex;
  auto it = rec->byName.find(std::string(cueName));
  return it == rec->byName.end() ? kInvalidIndex : it->second;
}

int AudioEngine::GetCueCount(SoundBankHandle bank) const {
  Lock lock(m_impl->mutex);
  const SoundBankRec* rec = m_impl->initialised ? m_impl->FindSoundBank(bank) : nullptr;
  return rec ? static_cast<int>(rec->cues.size()) : 0;
}

// ---- categories and global variables ----

uint16_t AudioEngine::GetCategoryIndex(std::string_view name) const {
  Lock lock(m_impl->mutex);
  return m_impl->initialised ? IndexByName(m_impl->settings.categories, name) : kInvalidIndex;
}

Result AudioEngine::SetCategoryVolume(uint16_t category, float volume) {
  Lock lock(m_impl->mutex);
  if (!m_impl->initialised) return NotInitialised();
  if (category >= m_impl->categoryVolumes.size()) return Fail(kErrInvalidCategory, "no such category");
  // Tested separately because clamp does not catch NaN, which would then spread through the mix.
  if (!std::isfinite(volume)) return Fail(kErrInvalidArgument, "a category volume must be a finite number");
  m_impl->categoryVolumes[category] = std::clamp(volume, 0.0f, kMaxVolume);
  return kOk;
}

float AudioEngine::GetCategoryVolume(uint16_t category) const {
  Lock lock(m_impl->mutex);
  if (!m_impl->initialised || category >= m_impl->categoryVolumes.size()) return 0.0f;
  return m_impl->categoryVolumes[category];
}

uint16_t AudioEngine::GetGlobalVariableIndex(std::string_view name) const {
  Lock lock(m_impl->mutex);
  return m_impl->initialised ? IndexByName(m_impl->settings.variables, name) : kInvalidIndex;
}

Result AudioEngine::SetGlobalVariable(uint16_t index, float value) {
  Lock lock(m_impl->mutex);
  if (!m_impl->initialised) return NotInitialised();
  if (index >= m_impl->globals.size()) return Fail(kErrInvalidVariable, "no such global variable");
  if (!std::isfinite(value)) return Fail(kErrInvalidArgument, "a variable's value must be a finite number");
  const VariableDesc& d = m_impl->settings.variables[index];
  // Clamped without an error: with limits 0 and 10, setting 12 stores 10.
  m_impl->globals[index] = std::clamp(value, d.min, d.max);
  return kOk;
}

Result AudioEngine::GetGlobalVariable(uint16_t index, float* value) const {
  Lock lock(m_impl->mutex);
  if (!m_impl->initialised) return NotInitialised();
  if (!value) return Fail(kErrInvalidArgument, "GetGlobalVariable needs an out value");
  if (index >= m_impl->globals.size()) return Fail(kErrInvalidVariable, "no such global variable");
  *value = m_impl->globals[index];
  return kOk;
}

uint64_t AudioEngine::GetMixedFrames() const {
  Lock lock(m_impl->mutex);
  // Init sets the count to 0 and Shutdown leaves it, so the last total can still be read
  // afterwards.
  return m_impl->mixedFrames;
}

// ---- streams ----

void AudioEngine::Impl::CollectStreams(std::vector<std::shared_ptr<StreamSource>>* out) const {
  // Appends without clearing, so a caller that reuses its vector has to empty it. The shared
  // references keep each stream alive after the lock is released.
  for (const Voice& v : voices)
    if (v.inUse && !v.finished && v.stream) out->push_back(v.stream);
}

void AudioEngine::Impl::FillStreams(uint32_t aheadFrames) {
  std::vector<std::shared_ptr<StreamSource>> streams;
  {
    Lock lock(mutex);
    if (!initialised) return;
    CollectStreams(&streams);
  }
  // Runs outside the lock, so that the mixer does not wait while streams are filled.
  for (auto& s : streams) s->Fill(aheadFrames);
}

void AudioEngine::Impl::FeederLoop() {
  std::vector<std::shared_ptr<StreamSource>> streams;
  streams.reserve(voices.size());
  for (;;) {
    {
      std::unique_lock<std::mutex> wait(feederMutex);
      // Works every 5 ms, and returns as soon as Shutdown sets the flag rather than sleeping out
      // the interval.
      if (feederWake.wait_for(wait, std::chrono::milliseconds(5), [this] { return feederStop; })) return;
    }
    {
      Lock lock(mutex);
      // Shutdown clears initialised before it sets feederStop; in between, the loop just goes back
      // to waiting.
      if (!initialised) continue;
      Reclaim();
      CollectStreams(&streams);
    }
    for (auto& s : streams) s->Fill(streamAheadFrames);
    streams.clear();  // the last owner of a finished stream closes its file here
  }
}

// Produces audio on the caller's thread, filling the streams before each block so that the result
// does not depend on a feeder's timing.
Result AudioEngine::RenderOffline(float* out, uint32_t frames) {
  Impl& m = *m_impl;
  uint32_t ahead = 0;
  {
    Lock lock(m.mutex);
    if (!m.initialised) return NotInitialised();
    if (m.config.output != OutputMode::Offline)
      return Fail(kErrWrongOutput, "RenderOffline needs an engine made with OutputMode::Offline");
    if (!out && frames > 0) return Fail(kErrInvalidArgument, "RenderOffline needs an output buffer");
    // At least one mix block, even if a quarter of a second is shorter than that.
    ahead = std::max(m.streamAheadFrames, kMixBlockFrames);
  }
  while (frames > 0) {
    // With a block of 256 frames, 600 frames would run as 256, 256 and 88.
    uint32_t n = std::min(frames, kMixBlockFrames);
    m.FillStreams(ahead);
    {
      Lock lock(m.mutex);
      // The lock is free between blocks, so the engine may have been shut down; the blocks already
      // written stay in the buffer.
      if (!m.initialised) return NotInitialised();
      m.MixLocked(out, n);
    }
    // The buffer holds kMixChannels interleaved samples per frame, so the pointer advances by
    // samples, not frames.
    out += static_cast<size_t>(n) * kMixChannels;
    frames -= n;
  }
  return kOk;
}

}  // namespace platform::audio
