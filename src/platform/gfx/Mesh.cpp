/*
 * Keeps a mesh's vertices, indices and face ids in CPU arrays and mirrors the first two into
 * device buffers on demand. The Lock methods set dirty flags; a draw goes through Bind, which
 * calls Upload to check changed indices, send changed arrays and clear the flags, and then binds
 * the buffers. The attribute table is derived lazily from face ids and primary indices unless the
 * caller supplied one. Sizes are fixed at creation, which lets the later range checks and 32-bit
 * casts rely on the limits tested in Create.
 */
#include "platform/gfx/Mesh.h"

#include "platform/gfx/Device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform::gfx {
namespace {

// Keeps byte sizes and index counts well inside uint32_t, so the narrowing casts in the sync
// functions lose nothing.
constexpr uint64_t kMaxMeshBytes = uint64_t{1} << 30;

template <typename T>
std::span<T> View(std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<T*>(bytes.data()), bytes.size() / sizeof(T)};
}
template <typename T>
std::span<const T> View(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const T*>(bytes.data()), bytes.size() / sizeof(T)};
}

// Makes the device buffer on first use and sends the CPU copy when it changed.
bool SyncVertices(Device& device, std::unique_ptr<VertexBuffer>& buffer, const std::vector<uint8_t>& bytes,
                  bool& dirty) {
  // A buffer that has lost its device is remade from the full CPU copy, so no separate update is
  // needed and the flag is cleared. If creation fails the flag stays set.
  if (!buffer || !buffer->HasDevice()) {
    buffer = device.CreateVertexBuffer(static_cast<uint32_t>(bytes.size()), bytes.data(), BufferUsage::Static);
    dirty = !buffer;
    return buffer != nullptr;
  }
  if (dirty && !buffer->Update(0, static_cast<uint32_t>(bytes.size()), bytes.data())) return false;
  dirty = false;
  return true;
}

bool SyncIndices(Device& device, std::unique_ptr<IndexBuffer>& buffer, IndexFormat format,
                 const std::vector<uint8_t>& bytes, bool& dirty) {
  uint32_t count = static_cast<uint32_t>(bytes.size() / IndexSize(format));
  if (!buffer || !buffer->HasDevice()) {
    buffer = device.CreateIndexBuffer(format, count, bytes.data(), BufferUsage::Static);
    dirty = !buffer;
    return buffer != nullptr;
  }
  // A failed update returns with dirty still set, so the next upload tries again.
  if (dirty && !buffer->Update(0, count, bytes.data())) return false;
  dirty = false;
  return true;
}

// Only usage index 0 with at least three floats counts; found tells a real offset of 0 from no
// position at all.
uint32_t PositionOffset(const VertexLayout& layout, bool& found) {
  for (const VertexElement& e : layout.elements) {
    if (e.semantic == VertexSemantic::Position && e.usageIndex == 0 &&
        (e.type == VertexElementType::Float3 || e.type == VertexElementType::Float4)) {
      found = true;
      return e.offset;
    }
  }
  found = false;
  return 0;
}

}  // namespace

std::unique_ptr<Mesh> Mesh::Create(Device& device, const VertexLayout& layout, uint32_t faceCount,
                                   uint32_t vertexCount, IndexFormat format) {
  if (!layout.IsValid() || faceCount == 0 || vertexCount == 0) return nullptr;
  if (format != IndexFormat::Index16 && format != IndexFormat::Index32) return nullptr;
  // 65536 vertices are numbered 0..65535, just what 16 bits can name.
  if (format == IndexFormat::Index16 && vertexCount > 65536) return nullptr;
  // Widened to 64 bits first, or the product could wrap and pass the limit.
  if (uint64_t{vertexCount} * layout.stride > kMaxMeshBytes) return nullptr;
  if (uint64_t{faceCount} * 3 * IndexSize(format) > kMaxMeshBytes) return nullptr;
  return std::unique_ptr<Mesh>(new Mesh(device.SharedLink(), layout, faceCount, vertexCount, format));
}

