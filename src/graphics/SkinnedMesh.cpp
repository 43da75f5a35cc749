/*
 * Turns a parsed skinned model into a tree of frames with device meshes and draws it with matrix
 * palettes. Load reads the file and hands it to Build, which makes the frames through
 * CAllocateHierarchy, indexes them by name, points the bones at the frames' combined matrices and
 * registers the named frames with the animation controller. UpdateFrames must run before Draw,
 * after any change to the frames' transformations, because it computes the combined matrices and
 * stores the view that drawing needs. Draw then walks the tree and refills the one shared palette
 * for each bone combination.
 */
#include "graphics/SkinnedMesh.h"

#include "platform/gfx/Effect.h"
#include "platform/gfx/TextureLoader.h"
#include "platform/math/Vector.h"
#include "platform/sys/AssetPath.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_map>

namespace {

using platform::gfx::LoadError;
using platform::gfx::LoadResult;
using platform::math::Mat4;
using platform::math::Vec3;
using platform::math::Vec4;

// Where a bone names no frame, its matrix stays this.
const Mat4 kIdentity;

// A loaded file's controller has room for its sets on this many tracks.
constexpr uint32_t kLoadedTracks = 2;

// "models/a/b.x" gives "models/a". A path without a slash gives an empty folder, which makes
// LoadMaterialTexture try the bare name alone.
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

Vec4 Times(const Vec4& a, const Vec4& b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }

// The largest factor by which the matrix stretches a length.
float LargestScale(const Mat4& m) {
  // The first three rows are the images of the axes, so their lengths are the axis scales: a
  // scaling by (1, 3, 2) gives 3.
  float largest = 0.0f;
  for (int row = 0; row < 3; ++row) largest = std::max(largest, platform::math::Vec3Length(Vec3(m.Row(row))));
  return largest;
}

struct Sphere {
  Vec3 centre;
  float radius;
};

// Walks the tree from the parent down, gathering a sphere for each container that has vertices, in
// the space of the matrix passed for the root.
void CollectSpheres(const Frame& frame, const Mat4& parent, std::vector<Sphere>& out) {
  Mat4 combined = frame.transformation * parent;
  for (const auto& container : frame.meshContainers) {
    const auto& vertices = container->sourceMesh.vertices;
    Vec3 centre(0.0f);
    float radius = 0.0f;
    // The empty test must come first, since the call takes the address of the first vertex.
    if (vertices.empty() || !platform::gfx::ComputeBoundingSphere(&vertices[0].position, uint32_t(vertices.size()),
                                                                  sizeof(vertices[0]), centre, radius)) {
      continue;
    }
    // Scaling the radius by the largest axis keeps the mesh covered when the axes are scaled
    // unequally.
    out.push_back({platform::math::Vec3TransformCoord(centre, combined), radius * LargestScale(combined)});
  }
  for (const auto& child : frame.children) CollectSpheres(*child, combined, out);
}

// Each frame by name, the first one depth first from the root where names repeat.
void IndexFrames(const std::vector<std::unique_ptr<Frame>>& frames, std::unordered_map<std::string, Frame*>& out) {
  for (const auto& frame : frames) {
    out.try_emplace(frame->name, frame.get());
    IndexFrames(frame->children, out);
  }
}

}  // namespace

// The centre is the mean of the spheres' centres, and the radius reaches the far side of the
// furthest one; this covers them all but need not be the tightest fit. Spheres at x = 0 with
// radius 1 and x = 10 with radius 2 give centre 5 and radius 7. With no vertices anywhere, both
// results are zero.
void CalculateFramesBoundingSphere(const std::vector<std::unique_ptr<Frame>>& frames, Vec3& centre, float& radius) {
  std::vector<Sphere> spheres;
  for (const auto& frame : frames) CollectSpheres(*frame, Mat4(), spheres);
  centre = Vec3(0.0f);
  radius = 0.0f;
  if (spheres.empty()) return;
  for (const Sphere& s : spheres) centre += s.centre;
  centre /= static_cast<float>(spheres.size());
  for (const Sphere& s : spheres) radius = std::max(radius, platform::math::Vec3Length(s.centre - centre) + s.radius);
}

