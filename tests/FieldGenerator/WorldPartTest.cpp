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
