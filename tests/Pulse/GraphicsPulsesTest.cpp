/*
 * Checks one scale pulse from its peak back to rest: ScalePulseStart puts the peak on the object,
 * and repeated ScalePulseDecay calls must follow a separately worked-out curve.
 */
#include "Pulse/GraphicsPulses.h"

#include "graphics/CGraphics.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(GraphicsPulsesTest, TheDecaySpeedsUpAndIsHeldAtRest) {
  CGraphics graphics(nullptr, 1);
  PulseParams params;
  params.restScale = 1.0f;
  params.peakScale = 1.6f;
  params.pulseStep = 0.3f;
  ScalePulseStart(0.5f, &graphics, &params);
  EXPECT_EQ(graphics.GetScale(), platform::math::Vec3(1.6f));
  EXPECT_FLOAT_EQ(params.pulseStep, 0.0f);

  // 0.01, 0.02, 0.03 ... come off until the scale has gone below rest.
  float expected = 1.6f;
  int calls = 0;
  while (graphics.GetScale().x != 1.0f && calls < 100) {
    const float before = graphics.GetScale().x;
    ScalePulseDecay(0.016f, &graphics, &params);
    ++calls;
    expected -= 0.01f * static_cast<float>(calls);
    if (before < 1.0f) expected = 1.0f;
    EXPECT_NEAR(graphics.GetScale().x, expected, 1e-5f) << calls;
    EXPECT_EQ(graphics.GetScale().y, graphics.GetScale().x);
  }
  // Eleven calls take off 0.66 and leave 0.94, below rest, so the twelfth sets exactly 1.0.
  EXPECT_EQ(calls, 12);
  ScalePulseDecay(0.016f, &graphics, &params);
  EXPECT_EQ(graphics.GetScale(), platform::math::Vec3(1.0f));
  EXPECT_FLOAT_EQ(params.pulseStep, 0.12f);
}

}  // namespace
