#pragma once

#include "graphics/MeshHolders.h"
#include "platform/gfx/Mesh.h"
#include "platform/math/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A shared, named mesh resource owned by a registry. Deleting a storage
// frees what it owns.
class MeshStorage {
 public:
  virtual ~MeshStorage() = default;

  platform::math::Vec3 boundingCentre{0.0f};  // model space
  float boundingRadius = 0.0f;
};

// A static mesh: the geometry with one subset per material, and per subset
// its material and texture holder. A clone (shared set) has its own
// materials and texture holders over the source's geometry; the geometry
// lives while any storage holds it.
class StdMeshStorage : public MeshStorage {
 public:
  StdMeshStorage() = default;
  StdMeshStorage(const StdMeshStorage&) = default;
  StdMeshStorage& operator=(const StdMeshStorage&) = default;

  // Empties the materials and subset textures.
  void ClearSubsets();
  // Subset i's material and texture holder exist for every i below this.
  uint32_t DrawableSubsets() const;

  std::shared_ptr<platform::gfx::Mesh> mesh;
  uint32_t subsetCount = 0;
  std::vector<platform::gfx::Material> materials;
  std::vector<TexHolder> subsetTextures;
  bool shared = false;  // the geometry came from another storage
};

// An animated character: the loaded frame hierarchy with its controller
// (SkinnedMesh.h), shared by every component that shows it.
class SkinnedMesh;
class SkinnedMeshStorage : public MeshStorage {
 public:
  SkinnedMeshStorage();
  ~SkinnedMeshStorage() override;  // destroys the mesh
  std::unique_ptr<SkinnedMesh> skinnedMesh;
};

// One copy of a mesh inside a decoration.
struct MeshInstance {
  platform::math::Mat4 rotation;
  platform::math::Vec3 scale{1.0f, 1.0f, 1.0f};
  platform::math::Vec3 position{0.0f, 0.0f, 0.0f};  // offset from the owner's position
  platform::math::Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
};

// A decoration: groups of copies, each group drawn through one batch.
class ConglomerateStorage : public MeshStorage {
 public:
  struct InstanceGroup {
    std::string batchName;
    std::vector<MeshInstance> instances;
  };

  // Appends a group of count default copies drawn through the batch, and
  // gives its copies to fill in (valid until the next AddGroup).
  std::vector<MeshInstance>& AddGroup(const std::string& batchName, uint32_t count);

  std::vector<InstanceGroup> groups;
};
