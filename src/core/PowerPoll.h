#pragma once

#include "platform/sys/Thread.h"

// Polls the power source and battery once a second into the program-wide
// power words, at the lowest priority. Stopped with its flag and joined.
class PowerPoll {
 public:
  void Start();
  void Stop();

  // One poll: the source word, and the battery word (-1 on mains, the
  // percentage on battery, unchanged otherwise).
  static void PollOnce();

 private:
  platform::sys::Thread m_thread;
};
