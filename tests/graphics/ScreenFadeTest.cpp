/*
 * Steps the fade state by fixed times and checks the cover strength that Advance returns. A fade
 * out raises it to 1 and holds it there; a fade in lowers it to 0 and ends, after which Advance
 * returns no value.
 */
#include "graphics/ScreenFade.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenFadeTest, AFadeOutCoversAtOnceAndAFadeInUncoversThenStops) {
  FadeState fade;
  fade.FadeOut(0.0f, {0.2f, 0.3f, 0.4f, 1.0f});
  EXPECT_FALSE(fade.IsFading());
  EXPECT_EQ(fade.Advance(0.016f), 1.0f);
  EXPECT_EQ(fade.Advance(0.016f), 1.0f);  // a fade out stays
  fade.FadeIn(0.3f);
  EXPECT_TRUE(fade.IsFading());
  EXPECT_FLOAT_EQ(*fade.Advance(0.15f), 0.5f);
  EXPECT_FLOAT_EQ(*fade.Advance(0.15f), 0.0f);
  EXPECT_FALSE(fade.active);
  EXPECT_FALSE(fade.Advance(0.016f).has_value());
  EXPECT_EQ(fade.color, platform::math::Vec4(0.2f, 0.3f, 0.4f, 1.0f));
}

TEST(ScreenFadeTest, AFadeInWithoutAFadeShowsNothing) {
  FadeState fade;
  fade.FadeIn(0.5f);
  EXPECT_FALSE(fade.IsFading());
  EXPECT_FALSE(fade.Advance(0.1f).has_value());
}

TEST(ScreenFadeTest, TheStateTurnsFalseAtTheDurationWhileTheCoverStays) {
  FadeState fade;
  fade.FadeOut(0.5f, {0.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_FLOAT_EQ(*fade.Advance(0.25f), 0.5f);
  EXPECT_TRUE(fade.IsFading());
  EXPECT_FLOAT_EQ(*fade.Advance(0.25f), 1.0f);
  // The time is up, so IsFading is false, but active stays true because the cover remains until a
  // fade in.
  EXPECT_FALSE(fade.IsFading());
  EXPECT_TRUE(fade.active);
}

TEST(ScreenFadeTest, DurationsBelowZeroCountAsZero) {
  // NaN compares false with every number, so a plain check for duration < 0 would let it through.
  for (float duration : {-1.0f, -0.0f, std::numeric_limits<float>::quiet_NaN()}) {
    FadeState fade;
    fade.FadeOut(duration, {1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_FLOAT_EQ(fade.duration, 0.0f);
    EXPECT_FLOAT_EQ(*fade.Advance(0.016f), 1.0f);
    fade.FadeIn(duration);
    EXPECT_FLOAT_EQ(*fade.Advance(0.016f), 0.0f);
    EXPECT_FALSE(fade.active);
  }
}

}  // namespace
