#pragma once

#include "platform/math/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::gfx {
class Texture;
}
namespace platform::mesh {
class AnimationController;
}

class GraphicsResources;
class MeshStorage;
class SkinnedMesh;
class SkinnedMeshStorage;

// What a holder draws.
enum MeshHolderKind : uint32_t {
  MESH_HOLDER_SKINNED = 0,
  MESH_HOLDER_STATIC = 1,
  MESH_HOLDER_TEXTURE = 2,
};

// The record of the texture registry: one texture, or the frames of an
// animation, with the size of frame 0 in pixels.
struct TextureFrames {
  bool loop = false;
  float frameTime = 0.0f;  // seconds per frame
  std::vector<std::unique_ptr<platform::gfx::Texture>> frames;
  float width = 0.0f;
  float height = 0.0f;

  TextureFrames();
  ~TextureFrames();
  uint32_t FrameCount() const { return static_cast<uint32_t>(frames.size()); }
  // Frame i; i must be below the frame count (a development check).
  platform::gfx::Texture* GetFrame(uint32_t frame) const;
  // Frame i, or null when i is outside the frames (-1: a holder without texture).
  platform::gfx::Texture* FrameOrNull(int32_t frame) const;
  // The frame a holder at frame i shows: null for -1 (no texture) or no
  // frames; the last frame for an index past it (a holder whose name moved
  // to a record of fewer frames).
  platform::gfx::Texture* ShownFrame(int32_t frame) const;
};

// The per-object render item of a graphics component: which resource it
// draws (a handle) with which tint and alpha.
class MeshHolder {
 public:
  virtual ~MeshHolder() = default;
  virtual uint32_t GetKind() const = 0;
  // The storage the holder's name finds (null for textures or when missing).
  virtual MeshStorage* GetStorage(const GraphicsResources& resources) const = 0;

  platform::math::Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  std::string name;
};

// A sprite, a render-target view or one subset of a static mesh, with its
// own place in the texture's animation.
class TexHolder : public MeshHolder {
 public:
  uint32_t GetKind() const override { return MESH_HOLDER_TEXTURE; }
  MeshStorage* GetStorage(const GraphicsResources&) const override { return nullptr; }

  // One animation step: after at least frameTime seconds on a frame the
  // animation moves on by exactly one frame (the remainder is dropped); at
  // the end it wraps when looping, else stops on the last frame.
  void Advance(float dt);

  bool renderTarget = false;  // the name is a render-target handle
  float frameClock = 0.0f;
  int32_t currentFrame = 0;  // -1: a mesh subset without texture
  bool stopped = false;
  int32_t frameCount = 1;
  float frameTime = 0.0f;
  bool loop = false;
};

// A static mesh or a decoration, found by name at draw time.
class StdMeshHolder : public MeshHolder {
 public:
  uint32_t GetKind() const override { return MESH_HOLDER_STATIC; }
  // The static mesh of the name; else the decoration of the name; else null.
  MeshStorage* GetStorage(const GraphicsResources& resources) const override;

  // A mesh registered for this holder alone (a clone's copy); it leaves the
  // mesh registry when the holder's component goes. Empty for shared meshes.
  std::string ownedMesh;
};

// An animated skinned mesh, with its own clone of the mesh's animation
// controller: its own time and tracks over the frames of the one mesh that
// every holder of it shares.
class SkinnedMeshHolder : public MeshHolder {
 public:
  SkinnedMeshHolder();
  ~SkinnedMeshHolder() override;
  uint32_t GetKind() const override { return MESH_HOLDER_SKINNED; }
  MeshStorage* GetStorage(const GraphicsResources& resources) const override;

  // Takes a clone of the mesh's controller with the source's numbers of
  // outputs, sets, tracks and events. False (no controller) when the mesh
  // has none.
  bool CloneController(const SkinnedMesh& mesh);
  // Moves the clone on by seconds unless paused, and only while the storage
  // holds the mesh it was cloned from: the frames of a mesh loaded since
  // under the same name are never written. False when nothing moved.
  bool Advance(const SkinnedMeshStorage* storage, double seconds);

  std::unique_ptr<platform::mesh::AnimationController> controller;
  bool paused = false;

 private:
  uint64_t m_meshSerial = 0;  // of the mesh the clone writes
};
