/*
 * Turns .x bytes into one merged triangle list with materials, and that list into a device mesh.
 * ReadXMesh hands the bytes to the helper process, where ServeStaticXRead runs ReadInThisProcess:
 * materials are read first, then Collector walks the node tree gathering vertices and faces, and
 * Finish writes the faces out by material. The geometry comes back serialized and is checked
 * before MakeStaticXMesh copies it to the device. The Load functions chain these steps, and a
 * failure at one step ends the chain with its LoadResult.
 */
#include "platform/mesh/StaticXMesh.h"

#include "platform/gfx/Device.h"
#include "platform/mesh/AssimpImport.h"
#include "platform/mesh/XGeometryWire.h"
#include "platform/sys/AssetPath.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <string_view>

namespace platform::mesh {
namespace {

using gfx::LoadError;
using gfx::LoadResult;

// Bounds the recursion of Walk, so a deeply nested file gives an error instead of exhausting the
// stack. The root is depth 0, so depth 256 is still accepted and 257 fails.
constexpr int kMaxNodeDepth = 256;

// The importer's X reader turns the file right-handed (z mirrored, winding
// and v flipped); these steps turn it back, so the data is the file's own.
constexpr unsigned kImportSteps = aiProcess_MakeLeftHanded | aiProcess_FlipWindingOrder | aiProcess_FlipUVs |
                                  aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_GenNormals |
                                  aiProcess_ValidateDataStructure;

// Keeps a face's material beside its corners, so that sorting moves both together; corners already
// index the merged vertex array.
struct Face {
  uint32_t attribute;
  uint32_t corners[3];
};

// Walk must succeed before Finish is called: until then the faces exist only in m_faces and the
// output has no indices.
class Collector {
 public:
  Collector(const aiScene& scene, XMeshGeometry& out) : m_scene(scene), m_out(out) {}

  LoadResult Walk(const aiNode& node, const aiMatrix4x4& parent, int depth) {
    if (depth > kMaxNodeDepth) return LoadResult::Failure(LoadError::Corrupt, ".x: frames nested too deeply");
    // Assimp's matrices act on column vectors, so the parent stands on the left and the node's own
    // transform is applied first. A mesh named by two nodes is added twice, once under each
    // transform.
    aiMatrix4x4 global = parent * node.mTransformation;
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
      if (node.mMeshes[i] >= m_scene.mNumMeshes) return LoadResult::Failure(LoadError::Corrupt, ".x: bad mesh reference");
      LoadResult result = Add(*m_scene.mMeshes[node.mMeshes[i]], global);
      if (!result) return result;
    }
    for (unsigned i = 0; i < node.mNumChildren; ++i) {
      if (!node.mChildren[i]) continue;
      LoadResult result = Walk(*node.mChildren[i], global, depth + 1);
      if (!result) return result;
    }
    return LoadResult::Success();
  }

  // Faces sorted by material, stably, into the output.
  void Finish() {
    // Stability keeps file order within a material: faces with attributes 1, 0, 1 come out as the
    // second, first, third.
    std::stable_sort(m_faces.begin(), m_faces.end(),
                     [](const Face& a, const Face& b) { return a.attribute < b.attribute; });
    m_out.indices.reserve(m_faces.size() * 3);
    m_out.faceAttributes.reserve(m_faces.size());
    for (const Face& f : m_faces) {
      m_out.indices.insert(m_out.indices.end(), f.corners, f.corners + 3);
      m_out.faceAttributes.push_back(f.attribute);
    }
  }

