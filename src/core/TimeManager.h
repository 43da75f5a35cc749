#pragma once

#include "core/Singleton.h"

// The frame timer: game time stops while paused, real time never does.
class TimeManager : public Singleton<TimeManager> {
 public:

  void SetElapsed(float seconds) { m_elapsed = seconds; }
  void Tick() { m_total += m_elapsed; }
  float GetElapsed() const { return m_paused ? 0.0f : m_elapsed; }
  float GetActualElapsed() const { return m_elapsed; }
  float GetTotal() const { return m_total; }
  void Pause() { m_paused = true; }
  void Unpause() { m_paused = false; }
  bool IsPaused() const { return m_paused; }

 private:
  float m_total = 0.0f;
  float m_elapsed = 0.0f;
  bool m_paused = false;
};
