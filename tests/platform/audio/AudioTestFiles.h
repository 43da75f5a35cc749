#pragma once

// Small files for the cue engine's tests, written into a scratch folder
// (support/ScratchFolder.h): WAV files with known samples and bank XML.

#include "support/ScratchFolder.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace audiotest {

inline void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A WAV file around the given sample bytes; format tag 1 is PCM, 3 float.
inline std::string WavFile(int formatTag, int channels, int rate, int bits, const std::string& data) {
  std::string file = "RIFF";
  PutLe(file, static_cast<uint32_t>(36 + data.size()), 4);
  file += "WAVEfmt ";
  PutLe(file, 16, 4);
  PutLe(file, static_cast<uint32_t>(formatTag), 2);
  PutLe(file, static_cast<uint32_t>(channels), 2);
  PutLe(file, static_cast<uint32_t>(rate), 4);
  PutLe(file, static_cast<uint32_t>(rate * channels * bits / 8), 4);
  PutLe(file, static_cast<uint32_t>(channels * bits / 8), 2);
  PutLe(file, static_cast<uint32_t>(bits), 2);
  file += "data";
  PutLe(file, static_cast<uint32_t>(data.size()), 4);
  return file + data;
}

// A PCM WAV; samples are interleaved, `bits` 8, 16, 24 or 32.
inline std::string WavBytes(const std::vector<int32_t>& samples, int channels, int rate, int bits = 16) {
  std::string data;
  for (int32_t s : samples) PutLe(data, static_cast<uint32_t>(bits == 8 ? s + 128 : s), bits / 8);
  return WavFile(1, channels, rate, bits, data);
}

// A 32-bit float WAV; samples are interleaved.
inline std::string FloatWavBytes(const std::vector<float>& samples, int channels, int rate) {
  std::string data(samples.size() * sizeof(float), '\0');
  std::memcpy(data.data(), samples.data(), data.size());
  return WavFile(3, channels, rate, 32, data);
}

// `frames` mono frames at 48 kHz, each of value 16-bit `level` (16384 = 0.5).
inline std::string ConstantWav(int frames, int32_t level) {
  return WavBytes(std::vector<int32_t>(static_cast<size_t>(frames), level), 1, 48000);
}

// Mono frames whose value tells their position: frame i is (i + 1) * 8 / 32768.
inline std::string RampWav(int frames) {
  std::vector<int32_t> samples;
  for (int i = 0; i < frames; ++i) samples.push_back((i + 1) * 8);
  return WavBytes(samples, 1, 48000);
}

inline float RampValue(int frame) { return static_cast<float>((frame + 1) * 8) / 32768.0f; }

}  // namespace audiotest
