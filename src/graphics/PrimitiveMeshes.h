#pragma once

#include "graphics/MeshStorage.h"
#include "platform/math/Types.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::gfx {
class Device;
}

// The meshes built in code: "particle" (a small box drawn for every particle
// and decoration copy), "quad" (a full-screen rectangle in clip space),
// "sphere" and "hexagon" (the tile of the hexagon grid). Each is a
// StdMeshStorage with one subset, untextured until its owner binds one.

// Their handles in the static-mesh registry.
constexpr const char* kParticleMesh = "particle";
constexpr const char* kQuadMesh = "quad";
constexpr const char* kSphereMesh = "sphere";
constexpr const char* kHexagonMesh = "hexagon";

// Results of the builders: 0 made; 1 refused arguments; negative: the
// device could not make the mesh (a platform LoadError code).
constexpr int kPrimitiveOk = 0;
constexpr int kPrimitiveBadArguments = 1;
constexpr int kPrimitiveDeviceFailed = -5;

// A face of the sphere builder: three vertex indices and its normal.
struct MeshFace {
  uint16_t indices[3] = {0, 0, 0};
  platform::math::Vec3 normal{0.0f};
};

// normal = (p[b] - p[a]) x (p[c] - p[a]), not normalised. Indices outside
// the positions give a zero normal.
void ComputeFaceNormal(MeshFace& face, const std::vector<platform::math::Vec3>& positions);

// The sphere's vertices and faces: the top pole, rings 1 to rings - 1 of
// segments vertices each, the bottom pole; caps and bands of faces when
// there are at least two rings. Vertex normals are the normalised mean of
// the normals of their faces. kPrimitiveBadArguments for a radius that is
// not a positive number, no rings or segments, or more vertices than 16-bit
// indices can name.
struct SphereGeometry {
  std::vector<platform::math::Vec3> positions;
  std::vector<platform::math::Vec3> normals;
  std::vector<MeshFace> faces;
};
int BuildSphereGeometry(float radius, uint16_t rings, uint16_t segments, SphereGeometry& out);

// The builders; out is null unless the result is kPrimitiveOk.
int MakeParticleMesh(platform::gfx::Device& device, std::unique_ptr<StdMeshStorage>& out);
int MakeQuadMesh(platform::gfx::Device& device, std::unique_ptr<StdMeshStorage>& out);
// A flat hexagon of radius 1 in the x-y plane, white.
int MakeHexagonMesh(platform::gfx::Device& device, std::unique_ptr<StdMeshStorage>& out);
int MakeSphereMesh(platform::gfx::Device& device, float radius, uint16_t rings, uint16_t segments,
                   std::unique_ptr<StdMeshStorage>& out);
