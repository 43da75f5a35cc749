#pragma once

#include "graphics/Effects.h"
#include "platform/math/Types.h"

#include <cstdint>
#include <string>

namespace platform::gfx {
class Device;
class Effect;
}

class Camera;
class CGraphics;
class CommonDrawParams;
class GraphicsResources;
class StdMeshStorage;
class TexHolder;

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

// The technique the general draw list selects in each member's effect.
constexpr const char* kSimpleTechnique = "simple";

// One walk over a 3-D draw list, which is ordered by holder kind, effect and
// cull mode, so that the walk changes each of them only when it changes
// from one member to the next. It starts with solid fill and no culling;
// the cull mode in force is the device's own. Ending the walk ends the
// effect in use and turns depth writes back on after textured quads.
class MeshListWalk {
 public:
  // selectTechnique: each effect begun gets kSimpleTechnique (else the
  // caller chose the technique).
  MeshListWalk(platform::gfx::Device& device, const EffectRegistry& effects, bool selectTechnique);
  ~MeshListWalk();
  MeshListWalk(const MeshListWalk&) = delete;
  MeshListWalk& operator=(const MeshListWalk&) = delete;

  // The member's effect, begun when it differs from the one in use; null
  // (the member is skipped) when the name is not registered.
  EffectEntry* UseEffect(const std::string& name);
  // Sets the device's cull mode (1 none, 2 clockwise, 3 counter-clockwise;
  // others none) when it differs.
  void UseCullMode(uint32_t mode);
  // A member of another holder kind than the one before: textured quads
  // draw without depth writes.
  void EnterKind(uint32_t kind);
  // Around a draw that needs the effect closed (a skinned mesh).
  void EndEffect();
  void BeginEffect();
  uint32_t Passes() const { return m_passes; }

 private:
  platform::gfx::Device& m_device;
  const EffectRegistry& m_effects;
  bool m_selectTechnique;
  std::string m_effectName;
  bool m_begun = false;  // an effect name is in use (its entry may be missing)
  EffectEntry* m_entry = nullptr;
  uint32_t m_passes = 0;
  uint32_t m_previousKind = 0;
};
