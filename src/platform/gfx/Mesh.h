#pragma once

#include "platform/gfx/Resources.h"
#include "platform/gfx/Types.h"
#include "platform/math/Types.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform::gfx {

class Device;

// One subset's part of a mesh: faces [faceStart, faceStart + faceCount) carry
// the attribute id, and their indices name vertices inside
// [vertexStart, vertexStart + vertexCount).
struct AttributeRange {
  uint32_t attributeId = 0;
  uint32_t faceStart = 0;
  uint32_t faceCount = 0;
  uint32_t vertexStart = 0;
  uint32_t vertexCount = 0;
  bool operator==(const AttributeRange&) const = default;
};

// A surface's colours (r, g, b, a in 0..1), specular power and texture file
// name as the mesh file gives them; textureFile is empty when the file names
// none. One per subset of a loaded mesh.
struct Material {
  math::Vec4 diffuse{1.0f, 1.0f, 1.0f, 1.0f};
  math::Vec4 ambient{0.0f, 0.0f, 0.0f, 1.0f};
  math::Vec4 specular{0.0f, 0.0f, 0.0f, 1.0f};
  math::Vec4 emissive{0.0f, 0.0f, 0.0f, 1.0f};
  float power = 0.0f;
  std::string textureFile;
  bool operator==(const Material&) const = default;
};

// Which of a mesh's two index lists a draw reads.
enum class IndexSet : int32_t { Primary, Second };

// A triangle-list mesh: vertices in one layout, three indices per face, an
// attribute id per face and the attribute table that groups faces into
// subsets. The mesh keeps CPU copies of everything; Lock* hands them out for
// writing and marks them changed, and the next draw uploads what changed.
//
// A mesh may have a second index list of the same length (EnableSecondIndices)
// over the same vertices, drawn instead of the first with IndexSet::Second.
//
// Draws bind the mesh's layout, vertex and index buffers on its device and
// draw with the shader program already bound (an effect's pass): the caller
// has called Effect::BeginPass. A mesh whose device has gone draws nothing.
class Mesh {
 public:
  // Null when the layout is invalid, a count is 0, or the indices can't name
  // every vertex (16-bit indices: at most 65536 vertices) or don't fit.
  static std::unique_ptr<Mesh> Create(Device& device, const VertexLayout& layout, uint32_t faceCount,
                                      uint32_t vertexCount, IndexFormat format = IndexFormat::Index16);
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  const VertexLayout& Layout() const { return m_layout; }
  uint32_t Stride() const { return m_layout.stride; }
  uint32_t VertexCount() const { return m_vertexCount; }
  uint32_t FaceCount() const { return m_faceCount; }
  uint32_t IndexCount() const { return m_faceCount * 3; }
  IndexFormat Format() const { return m_format; }
  bool HasDevice() const;

  // ---- vertices: VertexCount() * Stride() bytes, zero at creation.
  std::span<const uint8_t> Vertices() const { return m_vertices; }
  std::span<uint8_t> LockVertices();
  // Typed views; empty when sizeof(V) is not the stride.
  template <typename V>
  std::span<V> LockVerticesAs() {
    if (sizeof(V) != Stride()) return {};
    std::span<uint8_t> bytes = LockVertices();
    return {reinterpret_cast<V*>(bytes.data()), m_vertexCount};
  }
  template <typename V>
  std::span<const V> VerticesAs() const {
    if (sizeof(V) != Stride()) return {};
    return {reinterpret_cast<const V*>(m_vertices.data()), m_vertexCount};
  }

