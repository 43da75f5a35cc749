#include "FieldGenerator/FieldGenerator.h"
#include "FieldGenerator/WorldPartMesh.h"
#include "platform/math/Vector.h"
#include "platform/sys/CRand.h"
#include "world/FCOWManager.h"
#include "world/FCOWRoom.h"
#include "world/FCOWWorld.h"
#include "world/RoomCollision.h"

#include <algorithm>
#include <cmath>

using platform::math::Vec3;

namespace {

// A rectangle in field coordinates (relative to the origin), bounds inclusive.
struct SocketExclusion {
  float xMin, xMax, zMin, zMax;
  bool Contains(float x, float z) const { return x >= xMin && x <= xMax && z >= zMin && z <= zMax; }
};

// Keeps spawn points away from a portal: a strip from the portal half the
// field inward, 5 units past the portal's ends. Portals run along their side.
SocketExclusion ExclusionFor(const PhysicsLink& portal, const Vec3& origin, int32_t X, int32_t Z) {
  const Vec3 p0 = portal.segment.p0 - origin;
  const Vec3 p1 = portal.segment.p1 - origin;
  const Vec3 direction = platform::math::Vec3Normalize(p1 - p0);
  const auto halfX = static_cast<float>(X / 2);
  const auto halfZ = static_cast<float>(Z / 2);
  if (direction.x > 0.0f) return {p0.x - 5.0f, p1.x + 5.0f, p0.z, p1.z + halfZ};  // side 3 (-z)
  if (direction.z > 0.0f) return {p0.x - halfX, p1.x, p0.z - 5.0f, p1.z + 5.0f};  // side 0 (+x)
  if (direction.x < 0.0f) return {p1.x - 5.0f, p0.x + 5.0f, p1.z - halfZ, p0.z};  // side 1 (+z)
  return {p1.x, p0.x + halfX, p1.z - 5.0f, p0.z + 5.0f};                          // side 2 (-x)
}

// -3 to 2 units, -3 only for one value in 600: the integer division is kept
// so that seeds give the worlds they always gave.
int32_t Jitter() { return (platform::sys::CRand() % 600 - 300) / 100; }

// Terrain faces meeting at more than about 89.4 degrees (cosine 0.01) keep a hard edge.
constexpr float kCreaseCosine = 0.01f;

int32_t ClampToBorder(int32_t value, int32_t extent) { return std::min(std::max(value, 12), extent - 12); }

}  // namespace

FCOWField::~FCOWField() {
  FCOWManager& manager = m_world.GetManager();
  if (manager.HasGenerators()) manager.Fields().Remove(m_key);
}

void FCOWField::Generate(int32_t columns, int32_t rows, float cellSize, float heightScale, float frequency) {
  m_key = m_world.GetManager().Fields().Generate(columns, rows, cellSize, heightScale, frequency, false);
  ComputeBounds();
}

FieldGeometry* FCOWField::GetGeometry() const {
  FCOWManager& manager = m_world.GetManager();
  return manager.HasGenerators() ? manager.Fields().Find(m_key) : nullptr;
}

std::span<WorldPart> FCOWField::Parts() {
  FieldGeometry* field = GetGeometry();
  return field ? std::span<WorldPart>(&field->floor, 1) : std::span<WorldPart>();
}

void FCOWField::CompleteGeometry() {
  m_world.GetManager().Fields().Fill(m_key);
  FieldGeometry* field = GetGeometry();
  if (field && m_stretchWhenRealised) StretchFieldTexture(*field);
}

void FCOWField::StretchTextureCoords() {
  FieldGeometry* field = GetGeometry();
  if (field && StretchFieldTexture(*field)) UploadPart(field->floor);
}

float FCOWField::ExtentX() const {
  const FieldGeometry* field = GetGeometry();
  return field ? static_cast<float>(field->columns - 1) * field->cellSize : 0.0f;
}

float FCOWField::ExtentZ() const {
  const FieldGeometry* field = GetGeometry();
  return field ? static_cast<float>(field->rows - 1) * field->cellSize : 0.0f;
}

void FCOWField::BuildMesh() { m_world.GetManager().Fields().CreateMesh(m_world.GetParams(), m_key); }

