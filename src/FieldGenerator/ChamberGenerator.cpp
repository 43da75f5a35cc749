/*
 * Builds a room shaped as a regular prism, its floor centred on the origin and y pointing up.
 * Generate clamps the side count, fills a ChamberGeometry and adds it under a name; CreateMesh
 * later finds it by that name and makes one mesh per part. Vertices and indices are built
 * separately but rely on one layout: the centre comes first in floor and ceiling, and the wall
 * runs in bottom and top pairs.
 */
#include "FieldGenerator/ChamberGenerator.h"

#include "FieldGenerator/WorldPartMesh.h"
#include "platform/math/Vector.h"
#include "world/FCOWParams.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using platform::gfx::WorldVertex;
using platform::math::Vec2;
using platform::math::Vec3;

namespace {

uint32_t g_chamberRecordCounter = 0;
uint32_t g_chamberMeshCounter = 0;

Vec2 RimPoint(float radius, float angle) { return {radius * std::cos(angle), radius * std::sin(angle)}; }

WorldVertex MakeVertex(const Vec3& position, const Vec2& uv0, const Vec2& uv1) {
  return WorldVertex{position, Vec3(0.0f), uv0, uv1};
}

// Measures the side between the first two corners: its length, and the distance from the centre to
// its middle. Radius 10 with 4 sides gives about 14.14 and 7.07.
void MakeDoorMeasures(ChamberGeometry& chamber) {
  const float a0 = ChamberStartAngle(chamber.sides);
  const Vec2 first = RimPoint(chamber.radius, a0);
  const Vec2 second = RimPoint(chamber.radius, a0 + ChamberAngleStep(chamber.sides));
  chamber.doorWidth = platform::math::Vec2Length(second - first);
  chamber.doorDistance = platform::math::Vec2Length((first + second) * 0.5f);
}

void MakeVertices(ChamberGeometry& chamber) {
  const float R = chamber.radius;
  const float H = chamber.height;
  const int32_t S = chamber.sides;
  WorldPart& floor = chamber.parts[CHAMBER_FLOOR];
  WorldPart& ceiling = chamber.parts[CHAMBER_CEILING];
  WorldPart& wall = chamber.parts[CHAMBER_WALL];
  floor.vertices = {MakeVertex(Vec3(0.0f), Vec2(0.0f), Vec2(0.0f))};
  ceiling.vertices = {MakeVertex(Vec3(0.0f, H, 0.0f), Vec2(0.0f), Vec2(0.0f))};
  wall.vertices.clear();
  const float a0 = ChamberStartAngle(S);
  const float step = ChamberAngleStep(S);
  // Runs one step past the last corner: the extra rim point lies on the first one but has its own
  // texture coordinates, so the pattern continues across the closing side. With 4 sides, floor and
  // ceiling get 6 vertices each and the wall 10.
  for (int32_t k = 1; k <= S + 1; ++k) {
    const Vec2 rim = RimPoint(R, a0 + static_cast<float>(k - 1) * step);
    const auto f = static_cast<float>((k - 1) % 2);
    floor.vertices.push_back(MakeVertex({rim.x, 0.0f, rim.y}, {f, 1.0f - f}, {f, 1.0f - f}));
    ceiling.vertices.push_back(MakeVertex({rim.x, H, rim.y}, {f, 1.0f - f}, {f, 1.0f - f}));
    const auto along = static_cast<float>(k);
    wall.vertices.push_back(MakeVertex({rim.x, 0.0f, rim.y}, {0.0f, along}, {0.0f, 0.0f}));
    wall.vertices.push_back(MakeVertex({rim.x, H, rim.y}, {1.0f, along}, {1.0f, static_cast<float>(k % 2)}));
  }
}

void MakeIndices(ChamberGeometry& chamber) {
  const int32_t S = chamber.sides;
  for (int32_t part : {CHAMBER_FLOOR, CHAMBER_CEILING}) {
    std::vector<uint16_t>& fan = chamber.parts[part].indices;
    fan.clear();
    for (int32_t k = 1; k <= S; ++k) {
      fan.insert(fan.end(), {static_cast<uint16_t>(k + 1), 0, static_cast<uint16_t>(k)});
    }
  }
  std::vector<uint16_t>& strip = chamber.parts[CHAMBER_WALL].indices;
  strip.clear();
  // Even indices are bottom vertices and odd ones top, so each step of 2 covers one side. With 4
  // sides the last j is 6 and uses vertices 6 to 9. Indices are 16 bits wide, so 2 * S + 1 must
  // not exceed 65535.
  for (int32_t j = 0; j <= 2 * S - 2; j += 2) {
    const auto a = static_cast<uint16_t>(j);
    strip.insert(strip.end(),
                 {a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 2), static_cast<uint16_t>(a + 2),
                  static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 3)});
  }
}

}  // namespace

float ChamberAngleStep(int32_t sides) { return 2.0f * std::numbers::pi_v<float> / static_cast<float>(sides); }

// For a multiple of 4, the half step back centres the first side on the +x axis: 4 sides start at
// -45 degrees. Other counts put a corner there.
float ChamberStartAngle(int32_t sides) { return sides % 4 == 0 ? -ChamberAngleStep(sides) / 2.0f : 0.0f; }

// Radius, height and sides must be set first. Old vertices and indices are replaced, so it can run
// again on the same chamber.
void MakeChamberGeometry(ChamberGeometry& chamber) {
  MakeDoorMeasures(chamber);
  MakeVertices(chamber);
  MakeIndices(chamber);
}

std::string ChamberGenerator::Generate(float radius, float height, int32_t sides) {
  auto chamber = std::make_unique<ChamberGeometry>();
  chamber->radius = radius;
  chamber->height = height;
  chamber->sides = std::clamp(sides, kMinSides, kMaxSides);
  MakeChamberGeometry(*chamber);
  return Add(std::move(chamber), "chamber", g_chamberRecordCounter);
}

void ChamberGenerator::CreateMesh(const FCOWParams& params, const std::string& name) {
  ChamberGeometry* chamber = Find(name);
  if (!chamber || !m_device) return;
  const PartBounds bounds{{0.0f, chamber->height / 2.0f, 0.0f}, std::max(chamber->radius, chamber->height)};
  // Indexed by part number, so the order must match the CHAMBER_ constants.
  const std::string* textures[kChamberPartCount] = {&params.chamberFloor.oldName, &params.chamberCeiling.oldName,
                                                    &params.chamberWall.oldName};
  for (int32_t part = 0; part < kChamberPartCount; ++part) {
    MakePartMesh(chamber->parts[part], *m_device, FreeMeshName("chamber", g_chamberMeshCounter), *textures[part],
                 bounds, part == CHAMBER_CEILING);
  }
}
