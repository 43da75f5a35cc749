/*
 * Runs a background loop that reads the power status, stores it in the atomic words and waits,
 * until Stop ends it.
 */
#include "core/PowerPoll.h"

#include "core/ProgramState.h"

namespace {
constexpr double kPollSeconds = 1.0;
}

void PowerPoll::Store(const platform::sys::PowerStatus& status) {
  g_PowerSource.store(status.source);
  if (status.source == platform::sys::kPowerMains) g_BatteryPercent.store(-1);
  if (status.source == platform::sys::kPowerBattery) g_BatteryPercent.store(status.batteryPercent);
}

void PowerPoll::Start() {
  m_thread.Start([this](const std::atomic<bool>& stop) {
    while (!stop.load()) {
      Store(m_reader());
      if (m_thread.WaitForStop(kPollSeconds)) break;
    }
  });
  m_thread.SetPriority(platform::sys::ThreadPriority::Lowest);
}

void PowerPoll::Stop() {
  // The request must come first: Join alone would wait on a loop that doesn't end.
  m_thread.RequestStop();
  m_thread.Join();
}