 private:
  LoadResult Add(const aiMesh& mesh, const aiMatrix4x4& transform) {
    if (!mesh.mVertices || mesh.mNumVertices == 0) return LoadResult::Success();
    // Tested before anything is appended, and against the merged total, so repeated uses of one
    // mesh count each time. The limit also keeps the 32-bit base below from overflowing.
    if (m_out.vertices.size() + mesh.mNumVertices > kMaxXVertices) {
      return LoadResult::Failure(LoadError::TooLarge, ".x: more than 16 million vertices");
    }
    // Normals need the inverse transpose to stay perpendicular to their faces under uneven
    // scaling; the 3x3 part leaves out the translation.
    aiMatrix3x3 normalTransform = aiMatrix3x3(transform).Inverse().Transpose();
    // Face indices count from the mesh's own first vertex, so they are shifted by what is already
    // merged: after a mesh of 100 vertices, corners 0, 1, 2 become 100, 101, 102.
    uint32_t base = static_cast<uint32_t>(m_out.vertices.size());
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
      aiVector3D p = transform * mesh.mVertices[v];
      gfx::StaticVertex vertex{{p.x, p.y, p.z}, math::Vec3(0.0f), math::Vec2(0.0f)};
      if (mesh.mNormals) {
        aiVector3D n = (normalTransform * mesh.mNormals[v]).NormalizeSafe();
        vertex.normal = {n.x, n.y, n.z};
      }
      if (mesh.mTextureCoords[0]) vertex.uv = {mesh.mTextureCoords[0][v].x, mesh.mTextureCoords[0][v].y};
      m_out.vertices.push_back(vertex);
    }
    // Clamps to the last material, so with 3 materials an index of 5 becomes 2. The materials must
    // be filled in and non-empty beforehand, or size() - 1 would wrap around.
    uint32_t attribute = std::min<uint32_t>(mesh.mMaterialIndex, static_cast<uint32_t>(m_out.materials.size() - 1));
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      const aiFace& face = mesh.mFaces[f];
      if (face.mNumIndices != 3 || !face.mIndices) continue;  // points and lines are no part of a mesh
      if (face.mIndices[0] >= mesh.mNumVertices || face.mIndices[1] >= mesh.mNumVertices ||
          face.mIndices[2] >= mesh.mNumVertices) {
        return LoadResult::Failure(LoadError::Corrupt, ".x: face index beyond the vertices");
      }
      m_faces.push_back({attribute, {base + face.mIndices[0], base + face.mIndices[1], base + face.mIndices[2]}});
    }
    return LoadResult::Success();
  }

  const aiScene& m_scene;
  XMeshGeometry& m_out;
  std::vector<Face> m_faces;
};

LoadResult ReadInThisProcess(const void* data, size_t size, XMeshGeometry& out) {
  out = XMeshGeometry{};
  if (!data || size == 0) return LoadResult::Failure(LoadError::Corrupt, ".x: no bytes");
  // The importer owns the scene, so it has to stay alive until the collector has finished.
  Assimp::Importer importer;
  LoadResult imported;
  const aiScene* scene = ImportX(importer, data, size, kImportSteps, imported);
  if (!scene) return imported;
  for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
    // A null entry still takes a slot, so that the meshes' material indices keep matching
    // positions in this list.
    out.materials.push_back(scene->mMaterials[i] ? ReadMaterial(*scene->mMaterials[i]) : gfx::Material{});
  }
  if (out.materials.empty()) {
    gfx::Material grey;
    grey.diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
    out.materials.push_back(grey);
  }
  Collector collector(*scene, out);
  LoadResult result = collector.Walk(*scene->mRootNode, aiMatrix4x4(), 0);
  if (result) collector.Finish();
  // Comes after Finish because indices is empty until then. A file with only points and lines ends
  // here.
  if (result && out.indices.empty()) result = LoadResult::Failure(LoadError::Corrupt, ".x: no triangles");
  // A walk that failed midway may have left vertices behind; the caller gets empty geometry
  // instead.
  if (!result) out = XMeshGeometry{};
  return result;
}

// ---- the isolated reader
//
// The importer's X reader dereferences null and reads out of bounds on some
// broken files (a face naming vertices of a mesh that has none, ...). It runs
// in the helper process (XReaderProcess.h): a crash there costs the helper,
// and the file is reported Corrupt. What comes back is checked like any
// other input.

