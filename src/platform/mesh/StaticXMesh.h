#pragma once

#include "platform/gfx/LoadResult.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/VertexFormats.h"
#include "platform/math/Types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace platform::gfx {
class Device;
}

// Static meshes from DirectX .x files (text or binary, compressed or not),
// read through Assimp. The file's left-handed coordinates are kept as they
// are (our maths is left-handed too) and so is its winding: a face's corners
// come in the file's order, clockwise seen from its front. Every mesh of the
// file is moved by its frames' transforms and the meshes are merged into one.
namespace platform::mesh {

// What a .x file holds, on the CPU: vertices in the StaticVertex format
// (missing normals computed, missing texture coordinates 0), three indices
// per face, one attribute id per face (the index of its material) and the
// materials. Faces are sorted by attribute id. A file without materials gets
// the importer's default one (diffuse 0.5, 0.5, 0.5, 1, untextured), so that
// it has one subset.
struct XMeshGeometry {
  std::vector<gfx::StaticVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<uint32_t> faceAttributes;
  std::vector<gfx::Material> materials;
};

// Corrupt (the importer's words in the message) for bytes that are no .x
// file or a file without triangles; TooLarge beyond 16 million vertices.
gfx::LoadResult ReadXMesh(const void* data, size_t size, XMeshGeometry& out);

// A loaded static mesh: its geometry on the device with subset i drawn by
// mesh->DrawSubset(i) in material i, and the bounding sphere of its vertices
// (ComputeBoundingSphere). Material texture file names are given as the file
// spells them.
struct StaticXMesh {
  std::unique_ptr<gfx::Mesh> mesh;
  std::vector<gfx::Material> materials;
  math::Vec3 centre{0.0f};
  float radius = 0.0f;
  uint32_t SubsetCount() const { return static_cast<uint32_t>(materials.size()); }
};

// From an asset file named as the game names it (through
// platform::sys::ResolveAssetPath): NotFound when it can't be read; else as
// ReadXMesh, or DeviceFailed. Indices are 16-bit up to 65536 vertices and
// 32-bit beyond.
gfx::LoadResult LoadStaticXMesh(gfx::Device& device, std::string_view assetName, StaticXMesh& out);
gfx::LoadResult LoadStaticXMeshFromMemory(gfx::Device& device, const void* data, size_t size, StaticXMesh& out);
// The mesh of geometry already read.
gfx::LoadResult MakeStaticXMesh(gfx::Device& device, const XMeshGeometry& geometry, StaticXMesh& out);

}  // namespace platform::mesh
