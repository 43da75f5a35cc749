/*
 * Decodes a WaveStream ahead of time into a ring of stereo frames and hands them to a reader in
 * unbroken runs. Fill advances m_written and Consume advances m_read; both counts only grow, their
 * difference is what is buffered, and each modulo the capacity is a place in the ring. Each side
 * stores its count after it is done with the samples, so the other never touches a frame too
 * early.
 */
#include "platform/audio/StreamSource.h"

#include <algorithm>


namespace platform::audio {

StreamSource::StreamSource(std::unique_ptr<WaveStream> stream, int loopCount, uint32_t capacityFrames)
    : m_stream(std::move(stream)),
      m_loopsLeft(loopCount),
      m_ring(static_cast<size_t>(capacityFrames) * kMixChannels),
      m_capacity(capacityFrames) {}

uint32_t StreamSource::Buffered() const {
  return static_cast<uint32_t>(m_written.load(std::memory_order_acquire) - m_read.load(std::memory_order_acquire));
}

void StreamSource::Fill(uint32_t aheadFrames) {
  std::lock_guard<platform::sys::Mutex> lock(m_decodeMutex);
  aheadFrames = std::min(aheadFrames, m_capacity);
  while (m_stream && !m_ended.load(std::memory_order_relaxed)) {
    uint32_t buffered = Buffered();
    if (buffered >= aheadFrames) return;
    uint64_t written = m_written.load(std::memory_order_relaxed);
    uint32_t at = static_cast<uint32_t>(written % m_capacity);
    // Cut at the ring's end: with capacity 1000, 900 written and 200 read, a call for 1000 puts
    // 100 frames at 900, then 200 at 0.
    uint32_t want = std::min(aheadFrames - buffered, m_capacity - at);
    uint32_t got = m_stream->Read(m_ring.data() + static_cast<size_t>(at) * kMixChannels, want);
    m_written.store(written + got, std::memory_order_release);
    m_framesThisPass += got;
    if (got == want) continue;
    // The end of the file: loop, or end. A pass that gave nothing ends the
    // sound, so an empty file cannot spin here.
    bool loop = m_loopsLeft != 0 && m_framesThisPass > 0 && m_stream->Rewind();
    if (!loop) {
      m_ended.store(true, std::memory_order_release);
      m_stream.reset();
      return;
    }
    if (m_loopsLeft > 0) --m_loopsLeft;
    m_framesThisPass = 0;
  }
}

void StreamSource::Close() {
  std::lock_guard<platform::sys::Mutex> lock(m_decodeMutex);
  m_stream.reset();
  m_ended.store(true, std::memory_order_release);
}

const float* StreamSource::Peek(uint32_t* frames) const {
  uint64_t read = m_read.load(std::memory_order_relaxed);
  uint32_t at = static_cast<uint32_t>(read % m_capacity);
  *frames = std::min(Buffered(), m_capacity - at);
  return m_ring.data() + static_cast<size_t>(at) * kMixChannels;
}

void StreamSource::Consume(uint32_t frames) {
  m_read.store(m_read.load(std::memory_order_relaxed) + frames, std::memory_order_release);
}

// m_ended is loaded first: once it is seen set, the decoder's last m_written is seen too.
bool StreamSource::Finished() const { return m_ended.load(std::memory_order_acquire) && Buffered() == 0; }

}  // namespace platform::audio
