#pragma once

// A rate converter for stereo float frames, made for real-time mixing: cubic
// (Catmull-Rom) interpolation over four source frames, a handful of
// multiplications per frame. It keeps its place exactly (whole numbers, no
// drifting fraction) and carries its last frames from one piece to the next,
// so the output depends only on the input and never on how the input is cut:
// a sound streamed piece by piece comes out sample for sample as the same
// sound converted whole.

#include <array>
#include <cstdint>
#include <vector>

namespace platform::audio {

class Resampler {
 public:
  Resampler(int inRate, int outRate);

  // Room for `count` more source frames (interleaved left, right), to be
  // written before the next call. After Finish it starts a new pass.
  float* Append(uint32_t count);
  // No more input: the last frames are read against silence, and the output
  // ends after the input's length at the new rate, rounded to a frame.
  void Finish();
  // Forgets all input and output, for a new pass over the sound.
  void Clear();
  // Output frames that Get can give now.
  uint32_t Available() const;
  // Up to `frames` output frames into out; returns how many.
  uint32_t Get(float* out, uint32_t frames);

 private:
  uint64_t ReadyFrames() const;
  void DropUsedInput();

  using Weights = std::array<float, 8>;  // {w0 w0 w1 w1 w2 w2 w3 w3}
  Weights WeightsAt(uint64_t phase) const;
  void Interpolate(float* out, uint32_t frames);

  // Rate pairs with at most this many positions between two source frames
  // keep their weights in a table.
  static constexpr uint64_t kMaxTablePhases = 1024;

  uint64_t m_inRate;
  uint64_t m_outRate;
  uint64_t m_phases;     // positions between two source frames: out / gcd(in, out)
  int64_t m_wholeStep;   // source frames per output frame, whole part
  uint64_t m_phaseStep;  // and the rest, in positions
  float m_invPhases;
  std::vector<Weights> m_weights;  // by position, or empty

  std::vector<float> m_input;  // buffered source frames, the first at m_inputStart
  int64_t m_inputStart = -1;   // a silent frame stands before the first one
  uint64_t m_inFrames = 0;     // source frames put since the last Clear
  uint64_t m_outFrames = 0;    // output frames given since the last Clear
  uint64_t m_endFrames = 0;    // the output's length once finished
  bool m_finished = false;
  int64_t m_index = 0;         // the source frame at or before the next output frame
  uint64_t m_phase = 0;        // and the position past it
};

}  // namespace platform::audio
