/*
 * Turns a graphics record into something that can be drawn and keeps it ready for drawing. Init
 * picks a holder by the record's kind and works out the name and draw list index; filing the
 * component is left to the graphics manager. The place setters store a value and raise m_dirty,
 * and Update does the rest: it refreshes the position, decides culling and rebuilds the world
 * matrix only for an object that will be seen. Changes to the draw lists go through the manager.
 */
#include "graphics/CGraphics.h"

#include "Components/Composite.h"
#include "core/StringConversions.h"
#include "graphics/GraphicsManager.h"
#include "graphics/GraphicsMath.h"
#include "graphics/MeshStorage.h"
#include "physics/CNewtonian.h"

#include <algorithm>

namespace {

float LargestComponent(const platform::math::Vec3& v) { return std::max({v.x, v.y, v.z}); }

}  // namespace

std::string MakeComponentName(uint32_t id, const std::string& handle) { return UIntToString(id) + ":" + handle; }

CGraphics::CGraphics(Composite* owner, uint32_t id) : Component(owner, id) {}

CGraphics::~CGraphics() {
  // The members still exist while this body runs, so the name and list indices can still be read
  // during the call.
  if (GraphicsManager* manager = GraphicsManager::GetInstance()) manager->ForgetComponent(*this);
}

int CGraphics::Init(const ArgList* record) {
  // A null record or one of another type gives null here, and Init leaves before it touches a
  // field.
  const auto* args = dynamic_cast<const CGraphicsArgList*>(record);
  // A second Init would change the keys it is filed by.
  if (!args || !m_name.empty()) return 1;
  m_effectName = args->effect;
  m_cullMode = args->cullMode;
  m_name = MakeComponentName(GetID(), args->handle);
  // The name is set by now, so an Init that gets no holder can't be repeated: the next call stops
  // at the check above.
  m_holder = MakeHolder(*args);
  m_filingIndex = args->drawListIndex;
  GraphicsManager* manager = GraphicsManager::GetInstance();
  if (manager && !args->drawListName.empty()) {
    const int32_t named = manager->DrawLists().FindDrawList(args->drawListName);
    // A list name that isn't found gives -1, and the record's index stands.
    if (named != -1) m_filingIndex = named;
  }
  return m_holder ? 0 : 1;
}

std::unique_ptr<MeshHolder> CGraphics::MakeHolder(const CGraphicsArgList& record) {
  switch (record.kind) {
    case GRAPHICS_SKINNED_MESH: return MakeSkinnedHolder(record.handle);
    case GRAPHICS_FIXED_MESH:
      // Update skips the rebuild for this kind, so the matrix stays identity until
      // RebuildWorldMatrix is called directly.
      m_fixedMatrix = true;
      [[fallthrough]];
    case GRAPHICS_STATIC_MESH: {
      auto holder = std::make_unique<StdMeshHolder>();
      // Only the name is kept. StorageSphere looks the mesh up by it each time, so the mesh need
      // not be registered yet.
      holder->name = record.handle;
      return holder;
    }
    case GRAPHICS_TEXTURE: {
      auto holder = std::make_unique<TexHolder>();
      if (GraphicsManager* manager = GraphicsManager::GetInstance()) manager->GetTexture(*holder, record.handle, false);
      return holder;
    }
    case GRAPHICS_RENDER_TARGET: {
      auto holder = std::make_unique<TexHolder>();
      holder->renderTarget = true;
      holder->stopped = true;
      holder->name = record.handle;
      return holder;
    }
    default: return nullptr;
  }
}

// A loaded skinned mesh gets a holder with its own clone of the mesh's
// controller; one that isn't loaded gets none, so that nothing draws,
// clones or measures it.
std::unique_ptr<MeshHolder> CGraphics::MakeSkinnedHolder(const std::string& handle) {
  GraphicsManager* manager = GraphicsManager::GetInstance();
  const SkinnedMeshStorage* storage = manager ? manager->Resources().skinnedMeshes.Get(handle) : nullptr;
  if (!storage || !storage->skinnedMesh) return nullptr;
  auto holder = std::make_unique<SkinnedMeshHolder>();
  holder->name = handle;
  holder->CloneController(*storage->skinnedMesh);
  return holder;
}

