#pragma once

#include "platform/gfx/LoadResult.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/Resources.h"
#include "platform/math/Types.h"
#include "platform/mesh/AnimationController.h"
#include "platform/mesh/SkinInfo.h"
#include "platform/mesh/SkinnedXFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::gfx {
class Device;
class Effect;
}

// Animated characters: a frame hierarchy loaded from a .x file with its
// mesh containers and animation controller, converted to indexed palette
// skinning and drawn with the "skinning" effect. One SkinnedMesh is shared
// by every graphics component that shows it; each component's own clone of
// the controller writes the frames before its draw.

// One mesh of a frame.
struct MeshContainer {
  std::string name;
  std::unique_ptr<platform::gfx::Mesh> mesh;  // the palette-converted mesh drawn; null without skin
  std::vector<platform::gfx::Material> materials;  // at least one; their texture file names cleared
  // One per material: null where the material names no texture or its file didn't load.
  std::vector<std::unique_ptr<platform::gfx::Texture>> textures;
  std::unique_ptr<platform::mesh::SkinInfo> skinInfo;  // null: not skinned, so never drawn
  platform::mesh::XMeshGeometry sourceMesh;  // as loaded, with normals: what the conversion starts from
  bool normalsComputed = false;              // the file gave no normals
  uint32_t attributeGroupCount = 0;          // bone combinations (draw subsets)
  uint32_t influenceCount = 0;               // most bones of one vertex
  std::vector<platform::mesh::BoneCombination> boneCombinations;
  // Per bone: the combined matrix of the frame named like the bone.
  std::vector<const platform::math::Mat4*> boneMatrixPointers;
  std::vector<platform::math::Mat4> boneOffsetMatrices;  // per bone, from the skin
  uint32_t paletteEntryCount = 0;                        // min(bone count, 26)
};

struct Frame {
  std::string name;
  platform::math::Mat4 transformation;
  std::vector<std::unique_ptr<MeshContainer>> meshContainers;
  std::vector<std::unique_ptr<Frame>> children;  // in file order
  platform::math::Mat4 combined;                 // transformation times the parent's combined matrix
};

// Makes the frames and mesh containers of a hierarchy being loaded, and
// keeps the bone palette large enough for the mesh with the most bones.
class CAllocateHierarchy {
 public:
  // Texture files named by the materials are looked for in textureFolder
  // (the .x file's own folder), then from the asset root.
  CAllocateHierarchy(platform::gfx::Device& device, std::string textureFolder);

  std::unique_ptr<Frame> CreateFrame(const std::string& name) const;
  // A container of the mesh: its materials (the file's, or one default),
  // their textures and, with a skin, the palette-skinned mesh.
  platform::gfx::LoadResult CreateMeshContainer(const platform::mesh::XMeshContainer& data,
                                                std::unique_ptr<MeshContainer>& out);
  // Converts the source mesh for a palette of min(bone count, 26) entries
  // (nothing without a skin) and grows the palette to the bone count.
  platform::gfx::LoadResult GenerateSkinnedMesh(MeshContainer& container);

  uint32_t PaletteCapacity() const { return static_cast<uint32_t>(m_bonePalette.size()); }
  std::vector<platform::math::Mat4> TakeBonePalette() { return std::move(m_bonePalette); }

 private:
  std::unique_ptr<platform::gfx::Texture> LoadMaterialTexture(const std::string& file) const;

  platform::gfx::Device& m_device;
  std::string m_textureFolder;
  std::vector<platform::math::Mat4> m_bonePalette;
};

class SkinnedMesh {
 public:
  static constexpr uint32_t kMaxPaletteEntries = 26;

  SkinnedMesh();
  ~SkinnedMesh();
  SkinnedMesh(const SkinnedMesh&) = delete;
  SkinnedMesh& operator=(const SkinnedMesh&) = delete;

