#pragma once

#include <sched.h>

namespace qortest {

// Restricts the calling thread, and so a game process it starts, to one
// processor for the object's life.
//
// Why an end-to-end test wants that: with more than one processor, the song
// thread ticks the song on real time while -constantframetime makes every
// frame take a fixed amount of game time, and a headless run makes frames far
// faster than real time, so pulses per frame would measure the machine, not
// the song. On one processor the frame loop ticks the song with each frame's
// time, so N frames of d seconds are exactly N x d seconds of song.
class OneProcessor {
 public:
  OneProcessor();
  ~OneProcessor();
  OneProcessor(const OneProcessor&) = delete;
  OneProcessor& operator=(const OneProcessor&) = delete;
  bool Applied() const { return m_applied; }

 private:
  cpu_set_t m_mask;
  bool m_saved = false;
  bool m_applied = false;
};

}  // namespace qortest
