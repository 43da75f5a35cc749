/*
 * Checks the parameter record that MakeWorldParams builds for each world type, and how far
 * building it advances the two global random generators. The number of draws matters as much as
 * the values, because one draw more or less shifts everything taken from that generator
 * afterwards. Both generators are shared by the whole program, so a test that compares drawn
 * values or generator states calls SeedBoth before each run it compares. No world, device or
 * manager is created here.
 */
#include "world/WorldTypes.h"

#include "core/MersenneTwister.h"
#include "platform/sys/CRand.h"
#include "world/WorldFixture.h"

#include <gtest/gtest.h>

#include <vector>

using worldtest::SeedBoth;

namespace {

// The next values of both generators, to compare where two paths left them.
std::vector<double> NextDraws() {
  // Takes four values from each generator in turn, so a path that disturbed only one of them still
  // shows. Reading moves both generators on, so callers must seed again before the next
  // comparison.
  std::vector<double> draws;
  for (int i = 0; i < 4; ++i) {
    draws.push_back(g_Random.NextReal());
    draws.push_back(platform::sys::CRand());
  }
  return draws;
}

std::vector<double> DrawsAfter(uint32_t seed, int32_t type) {
  SeedBoth(seed);
  // The record is dropped on purpose; only the state in which the call leaves the generators
  // counts.
  MakeWorldParams(type, 10);
  return NextDraws();
}

}  // namespace

// Worked out without the engine by tests/world/reference/seed1234_reference.py.
TEST(WorldTypes, Seed1234TypeZeroRecord) {
  SeedBoth(1234);
  const FCOWParams params = MakeWorldParams(FCOW_WORLD_VOXCHAM, 10);
  EXPECT_EQ(params.roomCount, 10);
  // The field and chamber weights add up to 1, while the three spare weights below add up to about
  // 1.33. The record therefore holds the spare weights as they were before any call to
  // NormaliseWeights, which would scale them to a sum of 1 too.
  EXPECT_FLOAT_EQ(params.fieldWeight, 0.7566112875938416f);
  EXPECT_FLOAT_EQ(params.chamberWeight, 0.24338871240615845f);
  EXPECT_FLOAT_EQ(params.spareWeights[0], 0.7406377792358398f);
  EXPECT_FLOAT_EQ(params.spareWeights[1], 0.2975459396839142f);
  EXPECT_FLOAT_EQ(params.spareWeights[2], 0.2951936721801758f);
  EXPECT_EQ(params.fieldColumnsMin, 13);
  EXPECT_EQ(params.fieldColumnsMax, 14);
  EXPECT_EQ(params.fieldRowsMin, 12);
  EXPECT_EQ(params.fieldRowsMax, 14);
  EXPECT_EQ(params.cellSize, 8.0f);
  EXPECT_EQ(params.heightScale, 8.0f);
  EXPECT_FLOAT_EQ(params.chamberRadiusMin, 99.67355346679688f);
  EXPECT_FLOAT_EQ(params.chamberRadiusMax, 99.74227142333984f);
  EXPECT_FLOAT_EQ(params.chamberHeightMin, 43.653350830078125f);
  EXPECT_FLOAT_EQ(params.chamberHeightMax, 75.55643463134766f);
  EXPECT_EQ(params.hallwaySegmentsMin, 46);
  EXPECT_EQ(params.hallwaySegmentsMax, 49);
  EXPECT_FLOAT_EQ(params.hallwayWidthMin, 12.168514251708984f);
  EXPECT_FLOAT_EQ(params.hallwayWidthMax, 16.478404998779297f);
  EXPECT_FLOAT_EQ(params.wallHeightMin, 3.2746591567993164f);
  EXPECT_FLOAT_EQ(params.wallHeightMax, 4.536532402038574f);
  EXPECT_EQ(params.step, 1.0f);
  EXPECT_FALSE(params.centredLinks);
  EXPECT_FALSE(params.specialEndRooms);
  EXPECT_EQ(params.fieldFloor, (FCOWTexturePair{"wireframe", "qorFloorF1"}));
  EXPECT_EQ(params.hallwayFloor, (FCOWTexturePair{"wireframe", "qorHallway1"}));
  EXPECT_EQ(params.hallwayWalls, (FCOWTexturePair{"wireframe", "qorHallway1"}));
  EXPECT_EQ(params.chamberFloor, (FCOWTexturePair{"wireframe", "qorFloorC1"}));
  EXPECT_EQ(params.chamberCeiling, (FCOWTexturePair{"wireframe", "qorFloorC1"}));
  EXPECT_EQ(params.chamberWall, (FCOWTexturePair{"wireframe", "qorWallC1"}));
  EXPECT_EQ(params.antechamber, "voxcham");
}