// The fixed step of a skinned mesh's own animation (none while paused);
// false when its mesh is not registered.
bool CGraphics::AnimateSkinned(const GraphicsResources& resources) {
  const SkinnedMeshStorage* storage = resources.skinnedMeshes.Get(m_holder->name);
  if (!storage) return false;
  // The cast relies on UpdateCulling having checked that the holder is a skinned one.
  static_cast<SkinnedMeshHolder*>(m_holder.get())->Advance(storage, kSkinnedAnimationStep);
  return true;
}

// The order matters. The frame function runs first so that its changes count in this frame, a
// physics body then overrides the position, and culling tests the result. A culled object keeps
// m_dirty set, so its matrix catches up in the first update that finds it visible.
void CGraphics::Update(float dt) {
  CallFrameFunction(dt);
  FollowBody();
  UpdateCulling();
  if (GetHolderKind() == MESH_HOLDER_TEXTURE) static_cast<TexHolder*>(m_holder.get())->Advance(dt);
  if (m_dirty && !m_culled && !m_fixedMatrix) RebuildWorldMatrix();
}

// A game object with a physics body is drawn where the body is.
void CGraphics::FollowBody() {
  Composite* owner = GetOwner();
  const auto* body = owner ? dynamic_cast<const CNewtonian*>(owner->GetComponent(CT_NEWTONIAN)) : nullptr;
  if (!body) return;
  m_position = body->GetPosition();
  // Raised even when the body rests, so a position set by hand lasts only until the next update.
  m_dirty = true;
}

void CGraphics::UpdateCulling() {
  // Leaving here also skips AnimateSkinned: a hidden or fully transparent skinned mesh stands
  // still, while one that is merely outside the camera's view keeps moving.
  if (!m_visible || !m_holder || m_holder->color.a == 0.0f) {
    m_culled = true;
    return;
  }
  // A screen position can't be tested against the camera's view of the world, so a visible sprite
  // here always counts as seen.
  if (m_screenSpace) {
    m_culled = false;
    return;
  }
  GraphicsManager* manager = GraphicsManager::GetInstance();
  if (!manager) return;
  // Without its storage the component keeps its last answer.
  if (GetHolderKind() == MESH_HOLDER_SKINNED) {
    // The animation steps before the camera test, so that test can't hold it up.
    if (!AnimateSkinned(manager->Resources())) return;
    if (m_noCull) {
      m_culled = false;
      return;
    }
  }
  platform::math::Vec3 centre;
  float radius = 0.0f;
  if (StorageSphere(centre, radius)) m_culled = manager->GetCamera().IsSphereCulled(centre, radius);
}

// Needs a manager and a holder, both of which UpdateCulling has checked before it calls this.
bool CGraphics::StorageSphere(platform::math::Vec3& centre, float& radius) const {
  if (GetHolderKind() == MESH_HOLDER_TEXTURE) {
    centre = m_position;
    radius = LargestComponent(m_scale);
    return true;
  }
  const GraphicsResources& resources = GraphicsManager::GetInstance()->Resources();
  // The first list the component is filed in picks the registry: decorations and fountains are
  // looked up among the conglomerates, other unskinned meshes among the plain ones. An unfiled
  // component counts as being in the main list.
  const int32_t list = m_drawListIndices.empty() ? DRAW_LIST_MAIN : m_drawListIndices.front();
  const bool decoration = list == DRAW_LIST_DECORATIONS || list == DRAW_LIST_FOUNTAINS;
  const MeshStorage* storage = nullptr;
  if (GetHolderKind() == MESH_HOLDER_SKINNED) {
    storage = resources.skinnedMeshes.Get(m_holder->name);
  } else if (decoration) {
    storage = resources.conglomerates.Get(m_holder->name);
  } else {
    storage = resources.meshes.Get(m_holder->name);
  }
  if (!storage) return false;
  centre = m_position + storage->boundingCentre;
  // The largest axis is used so that uneven scaling can't push the mesh's extent past the radius:
  // scale (1, 2, 1) and radius 3 give 6.
  radius = LargestComponent(m_scale) * storage->boundingRadius;
  return true;
}

void CGraphics::RebuildWorldMatrix() {
  if (!m_screenSpace) {
    m_world = ComposeTransform(m_rotation, m_scale, m_position);
  } else {
    // For a sprite, scale z carries the anchor number and is no size, so 1 takes its place; the
    // depth is flattened to 0.
    m_world = ComposeTransform(m_rotation, {m_scale.x, m_scale.y, 1.0f}, {m_position.x, m_position.y, 0.0f});
    const platform::math::Vec3 offset = SpriteAnchorOffset();
    m_world(3, 0) += offset.x;
    m_world(3, 1) += offset.y;
  }
  m_dirty = false;
}

