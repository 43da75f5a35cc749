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

// Visits each member that is not culled and has a holder, with its effect
// begun, changing the cull mode, the effect and depth writes on the way as
// the list's order asks. Members whose effect is not registered are skipped.
template <typename Draw>
void WalkMembers(MeshListWalk& walk, const DrawList& list, Draw draw) {
  for (CGraphics* member : list.members) {
    MeshHolder* holder = member->GetHolder();
    if (member->IsCulled() || !holder) continue;
    walk.UseCullMode(member->GetCullMode());
    EffectEntry* entry = walk.UseEffect(member->GetEffectName());
    walk.EnterKind(holder->GetKind());
    if (entry) draw(*member, *holder, *entry);
  }
}

}  // namespace

void GraphicsManager::DrawMeshList(const DrawList& list) {
  MeshListWalk walk(m_device, m_resources.effects, true);
  WalkMembers(walk, list, [&](const CGraphics& member, const MeshHolder& holder, EffectEntry& entry) {
    switch (holder.GetKind()) {
      case MESH_HOLDER_SKINNED:
        // Drawn through "skinning", with the effect in use closed around it.
        walk.EndEffect();
        DrawSkinnedComponent(m_resources, m_camera, member);
        walk.BeginEffect();
        break;
      case MESH_HOLDER_STATIC:
        DrawStaticMember(member, walk.Passes(), entry, holder.color);
        break;
      case MESH_HOLDER_TEXTURE:
        DrawTexturedQuad(m_resources, m_CommonDrawParams, walk.Passes(), static_cast<const TexHolder&>(holder),
                         member.GetWorldMatrix(), m_camera.GetViewProjection(), entry);
        break;
      default:
        break;
    }
  });
}

// The caller has chosen the technique of "default"; every member is drawn
// as the static mesh its holder names, its alpha times the given one.
void GraphicsManager::DrawTerrainList(const DrawList& list, float alpha) {
  MeshListWalk walk(m_device, m_resources.effects, false);
  WalkMembers(walk, list, [&](const CGraphics& member, const MeshHolder& holder, EffectEntry& entry) {
    platform::math::Vec4 tint = holder.color;
    tint.a *= alpha;
    DrawStaticMember(member, walk.Passes(), entry, tint);
  });
}

// The static mesh the member's holder names (none: nothing), placed by its
// world matrix.
void GraphicsManager::DrawStaticMember(const CGraphics& member, uint32_t passes, EffectEntry& entry,
                                       const platform::math::Vec4& tint) {
  const StdMeshStorage* storage = m_resources.meshes.Get(member.GetHolder()->name);
  if (!storage) return;
  m_CommonDrawParams.SetMatrix(PARAM_WORLD, member.GetWorldMatrix());
  m_CommonDrawParams.SetMatrix(PARAM_WORLD_VIEW_PROJECTION, member.GetWorldMatrix() * m_camera.GetViewProjection());
  m_CommonDrawParams.Apply(entry);
  DrawMeshSubsets(m_resources, passes, *storage, *entry.effect, tint);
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
