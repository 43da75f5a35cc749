/*
 * Reads a .x file into flat lists of frames, mesh containers and animation sets that refer to each
 * other by index. ReadSkinnedX hands the bytes to ReadThroughHelper together with kFormat, a table
 * of four functions: import with the library, write the result as bytes, read those bytes back,
 * and check what came back. ServeSkinnedXRead passes the same table to ServeXRead. In the import,
 * Collector walks the scene's nodes and then its animations. WriteFile and ReadFile must handle
 * the same fields in the same order.
 */
#include "platform/mesh/SkinnedXFile.h"

#include "platform/math/Vector.h"
#include "platform/mesh/AssimpImport.h"
#include "platform/mesh/XGeometryWire.h"
#include "platform/sys/AssetPath.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cmath>
#include <map>

namespace platform::mesh {
namespace {

using gfx::LoadError;
using gfx::LoadResult;

// Bounds the recursion of Walk. FramesHoldTogether applies the same limit to the frames read back,
// so the two must agree.
constexpr int kMaxNodeDepth = 256;
constexpr double kDefaultTicksPerSecond = 4800.0;  // the format's, when a file names none

// As for static meshes these steps undo the importer's turn to right-handed
// data. Normals are not generated here: a mesh without them gets them from
// its faces after its vertices are joined (ComputeNormals).
constexpr unsigned kImportSteps = aiProcess_MakeLeftHanded | aiProcess_FlipWindingOrder | aiProcess_FlipUVs |
                                  aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                  aiProcess_ValidateDataStructure;

// The importer wraps several top-level frames, and meshes outside any frame,
// in frames of its own with these names.
constexpr const char* kImporterRoot = "$dummy_root";

LoadResult Corrupt(const char* what) { return LoadResult::Failure(LoadError::Corrupt, std::string(".x: ") + what); }
LoadResult TooLarge(const char* what) { return LoadResult::Failure(LoadError::TooLarge, std::string(".x: ") + what); }

// The importer's matrices are for column vectors; ours for row vectors.
math::Mat4 FromImporter(const aiMatrix4x4& m) {
  // Passes the columns of m one after another, which transposes it: the translation a4, b4, c4
  // ends up in the last four arguments, the last row.
  return math::Mat4(m.a1, m.b1, m.c1, m.d1, m.a2, m.b2, m.c2, m.d2, m.a3, m.b3, m.c3, m.d3, m.a4, m.b4, m.c4, m.d4);
}

// The material the old loader gave a mesh without materials, opaque.
gfx::Material DefaultMaterial() {
  gfx::Material grey;
  grey.diffuse = grey.specular = {0.5f, 0.5f, 0.5f, 1.0f};
  grey.ambient = grey.emissive = {0.0f, 0.0f, 0.0f, 0.0f};
  return grey;
}

// The importer names every material of the file; the one it makes up for a
// file without materials has no name.
gfx::Material ContainerMaterial(const aiScene& scene, unsigned index) {
  // A mesh that refers to no existing material gets the grey one instead of failing the file.
  if (index >= scene.mNumMaterials || !scene.mMaterials[index]) return DefaultMaterial();
  const aiMaterial& material = *scene.mMaterials[index];
  aiString name;
  if (material.Get(AI_MATKEY_NAME, name) != AI_SUCCESS) return DefaultMaterial();
  return ReadMaterial(material);
}

// Per-vertex normals from the faces that use each vertex, weighted by their
// areas. A face wound clockwise seen from its front (left-handed) has the
// front normal (b - a) x (c - a).
void ComputeNormals(XMeshGeometry& g) {
  // Starts all sums at zero, which also discards normals that some parts of the container brought
  // along.
  for (gfx::StaticVertex& v : g.vertices) v.normal = math::Vec3(0.0f);
  for (size_t f = 0; f + 2 < g.indices.size(); f += 3) {
    gfx::StaticVertex& a = g.vertices[g.indices[f]];
    gfx::StaticVertex& b = g.vertices[g.indices[f + 1]];
    gfx::StaticVertex& c = g.vertices[g.indices[f + 2]];
    // The cross product is twice as long as the triangle's area, so adding it unnormalized gives
    // the area weighting. For a (0,0,0), b (0,1,0), c (1,0,0) it is (0,0,-1), towards a viewer
    // looking along +z.
    math::Vec3 n = math::Vec3Cross(b.position - a.position, c.position - a.position);
    a.normal += n;
    b.normal += n;
    c.normal += n;
  }
  // Normalizing has to wait until all faces are added, or the weighting would be lost.
  for (gfx::StaticVertex& v : g.vertices) v.normal = math::Vec3Normalize(v.normal);
}

// Times are copied as they are, in ticks; the set's ticksPerSecond gives their scale. A null key
// array yields no keys, whatever the count says.
template <typename Key, typename Source, typename Convert>
std::vector<Key> CopyKeys(const Source* keys, unsigned count, Convert convert) {
  std::vector<Key> out;
  if (!keys) return out;
  out.reserve(count);
  for (unsigned i = 0; i < count; ++i) out.push_back({keys[i].mTime, convert(keys[i].mValue)});
  return out;
}

// Copies one scene into one SkinnedXFile. The vertex and key totals run over the whole file, so a
// collector serves a single read. After a failure the output may be partly filled, and the caller
// clears it.
class Collector {
 public:
  Collector(const aiScene& scene, SkinnedXFile& out) : m_scene(scene), m_out(out) {}

