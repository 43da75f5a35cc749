// Fuzzes the static .x loader: bytes through Assimp's X reader (as from
// memory with the "x" hint), then the mesh built on the null device.

#include <cstddef>
#include <cstdint>

#include "platform/gfx/null/NullDevice.h"
#include "platform/mesh/StaticXMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform;
  mesh::XMeshGeometry geometry;
  if (!mesh::ReadXMesh(data, size, geometry)) return 0;
  if (geometry.indices.size() != geometry.faceAttributes.size() * 3 || geometry.materials.empty()) __builtin_trap();
  for (uint32_t index : geometry.indices) {
    if (index >= geometry.vertices.size()) __builtin_trap();
  }
  for (uint32_t attribute : geometry.faceAttributes) {
    if (attribute >= geometry.materials.size()) __builtin_trap();
  }
  static gfx::NullDevice device(16, 16);
  mesh::StaticXMesh loaded;
  mesh::MakeStaticXMesh(device, geometry, loaded);
  device.ClearCalls();
  return 0;
}
