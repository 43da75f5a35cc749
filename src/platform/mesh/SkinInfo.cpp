/*
 * Gathers bone weights per vertex and splits a skinned mesh into draw subsets that each fit a bone
 * palette. The SkinInfo constructor turns the per-bone vertex lists into per-vertex influences,
 * which the conversion then reads. ConvertToIndexedBlendedMesh checks its input and runs a
 * CombinationBuilder in two steps: Build sorts faces into parts, then MakeMesh lays the parts one
 * after another into a single mesh. MakeMesh needs the finished parts, because the mesh is created
 * with their total sizes.
 */
#include "platform/mesh/SkinInfo.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/VertexFormats.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace platform::mesh {
namespace {

using gfx::LoadError;
using gfx::LoadResult;

constexpr uint32_t kMaxPalette = 256;  // palette indices are bytes

// Adds a weight to a vertex: past four bones the lightest gives way.
void AddInfluence(VertexInfluences& v, uint32_t bone, float weight) {
  // A bone listed twice for a vertex adds up instead of taking a second place: 0.2 and then 0.3
  // give 0.5.
  for (uint32_t i = 0; i < v.count; ++i) {
    if (v.bones[i] == bone) {
      v.weights[i] += weight;
      return;
    }
  }
  if (v.count < kMaxVertexInfluences) {
    v.bones[v.count] = bone;
    v.weights[v.count++] = weight;
    return;
  }
  // With 0.4, 0.3, 0.2 and 0.1 held, a new 0.15 replaces the 0.1, while a new 0.05 is dropped. On
  // a tie the bone already held stays.
  uint32_t lightest = static_cast<uint32_t>(std::min_element(v.weights, v.weights + v.count) - v.weights);
  if (v.weights[lightest] < weight) {
    v.bones[lightest] = bone;
    v.weights[lightest] = weight;
  }
}

// Heaviest first, weights adding up to 1; no bone at all: bone 0 alone.
void Finish(VertexInfluences& v) {
  float total = 0.0f;
  for (uint32_t i = 0; i < v.count; ++i) total += v.weights[i];
  // Written as !(total > 0) so that a NaN total is caught too. Finite weights can still add up to
  // infinity, and dividing by that would leave only zeros.
  if (v.count == 0 || !(total > 0.0f) || !std::isfinite(total)) {
    v = VertexInfluences{};
    v.count = 1;
    v.weights[0] = 1.0f;
    return;
  }
  // Weights 0.6 and 0.2 become 0.75 and 0.25.
  for (uint32_t i = 0; i < v.count; ++i) v.weights[i] /= total;
  for (uint32_t i = 1; i < v.count; ++i) {  // a few entries: insertion sort
    for (uint32_t j = i; j > 0 && v.weights[j] > v.weights[j - 1]; --j) {
      std::swap(v.weights[j], v.weights[j - 1]);
      std::swap(v.bones[j], v.bones[j - 1]);
    }
  }
}

// The combinations of one conversion being built: per combination its
// palette, the source faces it draws and its copies of source vertices.
class CombinationBuilder {
 public:
  CombinationBuilder(const XMeshGeometry& source, const SkinInfo& skin, uint32_t paletteSize)
      : m_source(source), m_skin(skin), m_paletteSize(paletteSize) {}

  // Only the last part takes faces, so face order is kept and a material that comes back starts a
  // new combination: attributes 0, 0, 1, 0 give at least three.
  LoadResult Build() {
    uint32_t faces = static_cast<uint32_t>(m_source.faceAttributes.size());
    for (uint32_t f = 0; f < faces; ++f) {
      uint32_t attribute = m_source.faceAttributes[f];
      std::vector<uint32_t> bones = FaceBones(f);
      // Such a face would not fit an empty combination either, so starting a new one can't help.
      // AddFace relies on this check to stay inside boneIds.
      if (bones.size() > m_paletteSize) {
        return LoadResult::Failure(LoadError::InvalidArgument, "skin: a face has more bones than the palette");
      }
      if (m_parts.empty() || m_parts.back().combination.attributeId != attribute || !Fits(m_parts.back(), bones)) {
        StartCombination(attribute);
      }
      AddFace(m_parts.back(), f, bones);
    }
    return LoadResult::Success();
  }