// Side d runs from corner d to corner d + 1: +x, +z, -x, -z. A side with a
// hallway is a wall on each side of the hallway's portal and a portal into
// the hallway between them.
void FCOWField::BuildCollision() {
  const FieldGeometry* field = GetGeometry();
  if (!field) return;
  PhysicsRoom& room = *m_physicsRoom;
  ClearCollision(room);
  const Vec3& o = m_origin;
  const float ex = ExtentX();
  const float ez = ExtentZ();
  const Vec3 corners[kFCOWDirectionCount] = {
      {o.x + ex, o.y, o.z}, {o.x + ex, o.y, o.z + ez}, {o.x, o.y, o.z + ez}, {o.x, o.y, o.z}};
  for (int32_t side = 0; side < kFCOWDirectionCount; ++side) {
    const Vec3& from = corners[side];
    const Vec3& to = corners[(side + 1) % kFCOWDirectionCount];
    FCOWObject* hallway = neighbors[side].Get();
    // The hallway's first portal (at its origin) for sides 0 and 1, its second for 2 and 3.
    const size_t portalIndex = side <= FCOW_DIR_NORTH ? 0 : 1;
    const std::vector<PhysicsLink>* portals = hallway ? &hallway->GetPhysicsRoom().GetLinks() : nullptr;
    if (!portals || portals->size() <= portalIndex) {
      AddWall(room, from, to);
      continue;
    }
    const physics::Segment mouth = (*portals)[portalIndex].segment;
    AddWall(room, from, mouth.p1);
    AddWall(room, mouth.p0, to);
    AddPortal(room, mouth.p1, mouth.p0, &hallway->GetPhysicsRoom());
  }
  const float width = static_cast<float>(field->columns) * field->cellSize;
  const float depth = static_cast<float>(field->rows) * field->cellSize;
  room.SetCenterOffset({width / 2.0f, 0.0f, depth / 2.0f});
}

void FCOWField::BuildHeightfield() {
  const FieldGeometry* field = GetGeometry();
  if (!field) return;
  m_physicsRoom->SetHeightfield(field->heights, static_cast<uint32_t>(field->columns),
                                static_cast<uint32_t>(field->rows), m_origin.x, m_origin.y, m_origin.z, field->cellSize,
                                field->cellSize);
}

// A spawn point every 20 units, jittered, kept 12 units inside the border
// and away from the portals, at the ground's height.
void FCOWField::PlaceSockets() {
  const FieldGeometry* field = GetGeometry();
  if (!field) return;
  const auto X = static_cast<int32_t>(static_cast<float>(field->columns) * field->cellSize);
  const auto Z = static_cast<int32_t>(static_cast<float>(field->rows) * field->cellSize);
  std::vector<SocketExclusion> exclusions;
  for (const PhysicsLink& portal : m_physicsRoom->GetLinks())
    exclusions.push_back(ExclusionFor(portal, m_origin, X, Z));
  for (int32_t z = (Z % 20) / 2; z < Z; z += 20) {
    for (int32_t x = (X % 20) / 2; x < X; x += 20) {
      const int32_t jitteredX = ClampToBorder(x + Jitter(), X);
      const int32_t jitteredZ = ClampToBorder(z + Jitter(), Z);
      const auto fx = static_cast<float>(jitteredX);
      const auto fz = static_cast<float>(jitteredZ);
      if (std::any_of(exclusions.begin(), exclusions.end(), [&](const auto& e) { return e.Contains(fx, fz); })) {
        continue;
      }
      const float worldX = m_origin.x + fx;
      const float worldZ = m_origin.z + fz;
      m_sockets.emplace_back(worldX, m_physicsRoom->GetHeight(worldX, worldZ), worldZ);
    }
  }
}

void FCOWField::ComputeTangents() {
  FieldGeometry* field = GetGeometry();
  if (!field) return;
  const std::vector<uint32_t> copied = ComputeCreasedVertexNormals(field->floor, Winding::Clockwise, kCreaseCosine);
  field->copiedPoints.insert(field->copiedPoints.end(), copied.begin(), copied.end());
  UploadPart(field->floor);
}

// The sphere covers a cell more than the field in each direction.
void FCOWField::ComputeBounds() {
  const FieldGeometry* field = GetGeometry();
  if (!field) return;
  const float width = static_cast<float>(field->columns) * field->cellSize;
  const float depth = static_cast<float>(field->rows) * field->cellSize;
  m_bounds.centre = m_origin + Vec3(width / 2.0f, 0.0f, depth / 2.0f);
  m_bounds.radius = 0.5f * std::sqrt(width * width + depth * depth);
}
