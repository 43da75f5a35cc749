#include "graphics/MeshHolders.h"

#include "core/Assert.h"
#include "graphics/GraphicsResources.h"
#include "platform/gfx/Resources.h"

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

MeshStorage* SkinnedMeshHolder::GetStorage(const GraphicsResources& resources) const {
  return resources.skinnedMeshes.Get(name);
}
