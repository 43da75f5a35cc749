#include "platform/audio/Resampler.h"

#include "platform/audio/Float4.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace platform::audio {
namespace {

constexpr int kChannels = 2;
// Silent frames after the last one, so that the final output frames find
// their four neighbours in the buffer.
constexpr uint32_t kTailFrames = 3;
// Used input is dropped once this much has piled up in front.
constexpr int64_t kDropFrames = 4096;

// Catmull-Rom weights of the four source frames around position t (0 <= t < 1
// past the second one), each twice: {w0 w0 w1 w1}, {w2 w2 w3 w3}. At t = 0
// they are 0, 1, 0, 0, so a frame on a source frame is that frame.
std::array<float, 8> CubicWeights(float t) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  const float w0 = 0.5f * (-t3 + 2.0f * t2 - t);
  const float w1 = 0.5f * (3.0f * t3 - 5.0f * t2 + 2.0f);
  const float w2 = 0.5f * (-3.0f * t3 + 4.0f * t2 + t);
  const float w3 = 0.5f * (t3 - t2);
  return {w0, w0, w1, w1, w2, w2, w3, w3};
}

// The weighted frames of one output frame from the four source frames at x
// (left, right each): the frame is the sum of the two halves.
Float4 Weighted(const float* x, const float* w) { return Load4(x) * Load4(w) + Load4(x + 4) * Load4(w + 4); }

}  // namespace

Resampler::Resampler(int inRate, int outRate)
    : m_inRate(static_cast<uint64_t>(inRate)), m_outRate(static_cast<uint64_t>(outRate)) {
  // Positions are counted in steps of gcd(in, out) / out: each output frame
  // moves on by in / out source frames, a whole part and a number of steps.
  const uint64_t common = std::gcd(m_inRate, m_outRate);
  m_phases = m_outRate / common;
  m_wholeStep = static_cast<int64_t>(m_inRate / m_outRate);
  m_phaseStep = (m_inRate % m_outRate) / common;
  m_invPhases = 1.0f / static_cast<float>(m_phases);
  if (m_phases <= kMaxTablePhases) {
    for (uint64_t phase = 0; phase < m_phases; ++phase) m_weights.push_back(WeightsAt(phase));
  }
  Clear();
}

Resampler::Weights Resampler::WeightsAt(uint64_t phase) const {
  return CubicWeights(static_cast<float>(phase) * m_invPhases);
}

void Resampler::Clear() {
  m_input.assign(kChannels, 0.0f);
  m_inputStart = -1;
  m_inFrames = m_outFrames = m_endFrames = 0;
  m_finished = false;
  m_index = 0;
  m_phase = 0;
}

float* Resampler::Append(uint32_t count) {
  if (m_finished) Clear();  // a new pass
  const size_t at = m_input.size();
  m_input.resize(at + static_cast<size_t>(count) * kChannels);
  m_inFrames += count;
  return m_input.data() + at;
}

void Resampler::Finish() {
  if (m_finished) return;
  m_input.insert(m_input.end(), static_cast<size_t>(kTailFrames) * kChannels, 0.0f);
  m_endFrames = (m_inFrames * m_outRate + m_inRate / 2) / m_inRate;
  m_finished = true;
}

// Output frame n lies at source position n x inRate / outRate and needs the
// source frames from one before it to two after it.
uint64_t Resampler::ReadyFrames() const {
  if (m_finished) return m_endFrames;
  if (m_inRate == m_outRate) return m_inFrames;
  if (m_inFrames < 2) return 0;
  return ((m_inFrames - 2) * m_outRate + m_inRate - 1) / m_inRate;
}

uint32_t Resampler::Available() const {
  const uint64_t ready = ReadyFrames();
  return static_cast<uint32_t>(std::min<uint64_t>(ready - std::min(ready, m_outFrames), UINT32_MAX));
}

uint32_t Resampler::Get(float* out, uint32_t frames) {
  frames = std::min(frames, Available());
  if (m_inRate == m_outRate) {
    // The same rate: every output frame is its source frame.
    std::memcpy(out, &m_input[static_cast<size_t>(m_index - m_inputStart) * kChannels],
                static_cast<size_t>(frames) * kChannels * sizeof(float));
    m_index += frames;
  } else {
    Interpolate(out, frames);
  }
  m_outFrames += frames;
  DropUsedInput();
  return frames;
}

void Resampler::Interpolate(float* out, uint32_t frames) {
  const Weights* table = m_weights.empty() ? nullptr : m_weights.data();
  Weights computed;
  // The weighted frames of the next output frame; the position moves on.
  auto next = [&] {
    const float* w = table ? table[m_phase].data() : (computed = WeightsAt(m_phase)).data();
    const Float4 sum = Weighted(&m_input[static_cast<size_t>(m_index - 1 - m_inputStart) * kChannels], w);
    m_index += m_wholeStep;
    m_phase += m_phaseStep;
    if (m_phase >= m_phases) {
      m_phase -= m_phases;
      ++m_index;
    }
    return sum;
  };
  uint32_t n = 0;
  for (; n + 2 <= frames; n += 2) {
    const Float4 a = next();
    const Float4 b = next();
    Store4(out + 2 * n, Float4{a[0], a[1], b[0], b[1]} + Float4{a[2], a[3], b[2], b[3]});
  }
  if (n < frames) {
    const Float4 a = next();
    Store2(out + 2 * n, Float2{a[0], a[1]} + Float2{a[2], a[3]});
  }
}

void Resampler::DropUsedInput() {
  const int64_t used = m_index - 1 - m_inputStart;  // frames no later output frame reads
  if (used < kDropFrames) return;
  m_input.erase(m_input.begin(), m_input.begin() + static_cast<long>(used) * kChannels);
  m_inputStart += used;
}

}  // namespace platform::audio
