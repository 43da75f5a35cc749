#pragma once

// What the two .x readers share of the importer: reading a file held in
// memory, and its materials.

#include "platform/gfx/LoadResult.h"
#include "platform/gfx/Mesh.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <cstddef>

namespace platform::mesh {

// The scene of a .x file held in memory, read with the given steps; null
// with Corrupt (the importer's words) when it can't be read whole.
const aiScene* ImportX(Assimp::Importer& importer, const void* data, size_t size, unsigned steps,
                       gfx::LoadResult& result);

// The colours, power and diffuse texture file of an importer material;
// missing colours are white diffuse and black for the rest.
gfx::Material ReadMaterial(const aiMaterial& material);

}  // namespace platform::mesh
