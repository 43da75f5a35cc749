#pragma once

#include "platform/gfx/Device.h"
#include "platform/gfx/Types.h"
#include "platform/math/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::gfx {

// Begin flags (the old sprite object's values).
constexpr uint32_t kSpriteDoNotSaveState = 0x01;      // End leaves the sprite's render states in place
constexpr uint32_t kSpriteDoNotModifyStates = 0x02;   // Begin sets no render state at all
constexpr uint32_t kSpriteAlphaBlend = 0x10;          // blending on: source alpha, inverse source alpha, add

// Textured quads in screen pixels: (0, 0) is the top-left corner of the
// viewport and y grows downward. Draws between Begin and End are queued and
// drawn in order, in as few draws as their textures allow.
//
// Begin sets cull none and solid fill, and with kSpriteAlphaBlend the
// blending above; without it the blending stays as the caller set it. The
// depth states are always the caller's: a sprite's depth is its z (0 in
// front), tested and written as the caller set them. End draws what is
// queued and puts back the states Begin changed.
class SpriteBatch final : private Device::TextureObserver {
 public:
  // Null, with the reason in *log, when the device refuses the shader.
  static std::unique_ptr<SpriteBatch> Create(Device& device, std::string* log = nullptr);
  ~SpriteBatch();
  SpriteBatch(const SpriteBatch&) = delete;
  SpriteBatch& operator=(const SpriteBatch&) = delete;

  // False when already begun or the device has gone.
  bool Begin(uint32_t flags = kSpriteAlphaBlend);
  bool IsBegun() const { return m_begun; }
  // The pixel-space transform applied to every following sprite (row vectors;
  // identity after creation; kept across Begin and End).
  void SetTransform(const math::Mat4& transform) { m_transform = transform; }
  const math::Mat4& GetTransform() const { return m_transform; }
  // Queues the texture's source rectangle (null: the whole texture; clamped
  // to the texture) as a quad whose corners are the rectangle's size, moved
  // so that centre (null: its top-left corner) lands on position (null: the
  // origin), then through the transform. The texels are multiplied by the
  // colour (0xAARRGGBB). A null texture draws the quad in the plain colour.
  // False outside Begin/End.
  bool Draw(const Texture* texture, const Rect* source, const math::Vec3* centre, const math::Vec3* position,
            uint32_t argb);
  // Draws what is queued now.
  void Flush();
  void End();

  // Sprites queued since the last flush (for tests).
  size_t QueuedSprites() const { return m_vertices.size() / 6; }

 private:
  struct Vertex {
    float x, y, z;
    uint32_t argb;
    float u, v;
  };
  SpriteBatch(std::shared_ptr<DeviceLink> link, std::unique_ptr<ShaderProgram> program,
              std::unique_ptr<Texture> white);
  Device* LiveDevice() const;
  void OnTextureDestroyed(const Texture& texture) override;

  std::shared_ptr<DeviceLink> m_link;
  std::unique_ptr<ShaderProgram> m_program;
  std::unique_ptr<Texture> m_white;
  math::Mat4 m_transform;
  bool m_begun = false;
  uint32_t m_flags = 0;
  RenderStates m_savedStates;
  const Texture* m_queuedTexture = nullptr;
  std::vector<Vertex> m_vertices;
};

}  // namespace platform::gfx
