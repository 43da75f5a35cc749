// The mixer: adds every playing cue's voices into the output, frame by frame,
// so results do not depend on how the output is cut into pieces. It runs with
// the engine lock held, allocates nothing and frees nothing: voices it
// finishes are only marked, and freed by the next housekeeping pass.

#include <algorithm>
#include <cmath>

#include "platform/audio/EngineImpl.h"
#include "platform/audio/Float4.h"

namespace platform::audio {
namespace {

constexpr float kGainRampSeconds = 0.005f;  // a full volume swing takes this long

// out += src x envelope x volume, two frames at a time.
void AddFrames(const float* src, const float* envelope, float volume, float* out, uint32_t frames) {
  uint32_t i = 0;
  for (; i + 2 <= frames; i += 2) {
    const Float4 gain = Float4{envelope[i], envelope[i], envelope[i + 1], envelope[i + 1]} * volume;
    Store4(out + 2 * i, Load4(out + 2 * i) + Load4(src + 2 * i) * gain);
  }
  for (; i < frames; ++i) {
    float g = envelope[i] * volume;
    out[2 * i] += src[2 * i] * g;
    out[2 * i + 1] += src[2 * i + 1] * g;
  }
}

// Frames produced; marks the voice finished at its end.
uint32_t MixMemoryVoice(Voice& v, const float* envelope, float* out, uint32_t frames) {
  uint32_t done = 0;
  while (done < frames) {
    if (v.position >= v.frames) {
      if (v.loopsLeft == 0 || v.frames == 0) break;
      v.position = 0;
      if (v.loopsLeft > 0) --v.loopsLeft;
    }
    uint32_t n = std::min(frames - done, v.frames - v.position);
    AddFrames(v.data + static_cast<size_t>(v.position) * kMixChannels, envelope + done, v.volume,
              out + static_cast<size_t>(done) * kMixChannels, n);
    v.position += n;
    done += n;
  }
  if (v.position >= v.frames && (v.loopsLeft == 0 || v.frames == 0)) v.finished = true;
  return done;
}

uint32_t MixStreamVoice(Voice& v, const float* envelope, float* out, uint32_t frames) {
  uint32_t done = 0;
  while (done < frames) {
    uint32_t available = 0;
    const float* src = v.stream->Peek(&available);
    if (available == 0) break;  // ended, or the feeder is behind
    uint32_t n = std::min(frames - done, available);
    AddFrames(src, envelope + done, v.volume, out + static_cast<size_t>(done) * kMixChannels, n);
    v.stream->Consume(n);
    done += n;
  }
  if (v.stream->Finished()) v.finished = true;
  return done;
}

}  // namespace

float AudioEngine::Impl::TargetGain(const CueInstance& inst) const {
  float gain = inst.def->desc.volume * inst.variables[0] * categoryVolumes[inst.def->category];
  if (inst.def->volumeVariable >= 0) gain *= std::max(0.0f, globals[inst.def->volumeVariable]);
  return gain;
}

namespace {

// Fills envelope with the cue's gain per frame: smoothed towards the target
// and faded by an as-authored stop. Returns the frames before the fade ends.
uint32_t BuildEnvelope(CueInstance& inst, float target, float rampStep, float* envelope, uint32_t frames) {
  if (inst.gain == target && inst.fadeStep == 0.0f) {
    std::fill(envelope, envelope + frames, target);
    return frames;
  }
  float gain = inst.gain;
  for (uint32_t i = 0; i < frames; ++i) {
    gain += std::clamp(target - gain, -rampStep, rampStep);
    if (inst.fadeStep > 0.0f) inst.fade = std::max(0.0f, inst.fade - inst.fadeStep);
    envelope[i] = gain * inst.fade;
    if (inst.fade <= 0.0f) {
      std::fill(envelope + i, envelope + frames, 0.0f);
      inst.gain = gain;
      return i;
    }
  }
  inst.gain = gain;
  return frames;
}

}  // namespace

void AudioEngine::Impl::MixLocked(float* out, uint32_t frames) {
  std::fill(out, out + static_cast<size_t>(frames) * kMixChannels, 0.0f);
  const float rampStep = 1.0f / (kGainRampSeconds * static_cast<float>(config.sampleRate));
  for (size_t i = 0; i < playing.size();) {
    CueInstance& inst = instances[playing[i]];
    if (inst.state & kCueStatePaused) {
      ++i;
      continue;
    }
    float target = TargetGain(inst);
    if (!inst.sounded) {
      inst.sounded = true;
      inst.startFrame = mixedFrames;
      inst.gain = target;
    }
    uint32_t audible = BuildEnvelope(inst, target, rampStep, envelope.data(), frames);
    uint32_t produced = 0;
    bool active = false;
    for (uint32_t k = 0; k < inst.voiceCount; ++k) {
      Voice& v = voices[inst.voices[k]];
      if (v.finished) continue;
      uint32_t n = v.stream ? MixStreamVoice(v, envelope.data(), out, frames)
                            : MixMemoryVoice(v, envelope.data(), out, frames);
      produced = std::max(produced, n);
      active = active || !v.finished;
    }
    inst.playedFrames += std::min(produced, audible);
    if (active && audible == frames) {
      ++i;
      continue;
    }
    for (uint32_t k = 0; k < inst.voiceCount; ++k) {
      voices[inst.voices[k]].finished = true;
      voices[inst.voices[k]].detached = true;
    }
    inst.voiceCount = 0;
    inst.state = kCueStateStopped;
    playing[i] = playing.back();
    playing.pop_back();
  }
  for (size_t s = 0; s < static_cast<size_t>(frames) * kMixChannels; ++s) out[s] = std::clamp(out[s], -1.0f, 1.0f);
  mixedFrames += frames;
}

void AudioEngine::Impl::Mix(float* out, uint32_t frames) {
  std::lock_guard<platform::sys::Mutex> lock(mutex);
  while (frames > 0) {
    uint32_t n = std::min(frames, kMixBlockFrames);
    if (initialised) {
      MixLocked(out, n);
    } else {
      std::fill(out, out + static_cast<size_t>(n) * kMixChannels, 0.0f);
    }
    out += static_cast<size_t>(n) * kMixChannels;
    frames -= n;
  }
}

}  // namespace platform::audio
