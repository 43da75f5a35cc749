#include "graphics/PrimitiveMeshes.h"

#include "platform/gfx/Mesh.h"
#include "platform/gfx/VertexFormats.h"
#include "platform/math/Vector.h"

#include <cmath>
#include <cstring>

namespace {

using platform::gfx::InstancingVertex;
using platform::gfx::ScreenQuadVertex;
using platform::math::Vec2;
using platform::math::Vec3;
using platform::math::Vec4;

// The sphere's angles use these rounded values, as the game always has.
constexpr float kHalfTurn = 3.14f;
constexpr float kFullTurn = 6.28f;

// One subset with the material's colours and an untextured holder.
std::unique_ptr<StdMeshStorage> MakeStorage(std::unique_ptr<platform::gfx::Mesh> mesh, const Vec4& diffuse,
                                            const Vec4& ambient) {
  auto storage = std::make_unique<StdMeshStorage>();
  mesh->ComputeBoundingSphere(storage->boundingCentre, storage->boundingRadius);
  storage->mesh = std::move(mesh);
  storage->subsetCount = 1;
  platform::gfx::Material material;
  material.diffuse = diffuse;
  material.ambient = ambient;
  storage->materials.push_back(material);
  storage->subsetTextures.emplace_back();
  return storage;
}

// A mesh of the layout holding the vertices and 16-bit triangle indices.
template <typename Vertex>
std::unique_ptr<platform::gfx::Mesh> MakeMesh(platform::gfx::Device& device, const platform::gfx::VertexLayout& layout,
                                              const std::vector<Vertex>& vertices, const std::vector<uint16_t>& indices) {
  auto mesh = platform::gfx::Mesh::Create(device, layout, static_cast<uint32_t>(indices.size() / 3),
                                          static_cast<uint32_t>(vertices.size()));
  if (!mesh) return nullptr;
  auto vertexSpan = mesh->LockVerticesAs<Vertex>();
  auto indexSpan = mesh->LockIndices16();
  if (vertexSpan.size() != vertices.size() || indexSpan.size() != indices.size()) return nullptr;
  std::memcpy(vertexSpan.data(), vertices.data(), vertices.size() * sizeof(Vertex));
  std::memcpy(indexSpan.data(), indices.data(), indices.size() * sizeof(uint16_t));
  return mesh;
}

}  // namespace

void ComputeFaceNormal(MeshFace& face, const std::vector<Vec3>& positions) {
  for (uint16_t index : face.indices) {
    if (index >= positions.size()) {
      face.normal = Vec3(0.0f);
      return;
    }
  }
  const Vec3& a = positions[face.indices[0]];
  face.normal = platform::math::Vec3Cross(positions[face.indices[1]] - a, positions[face.indices[2]] - a);
}

int BuildSphereGeometry(float radius, uint16_t rings, uint16_t segments, SphereGeometry& out) {
  out = {};
  if (!(radius > 0.0f) || !std::isfinite(radius) || rings < 1 || segments < 1) return kPrimitiveBadArguments;
  const uint32_t R = rings, S = segments;
  const uint32_t vertexCount = 2 + (R - 1) * S;
  if (vertexCount > 65535) return kPrimitiveBadArguments;

  out.positions.push_back({0.0f, radius, 0.0f});
  for (uint32_t i = 1; i < R; ++i) {
    const float phi = (static_cast<float>(i) / static_cast<float>(R)) * kHalfTurn;
    for (uint32_t j = 0; j < S; ++j) {
      const float theta = (static_cast<float>(j) / static_cast<float>(S)) * kFullTurn;
      out.positions.push_back({-radius * std::sin(phi) * std::sin(theta), radius * std::cos(phi),
                               -radius * std::sin(phi) * std::cos(theta)});
    }
  }
  out.positions.push_back({0.0f, -radius, 0.0f});

  auto face = [&out](uint32_t a, uint32_t b, uint32_t c) {
    MeshFace f;
    f.indices[0] = static_cast<uint16_t>(a);
    f.indices[1] = static_cast<uint16_t>(b);
    f.indices[2] = static_cast<uint16_t>(c);
    out.faces.push_back(f);
  };
  if (R >= 2) {
    for (uint32_t u = 1; u <= S; ++u) face(0, u, (u % S) + 1);
    for (uint32_t band = 0; band + 3 <= R; ++band) {
      const uint32_t s = 1 + band * S;
      for (uint32_t m = 1; m <= S; ++m) {
        const uint32_t a = s + m - 1, c = s + S + (m % S), d = s + (m % S);
        face(a, a + S, c);
        face(a, c, d);
      }
    }
    const uint32_t B = vertexCount - 1;
    for (uint32_t i = 0; i < S; ++i) face(B - ((i + 1) % S) - 1, B, B - i - 1);
  }

  out.normals.assign(out.positions.size(), Vec3(0.0f));
  for (MeshFace& f : out.faces) {
    ComputeFaceNormal(f, out.positions);
    for (uint16_t index : f.indices) out.normals[index] += f.normal;
  }
  for (Vec3& n : out.normals) n = platform::math::Vec3Normalize(n);
  return kPrimitiveOk;
}

