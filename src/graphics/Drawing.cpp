#include "graphics/Drawing.h"

#include "graphics/CGraphics.h"
#include "graphics/Camera.h"
#include "graphics/GraphicsResources.h"
#include "graphics/PrimitiveMeshes.h"
#include "graphics/SkinnedMesh.h"

using platform::math::Vec4;

void SetSubsetTexture(const GraphicsResources& resources, platform::gfx::Effect& effect, const TexHolder& holder) {
  const TextureFrames* record = holder.currentFrame == -1 ? nullptr : resources.textures.Get(holder.name);
  const platform::gfx::Texture* texture = record ? record->FrameOrNull(holder.currentFrame) : nullptr;
  effect.SetTexture("MainTexture", texture);
  effect.SetBool("g_hasTexture", texture != nullptr);
}

void DrawMeshSubsets(const GraphicsResources& resources, uint32_t passes, const StdMeshStorage& storage,
                     platform::gfx::Effect& effect, const Vec4& tint) {
  if (!storage.mesh) return;
  for (uint32_t i = 0; i < storage.DrawableSubsets(); ++i) {
    const Vec4 color = storage.materials[i].diffuse * tint;
    effect.SetVector("g_MaterialDiffuseColor", color);
    effect.SetVector("g_MaterialAmbientColor", color);
    effect.SetVector("superTint", tint);
    SetSubsetTexture(resources, effect, storage.subsetTextures[i]);
    effect.CommitChanges();
    for (uint32_t pass = 0; pass < passes; ++pass) {
      if (!effect.BeginPass(pass)) continue;
      storage.mesh->DrawSubset(i);
      effect.EndPass();
    }
  }
}

bool DrawTexturedQuad(const GraphicsResources& resources, CommonDrawParams& params, uint32_t passes,
                      const TexHolder& holder, const platform::math::Mat4& world,
                      const platform::math::Mat4& viewProjection, EffectEntry& entry) {
  const StdMeshStorage* quad = resources.meshes.Get(kQuadMesh);
  const platform::gfx::Texture* texture = resources.HolderTexture(holder);
  if (!quad || !quad->mesh || !texture || !entry.effect) return false;
  params.SetMatrix(PARAM_WORLD, world);
  params.SetMatrix(PARAM_WORLD_VIEW_PROJECTION, world * viewProjection);
  params.Apply(entry);
  platform::gfx::Effect& effect = *entry.effect;
  effect.SetFloat("lighthack", holder.renderTarget ? 1.5f : 0.3f);
  // The holder's tint does not reach this draw.
  for (const char* name : {"g_MaterialDiffuseColor", "g_MaterialAmbientColor", "superTint"}) {
    effect.SetVector(name, Vec4(1.0f));
  }
  effect.SetTexture("MainTexture", texture);
  effect.SetBool("g_hasTexture", true);
  effect.CommitChanges();
  bool drawn = false;
  for (uint32_t pass = 0; pass < passes; ++pass) {
    if (!effect.BeginPass(pass)) continue;
    drawn = quad->mesh->DrawSubset(0) || drawn;
    effect.EndPass();
  }
  return drawn;
}

bool DrawSkinnedComponent(const GraphicsResources& resources, Camera& camera, const CGraphics& component) {
  const MeshHolder* holder = component.GetHolder();
  if (!holder || holder->GetKind() != MESH_HOLDER_SKINNED) return false;
  SkinnedMeshStorage* storage = resources.skinnedMeshes.Get(holder->name);
  platform::gfx::Effect* skinning = resources.GetEffect(kSkinningEffect);
  if (!storage || !storage->skinnedMesh || !skinning) return false;
  const platform::math::Mat4 view = camera.GetView(false);
  storage->skinnedMesh->UpdateFrames(component.GetWorldMatrix(), &view, camera.GetProjection(), camera.GetViewVector());
  storage->skinnedMesh->Draw(skinning, holder->color);
  return true;
}