// ---- CAllocateHierarchy

CAllocateHierarchy::CAllocateHierarchy(platform::gfx::Device& device, std::string textureFolder)
    : m_device(device), m_textureFolder(std::move(textureFolder)) {}

std::unique_ptr<Frame> CAllocateHierarchy::CreateFrame(const std::string& name) const {
  auto frame = std::make_unique<Frame>();
  frame->name = name;
  return frame;
}

// The model's own folder is tried first, then the name as the file gives it. Null when neither
// loads; the material is then drawn by its colour alone.
std::unique_ptr<platform::gfx::Texture> CAllocateHierarchy::LoadMaterialTexture(const std::string& file) const {
  platform::gfx::TextureLoadOptions options;
  std::unique_ptr<platform::gfx::Texture> texture;
  if (!m_textureFolder.empty() && platform::gfx::LoadTexture(m_device, m_textureFolder + "/" + file, options, texture)) {
    return texture;
  }
  if (platform::gfx::LoadTexture(m_device, file, options, texture)) return texture;
  return nullptr;
}

LoadResult CAllocateHierarchy::CreateMeshContainer(const platform::mesh::XMeshContainer& data,
                                                   std::unique_ptr<MeshContainer>& out) {
  // The result is handed over only at the end, so a failure leaves out null.
  out.reset();
  auto container = std::make_unique<MeshContainer>();
  container->name = data.name;
  container->sourceMesh = data.geometry;
  container->normalsComputed = data.normalsComputed;
  container->materials = data.geometry.materials;
  if (container->materials.empty()) {
    // The old loader's default, opaque: its alpha 0 would hide the mesh under blending.
    platform::gfx::Material grey;
    grey.diffuse = grey.specular = {0.5f, 0.5f, 0.5f, 1.0f};
    grey.ambient = grey.emissive = {0.0f, 0.0f, 0.0f, 0.0f};
    container->materials.push_back(grey);
  }
  for (platform::gfx::Material& material : container->materials) {
    // One entry is added per material, null included, so that a material and its texture share an
    // index when drawn.
    container->textures.push_back(material.textureFile.empty() ? nullptr : LoadMaterialTexture(material.textureFile));
    material.textureFile.clear();
  }
  // A container without bones gets no device mesh here and DrawMeshContainer passes over it,
  // though its vertices still count towards the bounding sphere.
  if (!data.bones.empty()) {
    container->skinInfo =
        std::make_unique<platform::mesh::SkinInfo>(uint32_t(container->sourceMesh.vertices.size()), data.bones);
    for (uint32_t b = 0; b < container->skinInfo->NumBones(); ++b) {
      container->boneOffsetMatrices.push_back(container->skinInfo->BoneOffsetMatrix(b));
    }
    LoadResult result = GenerateSkinnedMesh(*container);
    if (!result) return result;
  }
  out = std::move(container);
  return LoadResult::Success();
}

LoadResult CAllocateHierarchy::GenerateSkinnedMesh(MeshContainer& container) {
  if (!container.skinInfo) return LoadResult::Success();
  // The old mesh and combinations go first and new ones are stored only after the conversion
  // succeeds, so a failure leaves nothing to draw.
  container.mesh.reset();
  container.boneCombinations.clear();
  uint32_t bones = container.skinInfo->NumBones();
  // A mesh with more bones than the palette holds is limited to the palette's size; each bone
  // combination then lists the bones that its subset uses.
  container.paletteEntryCount = std::min(bones, SkinnedMesh::kMaxPaletteEntries);
  platform::mesh::IndexedBlendedMesh converted;
  LoadResult result = platform::mesh::ConvertToIndexedBlendedMesh(m_device, container.sourceMesh, *container.skinInfo,
                                                                  container.paletteEntryCount, converted);
  if (!result) return result;
  container.mesh = std::move(converted.mesh);
  container.influenceCount = converted.influenceCount;
  container.boneCombinations = std::move(converted.combinations);
  container.attributeGroupCount = static_cast<uint32_t>(container.boneCombinations.size());
  // One palette serves all containers and only grows: containers of 20, 35 and 10 bones leave it
  // at 35.
  if (m_bonePalette.size() < bones) m_bonePalette.resize(bones);
  return LoadResult::Success();
}

