// Cue instances: prepare, play, stop, pause, destroy, state and variables.

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioError.h"
#include "platform/audio/EngineImpl.h"

namespace platform::audio {
namespace {

using Lock = std::lock_guard<platform::sys::Mutex>;

Result NotInitialised() { return Fail(kErrNotInitialized, "the audio engine is not initialised"); }
Result Stale() { return Fail(kErrStaleHandle, "the cue was destroyed or its sound bank removed"); }

std::string CueName(const CueInstance& inst) { return "cue '" + inst.def->desc.name + "'"; }

// A wave named by a track, or -1 (with the failure recorded).
int FindWave(const WaveBankRec& bank, const TrackDesc& track) {
  // An index of 0 or more wins over the name; the default of -1 sends the lookup to the name.
  if (track.waveIndex >= 0) {
    if (static_cast<size_t>(track.waveIndex) < bank.entries.size()) return track.waveIndex;
    Fail(kErrInvalidData, "wave bank '" + bank.name + "' has no wave " + std::to_string(track.waveIndex));
    return -1;
  }
  auto it = bank.byName.find(track.wave);
  if (it != bank.byName.end()) return static_cast<int>(it->second);
  Fail(kErrInvalidData, "wave bank '" + bank.name + "' has no wave '" + track.wave + "'");
  return -1;
}

}  // namespace

// Picks the variation for one play and needs at least one sound in the cue. The Ordered counter
// sits in the CueDef, so all instances of a cue share it: with three sounds, successive plays get
// 0, 1, 2, 0, whichever instance asks.
size_t AudioEngine::Impl::ChooseSound(CueInstance& inst) {
  const size_t count = inst.def->desc.sounds.size();
  switch (inst.def->desc.select) {
    case VariationSelect::Ordered: return inst.def->nextOrdered++ % count;
    case VariationSelect::Variable: {
      float v = inst.variables[static_cast<size_t>(inst.def->selectorVariable)];
      // Clamped while still a float, since converting a negative float to size_t is undefined.
      // With three sounds, 1.7 gives 1, -0.5 gives 0 and 7.0 gives 2.
      return static_cast<size_t>(std::clamp(std::floor(v), 0.0f, static_cast<float>(count - 1)));
    }
    default: return 0;
  }
}

// Runs twice in a cue's life: PrepareLocked passes null plans to check the names, and Play
// resolves them again because banks may have changed in between. On failure, plans can already
// hold the earlier tracks. A sound without tracks succeeds with no plans.
Result AudioEngine::Impl::ResolveSound(const CueDef& def, const SoundDesc& sound,
                                       std::vector<TrackPlan>* plans) const {
  const std::string cue = "cue '" + def.desc.name + "'";
  for (const TrackDesc& track : sound.tracks) {
    int bank = FindWaveBankByName(track.waveBank);
    if (bank < 0) return Fail(kErrNoWaveBank, cue + ": wave bank '" + track.waveBank + "' is not loaded");
    const Slot<WaveBankRec>& slot = waveBanks[static_cast<size_t>(bank)];
    int wave = FindWave(*slot.rec, track);
    // FindWave has just recorded its reason; it is read here and wrapped with the cue's name
    // before the new failure replaces it.
    if (wave < 0) return Fail(kErrInvalidData, cue + ": " + LastError());
    if (!plans) continue;
    const WaveEntry& entry = slot.rec->entries[static_cast<size_t>(wave)];
    TrackPlan plan;
    plan.waveBank = static_cast<uint32_t>(bank);
    // Lets Play tell, after it has let go of the lock, whether this slot still holds the same
    // bank.
    plan.waveBankGeneration = slot.generation;
    // Only the sound and track volumes are combined here, 0.5 and 0.8 giving 0.4. The cue,
    // category and variable gains can change during play, so TargetGain applies them in the mixer.
    plan.volume = sound.volume * track.volume;
    // A streamed track takes a copy of the file name, usable without the lock, while an in-memory
    // track points into the bank and is valid only as long as the bank stays.
    if (slot.rec->streaming) plan.streamFile = entry.file;
    else plan.pcm = &entry.pcm;
    plans->push_back(std::move(plan));
  }
  return kOk;
}

// Needs the engine lock held by the caller. On success the instance is prepared and owns no voices
// yet; those are claimed by StartVoices.
Result AudioEngine::Impl::PrepareLocked(SoundBankHandle bank, uint16_t cueIndex, CueHandle* out) {
  *out = {};
  if (!initialised) return NotInitialised();
  uint32_t bankSlot = 0;
  SoundBankRec* rec = FindSoundBank(bank, &bankSlot);
  if (!rec) return Fail(kErrStaleHandle, "no such sound bank (removed or never loaded)");
  if (cueIndex >= rec->cues.size())
    return Fail(kErrInvalidCueIndex, "sound bank '" + rec->name + "' has no cue " + std::to_string(cueIndex));
  CueDef* def = &rec->cues[cueIndex];
  // Checks every variation, not just the one a play would choose, so a missing bank or wave fails
  // here whatever the selector later says.
  for (const SoundDesc& sound : def->desc.sounds)
    if (Result r = ResolveSound(*def, sound, nullptr); Failed(r)) return r;
  const size_t limit = static_cast<size_t>(config.maxCueInstances);
  // Housekeeping is run only when no slot is free and the table may not grow; the checks below
  // then look again at what it freed.
  if (freeInstances.empty() && instances.size() >= limit) Reclaim();
  uint32_t slot = 0;
  if (!freeInstances.empty()) {
    slot = freeInstances.back();
    freeInstances.pop_back();
  } else if (instances.size() < limit) {
    slot = static_cast<uint32_t>(instances.size());
    instances.emplace_back();
    instances.back().generation = 1;
  } else {
    return Fail(kErrOutOfInstances, "too many cue instances (" + std::to_string(instances.size()) + ")");
  }
  CueInstance& inst = instances[slot];
  uint32_t generation = inst.generation;
  // The vector is moved out before the reset and put back afterwards, so a reused slot keeps its
  // allocated storage.
  std::vector<float> variables = std::move(inst.variables);
  inst = CueInstance{};
  // The generation must outlive the reset, because the new handle is built from it.
  inst.generation = generation;
  inst.live = true;
  inst.bankSlot = bankSlot;
  inst.bankGeneration = soundBanks[bankSlot].generation;
  inst.cueIndex = cueIndex;
  inst.def = def;
  inst.state = kCueStatePrepared;
  variables.clear();
  // Values stand in the same order as the definition's variables, so one index serves both.
  // TargetGain relies on entry 0 being the volume.
  for (const VariableDesc& v : inst.def->variables) variables.push_back(v.initial);
  inst.variables = std::move(variables);
  out->value = MakeHandle(slot, generation);
  return kOk;
}

// Claims one voice per plan or none at all, with the lock held. Without plans it claims nothing
// and still marks the cue playing; the mixer finds no active voice on its first visit and stops
// it.
Result AudioEngine::Impl::StartVoices(CueInstance& inst, uint32_t slot, std::vector<TrackPlan>& plans) {
  std::array<uint32_t, kMaxTracksPerSound> chosen{};
  uint32_t found = 0;
  // The first pass takes voices that are already free. If they are too few, the second reclaims
  // and counts again from zero: with three plans and two free voices, nothing is kept from the
  // first pass.
  for (int pass = 0; pass < 2 && found < plans.size(); ++pass) {
    if (pass == 1) Reclaim();
    found = 0;
    for (uint32_t v = 0; v < voices.size() && found < plans.size(); ++v)
      if (!voices[v].inUse) chosen[found++] = v;
  }
  if (found < plans.size()) {
    // No voice has been touched yet, so there is nothing to give back, but the instance is used up
    // and cannot be played again.
    inst.state = kCueStateStopped;
    return Fail(kErrOutOfInstances, CueName(inst) + ": all " + std::to_string(voices.size()) + " voices are busy");
  }
  const CueDesc& desc = inst.def->desc;
  for (uint32_t k = 0; k < found; ++k) {
    Voice& v = voices[chosen[k]];
    // Clears the finished and detached marks and the position left by the voice's last use.
    v = Voice{};
    v.inUse = true;
    v.waveBank = plans[k].waveBank;
    v.volume = plans[k].volume;
    if (plans[k].stream) {
      v.stream = std::move(plans[k].stream);
    } else {
      // The voice borrows the bank's samples without owning them. Loops are counted here only for
      // memory voices, as a stream got its loop count when it was opened; a count of 2 means three
      // plays.
      v.data = plans[k].pcm->samples.data();
      v.frames = plans[k].pcm->Frames();
      v.loopsLeft = desc.loopCount;
    }
    inst.voices[k] = chosen[k];
  }
  inst.voiceCount = found;
  inst.state = kCueStatePlaying;
  playing.push_back(slot);
  return kOk;
}

// ---- the API ----

Result AudioEngine::PrepareCue(SoundBankHandle bank, uint16_t cueIndex, CueHandle* out) {
  if (!out) return Fail(kErrInvalidArgument, "PrepareCue needs an out handle");
  Lock lock(m_impl->mutex);
  return m_impl->PrepareLocked(bank, cueIndex, out);
}

// With out null the cue is fire and forget, and nobody gets a handle to it. The lock is released
// before Play, which takes it itself and may open files.
Result AudioEngine::PlayCue(SoundBankHandle bank, uint16_t cueIndex, CueHandle* out) {
  CueHandle cue;
  {
    Lock lock(m_impl->mutex);
    if (Result r = m_impl->PrepareLocked(bank, cueIndex, &cue); Failed(r)) {
      if (out) *out = {};
      return r;
    }
    if (!out) {
      m_impl->instances[HandleSlot(cue.value)].autoDestroy = true;
      m_impl->fireAndForget.push_back(HandleSlot(cue.value));
    }
  }
  Result r = Play(cue);
  if (Failed(r)) {
    // Saved first, because Destroy can record a failure of its own; Play's reason is put back
    // afterwards.
    std::string reason = LastError();
    Destroy(cue);
    cue = {};
    Fail(r, reason);
  }
  if (out) *out = cue;
  return r;
}

Result AudioEngine::PlayCueByName(SoundBankHandle bank, std::string_view cueName, CueHandle* out) {
  // Cleared here because an unknown name returns before PlayCue could do it.
  if (out) *out = {};
  uint16_t index = GetCueIndex(bank, cueName);
  if (index == kInvalidIndex) return Fail(kErrInvalidCueIndex, "no cue '" + std::string(cueName) + "' in the bank");
  return PlayCue(bank, index, out);
}

namespace {

// Opens and primes the streams of the plans; outside the engine lock.
Result OpenStreams(std::vector<TrackPlan>& plans, int loopCount, int rate, uint32_t capacity, uint32_t ahead,
                   std::atomic<int>* openFiles) {
  // Stops at the first failure. Streams opened before it stay in the plans and go when the caller
  // drops those.
  for (TrackPlan& plan : plans) {
    if (plan.streamFile.empty()) continue;
    std::unique_ptr<WaveStream> stream;
    std::string reason;
    if (Result r = WaveStream::Open(plan.streamFile, rate, openFiles, &stream, &reason); Failed(r))
      return Fail(r, reason);
    plan.stream = std::make_shared<StreamSource>(std::move(stream), loopCount, capacity);
    // Filled before the mixer can see it; an empty stream would make the voice start with silence.
    plan.stream->Fill(ahead);
  }
  return kOk;
}

}  // namespace

// Works in up to three steps: choose and resolve under the lock, open streams without it, then
// lock again and start. In-memory sounds finish in the first step.
Result AudioEngine::Play(CueHandle cue) {
  Impl& m = *m_impl;
  std::vector<TrackPlan> plans;  // released after the lock, with any stream in it
  int loopCount = 0, rate = 0;
  uint32_t capacity = 0, ahead = 0;
  {
    Lock lock(m.mutex);
    if (!m.initialised) return NotInitialised();
    CueInstance* inst = m.FindCue(cue);
    if (!inst) return Stale();
    // While streams open the state is still prepared, so the starting flag is what turns away a
    // second Play.
    if (inst->state != kCueStatePrepared || inst->starting)
      return Fail(kErrInvalidState, CueName(*inst) + " is not a prepared instance (each instance plays once)");
    const SoundDesc& sound = inst->def->desc.sounds[m.ChooseSound(*inst)];
    if (Result r = m.ResolveSound(*inst->def, sound, &plans); Failed(r)) {
      inst->state = kCueStateStopped;
      return r;
    }
    // One streamed track sends the whole sound the slow way, so its in-memory layers wait and all
    // layers start together.
    bool streamed = std::any_of(plans.begin(), plans.end(), [](const TrackPlan& p) { return !p.streamFile.empty(); });
    if (!streamed) return m.StartVoices(*inst, HandleSlot(cue.value), plans);
    inst->starting = true;
    loopCount = inst->def->desc.loopCount;
    rate = m.config.sampleRate;
    capacity = m.streamCapacityFrames;
    ahead = m.streamAheadFrames;
  }
  Result opened = OpenStreams(plans, loopCount, rate, capacity, ahead, &m.openStreamFiles);
  std::string reason = LastError();
  Lock lock(m.mutex);
  // Looked up afresh, since the cue may have been destroyed or the engine shut down while the lock
  // was open.
  CueInstance* inst = m.initialised ? m.FindCue(cue) : nullptr;
  if (!inst) return Stale();
  inst->starting = false;
  if (inst->state != kCueStatePrepared) return kOk;  // stopped while its files opened
  // A filled slot is not enough, as another bank may have moved in; the generation must match too.
  // This also guards the sample pointers of in-memory tracks.
  bool banksStayed = std::all_of(plans.begin(), plans.end(), [&](const TrackPlan& p) {
    return m.waveBanks[p.waveBank].rec && m.waveBanks[p.waveBank].generation == p.waveBankGeneration;
  });
  if (Failed(opened) || !banksStayed) {
    inst->state = kCueStateStopped;
    if (Failed(opened)) return Fail(opened, CueName(*inst) + ": " + reason);
    return Fail(kErrNoWaveBank, CueName(*inst) + ": its wave bank was removed while it started");
  }
  return m.StartVoices(*inst, HandleSlot(cue.value), plans);
}

Result AudioEngine::Stop(CueHandle cue, bool immediate) {
  Lock lock(m_impl->mutex);
  if (!m_impl->initialised) return NotInitialised();
  CueInstance* inst = m_impl->FindCue(cue);
  if (!inst) return Stale();
  const uint32_t sounding = kCueStatePlaying | kCueStateStopping;
  if (inst->state & kCueStateStopped) return kOk;
  // A cue that is not sounding has nothing to fade, so it stops at once. An immediate stop also
  // cuts short a fade already running, while a repeated as-authored stop leaves that fade alone.
  if (!(inst->state & sounding) || immediate || inst->def->releaseFrames == 0) {
    m_impl->StopNow(*inst, HandleSlot(cue.value));
  } else if (!(inst->state & kCueStateStopping)) {
    // The paused bit is kept. The mixer skips paused cues, so the fade waits until the cue is
    // resumed.
    inst->state = kCueStateStopping | (inst->state & kCueStatePaused);
    // The mixer subtracts this once per frame: a release of 24000 frames takes 1/24000 each time
    // and reaches silence after about that many.
    inst->fadeStep = 1.0f / static_cast<float>(inst->def->releaseFrames);
  }
  return kOk;
}

Result AudioEngine::Pause(CueHandle cue, bool pause) {
  Lock lock(m_impl->mutex);
  if (!m_impl->initialised) return NotInitialised();
  CueInstance* inst = m_impl->FindCue(cue);
  if (!inst) return Stale();
  // Pausing is a bit laid over playing or stopping. In other states the call changes nothing and
  // still succeeds, so a prepared cue cannot be paused ahead of its play.
  if (inst->state & (kCueStatePlaying | kCueStateStopping))
    inst->state = pause ? (inst->state | kCueStatePaused) : (inst->state & ~kCueStatePaused);
  return kOk;
}

Result AudioEngine::Destroy(CueHandle cue) {
  Lock lock(m_impl->mutex);
  if (!m_impl->initialised) return NotInitialised();
  CueInstance* inst = m_impl->FindCue(cue);
  if (!inst) return Stale();
  m_impl->DestroyLocked(*inst, HandleSlot(cue.value));
  return kOk;
}

// A null handle gives 0, but a stale one, or an engine not initialised, reads as stopped, so a
// caller waiting for the end also finishes when the cue is gone.
uint32_t AudioEngine::GetState(CueHandle cue) const {
  if (!cue) return 0;
  Lock lock(m_impl->mutex);
  const CueInstance* inst = m_impl->initialised ? m_impl->FindCue(cue) : nullptr;
  return inst ? inst->state : kCueStateStopped;
}

uint16_t AudioEngine::GetVariableIndex(CueHandle cue, std::string_view name) const {
  Lock lock(m_impl->mutex);
  const CueInstance* inst = m_impl->initialised ? m_impl->FindCue(cue) : nullptr;
  return inst ? IndexByName(inst->def->variables, name) : kInvalidIndex;
}

// Out-of-range values are clamped, not refused: with a range of 0 to 1, 1.5 is stored as 1. The
// volume is read at each mix, but a selector counts only when Play chooses the sound.
Result AudioEngine::SetVariable(CueHandle cue, uint16_t index, float value) {
  Lock lock(m_impl->mutex);
  if (!m_impl->initialised) return NotInitialised();
  CueInstance* inst = m_impl->FindCue(cue);
  if (!inst) return Stale();
  if (index >= inst->variables.size()) return Fail(kErrInvalidVariable, CueName(*inst) + ": no such variable");
  // Clamping would let NaN through, and it would then spread into the gain.
  if (!std::isfinite(value)) return Fail(kErrInvalidArgument, "a variable's value must be a finite number");
  const VariableDesc& d = inst->def->variables[index];
  inst->variables[index] = std::clamp(value, d.min, d.max);
  return kOk;
}

Result AudioEngine::GetVariable(CueHandle cue, uint16_t index, float* value) const {
  Lock lock(m_impl->mutex);
  if (!m_impl->initialised) return NotInitialised();
  if (!value) return Fail(kErrInvalidArgument, "GetVariable needs an out value");
  const CueInstance* inst = m_impl->FindCue(cue);
  if (!inst) return Stale();
  if (index >= inst->variables.size()) return Fail(kErrInvalidVariable, CueName(*inst) + ": no such variable");
  *value = inst->variables[index];
  return kOk;
}

// Fails until the mixer has first visited the cue, so a successful Play is not enough. The count
// stands still while the cue is paused.
Result AudioEngine::GetCuePlayedFrames(CueHandle cue, uint64_t* frames) const {
  Lock lock(m_impl->mutex);
  if (!m_impl->initialised) return NotInitialised();
  if (!frames) return Fail(kErrInvalidArgument, "GetCuePlayedFrames needs an out value");
  const CueInstance* inst = m_impl->FindCue(cue);
  if (!inst) return Stale();
  if (!inst->sounded) return Fail(kErrInvalidState, CueName(*inst) + " has not sounded yet");
  *frames = inst->playedFrames;
  return kOk;
}

// The position is on the engine's own count of mixed frames, taken at the start of the block in
// which the cue was first mixed; later pauses do not move it.
Result AudioEngine::GetCueStartFrame(CueHandle cue, uint64_t* engineFrame) const {
  Lock lock(m_impl->mutex);
  if (!m_impl->initialised) return NotInitialised();
  if (!engineFrame) return Fail(kErrInvalidArgument, "GetCueStartFrame needs an out value");
  const CueInstance* inst = m_impl->FindCue(cue);
  if (!inst) return Stale();
  if (!inst->sounded) return Fail(kErrInvalidState, CueName(*inst) + " has not sounded yet");
  *engineFrame = inst->startFrame;
  return kOk;
}

}  // namespace platform::audio