  LoadResult MakeMesh(gfx::Device& device, IndexedBlendedMesh& out) {
    uint32_t vertexCount = 0, faceCount = 0;
    // The first pass gives each part its range and adds up the totals that creating the mesh
    // needs.
    for (Part& part : m_parts) {
      part.combination.vertexStart = vertexCount;
      part.combination.vertexCount = static_cast<uint32_t>(part.vertices.size());
      part.combination.faceStart = faceCount;
      part.combination.faceCount = static_cast<uint32_t>(part.indices.size() / 3);
      vertexCount += part.combination.vertexCount;
      faceCount += part.combination.faceCount;
    }
    // 65536 vertices have indices 0 to 65535, the most that 16 bits hold.
    gfx::IndexFormat format = vertexCount <= 65536 ? gfx::IndexFormat::Index16 : gfx::IndexFormat::Index32;
    out.mesh = gfx::Mesh::Create(device, gfx::SkinnedVertexLayout(), faceCount, vertexCount, format);
    if (!out.mesh) return LoadResult::Failure(LoadError::DeviceFailed, "skin: the mesh could not be made");
    std::span<gfx::SkinnedVertex> vertices = out.mesh->LockVerticesAs<gfx::SkinnedVertex>();
    std::vector<gfx::AttributeRange> table;
    for (uint32_t g = 0; g < m_parts.size(); ++g) {
      const Part& part = m_parts[g];
      const BoneCombination& c = part.combination;
      for (uint32_t v = 0; v < c.vertexCount; ++v) vertices[c.vertexStart + v] = SkinnedCopy(part, part.vertices[v]);
      std::vector<uint32_t> indices(part.indices);
      // A part counts its copies from 0. With vertexStart 100, its index 2 becomes 102 in the
      // mesh.
      for (uint32_t& index : indices) index += c.vertexStart;
      if (!indices.empty() && !out.mesh->SetIndices(c.faceStart * 3, indices.data(), uint32_t(indices.size()))) {
        return LoadResult::Failure(LoadError::InvalidArgument, "skin: index beyond the vertices");
      }
      // The subset id is the combination's number g, not the material: two combinations may share
      // a material, which stays in attributeId.
      table.push_back({g, c.faceStart, c.faceCount, c.vertexStart, c.vertexCount});
      out.combinations.push_back(c);
    }
    if (!out.mesh->SetAttributeTable(table)) {
      return LoadResult::Failure(LoadError::InvalidArgument, "skin: subsets outside the mesh");
    }
    return LoadResult::Success();
  }

 private:
  // A combination under construction. copies and vertices are inverse to each other:
  // copies[vertices[i]] is i.
  struct Part {
    BoneCombination combination;
    std::unordered_map<uint32_t, uint8_t> slots;      // bone -> palette entry
    std::unordered_map<uint32_t, uint32_t> copies;    // source vertex -> its copy
    std::vector<uint32_t> vertices;                   // copy -> source vertex
    std::vector<uint32_t> indices;                    // three copies per face
  };

  // The distinct bones of the three corners, at most 12 with four per vertex, which is few enough
  // for a linear search.
  std::vector<uint32_t> FaceBones(uint32_t face) const {
    std::vector<uint32_t> bones;
    for (int k = 0; k < 3; ++k) {
      const VertexInfluences& v = m_skin.Influences(m_source.indices[face * 3 + k]);
      for (uint32_t i = 0; i < v.count; ++i) {
        if (std::find(bones.begin(), bones.end(), v.bones[i]) == bones.end()) bones.push_back(v.bones[i]);
      }
    }
    return bones;
  }

  // Counts only bones the part lacks. With a palette of 4 and bones 1, 2, 3 held, a face with 2,
  // 3, 5 adds one and fits; one with 3, 5, 6 adds two and doesn't.
  bool Fits(const Part& part, const std::vector<uint32_t>& bones) const {
    size_t added = 0;
    for (uint32_t bone : bones) added += part.slots.count(bone) == 0 ? 1 : 0;
    return part.slots.size() + added <= m_paletteSize;
  }

  void StartCombination(uint32_t attribute) {
    Part part;
    part.combination.attributeId = attribute;
    part.combination.boneIds.assign(m_paletteSize, kNoBone);
    m_parts.push_back(std::move(part));
  }

