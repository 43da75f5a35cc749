#pragma once

#include "platform/math/Types.h"

#include <cstdint>

namespace platform::gfx {
class Effect;
}

class Camera;
class CGraphics;
class CommonDrawParams;
class GraphicsResources;
class StdMeshStorage;
class TexHolder;
struct EffectEntry;

// The draws a frame is made of. Each works inside an effect the caller has
// begun (and ends), with the passes of its technique, and finds what it
// draws in the graphics registries.

// Sets "MainTexture" and "g_hasTexture" for a mesh subset: the holder's
// current frame when it has one, else no texture and false, so that an
// untextured subset never shows the texture of the one drawn before it.
void SetSubsetTexture(const GraphicsResources& resources, platform::gfx::Effect& effect, const TexHolder& holder);

// Draws every subset of a static mesh: material colour times tint, the
// subset's texture.
void DrawMeshSubsets(const GraphicsResources& resources, uint32_t passes, const StdMeshStorage& storage,
                     platform::gfx::Effect& effect, const platform::math::Vec4& tint);

// Draws the "quad" mesh with the holder's texture through the entry's
// effect, placed by world (times viewProjection), which become the shared
// world and world-view-projection parameters. Nothing is drawn without the
// texture or the quad. False when nothing was drawn.
bool DrawTexturedQuad(const GraphicsResources& resources, CommonDrawParams& params, uint32_t passes,
                      const TexHolder& holder, const platform::math::Mat4& world,
                      const platform::math::Mat4& viewProjection, EffectEntry& entry);

// Draws a skinned component (holder kind 0) outside any effect: the caller
// ends the effect in use before and begins it again after. The component's
// mesh is posed under its world matrix with the camera's view without roll
// and shake (the bone palette carries the view; static meshes use the view
// with them), its projection and view vector, and drawn tinted by the
// holder's colour through the "skinning" effect. False, with nothing drawn,
// without the holder, its mesh or the effect.
bool DrawSkinnedComponent(const GraphicsResources& resources, Camera& camera, const CGraphics& component);