Mesh::Mesh(std::shared_ptr<DeviceLink> link, const VertexLayout& layout, uint32_t faceCount, uint32_t vertexCount,
           IndexFormat format)
    : m_link(std::move(link)),
      m_layout(layout),
      m_faceCount(faceCount),
      m_vertexCount(vertexCount),
      m_format(format),
      m_vertices(size_t(vertexCount) * layout.stride, 0),
      m_primary(size_t(faceCount) * 3 * IndexSize(format), 0),
      m_faceAttributes(faceCount, 0) {}

Mesh::~Mesh() = default;

Device* Mesh::LiveDevice() const { return m_link ? m_link->device : nullptr; }
bool Mesh::HasDevice() const { return LiveDevice() != nullptr; }

// The flag is set when the span is handed out, not when it is written. Writes through a span kept
// past the next upload aren't sent until the vertices are locked again.
std::span<uint8_t> Mesh::LockVertices() {
  m_verticesDirty = true;
  return m_vertices;
}

std::vector<uint8_t>& Mesh::IndexBytes(IndexSet set) { return set == IndexSet::Second ? m_second : m_primary; }
const std::vector<uint8_t>& Mesh::IndexBytes(IndexSet set) const {
  return set == IndexSet::Second ? m_second : m_primary;
}

std::span<const uint16_t> Mesh::Indices16(IndexSet set) const {
  if (m_format != IndexFormat::Index16) return {};
  return View<uint16_t>(IndexBytes(set));
}

std::span<const uint32_t> Mesh::Indices32(IndexSet set) const {
  if (m_format != IndexFormat::Index32) return {};
  return View<uint32_t>(IndexBytes(set));
}

std::span<uint16_t> Mesh::LockIndices16(IndexSet set) {
  if (m_format != IndexFormat::Index16) return {};
  (set == IndexSet::Second ? m_secondDirty : m_primaryDirty) = true;
  // A derived table's vertex ranges come from the primary indices, so they go stale here. A table
  // given by the caller is kept, and the second list never affects the table.
  if (set == IndexSet::Primary && !m_tableGiven) m_tableDirty = true;
  return View<uint16_t>(IndexBytes(set));
}

std::span<uint32_t> Mesh::LockIndices32(IndexSet set) {
  if (m_format != IndexFormat::Index32) return {};
  (set == IndexSet::Second ? m_secondDirty : m_primaryDirty) = true;
  if (set == IndexSet::Primary && !m_tableGiven) m_tableDirty = true;
  return View<uint32_t>(IndexBytes(set));
}

uint32_t Mesh::IndexAt(uint32_t i, IndexSet set) const {
  const std::vector<uint8_t>& bytes = IndexBytes(set);
  if (m_format == IndexFormat::Index16) {
    std::span<const uint16_t> view = View<uint16_t>(bytes);
    return i < view.size() ? view[i] : 0;
  }
  std::span<const uint32_t> view = View<uint32_t>(bytes);
  return i < view.size() ? view[i] : 0;
}

bool Mesh::SetIndices(uint32_t first, const uint32_t* values, uint32_t count, IndexSet set) {
  if (!values || IndexBytes(set).empty()) return false;
  // Compared by subtraction because first + count could wrap; the first test keeps the subtraction
  // from going below 0.
  if (first > IndexCount() || count > IndexCount() - first) return false;
  uint32_t limit = m_format == IndexFormat::Index16 ? 0xFFFF : std::numeric_limits<uint32_t>::max();
  // The values are all checked before the first write, so a refusal leaves the list unchanged.
  if (std::any_of(values, values + count, [&](uint32_t v) { return v > limit; })) return false;
  if (m_format == IndexFormat::Index16) {
    std::span<uint16_t> view = LockIndices16(set);
    for (uint32_t i = 0; i < count; ++i) view[first + i] = static_cast<uint16_t>(values[i]);
  } else {
    std::span<uint32_t> view = LockIndices32(set);
    std::copy(values, values + count, view.begin() + first);
  }
  return true;
}

