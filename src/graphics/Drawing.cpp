/*
 * Issues the draw calls for static mesh subsets, textured quads and skinned meshes, and carries
 * effect and device state across a walk over an ordered list. A missing mesh, quad texture or
 * effect ends a draw before its first draw call. DrawMeshSubsets and DrawTexturedQuad run the
 * passes of an effect already begun, while DrawSkinnedComponent fetches its own. MeshListWalk
 * supplies the begun effect and its pass count, so UseEffect comes before Passes, and EndEffect
 * and BeginEffect bracket a skinned draw.
 */
#include "graphics/Drawing.h"

#include "graphics/CGraphics.h"
#include "graphics/Camera.h"
#include "graphics/GraphicsResources.h"
#include "graphics/PrimitiveMeshes.h"
#include "graphics/SkinnedMesh.h"

using platform::math::Vec4;

void SetSubsetTexture(const GraphicsResources& resources, platform::gfx::Effect& effect, const TexHolder& holder) {
  // A frame of -1 means that no frame is chosen, so the registry is not asked. A name without a
  // record ends in the same null texture and false flag.
  const TextureFrames* record = holder.currentFrame == -1 ? nullptr : resources.textures.Get(holder.name);
  const platform::gfx::Texture* texture = record ? record->ShownFrame(holder.currentFrame) : nullptr;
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
  // Checked before anything is written, so a refused draw leaves the shared parameters and the
  // effect as they were.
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
    // DrawSubset stands left of the ||, so it runs in every begun pass even after an earlier one
    // has drawn; one successful pass is enough for true.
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
  // Draw is given only the effect and the tint, so the pose has to be set by UpdateFrames just
  // before.
  storage->skinnedMesh->Draw(skinning, holder->color);
  return true;
}

// ---- the walks over the 3-D draw lists

namespace {

platform::gfx::CullMode DeviceCullMode(uint32_t mode) {
  switch (mode) {
    case 2: return platform::gfx::CullMode::Clockwise;
    case 3: return platform::gfx::CullMode::CounterClockwise;
    default: return platform::gfx::CullMode::None;
  }
}

}  // namespace

MeshListWalk::MeshListWalk(platform::gfx::Device& device, const EffectRegistry& effects, bool selectTechnique)
    : m_device(device), m_effects(effects), m_selectTechnique(selectTechnique) {
  m_device.SetFillMode(platform::gfx::FillMode::Solid);
  m_device.SetCullMode(platform::gfx::CullMode::None);
}

MeshListWalk::~MeshListWalk() {
  EndEffect();
  // Depth writes are off only when the last kind entered was the texture one, which the list order
  // puts at the end; other walks leave the setting alone.
  if (m_previousKind == MESH_HOLDER_TEXTURE) m_device.SetDepthWrite(true);
}

EffectEntry* MeshListWalk::UseEffect(const std::string& name) {
  // The name is remembered even when its entry is missing, so a run of members with an
  // unregistered effect costs one lookup. For members a, a, b the walk begins a once, then ends it
  // and begins b.
  if (m_begun && name == m_effectName) return m_entry;
  EndEffect();
  m_effectName = name;
  m_begun = true;
  m_entry = m_effects.Get(name);
  if (!m_entry || !m_entry->effect) {
    m_entry = nullptr;  // the members of this effect are skipped
    return nullptr;
  }
  if (m_selectTechnique) m_entry->effect->SetTechnique(kSimpleTechnique);
  BeginEffect();
  return m_entry;
}

// The walk changes render states between draws itself, so the effect leaves
// them as they are when it ends.
void MeshListWalk::BeginEffect() {
  // A failed Begin gives zero passes, so a loop over Passes() draws nothing.
  if (m_entry && !m_entry->effect->Begin(&m_passes, platform::gfx::kEffectDoNotSaveState)) m_passes = 0;
}

void MeshListWalk::EndEffect() {
  // m_entry is kept, so that BeginEffect can reopen the same effect.
  if (m_entry && m_entry->effect->IsBegun()) m_entry->effect->End();
}

// The device's own cull mode is the one in force, so a member is culled as
// its mode says from the first member of a walk on.
void MeshListWalk::UseCullMode(uint32_t mode) {
  const platform::gfx::CullMode wanted = DeviceCullMode(mode);
  if (m_device.GetRenderStates().cullMode != wanted) m_device.SetCullMode(wanted);
}

void MeshListWalk::EnterKind(uint32_t kind) {
  if (kind == m_previousKind) return;
  if (kind == MESH_HOLDER_TEXTURE) m_device.SetDepthWrite(false);
  m_previousKind = kind;
}
