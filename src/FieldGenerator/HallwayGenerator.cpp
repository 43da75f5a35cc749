/*
 * Builds a hallway by sweeping a floor and two walls along a wobbling spline. Generate stores
 * clamped settings and a noise offset; Fill then makes the centre line, a pair of vertices per
 * sample for each part, and the triangles joining consecutive pairs. The shape is worked out in
 * along and sideways terms, and the axis helpers turn these into x and z, so one set of steps
 * serves both directions. CreateMesh uses the filled arrays and does not fill them itself.
 */
#include "FieldGenerator/HallwayGenerator.h"

#include "FieldGenerator/BSpline.h"
#include "FieldGenerator/LatticeNoise.h"
#include "FieldGenerator/WorldPartMesh.h"
#include "platform/sys/CRand.h"
#include "world/FCOWParams.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using platform::gfx::WorldVertex;
using platform::math::Vec2;
using platform::math::Vec3;

namespace {

uint32_t g_hallwayRecordCounter = 0;
// Separate from the record counter because one hallway takes a mesh name for each of its three
// parts, so the two numbers drift apart.
uint32_t g_hallwayMeshCounter = 0;

// (along, sideways) as a point (x, z) of a hallway running along x or z.
Vec2 FromAxes(bool alongZ, float along, float sideways) {
  // A Vec2 here holds (x, z), so its y member is the world z. Along and Sideways undo this
  // mapping.
  return alongZ ? Vec2(sideways, along) : Vec2(along, sideways);
}
float Along(bool alongZ, const Vec2& point) { return alongZ ? point.y : point.x; }
// The same on the floor plane (y 0).
Vec3 FromAxes3(bool alongZ, float along, float sideways) {
  const Vec2 point = FromAxes(alongZ, along, sideways);
  return {point.x, 0.0f, point.y};
}
float Sideways(bool alongZ, const Vec2& point) { return alongZ ? point.x : point.y; }

// Texture coordinates run one repeat per step along the hallway; across, the
// even vertex of each pair has 0 and the odd one 1.
Vec2 TextureCoords(const HallwayGeometry& hallway, const Vec3& position, bool oddVertex) {
  const float along = (hallway.alongZ ? position.z : position.x) / hallway.step;
  const float across = oddVertex ? 1.0f : 0.0f;
  return hallway.alongZ ? Vec2(across, along) : Vec2(along, across);
}

WorldVertex MakeVertex(const HallwayGeometry& hallway, const Vec3& position, bool oddVertex, bool floor) {
  const Vec2 uv0 = TextureCoords(hallway, position, oddVertex);
  return WorldVertex{position, Vec3(0.0f), uv0, floor ? uv0 : Vec2(0.0f)};
}

}  // namespace

// For an even segment count this equals FloorHeight at the last sample: 10 segments with step 2
// give 0.5 * 8 * 2 = 8, and sample 9 gives 4 * 2 = 8. An arch returns to its starting height, so
// it counts as 0.
float HallwayGeometry::Rise() const {
  const float ramp = 0.5f * static_cast<float>(segments - 2) * step;
  if (bendKind == BEND_RAMP_UP) return ramp;
  if (bendKind == BEND_RAMP_DOWN) return -ramp;
  return 0.0f;
}

float HallwayGeometry::FloorHeight(int32_t i) const {
  switch (bendKind) {
    case BEND_RAMP_UP:
      // Integer division keeps samples in level pairs: 0 and 1 are at height 0, 2 and 3 at one
      // step. The floor therefore alternates level quads with quads that climb one step.
      return static_cast<float>(i / 2) * step;
    case BEND_RAMP_DOWN:
      return -static_cast<float>(i / 2) * step;
    case BEND_ARCH: {
      const float n = static_cast<float>(segments);
      // Half a sine wave, zero at the first and last samples. With 15 segments the middle sample 7
      // reaches 15 / 7.5 = 2. The peak depends on the segment count, not on step.
      return n / 7.5f * std::sin(static_cast<float>(i) * std::numbers::pi_v<float> / (n - 1.0f));
    }
    default:
      return 0.0f;
  }
}

std::string HallwayGenerator::Generate(int32_t segments, float wallHeight, float width, int32_t bendKind, bool alongZ,
                                       float step, int32_t order, float frequency, bool fill) {
  auto hallway = std::make_unique<HallwayGeometry>();
  hallway->segments = std::clamp(segments, kMinSegments, kMaxSegments);
  hallway->wallHeight = wallHeight;
  hallway->width = width;
  // The spline over segments + 1 points takes orders 1 to segments + 1.
  hallway->order = std::clamp(order, 1, hallway->segments + 1);
  hallway->frequency = frequency;
  hallway->step = step;
  hallway->alongZ = alongZ;
  hallway->bendKind = bendKind;
  hallway->noiseOffset = platform::sys::CRand() % 5000;
  const std::string name = Add(std::move(hallway), "hallway", g_hallwayRecordCounter);
  if (fill) Fill(name);
  return name;
}

void HallwayGenerator::Fill(const std::string& name) {
  FillOnce(name, [](HallwayGeometry& hallway) {
    // The vertices read the centre line, so it must exist before them.
    MakeHallwayCentreLine(hallway);
    MakeHallwayVertices(hallway);
    MakeHallwayIndices(hallway);
  });
}