int MakeParticleMesh(platform::gfx::Device& device, std::unique_ptr<StdMeshStorage>& out) {
  out.reset();
  // A box from -0.5 to 0.5 in x and y and 0 to 1 in z; normals point out of the corners.
  const std::vector<InstancingVertex> vertices = {
      {{-0.5f, -0.5f, 0.0f}, {-1, -1, -1}, {1, 1}, 0}, {{0.5f, -0.5f, 0.0f}, {1, -1, -1}, {0, 1}, 0},
      {{-0.5f, -0.5f, 1.0f}, {-1, -1, 1}, {1, 0}, 0},  {{0.5f, -0.5f, 1.0f}, {1, -1, 1}, {0, 0}, 0},
      {{-0.5f, 0.5f, 0.0f}, {-1, 1, -1}, {0, 1}, 0},   {{0.5f, 0.5f, 0.0f}, {1, 1, -1}, {1, 1}, 0},
      {{-0.5f, 0.5f, 1.0f}, {-1, 1, 1}, {0, 0}, 0},    {{0.5f, 0.5f, 1.0f}, {1, 1, 1}, {1, 0}, 0},
  };
  const std::vector<uint16_t> indices = {0, 3, 2, 3, 0, 1, 4, 7, 5, 7, 4, 6, 0, 5, 1, 5, 0, 4,
                                         1, 7, 3, 7, 1, 5, 3, 6, 2, 6, 3, 7, 2, 4, 0, 4, 2, 6};
  auto mesh = MakeMesh(device, platform::gfx::InstancingVertexLayout(), vertices, indices);
  if (!mesh) return kPrimitiveDeviceFailed;
  out = MakeStorage(std::move(mesh), {0.5f, 0.5f, 0.5f, 1.0f}, {0.3f, 0.3f, 0.3f, 1.0f});
  return kPrimitiveOk;
}

int MakeQuadMesh(platform::gfx::Device& device, std::unique_ptr<StdMeshStorage>& out) {
  out.reset();
  const Vec3 normal{1.0f, 1.0f, 1.0f};
  const std::vector<ScreenQuadVertex> vertices = {
      {{-1, 1, 0}, {0, 0}, normal}, {{1, 1, 0}, {1, 0}, normal}, {{-1, -1, 0}, {0, 1}, normal}, {{1, -1, 0}, {1, 1}, normal}};
  const std::vector<uint16_t> indices = {0, 1, 2, 1, 3, 2};
  auto mesh = MakeMesh(device, platform::gfx::ScreenQuadVertexLayout(), vertices, indices);
  if (!mesh) return kPrimitiveDeviceFailed;
  out = MakeStorage(std::move(mesh), {1, 1, 1, 1}, {1, 1, 1, 1});
  return kPrimitiveOk;
}

int MakeHexagonMesh(platform::gfx::Device& device, std::unique_ptr<StdMeshStorage>& out) {
  out.reset();
  constexpr float kSixthTurn = 1.0471976f;
  std::vector<InstancingVertex> vertices;
  for (int i = 0; i < 6; ++i) {
    const float angle = static_cast<float>(i) * kSixthTurn;
    const Vec2 uv(static_cast<float>(i % 2), static_cast<float>((i + 1) % 2));
    vertices.push_back({{std::cos(angle), std::sin(angle), 0.0f}, Vec3(0.0f), uv, 0.0f});
  }
  const std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5};
  auto mesh = MakeMesh(device, platform::gfx::InstancingVertexLayout(), vertices, indices);
  if (!mesh) return kPrimitiveDeviceFailed;
  out = MakeStorage(std::move(mesh), Vec4(1.0f), Vec4(1.0f));
  return kPrimitiveOk;
}

int MakeSphereMesh(platform::gfx::Device& device, float radius, uint16_t rings, uint16_t segments,
                   std::unique_ptr<StdMeshStorage>& out) {
  out.reset();
  SphereGeometry geometry;
  int result = BuildSphereGeometry(radius, rings, segments, geometry);
  if (result != kPrimitiveOk) return result;
  if (geometry.faces.empty()) return kPrimitiveBadArguments;  // one ring: two poles, nothing to draw
  std::vector<InstancingVertex> vertices;
  for (size_t i = 0; i < geometry.positions.size(); ++i) {
    vertices.push_back({geometry.positions[i], geometry.normals[i], Vec2(0.0f), 0.0f});
  }
  std::vector<uint16_t> indices;
  for (const MeshFace& f : geometry.faces) indices.insert(indices.end(), f.indices, f.indices + 3);
  auto mesh = MakeMesh(device, platform::gfx::InstancingVertexLayout(), vertices, indices);
  if (!mesh) return kPrimitiveDeviceFailed;
  out = MakeStorage(std::move(mesh), {0.1f, 0.1f, 1.0f, 1.0f}, {0.1f, 0.1f, 1.0f, 1.0f});
  return kPrimitiveOk;
}
