/*
 * Checks that a fading copy loses 0.2 of its alpha with each Step and leaves once nothing remains
 * or its owner is gone.
 */
#include "graphics/FadingCopies.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

bool AnyOwner(uint32_t) { return true; }

int UpdatesLived(float alpha) {
  FadingCopies copies;
  FadingCopy copy;
  copy.color.a = alpha;
  copies.Add(copy);
  int updates = 0;
  // The limit ends the loop if a copy is never removed.
  while (!copies.Empty() && updates < 1000) {
    copies.Step(AnyOwner);
    ++updates;
  }
  return updates;
}

TEST(FadingCopiesTest, ACopyLivesTheWholeStepsOfItsAlpha) {
  struct Case {
    float alpha;
    int updates;  // the update that removes it
  };
  // 0.5 goes to 0.3, then 0.1, and the third update removes it. 0.21 outlives the first update by
  // 0.01. Zero, negative and NaN alphas go at the first.
  const Case cases[] = {{1.0f, 5}, {0.8f, 4}, {0.5f, 3}, {0.2f, 1}, {0.21f, 2}, {0.0f, 1}, {-1.0f, 1},
                        {std::numeric_limits<float>::quiet_NaN(), 1}};
  for (const Case& c : cases) EXPECT_EQ(UpdatesLived(c.alpha), c.updates) << c.alpha;
}

TEST(FadingCopiesTest, CopiesOfAGoneOwnerLeaveAndTheOthersKeepTheirOrder) {
  FadingCopies copies;
  for (uint32_t owner : {1u, 2u, 3u}) {
    FadingCopy copy;
    copy.ownerId = owner;
    copies.Add(copy);
  }
  copies.Step([](uint32_t owner) { return owner != 2; });
  ASSERT_EQ(copies.Entries().size(), 2u);
  EXPECT_EQ(copies.Entries()[0].copy.ownerId, 1u);
  EXPECT_EQ(copies.Entries()[1].copy.ownerId, 3u);
  EXPECT_FLOAT_EQ(copies.Entries()[0].copy.color.a, 0.8f);
}

}  // namespace