void Mesh::EnableSecondIndices() {
  // A repeated call keeps the indices already written.
  if (!m_second.empty()) return;
  m_second.assign(m_primary.size(), 0);
  m_secondDirty = true;
}

std::span<uint32_t> Mesh::LockFaceAttributes() {
  // Handing out the ids for writing discards a table from SetAttributeTable; the next
  // AttributeTable call derives a new one.
  m_tableGiven = false;
  m_tableDirty = true;
  return m_faceAttributes;
}

bool Mesh::SetAttributeTable(const std::vector<AttributeRange>& table) {
  // Checked in a pass of its own so that a bad range late in the table can't leave the ids half
  // written.
  for (const AttributeRange& r : table) {
    if (r.faceStart > m_faceCount || r.faceCount > m_faceCount - r.faceStart) return false;
    if (r.vertexStart > m_vertexCount || r.vertexCount > m_vertexCount - r.vertexStart) return false;
  }
  for (const AttributeRange& r : table) {
    // Faces in no range keep their old id; where ranges overlap, the later one sets the id.
    std::fill_n(m_faceAttributes.begin() + r.faceStart, r.faceCount, r.attributeId);
  }
  m_table = table;
  m_tableGiven = true;
  m_tableDirty = false;
  return true;
}

const std::vector<AttributeRange>& Mesh::AttributeTable() const {
  if (m_tableDirty) RebuildAttributeTable();
  return m_table;
}

// Each run of equal ids becomes a range, so an id can occur more than once: ids 0, 0, 1, 0 give
// three ranges, two of them for id 0. Const because AttributeTable calls it on demand; it changes
// only the mutable cache.
void Mesh::RebuildAttributeTable() const {
  m_table.clear();
  for (uint32_t face = 0; face < m_faceCount;) {
    uint32_t id = m_faceAttributes[face];
    uint32_t end = face;
    uint32_t low = std::numeric_limits<uint32_t>::max(), high = 0;
    for (; end < m_faceCount && m_faceAttributes[end] == id; ++end) {
      for (uint32_t k = 0; k < 3; ++k) {
        // An index beyond the mesh is clamped to the last vertex, which keeps the range within
        // what SetAttributeTable would accept.
        uint32_t v = std::min(IndexAt(end * 3 + k), m_vertexCount - 1);
        low = std::min(low, v);
        high = std::max(high, v);
      }
    }
    // Both ends count: a face with indices 4, 5 and 7 gives vertexStart 4 and vertexCount 4.
    m_table.push_back({id, face, end - face, low, high - low + 1});
    face = end;
  }
  m_tableDirty = false;
}

bool Mesh::IndicesInside(IndexSet set) const {
  if (m_format == IndexFormat::Index16) {
    std::span<const uint16_t> view = Indices16(set);
    return std::all_of(view.begin(), view.end(), [&](uint16_t i) { return i < m_vertexCount; });
  }
  std::span<const uint32_t> view = Indices32(set);
  return std::all_of(view.begin(), view.end(), [&](uint32_t i) { return i < m_vertexCount; });
}

bool Mesh::Upload() {
  Device* device = LiveDevice();
  if (!device) return false;
  // Indices beyond the vertices would have the device read past its buffer.
  if (m_primaryDirty) m_primaryInside = IndicesInside(IndexSet::Primary);
  // These checks must come before the sync calls, which clear the flags they depend on. The result
  // is kept, so unchanged indices aren't scanned at every draw.
  if (m_secondDirty && !m_second.empty()) m_secondInside = IndicesInside(IndexSet::Second);
  if (!SyncVertices(*device, m_vertexBuffer, m_vertices, m_verticesDirty)) return false;
  if (!SyncIndices(*device, m_primaryBuffer, m_format, m_primary, m_primaryDirty)) return false;
  if (!m_second.empty() && !SyncIndices(*device, m_secondBuffer, m_format, m_second, m_secondDirty)) return false;
  return true;
}