  LoadResult Frames() {
    const aiNode& root = *m_scene.mRootNode;
    // The wrapper is skipped so that its children become top-level frames with parent -1. If it
    // holds meshes of its own it is kept as a frame, since skipping it would lose them.
    bool wrapper = root.mName == aiString(kImporterRoot) && root.mNumMeshes == 0;
    if (!wrapper) return Walk(root, -1, 0);
    for (unsigned i = 0; i < root.mNumChildren; ++i) {
      if (!root.mChildren[i]) continue;
      LoadResult result = Walk(*root.mChildren[i], -1, 0);
      if (!result) return result;
    }
    return LoadResult::Success();
  }

  LoadResult Animations() {
    for (unsigned a = 0; a < m_scene.mNumAnimations; ++a) {
      if (!m_scene.mAnimations || !m_scene.mAnimations[a]) continue;
      // Tested before adding, so exactly kMaxXAnimationSets sets still pass.
      if (m_out.animationSets.size() >= kMaxXAnimationSets) return TooLarge("too many animation sets");
      const aiAnimation& animation = *m_scene.mAnimations[a];
      XAnimationSet set;
      set.name = animation.mName.C_Str();
      // A rate of zero, below zero, infinite or NaN can't scale times, so the default replaces it:
      // at 4800 ticks per second a key at 9600 lies at 2 seconds.
      bool usable = std::isfinite(animation.mTicksPerSecond) && animation.mTicksPerSecond > 0.0;
      set.ticksPerSecond = usable ? animation.mTicksPerSecond : kDefaultTicksPerSecond;
      for (unsigned c = 0; c < animation.mNumChannels; ++c) {
        if (!animation.mChannels || !animation.mChannels[c]) continue;
        LoadResult result = AddChannel(*animation.mChannels[c], set);
        if (!result) return result;
      }
      m_out.animationSets.push_back(std::move(set));
    }
    return LoadResult::Success();
  }

 private:
  // Adds the node before its children, so a parent's index is lower than its children's.
  // FramesHoldTogether depends on that order.
  LoadResult Walk(const aiNode& node, int32_t parent, int depth) {
    if (depth > kMaxNodeDepth) return Corrupt("frames nested too deeply");
    if (m_out.frames.size() >= kMaxXFrames) return TooLarge("too many frames");
    // Kept as an index because the frames vector grows during the recursion, which can invalidate
    // references into it.
    int32_t index = static_cast<int32_t>(m_out.frames.size());
    m_out.frames.push_back({node.mName.C_Str(), FromImporter(node.mTransformation), parent, {}});
    LoadResult result = AddContainers(node, index);
    for (unsigned i = 0; result && i < node.mNumChildren; ++i) {
      if (node.mChildren && node.mChildren[i]) result = Walk(*node.mChildren[i], index, depth + 1);
    }
    return result;
  }