// The helper's answer holds together: sizes agree and every index names a
// vertex and a material.
LoadResult CheckGeometry(const XMeshGeometry& g) { return GeometryConsistent(g) ? LoadResult::Success() : ReaderGaveUp(); }

// Shared by the serving and the asking side below, so both use the same pair of functions for the
// byte layout.
const XReaderFormat<XMeshGeometry> kFormat{&ReadInThisProcess, &WriteGeometry, &ReadGeometry, &CheckGeometry};

}  // namespace

std::string ServeStaticXRead(std::string_view file) { return ServeXRead(file, kFormat); }

LoadResult ReadXMesh(const void* data, size_t size, XMeshGeometry& out) {
  return ReadThroughHelper(XReader::Static, data, size, out, kFormat);
}

LoadResult MakeStaticXMesh(gfx::Device& device, const XMeshGeometry& geometry, StaticXMesh& out) {
  out = StaticXMesh{};
  uint32_t vertexCount = static_cast<uint32_t>(geometry.vertices.size());
  uint32_t faceCount = static_cast<uint32_t>(geometry.indices.size() / 3);
  // One attribute per face is required, since the attributes are copied below into the mesh's
  // per-face array.
  if (vertexCount == 0 || faceCount == 0 || geometry.faceAttributes.size() != faceCount) {
    return LoadResult::Failure(LoadError::InvalidArgument, ".x: empty geometry");
  }
  // With 65536 vertices the highest index is 65535, the largest that 16 bits hold.
  gfx::IndexFormat format = vertexCount <= 65536 ? gfx::IndexFormat::Index16 : gfx::IndexFormat::Index32;
  std::unique_ptr<gfx::Mesh> mesh = gfx::Mesh::Create(device, gfx::StaticVertexLayout(), faceCount, vertexCount, format);
  if (!mesh) return LoadResult::Failure(LoadError::DeviceFailed, ".x: the mesh could not be made");
  std::span<gfx::StaticVertex> vertices = mesh->LockVerticesAs<gfx::StaticVertex>();
  std::copy(geometry.vertices.begin(), geometry.vertices.end(), vertices.begin());
  if (!mesh->SetIndices(0, geometry.indices.data(), faceCount * 3)) {
    return LoadResult::Failure(LoadError::Corrupt, ".x: index beyond the vertices");
  }
  std::span<uint32_t> attributes = mesh->LockFaceAttributes();
  std::copy(geometry.faceAttributes.begin(), geometry.faceAttributes.end(), attributes.begin());
  if (!mesh->ComputeBoundingSphere(out.centre, out.radius)) {
    return LoadResult::Failure(LoadError::Corrupt, ".x: positions give no bounding sphere");
  }
  // Handed over only after the last check, so out.mesh stays null on every failure.
  out.mesh = std::move(mesh);
  out.materials = geometry.materials;
  return LoadResult::Success();
}

LoadResult LoadStaticXMeshFromMemory(gfx::Device& device, const void* data, size_t size, StaticXMesh& out) {
  out = StaticXMesh{};
  XMeshGeometry geometry;
  LoadResult result = ReadXMesh(data, size, geometry);
  if (!result) return result;
  return MakeStaticXMesh(device, geometry, out);
}

LoadResult LoadStaticXMesh(gfx::Device& device, std::string_view assetName, StaticXMesh& out) {
  out = StaticXMesh{};
  std::string bytes;
  if (LoadResult read = gfx::ReadAssetBytes(assetName, bytes, sys::kMaxBinaryAssetBytes); !read) return read;
  LoadResult result = LoadStaticXMeshFromMemory(device, bytes.data(), bytes.size(), out);
  // Puts the asset name before the reason, for errors in reading or building the mesh; a failed
  // file read has already returned with its own message.
  if (!result) result.message = std::string(assetName) + ": " + result.message;
  return result;
}

}  // namespace platform::mesh
