#include "script/TargetGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// An enemy at angle a = atan2(-dz, -dx) lies in floor((a - 3 pi / 16) x 8 /
// pi) + 8, wrapped: 22.5-degree sectors starting 33.75 degrees round.
TEST(TargetGridTest, EnemySectors) {
  const struct {
    float dx, dz;
    int32_t sector;
  } cases[] = {
      {-1, 0, 6},       // a = 0
      {-1, 0.01f, 6},   // just below 0
      {-1, -1, 8},      // 45 degrees
      {0, -1, 10},      // 90
      {1, -0.01f, 14},  // just below 180
      {1, 0, 14},       // 180 (and -180)
      {1, 0.01f, 14},   // just above -180
      {0, 1, 2},        // -90
      {-1, 1, 4},       // -45
      {-0.34f, -0.94f, 9},   // 70
      {0.94f, -0.34f, 13},   // 160
  };
  for (const auto& c : cases) EXPECT_EQ(TargetGrid::EnemySector(c.dx, c.dz), c.sector) << c.dx << ", " << c.dz;
}

// The keys' (left - right, up - down) at angle b = atan2(-iz, ix), an eighth
// further with rotate, lie in floor(b x 8 / pi) + 8, wrapped.
TEST(TargetGridTest, InputSectors) {
  const struct {
    float ix, iz;
    bool rotate;
    int32_t sector;
  } cases[] = {
      {1, 0, false, 8},  {-1, 0, false, 0}, {0, 1, false, 4},  {0, -1, false, 12},
      {1, 1, false, 6},  {1, 0, true, 10},  {0, 1, true, 6},   {1, 1, true, 8},
      {0.5f, 0, false, 8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TargetGrid::InputSector(c.ix, c.iz, c.rotate), c.sector) << c.ix << ", " << c.iz << ", " << c.rotate;
  }
}

TEST(TargetGridTest, WeightsOfEnemiesAndKeys) {
  TargetGrid grid;
  grid.AddEnemy(-2, 0, 3);  // q = 4: 3 / 0.4
  grid.AddEnemy(-4, 0, 1);  // q = 16: 1 / 1.6
  grid.AddEnemy(0, 0, 5);   // on the player: nothing
  grid.AddEnemy(INFINITY, 0, 5);
  grid.AddInput(0, 0, false);  // no key held: nothing
  grid.AddInput(0, 1, false);
  for (int32_t s = 0; s < TargetGrid::kSectorCount; ++s) {
    const float expected = s == 6 ? 7.5f + 0.625f : s == 4 ? 0.005f : 0.0f;
    EXPECT_FLOAT_EQ(grid.Weights()[s], expected) << s;
  }
}

// 1.5 at the current sector, falling by 0.0625 a sector each way to 1.0
// opposite.
TEST(TargetGridTest, BiasTowardTheCurrentSector) {
  for (int32_t current : {0, 3, 15}) {
    TargetGrid grid;
    for (int32_t s = 0; s < TargetGrid::kSectorCount; ++s) {
      // An enemy at the middle of sector s, 10 away squared: weight 1.
      const float a = (static_cast<float>(s - 8) + 0.5f) * 3.1415927f / 8.0f + 0.5890486f;
      grid.AddEnemy(-std::cos(a) * std::sqrt(10.0f), -std::sin(a) * std::sqrt(10.0f), 1.0f);
    }
    for (int32_t s = 0; s < TargetGrid::kSectorCount; ++s) ASSERT_NEAR(grid.Weights()[s], 1.0f, 1e-5f) << s;
    EXPECT_EQ(grid.BestSector(current), current);
    for (int32_t k = 0; k < TargetGrid::kSectorCount; ++k) {
      const int32_t away = std::min(k, TargetGrid::kSectorCount - k);
      EXPECT_NEAR(grid.Weights()[(current + k) % 16], 1.5f - 0.0625f * static_cast<float>(away), 1e-5f)
          << current << " + " << k;
    }
  }
}

// The current sector wins ties and an empty grid; past it, the lowest
// sector of the heaviest wins. Opposite the current sector an enemy needs
// more than 1.5 times the weight.
TEST(TargetGridTest, TheHeaviestSectorWins) {
  EXPECT_EQ(TargetGrid().BestSector(7), 7);
  const struct {
    float nearWeight, farWeight;  // at sector current, at current + 8
    int32_t best;
  } cases[] = {{1.0f, 1.5f, 3}, {1.0f, 1.51f, 11}, {0.0f, 0.001f, 11}, {1.0f, 0.0f, 3}};
  for (const auto& c : cases) {
    TargetGrid grid;
    const float nearA = (static_cast<float>(3 - 8) + 0.5f) * 3.1415927f / 8.0f + 0.5890486f;
    const float farA = (static_cast<float>(11 - 8) + 0.5f) * 3.1415927f / 8.0f + 0.5890486f;
    grid.AddEnemy(-std::cos(nearA), -std::sin(nearA), c.nearWeight / 10.0f);
    grid.AddEnemy(-std::cos(farA), -std::sin(farA), c.farWeight / 10.0f);
    EXPECT_EQ(grid.BestSector(3), c.best) << c.nearWeight << " against " << c.farWeight;
  }
  TargetGrid tie;
  tie.AddInput(0, 1, false);  // sector 4, one from 5
  tie.AddInput(1, 1, false);  // sector 6, one from 5
  EXPECT_EQ(tie.BestSector(5), 4);
}

}  // namespace
