/*
 * Turns timestamps supplied by the caller into per-frame time and an averaged frame rate, both
 * counted from their Start.
 */
#include "platform/app/FrameClock.h"

namespace platform::app {

void FrameClock::Start(double now) {
  m_time = 0.0;
  m_last = now;
  m_elapsed = 0.0f;
}

void FrameClock::Tick(double now) {
  double real = now - m_last;
  m_last = now;
  if (IsPaused()) {
    m_elapsed = 0.0f;
    return;
  }
  // A timestamp that goes backwards counts as 0, so m_time does not run back.
  m_elapsed = m_constant > 0.0f ? m_constant : static_cast<float>(real > 0.0 ? real : 0.0);
  m_time += m_elapsed;
}

void FrameClock::Pause(bool pause, double now) {
  if (pause) {
    ++m_pauseCount;
    return;
  }
  if (m_pauseCount == 0) return;
  if (--m_pauseCount == 0) m_last = now;
}

void FpsCounter::Start(double now) {
  m_spanStart = now;
  m_frames = 0;
  m_fps = 0.0f;
}

void FpsCounter::Frame(double now) {
  ++m_frames;
  double span = now - m_spanStart;
  if (span < 1.0) return;
  // 60 frames over 1.2 seconds give 50.
  m_fps = static_cast<float>(m_frames / span);
  m_frames = 0;
  m_spanStart = now;
}

}  // namespace platform::app