TEST(WorldTypes, FreshRecordIsWireframe) {
  FCOWParams params;
  // Compares each pair with a default-made one; the next check then pins down what name such a
  // pair holds.
  for (int i = 0; i < kFCOWTexturePairCount; ++i) EXPECT_EQ(*params.TexturePairs(i), FCOWTexturePair{});
  EXPECT_EQ(params.fieldFloor.oldName, "wireframe");
  EXPECT_EQ(params.antechamber, "wireframe");
  EXPECT_FALSE(params.specialEndRooms);
  // An index just past the last pair, 5, gives null instead of a pointer beyond the record, so
  // callers can test for it.
  EXPECT_EQ(params.TexturePairs(6), nullptr);
}

// Types 3 and 4 are type 0, draws included; 5 and 6 draw nothing; unknown
// types give the fresh record with only the room count and draw nothing.
TEST(WorldTypes, DrawsOfEachType) {
  SeedBoth(99);
  const FCOWParams type0 = MakeWorldParams(FCOW_WORLD_VOXCHAM, 6);
  for (int32_t type : {FCOW_WORLD_VOXCHAM_3, FCOW_WORLD_VOXCHAM_4}) {
    SeedBoth(99);
    // Equal records alone would not prove equal draws, since a value could be drawn and thrown
    // away; the next line compares the generators' states as well.
    EXPECT_EQ(MakeWorldParams(type, 6), type0) << type;
    EXPECT_EQ(DrawsAfter(99, type), DrawsAfter(99, FCOW_WORLD_VOXCHAM)) << type;
  }
  SeedBoth(99);
  const std::vector<double> untouched = NextDraws();
  // The casts give the braced list a single element type next to the plain numbers; with mixed
  // types the loop could not deduce its list.
  for (int32_t type : {int32_t{FCOW_WORLD_TUTORIAL}, int32_t{FCOW_WORLD_LOBBY}, -1, 8, 1000}) {
    EXPECT_EQ(DrawsAfter(99, type), untouched) << type;
  }
  FCOWParams unknown;
  unknown.roomCount = 6;
  // The number 8 is the first one above the boss type, 7. Comparing whole records shows that no
  // field other than the room count was touched.
  EXPECT_EQ(MakeWorldParams(8, 6), unknown);
  EXPECT_FALSE(IsKnownWorldType(8));
  EXPECT_FALSE(IsKnownWorldType(-1));
  // Type 7 draws its three spare weights only.
  SeedBoth(99);
  // The first value drawn after seeding must become spare weight 0 unscaled, narrowed from double
  // to float.
  const double spare = g_Random.NextReal();
  SeedBoth(99);
  EXPECT_FLOAT_EQ(MakeWorldParams(FCOW_WORLD_BOSS, 1).spareWeights[0], static_cast<float>(spare));
  SeedBoth(99);
  // Drawing three values by hand brings g_Random to the expected state. CRand is left alone, so
  // the comparison also fails if the boss type draws from that generator.
  for (int i = 0; i < 3; ++i) g_Random.NextReal();
  const std::vector<double> afterThree = NextDraws();
  EXPECT_EQ(DrawsAfter(99, FCOW_WORLD_BOSS), afterThree);
}

TEST(WorldTypes, RangesOfTheMixedTypes) {
  for (int32_t type : {FCOW_WORLD_VOXCHAM, FCOW_WORLD_STABCHAM, FCOW_WORLD_VIZCHAM}) {
    // Covers 299 seeds for each of three types. ASSERT stops at the first bad record instead of
    // repeating the same failure for hundreds of seeds.
    for (uint32_t seed = 1; seed < 300; ++seed) {
      SeedBoth(seed);
      const FCOWParams p = MakeWorldParams(type, 10);
      ASSERT_GE(p.fieldColumnsMin, 7);
      ASSERT_LE(p.fieldColumnsMax, 14);
      ASSERT_LE(p.fieldColumnsMin, p.fieldColumnsMax);
      ASSERT_GE(p.fieldRowsMin, 7);
      ASSERT_LE(p.fieldRowsMax, 14);
      ASSERT_LE(p.fieldRowsMin, p.fieldRowsMax);
      ASSERT_GE(p.hallwaySegmentsMin, 30);
      ASSERT_LE(p.hallwaySegmentsMax, 74);
      ASSERT_LE(p.hallwaySegmentsMin, p.hallwaySegmentsMax);
      ASSERT_LE(p.hallwayWidthMin, p.hallwayWidthMax);
      ASSERT_GE(p.hallwayWidthMin, 10.0f);
      ASSERT_LE(p.hallwayWidthMax, 20.0f);
      ASSERT_GE(p.wallHeightMin, 3.0f);
      ASSERT_LE(p.wallHeightMax, 5.0f);
      ASSERT_FLOAT_EQ(p.fieldWeight + p.chamberWeight, 1.0f);
      const float radiusLow = type == FCOW_WORLD_STABCHAM ? 30.0f : 20.0f;
      ASSERT_GE(p.chamberRadiusMin, radiusLow);
      ASSERT_LE(p.chamberRadiusMax, 100.0f);
      ASSERT_LE(p.chamberRadiusMin, p.chamberRadiusMax);
      // Type 2's heights run from 20 + 25 r toward 30, so above 30 the
      // "maximum" lies below the minimum; both stay in 20 to 45.
      const float heightTop = type == FCOW_WORLD_VIZCHAM ? 45.0f : 100.0f;
      for (float height : {p.chamberHeightMin, p.chamberHeightMax}) {
        ASSERT_GE(height, 20.0f);
        ASSERT_LE(height, heightTop);
      }
      // A draw of r = 0.8 puts type 2's minimum at 20 + 25 * 0.8 = 40, and the other height then
      // lies between 40 and 30. The order can therefore be required of the other two types only.
      if (type != FCOW_WORLD_VIZCHAM) {
        ASSERT_LE(p.chamberHeightMin, p.chamberHeightMax);
      }
    }
  }
}

