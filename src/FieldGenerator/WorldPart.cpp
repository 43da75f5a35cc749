#include "FieldGenerator/WorldPart.h"

#include "platform/math/Vector.h"

#include <algorithm>
#include <cmath>
#include <utility>

using platform::math::Vec3;

namespace {

// The angle at corner p between the edges to q and r; 0 for a degenerate corner.
float CornerAngle(const Vec3& p, const Vec3& q, const Vec3& r) {
  const Vec3 a = q - p;
  const Vec3 b = r - p;
  const float lengths = platform::math::Vec3Length(a) * platform::math::Vec3Length(b);
  if (lengths <= 0.0f) return 0.0f;
  const float cosine = std::clamp(platform::math::Vec3Dot(a, b) / lengths, -1.0f, 1.0f);
  return std::acos(cosine);
}

// The unit normal of each face, facing the winding's front; zero for a
// face with a corner out of range or no area.
std::vector<Vec3> FaceNormals(const WorldPart& part, Winding winding) {
  std::vector<Vec3> normals(part.indices.size() / 3, Vec3(0.0f));
  const size_t vertexCount = part.vertices.size();
  for (size_t f = 0; f < normals.size(); ++f) {
    const uint16_t* corner = &part.indices[f * 3];
    if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount) continue;
    const Vec3& a = part.vertices[corner[0]].position;
    const Vec3& b = part.vertices[corner[1]].position;
    const Vec3& c = part.vertices[corner[2]].position;
    const Vec3 face = platform::math::Vec3Normalize(platform::math::Vec3Cross(b - a, c - a));
    normals[f] = winding == Winding::Clockwise ? -face : face;
  }
  return normals;
}

// The face's angle at its corner k (0 to 2).
float FaceAngleAt(const WorldPart& part, size_t face, int k) {
  const uint16_t* corner = &part.indices[face * 3];
  return CornerAngle(part.vertices[corner[k]].position, part.vertices[corner[(k + 1) % 3]].position,
                     part.vertices[corner[(k + 2) % 3]].position);
}

// The faces around each vertex, as (face, corner) pairs; faces with a
// corner out of range are left out.
std::vector<std::vector<std::pair<uint32_t, int>>> FacesAroundVertices(const WorldPart& part) {
  std::vector<std::vector<std::pair<uint32_t, int>>> around(part.vertices.size());
  for (size_t f = 0; f * 3 + 2 < part.indices.size(); ++f) {
    const uint16_t* corner = &part.indices[f * 3];
    if (corner[0] >= around.size() || corner[1] >= around.size() || corner[2] >= around.size()) continue;
    for (int k = 0; k < 3; ++k) around[corner[k]].emplace_back(static_cast<uint32_t>(f), k);
  }
  return around;
}

// Two faces around a vertex share an edge through it when they have
// another corner in common.
bool ShareEdge(const WorldPart& part, uint32_t f, uint32_t g, uint16_t vertex) {
  for (int i = 0; i < 3; ++i) {
    const uint16_t a = part.indices[f * 3 + static_cast<size_t>(i)];
    if (a == vertex) continue;
    for (int j = 0; j < 3; ++j) {
      if (part.indices[g * 3 + static_cast<size_t>(j)] == a) return true;
    }
  }
  return false;
}

// The group of each face around a vertex: faces joined, directly or through
// others, across edges no sharper than the crease. Faces without a normal
// join their neighbours.
std::vector<size_t> SmoothGroups(const WorldPart& part, const std::vector<std::pair<uint32_t, int>>& faces,
                                 const std::vector<Vec3>& normals, uint16_t vertex, float creaseCosine) {
  std::vector<size_t> group(faces.size());
  for (size_t i = 0; i < group.size(); ++i) group[i] = i;
  const auto root = [&](size_t i) {
    while (group[i] != i) i = group[i] = group[group[i]];
    return i;
  };
  for (size_t i = 0; i < faces.size(); ++i) {
    for (size_t j = i + 1; j < faces.size(); ++j) {
      const Vec3& a = normals[faces[i].first];
      const Vec3& b = normals[faces[j].first];
      const bool flat = platform::math::Vec3Dot(a, a) == 0.0f || platform::math::Vec3Dot(b, b) == 0.0f;
      if (!ShareEdge(part, faces[i].first, faces[j].first, vertex)) continue;
      if (flat || platform::math::Vec3Dot(a, b) >= creaseCosine) group[root(j)] = root(i);
    }
  }
  for (size_t i = 0; i < group.size(); ++i) group[i] = root(i);
  return group;
}

