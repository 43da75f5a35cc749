#include "FieldGenerator/FieldGenerator.h"
#include "FieldGenerator/HallwayGenerator.h"
#include "FieldGenerator/WorldPart.h"
#include "platform/math/Vector.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::math::Vec3;

namespace {

void MakeTriangle(WorldPart& part, const Vec3& a, const Vec3& b, const Vec3& c) {
  for (const Vec3& p : {a, b, c}) part.vertices.push_back({p, Vec3(0.0f), {}, {}});
  part.indices = {0, 1, 2};
}

}  // namespace

// (a, b, c) faces (b - a) x (c - a) counter-clockwise, the other way clockwise.
TEST(WorldPart, FaceNormalFollowsTheWinding) {
  WorldPart part;
  MakeTriangle(part, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  ComputeVertexNormals(part, Winding::CounterClockwise);
  mathexpect::ExpectNear(Vec3(0, -1, 0), part.vertices[0].normal);
  ComputeVertexNormals(part, Winding::Clockwise);
  for (const auto& vertex : part.vertices) mathexpect::ExpectNear(Vec3(0, 1, 0), vertex.normal);
}

// A vertex between a flat face and a face tilted 45 degrees gets the mean
// weighted by the faces' angles at it.
TEST(WorldPart, NormalsAreAngleWeighted) {
  WorldPart part;
  for (const Vec3& p : {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(-1, 1, 0)}) {
    part.vertices.push_back({p, Vec3(0.0f), {}, {}});
  }
  part.indices = {0, 2, 1, 0, 3, 2};  // flat (90 degrees at vertex 0), tilted (90 degrees at vertex 0)
  ComputeVertexNormals(part, Winding::CounterClockwise);
  const float s = std::sqrt(0.5f);
  mathexpect::ExpectNear(platform::math::Vec3Normalize(Vec3(0, 1, 0) + Vec3(s, s, 0)), part.vertices[0].normal);
  mathexpect::ExpectNear(Vec3(0, 1, 0), part.vertices[1].normal);
}

// With the windings the world uses, floors face up: fields and chamber fans
// clockwise, hallways along x counter-clockwise and along z clockwise.
TEST(WorldPart, GeneratedFloorsFaceUp) {
  FieldGenerator fields(nullptr);
  FieldGeometry* field = fields.Find(fields.Generate(6, 6, 8.0f, 0.0f, 0.225f));
  ComputeVertexNormals(field->floor, Winding::Clockwise);
  for (const auto& vertex : field->floor.vertices) mathexpect::ExpectNear(Vec3(0, 1, 0), vertex.normal);
  HallwayGenerator hallways(nullptr);
  for (bool alongZ : {false, true}) {
    HallwayGeometry* hallway = hallways.Find(hallways.Generate(10, 3.0f, 10.0f, BEND_FLAT, alongZ, 1.0f, 2, 0.8f));
    ComputeVertexNormals(hallway->parts[HALLWAY_FLOOR], alongZ ? Winding::Clockwise : Winding::CounterClockwise);
    for (const auto& vertex : hallway->parts[HALLWAY_FLOOR].vertices) EXPECT_GT(vertex.normal.y, 0.99f);
  }
}

TEST(WorldPart, DegenerateFacesAddNothing) {
  WorldPart part;
  MakeTriangle(part, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  part.indices.insert(part.indices.end(), {0, 0, 0, 1, 1, 2, 7, 0, 1});  // zeroed, collapsed, out of range
  ComputeVertexNormals(part, Winding::Clockwise);
  mathexpect::ExpectNear(Vec3(0, 1, 0), part.vertices[0].normal);
  SetAllNormals(part, Vec3(1, 1, 1));
  EXPECT_EQ(part.vertices[2].normal, Vec3(1, 1, 1));
}

// Two faces folded about the edge (0, 0, 0) - (0, 0, 1), each rising at the
// angle from the horizontal: their normals' cosine is cos(2 angle). Below
// 0.01 (a fold sharper than about 89.4 degrees) the edge's vertices split,
// the copies coming after the others; otherwise they stay shared and smooth.
TEST(WorldPart, CreasesSplitSharedVertices) {
  struct Case {
    float degrees;
    bool split;
  };
  for (const Case& c : {Case{30.0f, false}, Case{44.0f, false}, Case{46.0f, true}, Case{60.0f, true}}) {
    const float angle = c.degrees * 3.14159265f / 180.0f;
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    WorldPart part;
    for (const Vec3& p : {Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(cosine, sine, 0.5f), Vec3(-cosine, sine, 0.5f)}) {
      part.vertices.push_back({p, Vec3(0.0f), {}, {}});
    }
    part.indices = {0, 1, 2, 0, 3, 1};
    const std::vector<uint32_t> copied = ComputeCreasedVertexNormals(part, Winding::CounterClockwise, 0.01f);
    EXPECT_EQ(part.vertices[2].position, Vec3(cosine, sine, 0.5f)) << c.degrees;
    if (!c.split) {
      EXPECT_TRUE(copied.empty()) << c.degrees;
      EXPECT_EQ(part.vertices.size(), 4u);
      EXPECT_EQ(part.indices, (std::vector<uint16_t>{0, 1, 2, 0, 3, 1}));
      mathexpect::ExpectNear(Vec3(0, 1, 0), part.vertices[0].normal);
      continue;
    }
    EXPECT_EQ(copied, (std::vector<uint32_t>{0, 1})) << c.degrees;
    ASSERT_EQ(part.vertices.size(), 6u);
    EXPECT_EQ(part.indices, (std::vector<uint16_t>{0, 1, 2, 4, 3, 5}));
    EXPECT_EQ(part.vertices[4].position, part.vertices[0].position);
    EXPECT_EQ(part.vertices[5].position, part.vertices[1].position);
    mathexpect::ExpectNear(Vec3(-sine, cosine, 0), part.vertices[0].normal);
    mathexpect::ExpectNear(Vec3(sine, cosine, 0), part.vertices[4].normal);
  }
}

// A field of one cell whose corners b and e stand a cell's width above a
// and f folds sharply along b-e: b and e are split, the grid's points keep
// their places, and stretching the texture reaches the copies too.
TEST(WorldPart, CreasedFieldKeepsItsGrid) {
  FieldGenerator fields(nullptr);
  FieldGeometry* field = fields.Find(fields.Generate(2, 2, 8.0f, 0.0f, 0.225f));
  const size_t b = field->PointIndex(1, 0);
  const size_t e = field->PointIndex(0, 1);
  field->floor.vertices[b].position.y = 8.0f;
  field->floor.vertices[e].position.y = 8.0f;
  field->copiedPoints = ComputeCreasedVertexNormals(field->floor, Winding::Clockwise, 0.01f);
  EXPECT_EQ(field->copiedPoints, (std::vector<uint32_t>{static_cast<uint32_t>(b), static_cast<uint32_t>(e)}));
  ASSERT_EQ(field->floor.vertices.size(), 6u);
  for (int32_t r = 0; r < 2; ++r) {
    for (int32_t c = 0; c < 2; ++c) {
      EXPECT_EQ(field->floor.vertices[field->PointIndex(c, r)].position.x, 8.0f * static_cast<float>(c));
      EXPECT_EQ(field->floor.vertices[field->PointIndex(c, r)].position.z, 8.0f * static_cast<float>(r));
    }
  }
  for (const auto& vertex : field->floor.vertices) EXPECT_GT(vertex.normal.y, 0.0f);
  ASSERT_TRUE(StretchFieldTexture(*field));
  EXPECT_EQ(field->floor.vertices[4].uv0, platform::math::Vec2(1.0f, 0.0f));
  EXPECT_EQ(field->floor.vertices[5].uv0, platform::math::Vec2(0.0f, 1.0f));
}