  // ---- indices: IndexCount() of them, zero at creation. The 16-bit views
  // are empty for a 32-bit mesh and the other way round.
  std::span<const uint16_t> Indices16(IndexSet set = IndexSet::Primary) const;
  std::span<const uint32_t> Indices32(IndexSet set = IndexSet::Primary) const;
  std::span<uint16_t> LockIndices16(IndexSet set = IndexSet::Primary);
  std::span<uint32_t> LockIndices32(IndexSet set = IndexSet::Primary);
  // Index i of the list whatever its format; 0 outside it.
  uint32_t IndexAt(uint32_t i, IndexSet set = IndexSet::Primary) const;
  // Writes count indices from first, converting to the mesh's format; false
  // when the range leaves the list or a value can't be held.
  bool SetIndices(uint32_t first, const uint32_t* values, uint32_t count, IndexSet set = IndexSet::Primary);

  // The second index list (zeros when made). Its views are empty until then.
  void EnableSecondIndices();
  bool HasSecondIndices() const { return !m_second.empty(); }

  // ---- attributes: one id per face, 0 at creation. The attribute table is
  // made from them, one range per run of consecutive faces with one id,
  // unless SetAttributeTable gave one (which also writes the face ids).
  std::span<const uint32_t> FaceAttributes() const { return m_faceAttributes; }
  std::span<uint32_t> LockFaceAttributes();
  // False (nothing changed) when a range leaves the faces or vertices.
  bool SetAttributeTable(const std::vector<AttributeRange>& table);
  const std::vector<AttributeRange>& AttributeTable() const;

  // ---- drawing. False when there is nothing to draw with (no device, no
  // program bound, a buffer the device refused), and when the index list
  // drawn names a vertex beyond the mesh's (checked once after each change).
  // Every range of the attribute id (none: nothing drawn, true).
  bool DrawSubset(uint32_t attributeId, IndexSet set = IndexSet::Primary);
  // faceCount faces from firstFace, whatever their attribute ids; false when
  // they leave the mesh.
  bool DrawFaces(uint32_t firstFace, uint32_t faceCount, IndexSet set = IndexSet::Primary);
  // Uploads what changed now instead of at the next draw.
  bool Upload();

  // The bounding sphere of the vertex positions (ComputeBoundingSphere).
  bool ComputeBoundingSphere(math::Vec3& centre, float& radius) const;

 private:
  Mesh(std::shared_ptr<DeviceLink> link, const VertexLayout& layout, uint32_t faceCount, uint32_t vertexCount,
       IndexFormat format);
  Device* LiveDevice() const;
  bool Bind(IndexSet set);
  bool IndicesInside(IndexSet set) const;
  void RebuildAttributeTable() const;
  std::vector<uint8_t>& IndexBytes(IndexSet set);
  const std::vector<uint8_t>& IndexBytes(IndexSet set) const;

  std::shared_ptr<DeviceLink> m_link;
  VertexLayout m_layout;
  uint32_t m_faceCount;
  uint32_t m_vertexCount;
  IndexFormat m_format;
  std::vector<uint8_t> m_vertices;
  std::vector<uint8_t> m_primary;
  std::vector<uint8_t> m_second;
  std::vector<uint32_t> m_faceAttributes;
  mutable std::vector<AttributeRange> m_table;
  mutable bool m_tableDirty = true;
  bool m_tableGiven = false;
  bool m_verticesDirty = true;
  bool m_primaryDirty = true;
  bool m_secondDirty = true;
  bool m_primaryInside = true;  // every index names a vertex of the mesh
  bool m_secondInside = true;
  std::unique_ptr<VertexBuffer> m_vertexBuffer;
  std::unique_ptr<IndexBuffer> m_primaryBuffer;
  std::unique_ptr<IndexBuffer> m_secondBuffer;
};

// The old kit's bounding sphere: the centre is the mean of the positions, the
// radius the largest distance from it. firstPosition points at the first
// vertex's position (three floats), the others follow stride bytes apart.
// False (centre 0, radius 0) for no positions or a stride below 12.
bool ComputeBoundingSphere(const void* firstPosition, uint32_t count, uint32_t stride, math::Vec3& centre,
                           float& radius);

}  // namespace platform::gfx
