/*
 * Draws many copies of a small mesh with one call. FromParent builds a mesh that repeats the
 * parent kCopies times, each vertex carrying its copy's number; AddInstance queues a matrix and a
 * colour under that number, and Flush sends both arrays to the effect and draws. A full queue
 * flushes itself, but a partly filled one needs a Flush from the caller while the effect is begun.
 */
#include "graphics/InstanceBatch.h"

#include "graphics/MeshStorage.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/VertexFormats.h"

#include <algorithm>
#include <vector>

using platform::gfx::IndexSet;

namespace {

// Keeps the faces and vertices of the whole batch within 65535: 1310 times 50 copies is 65500.
constexpr uint32_t kMaxParentCount = 65535 / InstanceBatch::kCopies;  // 1310

}  // namespace

InstanceBatch::InstanceBatch(std::unique_ptr<platform::gfx::Mesh> mesh, EffectSource effect)
    : m_mesh(std::move(mesh)), m_effect(std::move(effect)) {
  m_colors.fill(platform::math::Vec4(1.0f));
}

InstanceBatch::~InstanceBatch() = default;

std::unique_ptr<InstanceBatch> InstanceBatch::FromParent(platform::gfx::Device& device, const StdMeshStorage& parent,
                                                         EffectSource effect) {
  if (!parent.mesh || !parent.mesh->HasDevice()) return nullptr;
  const platform::gfx::Mesh& source = *parent.mesh;
  // The vertices are read and written as InstancingVertex below, so another layout would be
  // misread.
  if (source.Layout() != platform::gfx::InstancingVertexLayout()) return nullptr;
  const uint32_t F = source.FaceCount(), V = source.VertexCount();
  if (F == 0 || V == 0 || F > kMaxParentCount || V > kMaxParentCount) return nullptr;

  auto mesh = platform::gfx::Mesh::Create(device, source.Layout(), kCopies * F, kCopies * V);
  if (!mesh) return nullptr;
  mesh->EnableSecondIndices();
  auto vertices = mesh->LockVerticesAs<platform::gfx::InstancingVertex>();
  auto parentVertices = source.VerticesAs<platform::gfx::InstancingVertex>();
  const uint32_t indexCount = 3 * F, batchVertices = kCopies * V;
  std::vector<uint32_t> own(kCopies * indexCount), linked(kCopies * indexCount);
  for (uint32_t k = 0; k < kCopies; ++k) {
    for (uint32_t v = 0; v < V; ++v) {
      vertices[k * V + v] = parentVertices[v];
      vertices[k * V + v].copyIndex = static_cast<float>(k);
    }
    // Linked triangles step through the vertices by index count instead of vertex count, so they
    // run across copies. With 4 vertices and 6 indices, copy 1 has offset 6: its index 0 is vertex
    // 6, still in copy 1, and its index 2 is vertex 8, in copy 2. The modulo wraps the end round
    // to the first copies.
    const uint32_t linkedOffset = (k * indexCount) % batchVertices;
    for (uint32_t j = 0; j < indexCount; ++j) {
      const uint32_t index = source.IndexAt(j);
      own[k * indexCount + j] = index + k * V;
      linked[k * indexCount + j] = (index + linkedOffset) % batchVertices;
    }
  }
  if (!mesh->SetIndices(0, own.data(), static_cast<uint32_t>(own.size())) ||
      !mesh->SetIndices(0, linked.data(), static_cast<uint32_t>(linked.size()), IndexSet::Second)) {
    return nullptr;
  }
  return std::make_unique<InstanceBatch>(std::move(mesh), std::move(effect));
}

uint32_t InstanceBatch::FacesPerCopy() const { return m_mesh->FaceCount() / kCopies; }
uint32_t InstanceBatch::VerticesPerCopy() const { return m_mesh->VertexCount() / kCopies; }

void InstanceBatch::AddInstance(const platform::math::Mat4& world, const platform::math::Vec4& color) {
  m_matrices[m_count] = world;
  m_colors[m_count] = color;
  // Flushing at the last slot keeps m_count a valid position for the next instance.
  if (++m_count == kCopies) Flush();
}

void InstanceBatch::SetLinkedIndices(bool linked) {
  if (linked == m_useLinked) return;
  // The queued instances were added for the old index set, and Flush reads the flag when it draws,
  // so they go out before it changes.
  Flush();
  m_useLinked = linked;
}

void InstanceBatch::Flush() {
  if (m_count == 0) return;
  platform::gfx::Effect* effect = m_effect ? m_effect() : nullptr;
  if (effect && effect->IsBegun()) {
    // Copies past the queue keep the last instance's place, so the linked
    // triangles that reach into them end on a queued instance rather than on
    // whatever an earlier flush left there.
    for (uint32_t k = m_count; k < kCopies; ++k) {
      m_matrices[k] = m_matrices[m_count - 1];
      m_colors[k] = m_colors[m_count - 1];
    }
    effect->SetMatrixArray("g_InstanceMatrix", m_matrices.data(), kCopies);
    effect->SetVectorArray("g_InstanceColor", m_colors.data(), kCopies);
    effect->CommitChanges();
    if (effect->BeginPass(0)) {
      // Draws only the faces of the queued copies: 3 instances of 2 faces each draw 6 faces.
      m_mesh->DrawFaces(0, m_count * FacesPerCopy(), m_useLinked ? IndexSet::Second : IndexSet::Primary);
      effect->EndPass();
    }
  }
  // Emptied even when nothing could be drawn; otherwise a full queue would make the next
  // AddInstance write past the arrays.
  m_count = 0;
}