// ---- SkinnedMesh

SkinnedMesh::SkinnedMesh() = default;
SkinnedMesh::~SkinnedMesh() = default;

LoadResult SkinnedMesh::Load(platform::gfx::Device& device, const std::string& file, float& radius, Vec3& centre) {
  // Whatever was loaded before is dropped even if reading the new file fails. In that case radius
  // and centre keep the caller's values.
  Destroy();
  platform::mesh::SkinnedXFile data;
  LoadResult result = platform::mesh::ReadSkinnedXFile(file, data);
  if (!result) return result;
  // The folder comes from the resolved path, so textures are looked for beside the file that was
  // found.
  result = Build(device, data, FolderOf(platform::sys::ResolveAssetPath(file)), radius, centre);
  if (!result) result.message = file + ": " + result.message;
  return result;
}

LoadResult SkinnedMesh::Build(platform::gfx::Device& device, const platform::mesh::SkinnedXFile& file,
                              const std::string& textureFolder, float& radius, Vec3& centre) {
  Destroy();
  CAllocateHierarchy allocator(device, textureFolder);
  LoadResult result = BuildFrames(file, allocator);
  if (!result) {
    // BuildFrames may have attached some frames before it failed; they are removed so that no
    // half-built tree remains.
    Destroy();
    return result;
  }
  // The index must be complete before the next steps, since bones find their frames through it and
  // the controller takes its outputs from it.
  IndexFrames(m_frames, m_frameIndex);
  for (const auto& frame : m_frames) SetupBoneMatrixPointers(*frame);
  // Measured from the transformations stored in the file, before an animation moves them, so it is
  // the sphere of the file's pose.
  CalculateFramesBoundingSphere(m_frames, centre, radius);
  // Taken after the frames are built, when it has grown to the largest bone count.
  m_bonePalette = allocator.TakeBonePalette();
  CreateController(file);
  // Shared by all instances, so each successful build gets a number of its own, from 1 up; 0 marks
  // a mesh that is not built.
  static std::atomic<uint64_t> s_serials{0};
  m_serial = ++s_serials;
  return result;
}

// Frames come parents first, so each one's parent is made before it.
LoadResult SkinnedMesh::BuildFrames(const platform::mesh::SkinnedXFile& file, CAllocateHierarchy& allocator) {
  // Raw pointers in file order, so that a parent index can be looked up directly. They stay valid
  // when ownership moves into the tree, because each frame is allocated separately.
  std::vector<Frame*> made;
  made.reserve(file.frames.size());
  for (const platform::mesh::XFrame& source : file.frames) {
    std::unique_ptr<Frame> frame = allocator.CreateFrame(source.name);
    frame->transformation = source.transformation;
    for (uint32_t index : source.containers) {
      if (index >= file.containers.size()) return LoadResult::Failure(LoadError::Corrupt, "no such mesh");
      std::unique_ptr<MeshContainer> container;
      LoadResult result = allocator.CreateMeshContainer(file.containers[index], container);
      if (!result) return result;
      frame->meshContainers.push_back(std::move(container));
    }
    // The size is the number of frames made so far: the fourth frame may name parents 0 to 2,
    // while 3, itself, is refused. A negative parent makes a root.
    if (source.parent >= static_cast<int32_t>(made.size())) {
      return LoadResult::Failure(LoadError::Corrupt, "a frame comes before its parent");
    }
    made.push_back(frame.get());
    auto& siblings = source.parent < 0 ? m_frames : made[source.parent]->children;
    siblings.push_back(std::move(frame));
  }
  return LoadResult::Success();
}

