#include "core/PowerPoll.h"

#include "core/ProgramState.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Power.h"

void PowerPoll::PollOnce() {
  platform::sys::PowerStatus status = platform::sys::ReadPowerStatus();
  g_PowerSource.store(status.source);
  if (status.source == platform::sys::kPowerMains) g_BatteryPercent.store(-1);
  if (status.source == platform::sys::kPowerBattery) g_BatteryPercent.store(status.batteryPercent);
}

void PowerPoll::Start() {
  m_thread.Start([](const std::atomic<bool>& stop) {
    while (!stop.load()) {
      PollOnce();
      // Wait a second, but notice a stop request quickly.
      for (int slice = 0; slice < 20 && !stop.load(); ++slice) platform::sys::sleep_ms(50);
    }
  });
  m_thread.SetPriority(platform::sys::ThreadPriority::Lowest);
}

void PowerPoll::Stop() {
  m_thread.RequestStop();
  m_thread.Join();
}
