#include "core/PowerPoll.h"

#include "core/ProgramState.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

using platform::sys::PowerStatus;

// The thread polls once at its start; Stop ends its wait at once and joins.
TEST(PowerPoll, ThreadPollsAtStartAndStops) {
  std::mutex mutex;
  std::condition_variable polled;
  int polls = 0;
  PowerPoll poll([&] {
    std::lock_guard<std::mutex> lock(mutex);
    ++polls;
    polled.notify_all();
    return PowerStatus{platform::sys::kPowerBattery, 64};
  });
  poll.Start();
  {
    std::unique_lock<std::mutex> lock(mutex);
    polled.wait(lock, [&] { return polls > 0; });
  }
  poll.Stop();
  EXPECT_EQ(g_BatteryPercent.load(), 64);
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_GE(polls, 1);
}

}  // namespace