constexpr size_t kMaxIndexedVertices = 65536;

}  // namespace

std::vector<uint32_t> ComputeCreasedVertexNormals(WorldPart& part, Winding winding, float creaseCosine) {
  const std::vector<Vec3> normals = FaceNormals(part, winding);
  const auto around = FacesAroundVertices(part);
  std::vector<uint32_t> copied;
  for (size_t v = 0; v < around.size(); ++v) {
    const auto& faces = around[v];
    const std::vector<size_t> group = SmoothGroups(part, faces, normals, static_cast<uint16_t>(v), creaseCosine);
    // The group of the first face keeps the vertex; each other group gets a copy.
    std::vector<std::pair<size_t, uint16_t>> vertexOfGroup{{group.empty() ? 0 : group[0], static_cast<uint16_t>(v)}};
    std::vector<Vec3> sums(1, Vec3(0.0f));
    for (size_t i = 0; i < faces.size(); ++i) {
      size_t slot = 0;
      while (slot < vertexOfGroup.size() && vertexOfGroup[slot].first != group[i]) ++slot;
      if (slot == vertexOfGroup.size()) {
        if (part.vertices.size() >= kMaxIndexedVertices) {
          slot = 0;  // no index left for a copy: the vertex stays shared
        } else {
          vertexOfGroup.emplace_back(group[i], static_cast<uint16_t>(part.vertices.size()));
          part.vertices.push_back(part.vertices[v]);
          copied.push_back(static_cast<uint32_t>(v));
          sums.emplace_back(0.0f);
        }
      }
      const auto [face, corner] = faces[i];
      part.indices[face * 3 + static_cast<size_t>(corner)] = vertexOfGroup[slot].second;
      sums[slot] += normals[face] * FaceAngleAt(part, face, corner);
    }
    for (size_t slot = 0; slot < vertexOfGroup.size(); ++slot) {
      part.vertices[vertexOfGroup[slot].second].normal = platform::math::Vec3Normalize(sums[slot]);
    }
  }
  return copied;
}

void ComputeVertexNormals(WorldPart& part, Winding winding) {
  std::vector<Vec3> sums(part.vertices.size(), Vec3(0.0f));
  const size_t vertexCount = part.vertices.size();
  for (size_t f = 0; f + 2 < part.indices.size(); f += 3) {
    const uint16_t corner[3] = {part.indices[f], part.indices[f + 1], part.indices[f + 2]};
    if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount) continue;
    const Vec3& a = part.vertices[corner[0]].position;
    const Vec3& b = part.vertices[corner[1]].position;
    const Vec3& c = part.vertices[corner[2]].position;
    Vec3 face = platform::math::Vec3Normalize(platform::math::Vec3Cross(b - a, c - a));
    if (winding == Winding::Clockwise) face = -face;
    sums[corner[0]] += face * CornerAngle(a, b, c);
    sums[corner[1]] += face * CornerAngle(b, c, a);
    sums[corner[2]] += face * CornerAngle(c, a, b);
  }
  for (size_t v = 0; v < vertexCount; ++v) part.vertices[v].normal = platform::math::Vec3Normalize(sums[v]);
}

void SetAllNormals(WorldPart& part, const Vec3& normal) {
  for (platform::gfx::WorldVertex& vertex : part.vertices) vertex.normal = normal;
}