bool Mesh::Bind(IndexSet set) {
  if (set == IndexSet::Second && m_second.empty()) return false;
  if (!Upload()) return false;
  // Upload succeeds even with indices out of range; the draw is refused here.
  if (!(set == IndexSet::Second ? m_secondInside : m_primaryInside)) return false;
  Device* device = LiveDevice();
  device->SetVertexLayout(m_layout);
  device->SetVertexBuffer(m_vertexBuffer.get(), 0);
  device->SetIndexBuffer(set == IndexSet::Second ? m_secondBuffer.get() : m_primaryBuffer.get());
  return true;
}

bool Mesh::DrawSubset(uint32_t attributeId, IndexSet set) {
  const std::vector<AttributeRange>& table = AttributeTable();
  // Looked up before binding, so an id without faces costs no upload and the result only tells
  // whether a device is there.
  bool any = std::any_of(table.begin(), table.end(), [&](const AttributeRange& r) {
    return r.attributeId == attributeId && r.faceCount > 0;
  });
  if (!any) return HasDevice();
  if (!Bind(set)) return false;
  bool ok = true;
  for (const AttributeRange& r : table) {
    if (r.attributeId != attributeId || r.faceCount == 0) continue;
    // The draw stands to the left of && so that one failed range doesn't stop the rest.
    ok = LiveDevice()->DrawIndexed(PrimitiveType::TriangleList, 0, r.faceStart * 3, r.faceCount) && ok;
  }
  return ok;
}

bool Mesh::DrawFaces(uint32_t firstFace, uint32_t faceCount, IndexSet set) {
  if (firstFace > m_faceCount || faceCount > m_faceCount - firstFace) return false;
  if (!Bind(set)) return false;
  return LiveDevice()->DrawIndexed(PrimitiveType::TriangleList, 0, firstFace * 3, faceCount);
}

bool Mesh::ComputeBoundingSphere(math::Vec3& centre, float& radius) const {
  bool found = false;
  uint32_t offset = PositionOffset(m_layout, found);
  if (!found) {
    centre = math::Vec3(0.0f);
    radius = 0.0f;
    return false;
  }
  // Qualified with gfx:: because the member of the same name hides the free function.
  return gfx::ComputeBoundingSphere(m_vertices.data() + offset, m_vertexCount, Stride(), centre, radius);
}

// Takes two passes, one for the mean and one for the farthest distance. The sphere need not be the
// smallest: points at x = 0, 0 and 3 give centre 1 and radius 2, where 1.5 would do.
bool ComputeBoundingSphere(const void* firstPosition, uint32_t count, uint32_t stride, math::Vec3& centre,
                           float& radius) {
  centre = math::Vec3(0.0f);
  radius = 0.0f;
  if (!firstPosition || count == 0 || stride < 12) return false;
  const auto* bytes = static_cast<const uint8_t*>(firstPosition);
  auto position = [&](uint32_t i) {
    math::Vec3 p;
    // Copied bytewise because the stride and start needn't be aligned for floats.
    std::memcpy(&p, bytes + size_t(i) * stride, sizeof(p));
    return p;
  };
  // Summed in double so that a large mesh's centre doesn't drift.
  double sx = 0, sy = 0, sz = 0;
  for (uint32_t i = 0; i < count; ++i) {
    math::Vec3 p = position(i);
    sx += p.x;
    sy += p.y;
    sz += p.z;
  }
  centre = math::Vec3(float(sx / count), float(sy / count), float(sz / count));
  float largest = 0.0f;
  for (uint32_t i = 0; i < count; ++i) {
    math::Vec3 d = position(i) - centre;
    // Squared distances are compared, leaving a single square root for the end.
    largest = std::max(largest, d.x * d.x + d.y * d.y + d.z * d.z);
  }
  radius = std::sqrt(largest);
  // Infinite or NaN positions end up here as false, with the computed values left in centre and
  // radius.
  return std::isfinite(radius) && std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z);
}

}  // namespace platform::gfx