  // The importer splits each mesh of the file by material into meshes of
  // the same name that follow one another; they are joined again here into
  // one container with one subset per material.
  LoadResult AddContainers(const aiNode& node, int32_t frame) {
    std::vector<const aiMesh*> group;
    // Runs one round past the last mesh, with mesh null, to close the last group. For names A, A,
    // B the first container is made on reaching B and the second in the extra round.
    for (unsigned i = 0; i <= node.mNumMeshes; ++i) {
      const aiMesh* mesh = nullptr;
      if (i < node.mNumMeshes) {
        if (!node.mMeshes || node.mMeshes[i] >= m_scene.mNumMeshes) return Corrupt("bad mesh reference");
        mesh = m_scene.mMeshes[node.mMeshes[i]];
        if (!mesh) return Corrupt("bad mesh reference");
      }
      // Only neighbours are joined: names A, B, A make three containers.
      if (!group.empty() && (!mesh || mesh->mName != group.front()->mName)) {
        LoadResult result = AddContainer(group, frame);
        if (!result) return result;
        group.clear();
      }
      if (mesh) group.push_back(mesh);
    }
    return LoadResult::Success();
  }

  LoadResult AddContainer(const std::vector<const aiMesh*>& meshes, int32_t frame) {
    XMeshContainer container;
    container.name = meshes.front()->mName.C_Str();
    // Shared by all parts of the container, so a bone that the material split spread over several
    // meshes becomes one XBone again.
    std::map<std::string, size_t> boneIndex;
    bool normalsMissing = false;
    for (const aiMesh* mesh : meshes) {
      LoadResult result = AddPart(*mesh, container, boneIndex, normalsMissing);
      if (!result) return result;
    }
    if (container.geometry.indices.empty()) return LoadResult::Success();  // nothing to draw: no container
    // One part without normals is enough to recompute them for the whole container, so that its
    // parts are shaded alike.
    if (normalsMissing) {
      ComputeNormals(container.geometry);
      container.normalsComputed = true;
    }
    // The size before the push is the index the container is about to get, so this line must come
    // first.
    m_out.frames[frame].containers.push_back(static_cast<uint32_t>(m_out.containers.size()));
    m_out.containers.push_back(std::move(container));
    return LoadResult::Success();
  }

  // One material's part of a container: its vertices, triangles and weights.
  LoadResult AddPart(const aiMesh& mesh, XMeshContainer& container, std::map<std::string, size_t>& boneIndex,
                     bool& normalsMissing) {
    XMeshGeometry& g = container.geometry;
    // A part without vertices leaves before its material is added, so it makes no subset.
    if (!mesh.mVertices || mesh.mNumVertices == 0) return LoadResult::Success();
    // Counted and checked before any vertex is copied, so an oversized file fails without that
    // memory being taken.
    m_vertices += mesh.mNumVertices;
    if (m_vertices > kMaxXVertices) return TooLarge("more than 16 million vertices");
    normalsMissing = normalsMissing || !mesh.mNormals;
    // Where this part's vertices start in the joined list. After a part of 100 vertices, index 5
    // of the next one becomes 105.
    uint32_t base = static_cast<uint32_t>(g.vertices.size());
    uint32_t attribute = static_cast<uint32_t>(g.materials.size());
    g.materials.push_back(ContainerMaterial(m_scene, mesh.mMaterialIndex));
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
      gfx::StaticVertex vertex{{mesh.mVertices[v].x, mesh.mVertices[v].y, mesh.mVertices[v].z}, math::Vec3(0.0f),
                               math::Vec2(0.0f)};
      if (mesh.mNormals) vertex.normal = {mesh.mNormals[v].x, mesh.mNormals[v].y, mesh.mNormals[v].z};
      if (mesh.mTextureCoords[0]) vertex.uv = {mesh.mTextureCoords[0][v].x, mesh.mTextureCoords[0][v].y};
      g.vertices.push_back(vertex);
    }
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      const aiFace& face = mesh.mFaces[f];
      if (face.mNumIndices != 3 || !face.mIndices) continue;  // points and lines are no part of a mesh
      for (int k = 0; k < 3; ++k) {
        // Checked against this part's own count: with base added, an index that is too large could
        // point at another part's vertex unnoticed.
        if (face.mIndices[k] >= mesh.mNumVertices) return Corrupt("face index beyond the vertices");
        g.indices.push_back(base + face.mIndices[k]);
      }
      // One entry per triangle kept, so indices stays three times as long as faceAttributes, which
      // the skin conversion requires.
      g.faceAttributes.push_back(attribute);
    }
    for (unsigned b = 0; b < mesh.mNumBones; ++b) {
      if (!mesh.mBones || !mesh.mBones[b]) return Corrupt("bad bone");
      LoadResult result = AddBone(*mesh.mBones[b], mesh.mNumVertices, base, container, boneIndex);
      if (!result) return result;
    }
    return LoadResult::Success();
  }