Frame* SkinnedMesh::FindFrame(const std::string& name) const {
  auto found = m_frameIndex.find(name);
  return found == m_frameIndex.end() ? nullptr : found->second;
}

void SkinnedMesh::SetupBoneMatrixPointers(Frame& frame) {
  for (const auto& container : frame.meshContainers) {
    if (!container->skinInfo) continue;
    container->boneMatrixPointers.clear();
    for (uint32_t b = 0; b < container->skinInfo->NumBones(); ++b) {
      const Frame* bone = FindFrame(container->skinInfo->BoneName(b));
      // A pointer is stored even for an unknown bone, so that positions match the bone numbers and
      // the size test in FillPalette holds. It refers to the frame's own matrix, so later updates
      // are seen without setting it up again.
      container->boneMatrixPointers.push_back(bone ? &bone->combined : &kIdentity);
    }
  }
  for (const auto& child : frame.children) SetupBoneMatrixPointers(*child);
}

// Every named frame is an output; track 0 plays the file's first set.
void SkinnedMesh::CreateController(const platform::mesh::SkinnedXFile& file) {
  m_controller.reset();
  if (file.animationSets.empty()) return;
  // Gathered first because the controller is given the number of outputs when it is made. Unnamed
  // frames are left out.
  std::vector<Frame*> named;
  for (const auto& [name, frame] : m_frameIndex) {
    if (!name.empty()) named.push_back(frame);
  }
  uint32_t sets = static_cast<uint32_t>(file.animationSets.size());
  m_controller =
      std::make_unique<platform::mesh::AnimationController>(uint32_t(named.size()), sets, kLoadedTracks, 0);
  // The controller is given the address of each frame's transformation, so the frames must outlive
  // it.
  for (Frame* frame : named) m_controller->RegisterAnimationOutput(frame->name, &frame->transformation);
  for (const platform::mesh::XAnimationSet& set : file.animationSets) {
    m_controller->RegisterAnimationSet(std::make_shared<platform::mesh::AnimationSet>(set));
  }
  m_controller->SetTrackAnimationSet(0, m_controller->GetAnimationSet(0));
}

void SkinnedMesh::UpdateFrames(const Mat4& world, const Mat4* view, const Mat4& projection, const Vec3& viewVector) {
  // The view is optional: passing null clears the stored one, and Draw then draws nothing until a
  // view is given.
  m_view.reset();
  if (view) m_view = *view;
  m_projection = projection;
  m_viewVector = viewVector;
  // The world matrix acts as the parent of the root frames, so the combined matrices lead straight
  // into world space.
  for (const auto& frame : m_frames) UpdateFrameMatrices(*frame, &world);
}

void SkinnedMesh::UpdateFrameMatrices(Frame& frame, const Mat4* parent) {
  // The frame's own transformation is applied first, then its parent's. The parent's matrix must
  // be finished before the children are visited.
  frame.combined = parent ? frame.transformation * *parent : frame.transformation;
  for (const auto& child : frame.children) UpdateFrameMatrices(*child, &frame.combined);
}

void SkinnedMesh::Draw(platform::gfx::Effect* skinning, const Vec4& tint) {
  m_tint = tint;
  if (!skinning || !m_view) return;
  for (const auto& frame : m_frames) DrawFrame(*frame, *skinning);
}

void SkinnedMesh::DrawFrame(Frame& frame, platform::gfx::Effect& skinning) {
  for (const auto& container : frame.meshContainers) DrawMeshContainer(*container, skinning);
  for (const auto& child : frame.children) DrawFrame(*child, skinning);
}

