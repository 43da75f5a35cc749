#pragma once

#include "platform/math/Types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform::gfx {
class Device;
class Effect;
class Mesh;
}

class StdMeshStorage;

// Up to 50 copies of a parent mesh drawn with one indexed draw: the batch
// mesh holds 50 copies of the parent's vertices, copy k's tagged with k in
// TEXCOORD 1, and the "batching" effect places and colours each copy from
// g_InstanceMatrix[k] and g_InstanceColor[k].
//
// The mesh's second index list is the linked list: each copy's corners are
// shifted by (k x 3F) modulo the batch's vertices, so its triangles reach
// into other copies and draw shapes stretched between instances.
class InstanceBatch {
 public:
  static constexpr uint32_t kCopies = 50;
  // The effect a flush draws with (begun by the caller), or null to skip.
  using EffectSource = std::function<platform::gfx::Effect*()>;

  InstanceBatch(std::unique_ptr<platform::gfx::Mesh> mesh, EffectSource effect);
  ~InstanceBatch();

  // Null when the parent can't be copied 50 times: no mesh, not in the
  // instancing vertex layout, or more than 1310 faces or vertices (the
  // batch's 16-bit counts).
  static std::unique_ptr<InstanceBatch> FromParent(platform::gfx::Device& device, const StdMeshStorage& parent,
                                                   EffectSource effect);

  // Queues one instance; the 50th draws the batch at once.
  void AddInstance(const platform::math::Mat4& world, const platform::math::Vec4& color);
  // Switching draws what is queued first, with the old indices.
  void SetLinkedIndices(bool linked);
  bool UsesLinkedIndices() const { return m_useLinked; }
  // Draws the queued instances and empties the queue.
  void Flush();

  uint32_t QueuedCount() const { return m_count; }
  const platform::gfx::Mesh& Mesh() const { return *m_mesh; }
  uint32_t FacesPerCopy() const;
  uint32_t VerticesPerCopy() const;

 private:
  std::unique_ptr<platform::gfx::Mesh> m_mesh;
  EffectSource m_effect;
  std::array<platform::math::Mat4, kCopies> m_matrices;
  std::array<platform::math::Vec4, kCopies> m_colors;
  uint32_t m_count = 0;
  bool m_useLinked = false;
};