  // Adds one part's weights to the container's bone of that name. The first part to name a bone
  // sets its offset matrix; later ones only append weights.
  LoadResult AddBone(const aiBone& bone, unsigned vertexCount, uint32_t base, XMeshContainer& container,
                     std::map<std::string, size_t>& boneIndex) {
    // The value offered is the index the bone gets if it is new; for a known name the stored index
    // stays.
    auto [found, added] = boneIndex.try_emplace(bone.mName.C_Str(), container.bones.size());
    if (added) {
      // This limit counts the bones of one container, unlike the vertex and key limits, which
      // count the whole file.
      if (container.bones.size() >= kMaxXBones) return TooLarge("too many bones");
      container.bones.push_back({bone.mName.C_Str(), FromImporter(bone.mOffsetMatrix), {}, {}});
    }
    XBone& target = container.bones[found->second];
    for (unsigned w = 0; w < bone.mNumWeights; ++w) {
      if (!bone.mWeights || bone.mWeights[w].mVertexId >= vertexCount) return Corrupt("bone weight beyond the vertices");
      target.vertices.push_back(base + bone.mWeights[w].mVertexId);
      target.weights.push_back(bone.mWeights[w].mWeight);
    }
    return LoadResult::Success();
  }

  // Each channel counts as a key of its own, so that empty ones are bounded too.
  LoadResult AddChannel(const aiNodeAnim& channel, XAnimationSet& set) {
    // Added up in 64 bits, as 32-bit key counts could wrap round and slip under the limit. The sum
    // is checked before the keys are copied.
    m_keys += 1 + uint64_t{channel.mNumScalingKeys} + channel.mNumRotationKeys + channel.mNumPositionKeys;
    if (m_keys > kMaxXKeys) return TooLarge("too many animation keys");
    auto vector = [](const aiVector3D& v) { return math::Vec3(v.x, v.y, v.z); };
    // The importer's quaternion turns column vectors; ours the same rotation
    // for row vectors (MatrixRotationQuaternion): the numbers are the same.
    auto rotation = [](const aiQuaternion& q) { return math::Quat{q.x, q.y, q.z, q.w}; };
    XAnimationChannel out;
    out.frameName = channel.mNodeName.C_Str();
    out.scaleKeys = CopyKeys<XVectorKey>(channel.mScalingKeys, channel.mNumScalingKeys, vector);
    out.rotationKeys = CopyKeys<XRotationKey>(channel.mRotationKeys, channel.mNumRotationKeys, rotation);
    out.positionKeys = CopyKeys<XVectorKey>(channel.mPositionKeys, channel.mNumPositionKeys, vector);
    set.channels.push_back(std::move(out));
    return LoadResult::Success();
  }

  const aiScene& m_scene;
  SkinnedXFile& m_out;
  size_t m_vertices = 0;
  uint64_t m_keys = 0;
};

// The scene belongs to the local importer and is gone on return, so the collector copies
// everything it keeps. A failure at any stage leaves out empty.
LoadResult ReadInThisProcess(const void* data, size_t size, SkinnedXFile& out) {
  out = SkinnedXFile{};
  Assimp::Importer importer;
  LoadResult result;
  const aiScene* scene = ImportX(importer, data, size, kImportSteps, result);
  if (!scene) return result;
  Collector collector(*scene, out);
  result = collector.Frames();
  if (result) result = collector.Animations();
  if (!result) out = SkinnedXFile{};
  return result;
}

// ---- the helper's answer

