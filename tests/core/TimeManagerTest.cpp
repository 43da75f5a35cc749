/*
 * Checks that a pause zeroes the game's elapsed time while the real elapsed time and the total run
 * on, with each frame setting its elapsed time before it ticks.
 */
#include "core/TimeManager.h"

#include <gtest/gtest.h>

TEST(TimeManager, PauseTable) {
  TimeManager timer;
  EXPECT_EQ(timer.GetElapsed(), 0.0f);
  EXPECT_EQ(timer.GetActualElapsed(), 0.0f);

  // Two pauses are undone by one unpause, so pauses do not nest. These fractions are exact in
  // binary, which lets EXPECT_EQ compare them.
  struct Step {
    const char* action;
    float elapsed;
    float game;
    float real;
  } steps[] = {
      {"run", 0.25f, 0.25f, 0.25f},  {"pause", 0.5f, 0.0f, 0.5f},   {"pause", 0.5f, 0.0f, 0.5f},
      {"unpause", 0.125f, 0.125f, 0.125f}, {"run", 0.0f, 0.0f, 0.0f},
  };
  float total = 0.0f;
  for (const Step& step : steps) {
    std::string action = step.action;
    if (action == "pause") timer.Pause();
    if (action == "unpause") timer.Unpause();
    timer.SetElapsed(step.elapsed);
    timer.Tick();
    total += step.elapsed;
    EXPECT_EQ(timer.GetElapsed(), step.game) << action;
    EXPECT_EQ(timer.GetActualElapsed(), step.real) << action;
  }
  EXPECT_FLOAT_EQ(timer.GetTotal(), total);  // paused frames count too
}

TEST(TimeManager, PauseTakesEffectWithinTheFrame) {
  TimeManager timer;
  timer.SetElapsed(0.1f);
  EXPECT_EQ(timer.GetElapsed(), 0.1f);
  // Neither SetElapsed nor Tick follows, so the getter must show the pause at once.
  timer.Pause();
  EXPECT_EQ(timer.GetElapsed(), 0.0f);
}