void HallwayGenerator::CreateMesh(const FCOWParams& params, const std::string& name) {
  HallwayGeometry* hallway = Find(name);
  if (!hallway || !m_device) return;
  const float L = hallway->Length();
  const float w = hallway->width;
  const PartBounds bounds{FromAxes3(hallway->alongZ, L / 2.0f, w / 2.0f), std::max(L, w) / 2.0f};
  for (int32_t part = 0; part < kHallwayPartCount; ++part) {
    const std::string& texture = part == HALLWAY_FLOOR ? params.hallwayFloor.oldName : params.hallwayWalls.oldName;
    MakePartMesh(hallway->parts[part], *m_device, FreeMeshName("hallway", g_hallwayMeshCounter), texture, bounds,
                 false);
  }
}

void MakeHallwayCentreLine(HallwayGeometry& hallway) {
  const int32_t offset = hallway.noiseOffset;
  const int32_t n = hallway.segments;
  std::vector<Vec2> control;
  control.reserve(static_cast<size_t>(n) + 1);
  control.push_back(FromAxes(hallway.alongZ, 0.0f, 0.0f));
  for (int32_t i = 1; i < n; ++i) {
    const auto lattice = static_cast<int32_t>(static_cast<float>(i + offset) * hallway.frequency);
    // Noise in (-1, 1] becomes a shift in (-2.5, -0.5], so inner control points lean to the
    // negative side while both end points stay at 0.
    const float sideways = LatticeNoise(lattice, 0) - 1.5f;
    control.push_back(FromAxes(hallway.alongZ, static_cast<float>(i) * hallway.step, sideways));
  }
  control.push_back(FromAxes(hallway.alongZ, hallway.Length(), 0.0f));
  hallway.centreLine = BSplineSample(control, hallway.order, n);
  const Vec2 first = hallway.centreLine.front();
  // Puts sample 0 exactly at the origin, wherever the spline's first sample fell.
  for (Vec2& sample : hallway.centreLine) sample = sample - first;
}

void MakeHallwayVertices(HallwayGeometry& hallway) {
  for (WorldPart& part : hallway.parts) part.vertices.clear();
  const bool z = hallway.alongZ;
  for (int32_t i = 0; i < hallway.segments; ++i) {
    const Vec2& sample = hallway.centreLine[static_cast<size_t>(i)];
    const float y = hallway.FloorHeight(i);
    const float top = y + hallway.wallHeight;
    // Wall B mirrors wall A about half the width, so a wobble widens or narrows the hallway
    // instead of bending it: sideways -1.5 with width 4 puts B at 5.5, a gap of 7.
    const Vec2 mirrored = FromAxes(z, Along(z, sample), hallway.width - Sideways(z, sample));
    const Vec3 aBottom(sample.x, y, sample.y);
    const Vec3 aTop(sample.x, top, sample.y);
    const Vec3 bBottom(mirrored.x, y, mirrored.y);
    const Vec3 bTop(mirrored.x, top, mirrored.y);
    auto& floor = hallway.parts[HALLWAY_FLOOR].vertices;
    auto& wallA = hallway.parts[HALLWAY_WALL_A].vertices;
    auto& wallB = hallway.parts[HALLWAY_WALL_B].vertices;
    // Wall A stores top then bottom and wall B bottom then top. This swap lets both walls use the
    // same index pattern and still face each other.
    wallA.push_back(MakeVertex(hallway, aTop, false, false));
    wallA.push_back(MakeVertex(hallway, aBottom, true, false));
    wallB.push_back(MakeVertex(hallway, bBottom, false, false));
    wallB.push_back(MakeVertex(hallway, bTop, true, false));
    floor.push_back(MakeVertex(hallway, aBottom, false, true));
    floor.push_back(MakeVertex(hallway, bBottom, true, true));
  }
}

void MakeHallwayIndices(HallwayGeometry& hallway) {
  for (WorldPart& part : hallway.parts) part.indices.clear();
  // Each step joins one vertex pair to the next, giving segments - 1 quads: 3 segments make 6
  // vertices, and k takes 0 and 2. At the maximum of 32768 segments, d ends at 65535, the last
  // 16-bit index.
  for (int32_t k = 0; k <= 2 * hallway.segments - 4; k += 2) {
    const auto a = static_cast<uint16_t>(k);
    const auto b = static_cast<uint16_t>(k + 1);
    const auto c = static_cast<uint16_t>(k + 2);
    const auto d = static_cast<uint16_t>(k + 3);
    // Along x, the floor faces up and the walls face inward when read counter-clockwise. Along z,
    // the swapped axes mirror the shape, so the same indices need Winding::Clockwise.
    hallway.parts[HALLWAY_FLOOR].indices.insert(hallway.parts[HALLWAY_FLOOR].indices.end(), {a, b, c, c, b, d});
    for (int32_t wall : {HALLWAY_WALL_A, HALLWAY_WALL_B}) {
      hallway.parts[wall].indices.insert(hallway.parts[wall].indices.end(), {a, b, d, c, a, d});
    }
  }
}
