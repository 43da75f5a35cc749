#include "graphics/MeshHolders.h"

#include "core/Assert.h"
#include "graphics/GraphicsResources.h"
#include "graphics/SkinnedMesh.h"
#include "platform/gfx/Resources.h"

#include <algorithm>

TextureFrames::TextureFrames() = default;
TextureFrames::~TextureFrames() = default;

platform::gfx::Texture* TextureFrames::GetFrame(uint32_t frame) const {
  QOR_CHECK(frame < FrameCount());
  return frames[frame].get();
}

platform::gfx::Texture* TextureFrames::FrameOrNull(int32_t frame) const {
  if (frame < 0 || static_cast<uint32_t>(frame) >= FrameCount()) return nullptr;
  return frames[frame].get();
}

platform::gfx::Texture* TextureFrames::ShownFrame(int32_t frame) const {
  if (frame < 0 || frames.empty()) return nullptr;
  return frames[std::min(static_cast<size_t>(frame), frames.size() - 1)].get();
}

void TexHolder::Advance(float dt) {
  if (stopped) return;
  frameClock += dt;
  if (frameClock >= frameTime) {  // false when either is not a number
    ++currentFrame;
    frameClock = 0.0f;
  }
  const int32_t frames = frameCount < 1 ? 1 : frameCount;
  if (currentFrame < frames) return;
  if (loop) {
    frameClock = 0.0f;
    stopped = false;
    currentFrame = 0;
  } else {
    currentFrame = frames - 1;
    stopped = true;
  }
}

MeshStorage* StdMeshHolder::GetStorage(const GraphicsResources& resources) const {
  if (MeshStorage* mesh = resources.meshes.Get(name)) return mesh;
  return resources.conglomerates.Get(name);
}

SkinnedMeshHolder::SkinnedMeshHolder() = default;
SkinnedMeshHolder::~SkinnedMeshHolder() = default;

MeshStorage* SkinnedMeshHolder::GetStorage(const GraphicsResources& resources) const {
  return resources.skinnedMeshes.Get(name);
}

bool SkinnedMeshHolder::CloneController(const SkinnedMesh& mesh) {
  controller.reset();
  m_meshSerial = 0;
  const platform::mesh::AnimationController* source = mesh.Controller();
  if (!source) return false;
  controller = source->Clone(source->MaxAnimationOutputs(), source->MaxAnimationSets(), source->MaxTracks(),
                             source->MaxEvents());
  if (controller) m_meshSerial = mesh.Serial();
  return controller != nullptr;
}

bool SkinnedMeshHolder::Advance(const SkinnedMeshStorage* storage, double seconds) {
  if (paused || !controller || !storage || !storage->skinnedMesh) return false;
  if (storage->skinnedMesh->Serial() != m_meshSerial) return false;
  controller->AdvanceTime(seconds);
  return true;
}