void WriteFile(wire::Writer& w, const SkinnedXFile& file) {
  w.Put(static_cast<uint32_t>(file.frames.size()));
  for (const XFrame& frame : file.frames) {
    w.String(frame.name);
    w.Put(frame.transformation);
    w.Put(frame.parent);
    w.Array(frame.containers);
  }
  w.Put(static_cast<uint32_t>(file.containers.size()));
  for (const XMeshContainer& container : file.containers) {
    w.String(container.name);
    WriteGeometry(w, container.geometry);
    w.Put(static_cast<uint8_t>(container.normalsComputed));
    w.Put(static_cast<uint32_t>(container.bones.size()));
    for (const XBone& bone : container.bones) {
      w.String(bone.name);
      w.Put(bone.offset);
      w.Array(bone.vertices);
      w.Array(bone.weights);
    }
  }
  w.Put(static_cast<uint32_t>(file.animationSets.size()));
  for (const XAnimationSet& set : file.animationSets) {
    w.String(set.name);
    w.Put(set.ticksPerSecond);
    w.Put(static_cast<uint32_t>(set.channels.size()));
    for (const XAnimationChannel& channel : set.channels) {
      w.String(channel.frameName);
      w.Array(channel.scaleKeys);
      w.Array(channel.rotationKeys);
      w.Array(channel.positionKeys);
    }
  }
}

bool ReadFrames(wire::Reader& r, SkinnedXFile& file) {
  uint32_t count = 0;
  // The vector is sized only after the count was accepted.
  if (!r.Count(count, 76)) return false;
  file.frames.resize(count);
  for (XFrame& frame : file.frames) {
    if (!r.String(frame.name) || !r.Get(frame.transformation) || !r.Get(frame.parent) || !r.Array(frame.containers)) {
      return false;
    }
  }
  return true;
}

bool ReadContainers(wire::Reader& r, SkinnedXFile& file) {
  uint32_t count = 0;
  if (!r.Count(count, 21)) return false;
  file.containers.resize(count);
  for (XMeshContainer& container : file.containers) {
    // Read as a byte and compared with 0, because a bool filled with a byte other than 0 or 1 is
    // not a valid bool.
    uint8_t computed = 0;
    uint32_t bones = 0;
    if (!r.String(container.name) || !ReadGeometry(r, container.geometry) || !r.Get(computed) ||
        !r.Count(bones, 76)) {
      return false;
    }
    container.normalsComputed = computed != 0;
    container.bones.resize(bones);
    for (XBone& bone : container.bones) {
      if (!r.String(bone.name) || !r.Get(bone.offset) || !r.Array(bone.vertices) || !r.Array(bone.weights)) return false;
    }
  }
  return true;
}

bool ReadAnimationSets(wire::Reader& r, SkinnedXFile& file) {
  uint32_t count = 0;
  if (!r.Count(count, 16)) return false;
  file.animationSets.resize(count);
  for (XAnimationSet& set : file.animationSets) {
    uint32_t channels = 0;
    // The rate comes before the channel count, as WriteFile puts them; swapping them would misread
    // all that follows.
    if (!r.String(set.name) || !r.Get(set.ticksPerSecond) || !r.Count(channels, 16)) return false;
    set.channels.resize(channels);
    for (XAnimationChannel& channel : set.channels) {
      if (!r.String(channel.frameName) || !r.Array(channel.scaleKeys) || !r.Array(channel.rotationKeys) ||
          !r.Array(channel.positionKeys)) {
        return false;
      }
    }
  }
  return true;
}

// Stops at the first part that fails, since the position of the next one is then unknown.
bool ReadFile(wire::Reader& r, SkinnedXFile& file) {
  return ReadFrames(r, file) && ReadContainers(r, file) && ReadAnimationSets(r, file);
}

// ---- checks of what came back

