#pragma once

#include <cstdint>

namespace platform::app {

// The main loop's clock: the time since start (seconds, double) and each
// frame's elapsed time (seconds, float). The time stands still while paused.
// With a constant frame time every frame advances by exactly that much.
class FrameClock {
 public:
  void Start(double now);
  // Advances to a new frame at `now` (a monotonic clock in seconds).
  void Tick(double now);
  double Time() const { return m_time; }
  float Elapsed() const { return m_elapsed; }

  void SetConstantFrameTime(float seconds) { m_constant = seconds > 0.0f ? seconds : 0.0f; }
  float ConstantFrameTime() const { return m_constant; }

  // Pauses nest: each Pause(true) needs a Pause(false). Resuming does not
  // count the paused time into the next frame.
  void Pause(bool pause, double now);
  bool IsPaused() const { return m_pauseCount > 0; }

 private:
  double m_time = 0.0;
  double m_last = 0.0;
  float m_elapsed = 0.0f;
  float m_constant = 0.0f;
  int m_pauseCount = 0;
};

// Frames per second, measured over spans of about one second.
class FpsCounter {
 public:
  void Start(double now);
  void Frame(double now);
  float Fps() const { return m_fps; }

 private:
  double m_spanStart = 0.0;
  uint32_t m_frames = 0;
  float m_fps = 0.0f;
};

}  // namespace platform::app