// The anchor moves the sprite by its texture's size; a render target has
// no frame record and stays where it is.
platform::math::Vec3 CGraphics::SpriteAnchorOffset() const {
  GraphicsManager* manager = GraphicsManager::GetInstance();
  if (!manager || !m_holder) return platform::math::Vec3(0.0f);
  const TextureFrames* texture = manager->Resources().textures.Get(m_holder->name);
  if (!texture || (GetHolderKind() == MESH_HOLDER_TEXTURE && static_cast<TexHolder*>(m_holder.get())->renderTarget)) {
    return platform::math::Vec3(0.0f);
  }
  // A 64 by 32 texture at scale 2 by 2 gives w = 128 and h = 64, so the centre anchor moves the
  // sprite by (-64, -32).
  const float w = m_scale.x * texture->width, h = m_scale.y * texture->height;
  switch (static_cast<int32_t>(m_scale.z)) {
    case SPRITE_ANCHOR_CENTRE: return {-0.5f * w, -0.5f * h, 0.0f};
    case SPRITE_ANCHOR_RIGHT: return {-w, 0.0f, 0.0f};
    case SPRITE_ANCHOR_BOTTOM: return {0.0f, -h, 0.0f};
    case SPRITE_ANCHOR_BOTTOM_RIGHT: return {-w, -h, 0.0f};
    default: return platform::math::Vec3(0.0f);  // top-left, and anything else
  }
}

void CGraphics::SetPosition(const platform::math::Vec3& position) {
  m_position = position;
  m_dirty = true;
}

void CGraphics::SetScale(const platform::math::Vec3& scale) {
  m_scale = scale;
  m_dirty = true;
}

void CGraphics::SetSpriteScale(float x, float y, int32_t anchor) {
  // The anchor travels as the third scale value, which SpriteAnchorOffset casts back to a whole
  // number.
  m_scale = {x, y, static_cast<float>(anchor)};
  m_dirty = true;
}

void CGraphics::SetOrientation(const platform::math::Vec3& orientation) {
  m_orientation = orientation;
  m_dirty = true;
}

void CGraphics::SetDirection(const platform::math::Vec3& direction) {
  m_orientation = direction;
  m_rotation = RotationFromDirection(direction);
  m_dirty = true;
}

void CGraphics::SetRotation(const platform::math::Mat4& rotation) {
  m_rotation = rotation;
  m_dirty = true;
}

platform::math::Mat4 CGraphics::ComposeWorldAt(const platform::math::Mat4& rotation, const platform::math::Vec3& scale,
                                               const platform::math::Vec3& offset) const {
  return ComposeTransform(rotation, scale, m_position + offset);
}

void CGraphics::SetColor(const platform::math::Vec4& color) {
  // The colour lives in the holder, so without one it is dropped and GetColor answers with its
  // default. Alpha 0 culls the object from the next update on.
  if (m_holder) m_holder->color = color;
}

platform::math::Vec4 CGraphics::GetColor() const { return m_holder ? m_holder->color : platform::math::Vec4(1.0f); }

void CGraphics::SetCullMode(uint32_t mode) {
  GraphicsManager* manager = GraphicsManager::GetInstance();
  if (!manager) {
    m_cullMode = mode;
    return;
  }
  // The new mode is handed over as a callback instead of being set first, so that the draw lists
  // can place the change within their own re-sorting.
  manager->DrawLists().ResortInDrawLists(this, [this, mode] { m_cullMode = mode; });
}

void CGraphics::SetFading(bool fading) {
  GraphicsManager* manager = GraphicsManager::GetInstance();
  if (!manager) return;
  // The way back depends on this flag alone, not on the list the component was in before it faded.
  const int32_t home = m_homeLayer3 ? DRAW_LIST_TERRAIN : DRAW_LIST_MAIN;
  manager->DrawLists().MoveToDrawList(this, fading ? DRAW_LIST_FADING : home);
}

void CGraphics::BringToFront() {
  if (GraphicsManager* manager = GraphicsManager::GetInstance()) manager->DrawLists().BringToFront(this);
}