bool Finite(const math::Mat4& m) {
  // A single NaN or infinity would spread through products with this matrix, so all 16 numbers are
  // tested.
  for (int i = 0; i < 16; ++i) {
    if (!std::isfinite(m.Data()[i])) return false;
  }
  return true;
}
bool Finite(const math::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const math::Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Serves vector and rotation keys alike: the type of key.value picks the Finite overload.
template <typename Key>
bool KeysFinite(const std::vector<Key>& keys) {
  for (const Key& key : keys) {
    if (!std::isfinite(key.time) || !Finite(key.value)) return false;
  }
  return true;
}

// Tests that the frames form a forest: each parent is -1 or an earlier frame, which rules out
// cycles.
bool FramesHoldTogether(const SkinnedXFile& file) {
  if (file.frames.empty() || file.frames.size() > kMaxXFrames) return false;
  std::vector<int> depth(file.frames.size(), 0);
  for (size_t i = 0; i < file.frames.size(); ++i) {
    const XFrame& frame = file.frames[i];
    // The parent must be known to lie below i before depth is read with it. Frame 1 may have
    // parent -1 or 0, but not 1.
    if (frame.parent < -1 || frame.parent >= static_cast<int32_t>(i) || !Finite(frame.transformation)) return false;
    // The parent's depth is already final because it comes earlier: parents -1, 0, 1 give depths
    // 0, 1, 2.
    depth[i] = frame.parent < 0 ? 0 : depth[frame.parent] + 1;
    if (depth[i] > kMaxNodeDepth) return false;
    for (uint32_t container : frame.containers) {
      if (container >= file.containers.size()) return false;
    }
  }
  return true;
}

// Checks each container and adds up the vertices of them all, for the same whole-file limit that
// AddPart applies.
bool ContainersHoldTogether(const SkinnedXFile& file) {
  size_t vertices = 0;
  for (const XMeshContainer& container : file.containers) {
    vertices += container.geometry.vertices.size();
    if (!GeometryConsistent(container.geometry) || container.bones.size() > kMaxXBones) return false;
    for (const XBone& bone : container.bones) {
      // The two lists are parallel, one weight per vertex index, so their lengths must match.
      if (bone.vertices.size() != bone.weights.size() || !Finite(bone.offset)) return false;
      for (uint32_t v : bone.vertices) {
        if (v >= container.geometry.vertices.size()) return false;
      }
      for (float weight : bone.weights) {
        // Only finiteness is asked for. Weights of 0 or below may pass, since SkinInfo drops them.
        if (!std::isfinite(weight)) return false;
      }
    }
  }
  return vertices <= kMaxXVertices;
}

bool AnimationsHoldTogether(const SkinnedXFile& file) {
  if (file.animationSets.size() > kMaxXAnimationSets) return false;
  size_t keys = 0;
  for (const XAnimationSet& set : file.animationSets) {
    // Animations replaces unusable rates with the default, so a completed import doesn't produce
    // such a value.
    if (!std::isfinite(set.ticksPerSecond) || !(set.ticksPerSecond > 0.0)) return false;
    for (const XAnimationChannel& channel : set.channels) {
      // Counts as AddChannel does, with one extra per channel. If the two differed, a file could
      // pass the import and fail here.
      keys += 1 + channel.scaleKeys.size() + channel.rotationKeys.size() + channel.positionKeys.size();
      if (!KeysFinite(channel.scaleKeys) || !KeysFinite(channel.rotationKeys) || !KeysFinite(channel.positionKeys)) {
        return false;
      }
    }
  }
  return keys <= kMaxXKeys;
}

LoadResult CheckFile(const SkinnedXFile& file) {
  // An importer root without children gives an empty frame list after a complete read, so this
  // case has an error of its own.
  if (file.frames.empty()) return Corrupt("no frames");
  bool whole = FramesHoldTogether(file) && ContainersHoldTogether(file) && AnimationsHoldTogether(file);
  return whole ? LoadResult::Success() : ReaderGaveUp();
}

// The order is fixed by XReaderFormat: import, write, read back, check. Both entry points below
// use this one table, which keeps the two ends of the exchange in step.
const XReaderFormat<SkinnedXFile> kFormat{&ReadInThisProcess, &WriteFile, &ReadFile, &CheckFile};

}  // namespace

std::string ServeSkinnedXRead(std::string_view file) { return ServeXRead(file, kFormat); }

LoadResult ReadSkinnedX(const void* data, size_t size, SkinnedXFile& out) {
  return ReadThroughHelper(XReader::Skinned, data, size, out, kFormat);
}

LoadResult ReadSkinnedXFile(std::string_view assetName, SkinnedXFile& out) {
  // Cleared here as well, because a file that can't be found returns before ReadSkinnedX is
  // called.
  out = SkinnedXFile{};
  std::string bytes;
  if (!sys::ReadAssetFile(assetName, bytes)) {
    return LoadResult::Failure(LoadError::NotFound, "can't read " + std::string(assetName));
  }
  LoadResult result = ReadSkinnedX(bytes.data(), bytes.size(), out);
  // Puts the asset's name in front, so that a message such as ".x: too many bones" says which file
  // it means.
  if (!result) result.message = std::string(assetName) + ": " + result.message;
  return result;
}

}  // namespace platform::mesh
