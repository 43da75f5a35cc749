/*
 * Turns one hallway's generator record into what the world needs: meshes, portals and walls, a
 * height grid and vertex normals. Generate stores the record's key and pointer and must come
 * first, as the other steps work from them. Realise later fills the record and builds the meshes,
 * and collision, heights and normals follow once the hallway has its final origin. Several steps
 * swap their axes on alongZ, so a change to one branch usually needs its mirror in the other.
 */
#include "FieldGenerator/HallwayGenerator.h"
#include "FieldGenerator/WorldPartMesh.h"
#include "world/FCOWManager.h"
#include "world/FCOWRoom.h"
#include "world/FCOWWorld.h"
#include "world/RoomCollision.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using platform::math::Vec3;

namespace {

// The ground's height at grid line j + 1 along the hallway. Ramps are
// smooth here while the floor mesh rises in steps; a hallway along z ramps
// down in whole steps.
float GroundHeight(const HallwayGeometry& hallway, int32_t j) {
  // For j = 5 a downward ramp gives -2 along z, because j / 2 drops the remainder, but -2.5 along
  // x. The arch is half a sine wave that peaks at L / 7.5, so a length of 15 rises to about 2 in
  // the middle.
  const float L = hallway.Length();
  switch (hallway.bendKind) {
    case BEND_RAMP_UP:
      return 0.5f * static_cast<float>(j);
    case BEND_RAMP_DOWN:
      return hallway.alongZ ? -static_cast<float>(j / 2) : -0.5f * static_cast<float>(j);
    case BEND_ARCH:
      return std::sin(static_cast<float>(j) * std::numbers::pi_v<float> / L) * L / 7.5f;
    default:
      return 0.0f;
  }
}

// A blocked slot holds no object, so it gives null just as a free one does.
PhysicsRoom* RoomIn(const FCOWNeighbor& slot) { return slot.Get() ? &slot.Get()->GetPhysicsRoom() : nullptr; }

}  // namespace

// The record lives in the generator under this key, so it is removed here, unless the generators
// are already gone.
FCOWHallway::~FCOWHallway() {
  FCOWManager& manager = m_world.GetManager();
  if (manager.HasGenerators()) manager.Hallways().Remove(m_key);
}

void FCOWHallway::Generate(int32_t segments, float wallHeight, float width, int32_t bendKind, bool alongZ, float step,
                           int32_t order, float frequency) {
  HallwayGenerator& generator = m_world.GetManager().Hallways();
  m_key = generator.Generate(segments, wallHeight, width, bendKind, alongZ, step, order, frequency, false);
  // The pointer is borrowed from the generator, and ComputeBounds does nothing until it is set.
  m_geometry = generator.Find(m_key);
  ComputeBounds();
}

void FCOWHallway::CompleteGeometry() { m_world.GetManager().Hallways().Fill(m_key); }

std::span<WorldPart> FCOWHallway::Parts() {
  return m_geometry ? std::span<WorldPart>(m_geometry->parts) : std::span<WorldPart>();
}

void FCOWHallway::BuildMesh() { m_world.GetManager().Hallways().CreateMesh(m_world.GetParams(), m_key); }

// The first portal is at the origin end, into the room on the low side; the
// second at the far end, into the room on the high side; then the two
// straight side walls (the walls' wobble has no collision).
void FCOWHallway::BuildCollision() {
  if (!m_geometry) return;
  PhysicsRoom& room = *m_physicsRoom;
  ClearCollision(room);
  const Vec3& o = m_origin;
  const float w = m_geometry->width;
  const float L = m_geometry->Length();
  // This is the floor height at the far end, not the ceiling; the far portal and the far ends of
  // both walls share it so that they meet.
  const float top = o.y + m_geometry->Rise();
  // In both branches the portals and walls join end to end into one closed loop, running the same
  // way round seen from above. Swapping the two points of a single segment would break that.
  if (m_geometry->alongZ) {
    AddPortal(room, {o.x, o.y, o.z}, {o.x + w, o.y, o.z}, RoomIn(neighbors[FCOW_DIR_SOUTH]));
    AddPortal(room, {o.x + w, top, o.z + L}, {o.x, top, o.z + L}, RoomIn(neighbors[FCOW_DIR_NORTH]));
    AddWall(room, {o.x + w, o.y, o.z}, {o.x + w, top, o.z + L});
    AddWall(room, {o.x, top, o.z + L}, {o.x, o.y, o.z});
    room.SetCenterOffset({w / 2.0f, 0.0f, L / 2.0f});
  } else {
    AddPortal(room, {o.x, o.y, o.z + w}, {o.x, o.y, o.z}, RoomIn(neighbors[FCOW_DIR_WEST]));
    AddPortal(room, {o.x + L, top, o.z}, {o.x + L, top, o.z + w}, RoomIn(neighbors[FCOW_DIR_EAST]));
    AddWall(room, {o.x, o.y, o.z}, {o.x + L, top, o.z});
    AddWall(room, {o.x + L, top, o.z + w}, {o.x, o.y, o.z + w});
    room.SetCenterOffset({L / 2.0f, 0.0f, w / 2.0f});
  }
}

// A grid of 1-unit cells; each grid line across the hallway has one height.
void FCOWHallway::BuildHeightfield() {
  if (!m_geometry) return;
  // Fractions are cut off, so a length of 10.5 gives 10 grid lines. Negative sizes are raised to 0
  // first, since converting them to unsigned would be undefined.
  const auto along = static_cast<uint32_t>(std::max(0.0f, m_geometry->Length()));
  const auto across = static_cast<uint32_t>(std::max(0.0f, m_geometry->width));
  const uint32_t columns = m_geometry->alongZ ? across : along;
  const uint32_t rows = m_geometry->alongZ ? along : across;
  std::vector<float> grid(static_cast<size_t>(columns) * rows, 0.0f);
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < columns; ++c) {
      const uint32_t k = m_geometry->alongZ ? r : c;
      grid[static_cast<size_t>(r) * columns + c] =
          k == 0 ? 0.0f : GroundHeight(*m_geometry, static_cast<int32_t>(k - 1));
    }
  }
  m_physicsRoom->SetHeightfield(grid, columns, rows, m_origin.x, m_origin.y, m_origin.z, 1.0f, 1.0f);
}

void FCOWHallway::ComputeTangents() {
  if (!m_geometry) return;
  ComputeVertexNormals(m_geometry->parts[HALLWAY_FLOOR],
                       m_geometry->alongZ ? Winding::Clockwise : Winding::CounterClockwise);
  SetAllNormals(m_geometry->parts[HALLWAY_WALL_A], Vec3(1.0f));
  SetAllNormals(m_geometry->parts[HALLWAY_WALL_B], Vec3(1.0f));
  for (const WorldPart& part : m_geometry->parts) UploadPart(part);
}

void FCOWHallway::ComputeBounds() {
  if (!m_geometry) return;
  const float L = m_geometry->Length();
  const float w = m_geometry->width;
  const float h = m_geometry->wallHeight;
  m_bounds.centre =
      m_origin + (m_geometry->alongZ ? Vec3(w / 2.0f, h / 2.0f, L / 2.0f) : Vec3(L / 2.0f, h / 2.0f, w / 2.0f));
  // Half the longer side, so the corners stick out of the sphere: 20 by 4 gives a radius of 10.
  m_bounds.radius = std::max(L, w) / 2.0f;
}
