#pragma once

#include "platform/sys/Power.h"
#include "platform/sys/Thread.h"

#include <functional>

// Polls the power source and battery once a second into the program-wide
// power words, at the lowest priority. Stop ends the wait between polls at
// once and joins the thread.
class PowerPoll {
 public:
  using Reader = std::function<platform::sys::PowerStatus()>;

  // The reader stands in for the system's power status (tests).
  explicit PowerPoll(Reader reader = platform::sys::ReadPowerStatus) : m_reader(std::move(reader)) {}

  void Start();
  void Stop();

  // One reading into the words: the source word, and the battery word (-1
  // on mains, the percentage on battery, unchanged otherwise).
  static void Store(const platform::sys::PowerStatus& status);

 private:
  Reader m_reader;
  platform::sys::Thread m_thread;
};
