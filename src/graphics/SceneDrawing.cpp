// The draws of the 3-D lists: general lists (every holder kind, each member
// with its own effect), the terrain lists (static meshes with one alpha),
// decorations and the fading copies (instances through batches). A member
// that names an effect, storage or batch that is not registered is skipped.
#include "graphics/GraphicsManager.h"

#include "graphics/CGraphics.h"
#include "graphics/Drawing.h"
#include "graphics/InstanceBatch.h"
#include "platform/gfx/Device.h"

namespace {

// Common parameters 7 and 9 for a member placed by world.
void PlaceMember(CommonDrawParams& params, const platform::math::Mat4& world, const platform::math::Mat4& viewProjection) {
  params.SetMatrix(PARAM_WORLD, world);
  params.SetMatrix(PARAM_WORLD_VIEW_PROJECTION, world * viewProjection);
}

}  // namespace

void GraphicsManager::DrawMeshList(const DrawList& list) {
  MeshListWalk walk(m_device, m_resources.effects, true);
  const platform::math::Mat4& viewProjection = m_camera.GetViewProjection();
  for (CGraphics* member : list.members) {
    MeshHolder* holder = member->GetHolder();
    if (member->IsCulled() || !holder) continue;
    walk.UseCullMode(member->GetCullMode());
    EffectEntry* entry = walk.UseEffect(member->GetEffectName());
    walk.EnterKind(holder->GetKind());
    if (!entry) continue;
    switch (holder->GetKind()) {
      case MESH_HOLDER_SKINNED:
        // Skinned meshes are posed and drawn by the skinned-mesh code once
        // it exists; the effect in use is closed around that draw.
        break;
      case MESH_HOLDER_STATIC:
        if (const StdMeshStorage* storage = m_resources.meshes.Get(holder->name)) {
          PlaceMember(m_CommonDrawParams, member->GetWorldMatrix(), viewProjection);
          m_CommonDrawParams.Apply(*entry);
          DrawMeshSubsets(m_resources, walk.Passes(), *storage, *entry->effect, holder->color);
        }
        break;
      case MESH_HOLDER_TEXTURE:
        DrawTexturedQuad(m_resources, m_CommonDrawParams, walk.Passes(), *static_cast<const TexHolder*>(holder),
                         member->GetWorldMatrix(), viewProjection, *entry);
        break;
      default:
        break;
    }
  }
}

// The caller has chosen the technique of "default"; every member is drawn
// as the static mesh its holder names, its alpha times the given one.
void GraphicsManager::DrawTerrainList(const DrawList& list, float alpha) {
  MeshListWalk walk(m_device, m_resources.effects, false);
  const platform::math::Mat4& viewProjection = m_camera.GetViewProjection();
  for (CGraphics* member : list.members) {
    MeshHolder* holder = member->GetHolder();
    if (member->IsCulled() || !holder) continue;
    walk.UseCullMode(member->GetCullMode());
    EffectEntry* entry = walk.UseEffect(member->GetEffectName());
    walk.EnterKind(holder->GetKind());
    const StdMeshStorage* storage = m_resources.meshes.Get(holder->name);
    if (!entry || !storage) continue;
    PlaceMember(m_CommonDrawParams, member->GetWorldMatrix(), viewProjection);
    m_CommonDrawParams.Apply(*entry);
    platform::math::Vec4 tint = holder->color;
    tint.a *= alpha;
    DrawMeshSubsets(m_resources, walk.Passes(), *storage, *entry->effect, tint);
  }
}

// The caller has begun "batching"; every batch is flushed after the list.
void GraphicsManager::DrawConglomerateList(const DrawList& list) {
  for (CGraphics* member : list.members) {
    const MeshHolder* holder = member->GetHolder();
    if (member->IsCulled() || !holder) continue;
    const ConglomerateStorage* storage = m_resources.conglomerates.Get(holder->name);
    if (!storage) continue;
    for (const ConglomerateStorage::InstanceGroup& group : storage->groups) {
      InstanceBatch* batch = m_resources.batches.Get(group.batchName);
      if (!batch) continue;
      for (const MeshInstance& instance : group.instances) {
        platform::math::Vec4 color = instance.color;
        color.a *= terrainAlpha;
        batch->AddInstance(member->ComposeWorldAt(instance.rotation, instance.scale, instance.position), color);
      }
    }
  }
  FlushBatches();
}

// Drawn white with the terrain alpha; their own colour is their halo's.
void GraphicsManager::DrawFadingCopies() {
  for (const FadingCopies::Entry& entry : m_fadingCopies.Entries()) {
    const FadingCopy& copy = entry.copy;
    const CGraphics* owner = FindLiveGraphics(copy.ownerId);
    if (!owner || !copy.batch) continue;
    copy.batch->AddInstance(owner->ComposeWorldAt(copy.rotation, copy.scale, copy.offset),
                            platform::math::Vec4(1.0f, 1.0f, 1.0f, terrainAlpha));
  }
  FlushBatches();
}

void GraphicsManager::FlushBatches() {
  m_resources.batches.ResetCursor();
  while (InstanceBatch* batch = m_resources.batches.Next()) batch->Flush();
}
