#pragma once

// A streamed sound on its way to the mixer: a decoder (fed by the stream
// feeder or the offline renderer) writes into a ring that the mixer reads.
// One writer at a time (the decode lock), one reader (the mixer, under the
// engine lock); the ring itself needs no lock.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/WaveDecoder.h"
#include "platform/sys/Mutex.h"

namespace platform::audio {

class StreamSource {
 public:
  // loopCount: repeats after the first pass, or kLoopInfinite (-1).
  StreamSource(std::unique_ptr<WaveStream> stream, int loopCount, uint32_t capacityFrames);

  // Writer: decodes until `aheadFrames` are buffered or the sound has ended.
  void Fill(uint32_t aheadFrames);
  // Closes the file now; what is buffered still plays out.
  void Close();

  // Reader: the buffered frames that lie together from the read position.
  const float* Peek(uint32_t* frames) const;
  void Consume(uint32_t frames);
  // The decoder is done and every frame was read.
  bool Finished() const;

 private:
  uint32_t Buffered() const;

  platform::sys::Mutex m_decodeMutex;  // priority-inheriting, as the engine lock
  std::unique_ptr<WaveStream> m_stream;
  int m_loopsLeft;
  uint64_t m_framesThisPass = 0;
  std::vector<float> m_ring;
  uint32_t m_capacity;
  std::atomic<uint64_t> m_written{0};
  std::atomic<uint64_t> m_read{0};
  std::atomic<bool> m_ended{false};
};

}  // namespace platform::audio
