/*
 * Serialises load results and mesh geometry field by field and rebuilds them from the same bytes.
 * The reading functions take the fields in exactly the order the writing ones put them, so a
 * change to one side needs the same change on the other. A completed read says only that the
 * fields could be taken; whether the indices fit the arrays is left to the separate consistency
 * check.
 */
#include "platform/mesh/XGeometryWire.h"

namespace platform::mesh {

using gfx::LoadError;
using gfx::LoadResult;

void WriteResult(wire::Writer& w, const LoadResult& result) {
  w.Put(static_cast<int32_t>(result.error));
  w.String(result.message);
}

bool ReadResult(wire::Reader& r, LoadResult& result) {
  int32_t error = 0;
  if (!r.Get(error) || !r.String(result.message)) return false;
  result.error = static_cast<LoadError>(error);
  return true;
}

void WriteGeometry(wire::Writer& w, const XMeshGeometry& g) {
  w.Array(g.vertices);
  w.Array(g.indices);
  w.Array(g.faceAttributes);
  w.Put(static_cast<uint32_t>(g.materials.size()));
  for (const gfx::Material& m : g.materials) {
    w.Put(m.diffuse);
    w.Put(m.ambient);
    w.Put(m.specular);
    w.Put(m.emissive);
    w.Put(m.power);
    w.String(m.textureFile);
  }
}

bool ReadGeometry(wire::Reader& r, XMeshGeometry& g) {
  uint32_t materials = 0;
  if (!r.Array(g.vertices) || !r.Array(g.indices) || !r.Array(g.faceAttributes) || !r.Count(materials, 72)) {
    return false;
  }
  g.materials.resize(materials);
  for (gfx::Material& m : g.materials) {
    if (!r.Get(m.diffuse) || !r.Get(m.ambient) || !r.Get(m.specular) || !r.Get(m.emissive) || !r.Get(m.power) ||
        !r.String(m.textureFile)) {
      return false;
    }
  }
  return true;
}

bool GeometryConsistent(const XMeshGeometry& g) {
  // Each face has one attribute and three indices, so 2 attributes need exactly 6 indices.
  bool consistent = g.vertices.size() <= kMaxXVertices && g.indices.size() == g.faceAttributes.size() * 3 &&
                    !g.indices.empty() && !g.materials.empty();
  // An index equal to the vertex count is already out of range: with 4 vertices, 0 to 3 pass.
  for (uint32_t index : g.indices) consistent = consistent && index < g.vertices.size();
  for (uint32_t id : g.faceAttributes) consistent = consistent && id < g.materials.size();
  return consistent;
}

LoadResult ReaderGaveUp() { return LoadResult::Failure(LoadError::Corrupt, ".x: the reader gave up on this file"); }

}  // namespace platform::mesh
