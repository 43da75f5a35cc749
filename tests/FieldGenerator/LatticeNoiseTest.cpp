#include "FieldGenerator/LatticeNoise.h"

#include <gtest/gtest.h>

#include <cstdint>

// Values from the hash worked in arbitrary-precision integers and reduced
// modulo 2^32 by hand (Python), so arguments whose signed form would overflow
// are covered.
TEST(LatticeNoise, MatchesTheWrappingHash) {
  struct Case {
    int32_t x, y;
    double expected;
  };
  const Case cases[] = {
      {0, 0, 1.0 - 1376312589.0 / 1073741824.0},  // about -0.2818
      {1, 0, -0.2263730512931943},
      {0, 1, 0.20434398483484983},
      {4000, 0, -0.2523553790524602},
      {3999, -7, 0.642501506023109},
      {2147483647, 1, 0.6664788378402591},
      {-2147483647 - 1, -1, -0.16047355998307467},
      {123456, 789, -0.7846417101100087},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(LatticeNoise(c.x, c.y), static_cast<float>(c.expected)) << c.x << ", " << c.y;
  }
}

TEST(LatticeNoise, StaysInsideMinusOneToOne) {
  for (int32_t x = -3000; x < 3000; x += 7) {
    const float value = LatticeNoise(x, x / 3);
    EXPECT_GT(value, -1.0f);
    EXPECT_LE(value, 1.0f);
  }
}
