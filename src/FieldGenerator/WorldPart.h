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
// The same, but a vertex where two faces sharing an edge through it meet at
// a crease (the cosine between their face normals below creaseCosine) is
// split: each group of faces joined across smooth edges gets its own copy
// of the vertex with its own normal. Copies are appended, so the vertices
// before them keep their places; while the 16-bit indices would run out,
// vertices stay shared. For each appended vertex, the vertex it copies.
std::vector<uint32_t> ComputeCreasedVertexNormals(WorldPart& part, Winding winding, float creaseCosine);
// Every vertex gets the same normal.
void SetAllNormals(WorldPart& part, const platform::math::Vec3& normal);
