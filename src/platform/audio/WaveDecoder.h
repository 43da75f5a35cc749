#pragma once

// Decoding of WAV and Ogg Vorbis files into the mixer's format: interleaved
// stereo float at the mixer's rate. The container is told by its first bytes.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioEngine.h"

namespace platform::audio {

constexpr int kMixChannels = 2;

struct PcmBuffer {
  std::vector<float> samples;  // L R L R ...
  uint32_t Frames() const { return static_cast<uint32_t>(samples.size() / kMixChannels); }
};

// Longest sound a bank may hold in memory, in mixer frames per 48 kHz.
constexpr uint64_t kMaxDecodedSeconds = 20 * 60;

// Decodes a whole file (in-memory banks). WAV through SDL, Ogg through stb_vorbis.
Result DecodeWaveFile(const std::string& path, int mixRate, PcmBuffer* out, std::string* reason);

class SourceReader;
class FormatConverter;

// A file decoded piece by piece (streaming banks). Not thread-safe: one user.
class WaveStream {
 public:
  // openFiles (may be null) counts the streams whose file is open.
  static Result Open(const std::string& path, int mixRate, std::atomic<int>* openFiles,
                     std::unique_ptr<WaveStream>* out, std::string* reason);
  ~WaveStream();
  WaveStream(const WaveStream&) = delete;
  WaveStream& operator=(const WaveStream&) = delete;

  // Up to `frames` converted frames into out; fewer only at the end.
  uint32_t Read(float* out, uint32_t frames);
  // Back to the first frame (for loops). False when the file cannot seek.
  bool Rewind();
  // Closes the file at once; Read then gives nothing.
  void Close();

 private:
  WaveStream() = default;
  bool Refill();

  std::unique_ptr<SourceReader> m_reader;
  std::unique_ptr<FormatConverter> m_converter;
  std::vector<unsigned char> m_raw;
  std::atomic<int>* m_openFiles = nullptr;
  bool m_flushed = false;
};

}  // namespace platform::audio
