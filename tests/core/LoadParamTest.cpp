/*
 * Checks that a LoadParam yields its value only under the type it was made with, and null when
 * empty.
 */
#include "core/LoadParam.h"

#include <gtest/gtest.h>

namespace {

TEST(LoadParam, ParametersAreTyped) {
  LoadParam size = LoadParam::Make<int>(12);
  EXPECT_NE(size.Get<int>(), nullptr);
  EXPECT_EQ(size.Get<float>(), nullptr);
  EXPECT_TRUE(size.IsOwned());
  LoadParam none;
  EXPECT_FALSE(none.HasValue());
  EXPECT_EQ(none.Get<int>(), nullptr);
}

}  // namespace
