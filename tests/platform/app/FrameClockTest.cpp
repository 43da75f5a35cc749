/*
 * Feeds made-up times in seconds to the frame clock and the frame rate counter, so no test waits
 * or depends on the machine's speed. Start sets the reference, and each later Tick or Frame is
 * measured from it.
 */
#include "platform/app/FrameClock.h"

#include <gtest/gtest.h>

namespace {

using platform::app::FpsCounter;
using platform::app::FrameClock;

TEST(FrameClockTest, RealTimeAdvancesByTheTimeBetweenTicks) {
  FrameClock clock;
  clock.Start(100.0);
  clock.Tick(100.25);
  EXPECT_FLOAT_EQ(0.25f, clock.Elapsed());
  clock.Tick(100.5);
  EXPECT_DOUBLE_EQ(0.5, clock.Time());
  clock.Tick(100.4);  // a clock that goes back gives 0, never a negative step
  EXPECT_EQ(0.0f, clock.Elapsed());
}

TEST(FrameClockTest, ConstantFrameTimeIgnoresTheRealClock) {
  FrameClock clock;
  clock.SetConstantFrameTime(0.0333f);
  clock.Start(0.0);
  // The times jump by 5, 0 and 55 seconds, yet each tick counts as 0.0333.
  for (double now : {5.0, 5.0, 60.0}) clock.Tick(now);
  EXPECT_FLOAT_EQ(0.0333f, clock.Elapsed());
  EXPECT_NEAR(3 * 0.0333, clock.Time(), 1e-6);
}

TEST(FrameClockTest, PausesNestAndTheirTimeIsNotCounted) {
  FrameClock clock;
  clock.Start(0.0);
  clock.Pause(true, 1.0);
  clock.Pause(true, 1.0);
  clock.Tick(2.0);
  EXPECT_EQ(0.0f, clock.Elapsed());
  clock.Pause(false, 3.0);
  EXPECT_TRUE(clock.IsPaused());
  clock.Pause(false, 4.0);
  EXPECT_FALSE(clock.IsPaused());
  clock.Pause(false, 4.0);  // one resume too many changes nothing
  clock.Tick(4.5);
  // Counting restarts at the last resume, 4.0. The second before the pause had no Tick and is not
  // made up later.
  EXPECT_FLOAT_EQ(0.5f, clock.Elapsed());
  EXPECT_DOUBLE_EQ(0.5, clock.Time());
}

TEST(FpsCounterTest, CountsFramesOverAboutOneSecond) {
  FpsCounter fps;
  fps.Start(0.0);
  for (int i = 1; i <= 29; ++i) fps.Frame(i / 30.0);
  EXPECT_EQ(0.0f, fps.Fps()) << "no full second yet";
  fps.Frame(1.0);
  EXPECT_NEAR(30.0f, fps.Fps(), 1e-3f);
  for (int i = 1; i <= 60; ++i) fps.Frame(1.0 + i / 60.0);
  EXPECT_NEAR(60.0f, fps.Fps(), 1e-3f);
}

}  // namespace
