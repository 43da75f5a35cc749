#pragma once

#include "platform/gfx/LoadResult.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Types.h"
#include "platform/mesh/StaticXMesh.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Animated characters from DirectX .x files (text or binary), read through
// Assimp in the .x reader's helper process: the frame hierarchy, the meshes
// of each frame with their materials and skin weights, and the animation
// sets. As for static meshes, the file's left-handed coordinates, winding
// and texture coordinates are kept as they are, and matrices are for row
// vectors as the file writes them.
namespace platform::mesh {

// A bone: the frame it follows (by name), the offset matrix from mesh space
// into that frame's space in the bind pose, and the vertices it moves with
// their weights (vertices[i] gets weights[i]).
struct XBone {
  std::string name;
  math::Mat4 offset;
  std::vector<uint32_t> vertices;
  std::vector<float> weights;
};

// One mesh of a frame: its geometry (faces sorted by material, attribute i
// naming materials[i]), and its skin when the file gives one.
struct XMeshContainer {
  std::string name;
  XMeshGeometry geometry;
  bool normalsComputed = false;  // the file gave no normals; they were computed from the faces
  std::vector<XBone> bones;      // empty: the mesh has no skin
};

// One frame. Frames come parents first and children in file order, so that
// a frame's parent has a smaller index; top-level frames have parent -1
// (the first is the root, the others its siblings).
struct XFrame {
  std::string name;
  math::Mat4 transformation;
  int32_t parent = -1;
  std::vector<uint32_t> containers;  // indices into SkinnedXFile::containers
};

// Animation keys: a time in ticks and a value.
struct XVectorKey {
  double time = 0.0;
  math::Vec3 value{0.0f};
};
struct XRotationKey {
  double time = 0.0;
  math::Quat value;
};

// The keys of one frame in one set. A rotation key's quaternion turns the
// frame as MatrixRotationQuaternion does.
struct XAnimationChannel {
  std::string frameName;
  std::vector<XVectorKey> scaleKeys;
  std::vector<XRotationKey> rotationKeys;
  std::vector<XVectorKey> positionKeys;
};

struct XAnimationSet {
  std::string name;
  double ticksPerSecond = 4800.0;  // the file's, or the format's default
  std::vector<XAnimationChannel> channels;
};

struct SkinnedXFile {
  std::vector<XFrame> frames;
  std::vector<XMeshContainer> containers;
  std::vector<XAnimationSet> animationSets;
};

// Limits on what one file may hold; beyond them the file is TooLarge.
constexpr size_t kMaxXFrames = 65536;
constexpr size_t kMaxXBones = 65536;        // per mesh
constexpr size_t kMaxXKeys = 4u * 1024 * 1024;  // in all sets together, each channel counting one more
constexpr size_t kMaxXAnimationSets = 65536;

// Corrupt (the importer's words in the message) for bytes that are no .x
// file, a file without frames, or an answer of the helper that doesn't hold
// together (a bone weight naming no vertex, a key that is not a number ...).
// A mesh without materials gets the default material: diffuse and specular
// (0.5, 0.5, 0.5, 1), the rest 0, untextured.
gfx::LoadResult ReadSkinnedX(const void* data, size_t size, SkinnedXFile& out);
// From an asset file named as the game names it: NotFound when it can't be read.
gfx::LoadResult ReadSkinnedXFile(std::string_view assetName, SkinnedXFile& out);

}  // namespace platform::mesh
