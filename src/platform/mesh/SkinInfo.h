#pragma once

#include "platform/gfx/LoadResult.h"
#include "platform/gfx/Mesh.h"
#include "platform/math/Types.h"
#include "platform/mesh/SkinnedXFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::gfx {
class Device;
}

// The skin of a mesh and its conversion to indexed palette skinning, as
// the old kit's skin info did it: each vertex follows up to four bones by
// weight, and a draw subset (bone combination) names, for each palette
// entry, the bone whose matrix goes there.
namespace platform::mesh {

constexpr uint32_t kMaxVertexInfluences = 4;
// A palette entry of a bone combination that no bone uses.
constexpr uint32_t kNoBone = 0xFFFFFFFF;

// One vertex's bones and weights: the weights are positive and add up to 1,
// the heaviest first.
struct VertexInfluences {
  uint32_t count = 0;
  uint32_t bones[kMaxVertexInfluences] = {};
  float weights[kMaxVertexInfluences] = {};
};

class SkinInfo {
 public:
  // The bones of a mesh of vertexCount vertices. Weights that are not above
  // 0 are dropped; a vertex with more than four bones keeps the four
  // heaviest; every vertex's weights are scaled to add up to 1; a vertex
  // that no bone moves follows bone 0.
  SkinInfo(uint32_t vertexCount, const std::vector<XBone>& bones);

  uint32_t NumBones() const { return static_cast<uint32_t>(m_names.size()); }
  const std::string& BoneName(uint32_t bone) const { return m_names[bone]; }
  const math::Mat4& BoneOffsetMatrix(uint32_t bone) const { return m_offsets[bone]; }
  uint32_t VertexCount() const { return static_cast<uint32_t>(m_influences.size()); }
  const VertexInfluences& Influences(uint32_t vertex) const { return m_influences[vertex]; }
  // The most bones any vertex follows (at least 1 when there are vertices and bones).
  uint32_t MaxVertexInfluences() const { return m_maxInfluences; }

 private:
  std::vector<std::string> m_names;
  std::vector<math::Mat4> m_offsets;
  std::vector<VertexInfluences> m_influences;
  uint32_t m_maxInfluences = 0;
};

// A draw subset of a converted mesh: faces of one material whose vertices
// use no more bones than the palette holds.
struct BoneCombination {
  uint32_t attributeId = 0;  // the material
  uint32_t faceStart = 0;
  uint32_t faceCount = 0;
  uint32_t vertexStart = 0;
  uint32_t vertexCount = 0;
  std::vector<uint32_t> boneIds;  // palette entry -> bone, kNoBone where none; palette-size long
};

// A mesh converted for a palette.
struct IndexedBlendedMesh {
  std::unique_ptr<gfx::Mesh> mesh;  // SkinnedVertex layout; subset g draws combination g
  uint32_t influenceCount = 0;      // bones per vertex: the blend weights used are one fewer
  std::vector<BoneCombination> combinations;
};

// The mesh as palette-skinned draw subsets: per material, faces in order,
// each combination taking faces while their bones fit into paletteSize
// entries (1 to 255; at least 12, or the bone count, so that any face
// fits). A vertex used by several combinations is copied into each, with
// indices into that combination's palette; vertices keep their weights.
// InvalidArgument for a palette size that can't hold a face, a skin of
// another vertex count or no bones; DeviceFailed when the mesh can't be made.
gfx::LoadResult ConvertToIndexedBlendedMesh(gfx::Device& device, const XMeshGeometry& source, const SkinInfo& skin,
                                            uint32_t paletteSize, IndexedBlendedMesh& out);

}  // namespace platform::mesh
