/*
 * Stores fixed power readings and checks the two global words that result.
 */
#include "core/PowerPoll.h"

#include "core/ProgramState.h"

#include <gtest/gtest.h>

namespace {

using platform::sys::PowerStatus;

TEST(PowerPoll, WordsReadZeroBeforeThePollThenFollowTheSource) {
  EXPECT_EQ(g_PowerSource.load(), 0);
  EXPECT_EQ(g_BatteryPercent.load(), 0);
  // The cases build on each other: the unknown source shows -1 only because the mains case before
  // it left that value, and the last case shows that a battery reading replaces it.
  struct Case {
    PowerStatus status;
    int32_t source;
    int32_t battery;
  } cases[] = {
      {{platform::sys::kPowerBattery, 42}, 0, 42},
      {{platform::sys::kPowerMains, 17}, 1, -1},
      {{platform::sys::kPowerUnknown, 5}, 255, -1},  // an unknown source leaves the battery word alone
      {{platform::sys::kPowerBattery, 7}, 0, 7},
  };
  for (const Case& c : cases) {
    PowerPoll::Store(c.status);
    EXPECT_EQ(g_PowerSource.load(), c.source);
    EXPECT_EQ(g_BatteryPercent.load(), c.battery);
  }
}

}  // namespace
