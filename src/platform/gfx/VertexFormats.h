#pragma once

#include "platform/gfx/Types.h"
#include "platform/math/Types.h"

#include <cstdint>

// The vertex formats the game's meshes use, as structs and as layouts.
namespace platform::gfx {

// 36 bytes: the generated primitives and instanced batches. copyIndex is the
// copy number inside a batch (0 in a plain mesh), read as TEXCOORD 1.
struct InstancingVertex {
  math::Vec3 position;
  math::Vec3 normal;
  math::Vec2 uv;
  float copyIndex;
};
static_assert(sizeof(InstancingVertex) == 36);

// 32 bytes: the full-screen quad (position, TEXCOORD 0, normal, in that order).
struct ScreenQuadVertex {
  math::Vec3 position;
  math::Vec2 uv;
  math::Vec3 normal;
};
static_assert(sizeof(ScreenQuadVertex) == 32);

// 40 bytes: the world's terrain (fields, hallways, chambers, the hexagon):
// position, normal, TEXCOORD 0 and TEXCOORD 1.
struct WorldVertex {
  math::Vec3 position;
  math::Vec3 normal;
  math::Vec2 uv0;
  math::Vec2 uv1;
};
static_assert(sizeof(WorldVertex) == 40);

// 32 bytes: meshes loaded from .x files (position, normal, TEXCOORD 0).
struct StaticVertex {
  math::Vec3 position;
  math::Vec3 normal;
  math::Vec2 uv;
};
static_assert(sizeof(StaticVertex) == 32);

// 48 bytes: skinned meshes drawn with a bone palette: position, three blend
// weights (a fourth bone takes what they leave), four palette indices as
// whole numbers, normal, TEXCOORD 0.
struct SkinnedVertex {
  math::Vec3 position;
  float weights[3];
  uint8_t bones[4];
  math::Vec3 normal;
  math::Vec2 uv;
};
static_assert(sizeof(SkinnedVertex) == 48);

const VertexLayout& InstancingVertexLayout();
const VertexLayout& ScreenQuadVertexLayout();
const VertexLayout& WorldVertexLayout();
const VertexLayout& StaticVertexLayout();
const VertexLayout& SkinnedVertexLayout();

}  // namespace platform::gfx