void SkinnedMesh::DrawMeshContainer(MeshContainer& container, platform::gfx::Effect& skinning) {
  if (!container.mesh) return;
  for (uint32_t g = 0; g < container.boneCombinations.size(); ++g) {
    const platform::mesh::BoneCombination& combination = container.boneCombinations[g];
    uint32_t entries = FillPalette(container, combination);
    if (entries == 0) return;
    skinning.SetMatrixArray("mWorldMatrixArray", m_bonePalette.data(), entries);
    // An attribute number beyond the list falls back to the last material: with three materials, 5
    // becomes 2. The subtraction needs at least one material, which CreateMeshContainer guarantees
    // with its grey default.
    uint32_t materialId = std::min<uint32_t>(combination.attributeId, uint32_t(container.materials.size() - 1));
    const platform::gfx::Material& m = container.materials[materialId];
    const platform::gfx::Texture* texture = container.textures[materialId].get();
    // Material, mesh colour and tint are multiplied per component, alpha included, so a tint alpha
    // of 0.5 halves the opacity. The ambient term below takes the mesh colour but not the tint.
    Vec4 diffuse = Times(Times(m.diffuse, color), m_tint);
    Vec4 ambient = m.emissive + Times(color, m.ambient);
    // The projection alone, because the palette matrices already include the view.
    skinning.SetMatrix("mViewProj", m_projection);
    skinning.SetMatrix("g_mView", *m_view);  // turns the light into the palette's view space
    skinning.SetValue("g_ViewVector", &m_viewVector, sizeof(m_viewVector));
    skinning.SetVector("g_MaterialDiffuseColor", diffuse);
    skinning.SetVector("g_MaterialAmbientColor", ambient);
    skinning.SetTexture("MainTexture", texture);
    // Without a texture the sampler would read black: the material's colour alone is drawn.
    skinning.SetBool("g_hasTexture", texture != nullptr);
    // The effect is given the influence count less one: four influences per vertex are passed as
    // 3.
    skinning.SetInt("CurNumBones", static_cast<int32_t>(container.influenceCount) - 1);
    uint32_t passes = 0;
    // End belongs to a successful Begin, so a failed one moves on to the next combination.
    if (!skinning.Begin(&passes, platform::gfx::kEffectDoNotSaveState)) continue;
    for (uint32_t p = 0; p < passes; ++p) {
      // The subset is chosen by the combination's index, not by its attribute number, since
      // several combinations may share a material.
      if (skinning.BeginPass(p)) container.mesh->DrawSubset(g);
      skinning.EndPass();
    }
    skinning.End();
  }
}

uint32_t SkinnedMesh::FillPalette(const MeshContainer& container, const platform::mesh::BoneCombination& combination) {
  // Only skinned containers with a pointer for every bone are drawn.
  if (!container.skinInfo || !m_view) return 0;
  uint32_t bones = container.skinInfo->NumBones();
  if (container.boneMatrixPointers.size() != bones || container.boneOffsetMatrices.size() != bones) return 0;
  // The smallest of three limits, so that neither the palette nor the list of ids is overrun: with
  // 30 entries allowed, room for 50 and 12 ids, 12 are filled.
  uint32_t entries = std::min<uint32_t>({container.paletteEntryCount, PaletteCapacity(),
                                         static_cast<uint32_t>(combination.boneIds.size())});
  for (uint32_t e = 0; e < entries; ++e) {
    uint32_t b = combination.boneIds[e];
    if (b >= bones) continue;
    // Read from left to right: the offset takes a vertex from mesh space into the bone's space,
    // the combined matrix on into world space, and the view into view space.
    m_bonePalette[e] = container.boneOffsetMatrices[b] * *container.boneMatrixPointers[b] * *m_view;
  }
  return entries;
}

void SkinnedMesh::Destroy() {
  // The controller and the index go before the frames, because both refer to frames that the tree
  // owns.
  m_controller.reset();
  m_frameIndex.clear();
  m_frames.clear();
  m_bonePalette.clear();
  m_view.reset();
  m_serial = 0;
}
