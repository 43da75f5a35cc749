#include "FieldGenerator/WorldPart.h"

#include "platform/math/Vector.h"

#include <algorithm>
#include <cmath>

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

}  // namespace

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