  void AddFace(Part& part, uint32_t face, const std::vector<uint32_t>& bones) {
    for (uint32_t bone : bones) {
      // The size before the insertion is the next free entry, so entries fill up from 0 without
      // gaps. It stays below 256 because the palette is no larger.
      auto [slot, added] = part.slots.try_emplace(bone, static_cast<uint8_t>(part.slots.size()));
      if (added) part.combination.boneIds[slot->second] = bone;
    }
    for (int k = 0; k < 3; ++k) {
      uint32_t vertex = m_source.indices[face * 3 + k];
      // Corners shared by faces of this part reuse one copy; the same source vertex in another
      // part gets a copy there.
      auto [copy, added] = part.copies.try_emplace(vertex, static_cast<uint32_t>(part.vertices.size()));
      if (added) part.vertices.push_back(vertex);
      part.indices.push_back(copy->second);
    }
  }

  // The weights of all but the last bone are stored; the last takes the rest.
  // Unused bones point at entry 0 with weight 0.
  gfx::SkinnedVertex SkinnedCopy(const Part& part, uint32_t vertex) const {
    const gfx::StaticVertex& s = m_source.vertices[vertex];
    const VertexInfluences& v = m_skin.Influences(vertex);
    gfx::SkinnedVertex out{s.position, {0.0f, 0.0f, 0.0f}, {0, 0, 0, 0}, s.normal, s.uv};
    for (uint32_t i = 0; i < v.count; ++i) {
      // at() finds the bone because AddFace gave entries to all bones of a face before copying its
      // corners.
      out.bones[i] = part.slots.at(v.bones[i]);
      // Four weights of 0.4, 0.3, 0.2, 0.1 store the first three, and the fourth is 1 minus their
      // sum. Two weights of 0.75 and 0.25 are both stored, which leaves 0 for the rest.
      if (i < 3) out.weights[i] = v.weights[i];
    }
    return out;
  }

  // Held by reference: the source and the skin must outlive the builder.
  const XMeshGeometry& m_source;
  const SkinInfo& m_skin;
  uint32_t m_paletteSize;
  std::vector<Part> m_parts;
};

}  // namespace

SkinInfo::SkinInfo(uint32_t vertexCount, const std::vector<XBone>& bones) : m_influences(vertexCount) {
  for (uint32_t b = 0; b < bones.size(); ++b) {
    const XBone& bone = bones[b];
    m_names.push_back(bone.name);
    m_offsets.push_back(bone.offset);
    // Entries past the shorter of the two lists have no partner and are ignored.
    for (size_t i = 0; i < bone.vertices.size() && i < bone.weights.size(); ++i) {
      float weight = bone.weights[i];
      if (bone.vertices[i] < vertexCount && weight > 0.0f && std::isfinite(weight)) {
        AddInfluence(m_influences[bone.vertices[i]], b, weight);
      }
    }
  }
  // Without bones there is no bone 0 for Finish to fall back on, so the influences stay empty and
  // the maximum stays 0.
  if (m_names.empty()) return;
  for (VertexInfluences& v : m_influences) {
    Finish(v);
    m_maxInfluences = std::max(m_maxInfluences, v.count);
  }
}

LoadResult ConvertToIndexedBlendedMesh(gfx::Device& device, const XMeshGeometry& source, const SkinInfo& skin,
                                       uint32_t paletteSize, IndexedBlendedMesh& out) {
  out = IndexedBlendedMesh{};
  if (skin.NumBones() == 0 || skin.VertexCount() != source.vertices.size() || paletteSize == 0 ||
      paletteSize > kMaxPalette || source.indices.size() != source.faceAttributes.size() * 3 ||
      source.indices.empty()) {
    return LoadResult::Failure(LoadError::InvalidArgument, "skin: nothing to convert for that palette");
  }
  // The builder uses these indices to read influences and vertices without checking them again.
  for (uint32_t index : source.indices) {
    if (index >= source.vertices.size()) return LoadResult::Failure(LoadError::InvalidArgument, "skin: bad index");
  }
  CombinationBuilder builder(source, skin, paletteSize);
  LoadResult result = builder.Build();
  if (result) result = builder.MakeMesh(device, out);
  if (!result) {
    // MakeMesh may have filled the mesh and some combinations before it failed; the caller gets
    // none of them.
    out = IndexedBlendedMesh{};
    return result;
  }
  out.influenceCount = skin.MaxVertexInfluences();
  return result;
}

}  // namespace platform::mesh
