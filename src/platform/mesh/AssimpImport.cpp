/*
 * Turns .x bytes into an importer scene and importer materials into the platform's own, with a
 * fallback where the importer has no value.
 */
#include "platform/mesh/AssimpImport.h"

#include <string>

namespace platform::mesh {
namespace {

// The AI_MATKEY macros expand to key, type and index, so one macro in a call fills three
// parameters.
math::Vec4 Colour(const aiMaterial& material, const char* key, unsigned type, unsigned index, math::Vec4 fallback) {
  aiColor4D c;
  if (material.Get(key, type, index, c) != AI_SUCCESS) return fallback;
  return {c.r, c.g, c.b, c.a};
}

}  // namespace

const aiScene* ImportX(Assimp::Importer& importer, const void* data, size_t size, unsigned steps,
                       gfx::LoadResult& result) {
  result = gfx::LoadResult::Success();
  // Bytes in memory carry no file name, so the "x" hint tells the importer the format. The scene
  // belongs to the importer and dies with it.
  const aiScene* scene = data && size > 0 ? importer.ReadFileFromMemory(data, size, steps, "x") : nullptr;
  if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
    result = gfx::LoadResult::Failure(gfx::LoadError::Corrupt, std::string(".x: ") + importer.GetErrorString());
    return nullptr;
  }
  return scene;
}

gfx::Material ReadMaterial(const aiMaterial& m) {
  gfx::Material out;
  const math::Vec4 black(0.0f, 0.0f, 0.0f, 1.0f);
  out.diffuse = Colour(m, AI_MATKEY_COLOR_DIFFUSE, math::Vec4(1.0f));
  out.ambient = Colour(m, AI_MATKEY_COLOR_AMBIENT, black);
  out.specular = Colour(m, AI_MATKEY_COLOR_SPECULAR, black);
  out.emissive = Colour(m, AI_MATKEY_COLOR_EMISSIVE, black);
  float power = 0.0f;
  // Without a shininess, power keeps the value gfx::Material starts with.
  if (m.Get(AI_MATKEY_SHININESS, power) == AI_SUCCESS) out.power = power;
  aiString file;
  if (m.GetTexture(aiTextureType_DIFFUSE, 0, &file) == AI_SUCCESS) out.textureFile = file.C_Str();
  return out;
}

}  // namespace platform::mesh