TEST(WorldTypes, FixedTypes) {
  // One row for each type whose sizes are constants. Where a row gives one number for a range,
  // both ends of the range are meant to be equal.
  struct Expected {
    int32_t type, columns, rows;
    float cell, heightScale, radius, hallwayWidth;
    int32_t segments;
    bool centred;
  };
  const Expected cases[] = {{FCOW_WORLD_TUTORIAL, 10, 10, 8.0f, 2.0f, 0.0f, 15.0f, 30, true},
                            {FCOW_WORLD_LOBBY, 10, 10, 8.0f, 0.0f, 25.0f, 15.0f, 30, true},
                            {FCOW_WORLD_BOSS, 200, 140, 10.0f, 1.0f, 100.0f, 40.0f, 75, false}};
  for (const Expected& e : cases) {
    // No seeding is needed: the tutorial and lobby types draw nothing, and the boss type draws
    // only its spare weights, which are not checked here.
    const FCOWParams p = MakeWorldParams(e.type, 3);
    EXPECT_EQ(p.fieldWeight, 1.0f);
    EXPECT_EQ(p.chamberWeight, 0.0f);
    EXPECT_EQ(p.fieldColumnsMin, e.columns);
    EXPECT_EQ(p.fieldColumnsMax, e.columns);
    EXPECT_EQ(p.fieldRowsMin, e.rows);
    // Exact comparison suits these floats, as they are constants rather than results of arithmetic
    // on draws.
    EXPECT_EQ(p.cellSize, e.cell);
    EXPECT_EQ(p.heightScale, e.heightScale);
    EXPECT_EQ(p.chamberRadiusMax, e.radius);
    EXPECT_EQ(p.hallwayWidthMin, e.hallwayWidth);
    EXPECT_EQ(p.hallwaySegmentsMax, e.segments);
    EXPECT_EQ(p.centredLinks, e.centred);
    EXPECT_EQ(p.step, 1.0f);
  }
  const FCOWParams tutorial = MakeWorldParams(FCOW_WORLD_TUTORIAL, 3);
  EXPECT_EQ(tutorial.spareWeights[1], 1.0f);
  EXPECT_EQ(tutorial.fieldFloor.newName, "wireframe");
  const FCOWParams boss = MakeWorldParams(FCOW_WORLD_BOSS, 1);
  // Here the old name differs from the "wireframe" of a fresh record, so both halves of the pair
  // are checked.
  EXPECT_EQ(boss.fieldFloor, (FCOWTexturePair{"empty", "finalField"}));
  EXPECT_EQ(boss.chamberWall.newName, "qorWallC1");
  // This type does draw, and from whatever state the generators are in, but the names checked do
  // not depend on the draws.
  const FCOWParams viz = MakeWorldParams(FCOW_WORLD_VIZCHAM, 3);
  EXPECT_EQ(viz.chamberCeiling.newName, "dovWallC1");
  EXPECT_EQ(viz.antechamber, "vizcham");
  EXPECT_EQ(MakeWorldParams(FCOW_WORLD_STABCHAM, 3).hallwayWalls.newName, "tavHallway1");
}

TEST(WorldTypes, NormalisingDividesByTheSums) {
  FCOWParams params;
  params.fieldWeight = 3.0f;
  params.chamberWeight = 1.0f;
  params.spareWeights[0] = 1.0f;
  params.spareWeights[1] = 2.0f;
  params.spareWeights[2] = 5.0f;
  // Works in place and scales the two groups separately: 3 / (3 + 1) = 0.75 for the field, and 5 /
  // (1 + 2 + 5) = 0.625 for the last spare weight. A single sum of 12 over all five would give the
  // field 0.25 instead.
  NormaliseWeights(params);
  EXPECT_FLOAT_EQ(params.fieldWeight, 0.75f);
  EXPECT_FLOAT_EQ(params.chamberWeight, 0.25f);
  EXPECT_FLOAT_EQ(params.spareWeights[2], 0.625f);
}
