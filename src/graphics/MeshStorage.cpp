#include "graphics/MeshStorage.h"

#include "graphics/SkinnedMesh.h"

#include <algorithm>

void StdMeshStorage::ClearSubsets() {
  std::vector<TexHolder>().swap(subsetTextures);
  std::vector<platform::gfx::Material>().swap(materials);
}

uint32_t StdMeshStorage::DrawableSubsets() const {
  size_t held = std::min(materials.size(), subsetTextures.size());
  return static_cast<uint32_t>(std::min<size_t>(subsetCount, held));
}

SkinnedMeshStorage::SkinnedMeshStorage() = default;

SkinnedMeshStorage::~SkinnedMeshStorage() {
  if (skinnedMesh) skinnedMesh->Destroy();
}

std::vector<MeshInstance>& ConglomerateStorage::AddGroup(const std::string& batchName, uint32_t count) {
  groups.push_back({batchName, std::vector<MeshInstance>(count)});
  return groups.back().instances;
}
