/*
 * Checks the height-field generator: grid size, heights, texture coordinates and record names.
 * Generate takes columns, rows, point spacing, height scale and noise scale, in that order, stores
 * the field and returns its name for Find. Points are stored row by row, so point (i, j) is at j *
 * columns + i. Heights depend on an offset drawn from the shared random generator, so a test that
 * predicts them must seed it first.
 */
#include "FieldGenerator/FieldGenerator.h"

#include "FieldGenerator/LatticeNoise.h"
#include "platform/sys/CRand.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The C library generator's first value after srand(seed), worked out here.
int FirstRand(uint32_t seed) { return static_cast<int>(((seed * 214013u + 2531011u) >> 16) & 0x7fffu); }

}  // namespace

TEST(FieldGenerator, TenByTenGrid) {
  FieldGenerator generator(nullptr);
  const FieldGeometry* field = generator.Find(generator.Generate(10, 10, 8.0f, 8.0f, 0.225f));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->floor.vertices.size(), 100u);
  // Ten points a side make 9 * 9 = 81 cells, so 162 triangles and 486 indices. The last point lies
  // at 9 * 8 = 72.
  EXPECT_EQ(field->floor.indices.size(), 486u);
  EXPECT_EQ(field->floor.TriangleCount(), 162u);
  EXPECT_EQ(field->heights.size(), 100u);
  const platform::gfx::WorldVertex& last = field->floor.vertices.back();
  EXPECT_FLOAT_EQ(last.position.x, 72.0f);
  EXPECT_FLOAT_EQ(last.position.z, 72.0f);
  EXPECT_FLOAT_EQ(last.position.y, field->heights.back());
  // The first texture set counts cells, while the second runs from 0 to 1 across the whole field.
  EXPECT_EQ(last.uv0, platform::math::Vec2(9.0f, 9.0f));
  EXPECT_EQ(last.uv1, platform::math::Vec2(1.0f, 1.0f));
  // Cell (0, 0) is the triangles (0, 1, 10) and (1, 11, 10).
  EXPECT_EQ(std::vector<uint16_t>(field->floor.indices.begin(), field->floor.indices.begin() + 6),
            (std::vector<uint16_t>{0, 1, 10, 1, 11, 10}));
}

TEST(FieldGenerator, HeightsComeFromTheNoiseAtTheDrawnOffset) {
  platform::sys::CSRand(77);
  FieldGenerator generator(nullptr);
  const FieldGeometry* field = generator.Find(generator.Generate(12, 9, 8.0f, 8.0f, 0.225f));
  // One draw serves both axes. Seed 77 gives 290, which the modulo leaves unchanged.
  const int offset = FirstRand(77) % 5000;
  for (int32_t j = 0; j < field->rows; ++j) {
    for (int32_t i = 0; i < field->columns; ++i) {
      // The scaled position is cut to a whole number, so neighbouring points share a noise value.
      // With offset 290, columns 0 to 3 give 65.25 to 65.925, all 65, and column 4 gives 66.15, so
      // 66.
      const float noise = LatticeNoise(static_cast<int32_t>(static_cast<float>(i + offset) * 0.225f),
                                       static_cast<int32_t>(static_cast<float>(j + offset) * 0.225f));
      // Maps noise from -1..1 to 0..1 before scaling; noise 0 gives a height of 4.
      const float expected = 8.0f * std::clamp(0.5f * noise + 0.5f, 0.0f, 1.0f);
      ASSERT_FLOAT_EQ(field->heights[static_cast<size_t>(j * 12 + i)], expected) << i << ", " << j;
      ASSERT_GE(expected, 0.0f);
      ASSERT_LE(expected, 8.0f);
    }
  }
}

TEST(FieldGenerator, HeightScaleZeroIsFlat) {
  FieldGenerator generator(nullptr);
  const FieldGeometry* field = generator.Find(generator.Generate(10, 10, 8.0f, 0.0f, 0.225f));
  for (float height : field->heights) EXPECT_EQ(height, 0.0f);
  for (const auto& vertex : field->floor.vertices) EXPECT_EQ(vertex.position.y, 0.0f);
}

TEST(FieldGenerator, NamesAreNeverReused) {
  FieldGenerator generator(nullptr);
  const std::string first = generator.Generate(7, 7, 8.0f, 1.0f, 0.225f);
  generator.Remove(first);
  const std::string second = generator.Generate(7, 7, 8.0f, 1.0f, 0.225f);
  // A name kept after its field was removed must find nothing, not some later field.
  EXPECT_NE(first, second);
  EXPECT_EQ(first.rfind("field", 0), 0u);
  EXPECT_EQ(generator.Find(first), nullptr);
  EXPECT_EQ(generator.RecordCount(), 1u);
}

TEST(FieldGenerator, StretchedTextureSpansTheField) {
  FieldGenerator generator(nullptr);
  FieldGeometry* field = generator.Find(generator.Generate(5, 3, 8.0f, 1.0f, 0.225f));
  ASSERT_TRUE(StretchFieldTexture(*field));
  EXPECT_EQ(field->floor.vertices[field->PointIndex(0, 0)].uv0, platform::math::Vec2(0.0f, 0.0f));
  // The divisors are columns - 1 and rows - 1: 2 / 4 and 1 / 2.
  EXPECT_EQ(field->floor.vertices[field->PointIndex(2, 1)].uv0, platform::math::Vec2(0.5f, 0.5f));
  EXPECT_EQ(field->floor.vertices[field->PointIndex(4, 2)].uv0, platform::math::Vec2(1.0f, 1.0f));
}

// A single row or column has no cells: no triangles, and no stretch (it
// would divide by zero).
TEST(FieldGenerator, DegenerateGrids) {
  FieldGenerator generator(nullptr);
  FieldGeometry* row = generator.Find(generator.Generate(6, 1, 8.0f, 1.0f, 0.225f));
  EXPECT_EQ(row->floor.vertices.size(), 6u);
  EXPECT_TRUE(row->floor.indices.empty());
  const platform::math::Vec2 before = row->floor.vertices[3].uv0;
  EXPECT_FALSE(StretchFieldTexture(*row));
  EXPECT_EQ(row->floor.vertices[3].uv0, before);
  // Counts below one are raised to one, so even this call gives a field with a single point.
  FieldGeometry* none = generator.Find(generator.Generate(0, -4, 8.0f, 1.0f, 0.225f));
  EXPECT_EQ(none->columns, 1);
  EXPECT_EQ(none->rows, 1);
  FieldGeometry* huge = generator.Find(generator.Generate(100000, 300, 8.0f, 1.0f, 0.225f));
  // Oversized grids are cut down to 65536 points, as many as a 16-bit index can address.
  EXPECT_EQ(huge->floor.vertices.size(), 65536u);
}