  // Loads the hierarchy, its containers and animation sets from an asset
  // file and gives the hierarchy's bounding sphere. The working directory is
  // never changed: texture names are found beside the file. A bone that
  // names no frame stays at identity. On failure nothing is kept.
  platform::gfx::LoadResult Load(platform::gfx::Device& device, const std::string& file, float& radius,
                                 platform::math::Vec3& centre);
  // The same from a file already read; its textures are looked for in textureFolder.
  platform::gfx::LoadResult Build(platform::gfx::Device& device, const platform::mesh::SkinnedXFile& file,
                                  const std::string& textureFolder, float& radius, platform::math::Vec3& centre);

  // Keeps the camera of the coming draw (a copy of the view: null leaves the
  // mesh without a camera) and poses every frame under world.
  void UpdateFrames(const platform::math::Mat4& world, const platform::math::Mat4* view,
                    const platform::math::Mat4& projection, const platform::math::Vec3& viewVector);
  // combined = transformation x parent (transformation alone without one), then the children.
  void UpdateFrameMatrices(Frame& frame, const platform::math::Mat4* parent);
  // Draws every skinned container of the hierarchy with the "skinning"
  // effect, tinted; nothing without the effect or a camera from UpdateFrames.
  void Draw(platform::gfx::Effect* skinning, const platform::math::Vec4& tint);
  void DrawFrame(Frame& frame, platform::gfx::Effect& skinning);
  void DrawMeshContainer(MeshContainer& container, platform::gfx::Effect& skinning);
  // The palette of one bone combination of a container, for the current
  // pose and camera: entry e = bone offset x the bone's frame x view; the
  // number of entries filled (0 when the container can't be drawn).
  uint32_t FillPalette(const MeshContainer& container, const platform::mesh::BoneCombination& combination);
  // Frees the hierarchy, the palette and the controller.
  void Destroy();

  // The top-level frames: the root first, then its siblings.
  const std::vector<std::unique_ptr<Frame>>& Frames() const { return m_frames; }
  Frame* FrameRoot() const { return m_frames.empty() ? nullptr : m_frames.front().get(); }
  // The first frame of that name, depth first from the root; null when none.
  Frame* FindFrame(const std::string& name) const;
  // The controller of the file's animation sets; null for a file without any.
  platform::mesh::AnimationController* Controller() const { return m_controller.get(); }
  uint32_t PaletteCapacity() const { return static_cast<uint32_t>(m_bonePalette.size()); }
  const std::vector<platform::math::Mat4>& BonePalette() const { return m_bonePalette; }
  // Tells hierarchies apart: a new number for every one built, never used
  // twice in a run; 0 while there is none.
  uint64_t Serial() const { return m_serial; }

  // The resource's own colour, multiplied into every material at draw time.
  platform::math::Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};

 private:
  platform::gfx::LoadResult BuildFrames(const platform::mesh::SkinnedXFile& file, CAllocateHierarchy& allocator);
  void SetupBoneMatrixPointers(Frame& frame);
  void CreateController(const platform::mesh::SkinnedXFile& file);

  std::vector<platform::math::Mat4> m_bonePalette;
  std::vector<std::unique_ptr<Frame>> m_frames;
  std::unordered_map<std::string, Frame*> m_frameIndex;  // the first frame of each name
  std::unique_ptr<platform::mesh::AnimationController> m_controller;
  std::optional<platform::math::Mat4> m_view;
  platform::math::Mat4 m_projection;
  platform::math::Vec3 m_viewVector{0.0f, 0.0f, 1.0f};
  platform::math::Vec4 m_tint{1.0f, 1.0f, 1.0f, 1.0f};
  uint64_t m_serial = 0;
};

// The bounding sphere of every container's vertices placed by its frame's
// combined matrix in the frames' own pose (the root at identity): the
// centre is the mean of the containers' centres, the radius reaches every
// container's sphere. Centre 0 and radius 0 without containers.
void CalculateFramesBoundingSphere(const std::vector<std::unique_ptr<Frame>>& frames, platform::math::Vec3& centre,
                                   float& radius);
