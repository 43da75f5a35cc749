#pragma once

#include "Components/Component.h"
#include "platform/gfx/VertexFormats.h"
#include "platform/math/Types.h"

#include <cstdint>
#include <string>
#include <vector>

// One drawable surface of a field, chamber or hallway: its vertices and its
// 16-bit triangle list, built on the CPU by the generators, and once it is
// drawn (WorldPartMesh.h) its mesh's registry name and its graphics
// component. Dropping the part drops what was made for drawing it.
struct WorldPart {
  WorldPart() = default;
  ~WorldPart();
  WorldPart(const WorldPart&) = delete;
  WorldPart& operator=(const WorldPart&) = delete;

  uint32_t TriangleCount() const { return static_cast<uint32_t>(indices.size() / 3); }

  std::vector<platform::gfx::WorldVertex> vertices;
  std::vector<uint16_t> indices;
  std::string meshName;      // empty: no mesh
  ComponentHandle graphics;  // the graphics component drawing the mesh
};

// How a triangle's corners run seen from its front, for its face normal.
enum class Winding { CounterClockwise, Clockwise };

// Vertex normals as the mean of the normals of the faces around each vertex,
// each weighted by the face's angle at the vertex, then normalised. A
// triangle (a, b, c) faces (b - a) x (c - a) wound counter-clockwise and the
// opposite way wound clockwise. Vertices keep their places (none is split),
// so grid-indexed edits still find them afterwards.
void ComputeVertexNormals(WorldPart& part, Winding winding);
// Every vertex gets the same normal.
void SetAllNormals(WorldPart& part, const platform::math::Vec3& normal);
