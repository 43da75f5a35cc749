#pragma once

#include "Components/ArgList.h"
#include "Components/Component.h"
#include "graphics/DrawLists.h"
#include "graphics/MeshHolders.h"
#include "platform/math/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GraphicsResources;

// A skinned mesh's animation moves on by this many seconds every update,
// whatever the frame time.
constexpr double kSkinnedAnimationStep = 0.009;

// What a graphics component draws. Scripts and data pass these numbers.
enum GraphicsKind : uint32_t {
  GRAPHICS_SKINNED_MESH = 0,
  GRAPHICS_STATIC_MESH = 1,
  GRAPHICS_TEXTURE = 2,
  GRAPHICS_RENDER_TARGET = 3,
  GRAPHICS_FIXED_MESH = 4,  // a static mesh whose world matrix is never rebuilt (decorations)
};

// The holder kind a component without holder reports; no draw list files it.
constexpr uint32_t kNoHolderKind = 3;

// How a sprite's position anchors it (the whole-number third scale value).
enum SpriteAnchor : int32_t {
  SPRITE_ANCHOR_CENTRE = 0,
  SPRITE_ANCHOR_TOP_LEFT = 1,
  SPRITE_ANCHOR_RIGHT = 2,
  SPRITE_ANCHOR_BOTTOM = 3,
  SPRITE_ANCHOR_BOTTOM_RIGHT = 4,
};

class CGraphicsArgList : public ArgList {
 public:
  CGraphicsArgList(Composite* owner, uint32_t id, std::string handle, uint32_t kind, int32_t drawListIndex,
                   uint32_t cullMode, std::string effect, std::string drawListName = {})
      : ArgList(owner, id),
        handle(std::move(handle)),
        kind(kind),
        drawListIndex(drawListIndex),
        cullMode(cullMode),
        effect(std::move(effect)),
        drawListName(std::move(drawListName)) {}
  ComponentType GetType() const override { return CT_GRAPHICS; }

  std::string handle;  // skinned mesh, static mesh, texture or render target, by kind
  uint32_t kind;
  int32_t drawListIndex;  // -3 the cursor slot, -4 the sprite layer
  uint32_t cullMode;      // 1 none, 2 clockwise, 3 counter-clockwise
  std::string effect;
  std::string drawListName;  // when it names a draw list, that list is used instead of the index
};

// Component type 4: the visible part of a game object. It owns the holder of
// what it draws, keeps its place, scale and rotation, decides every frame
// whether the camera sees it and rebuilds its world matrix when it changed.
// The graphics manager registers it under its name, files it and draws it.
class CGraphics : public Component {
 public:
  CGraphics(Composite* owner, uint32_t id);
  // Leaves the graphics manager's registry and draw lists, wherever its
  // destruction came from.
  ~CGraphics() override;

  // 0 when a holder was made; 1 for an unknown kind or a skinned mesh that
  // is not loaded: no holder then. A skinned mesh's holder gets its own
  // clone of the mesh's animation controller.
  int Init(const ArgList* record) override;
  ComponentType GetType() const override { return CT_GRAPHICS; }
  void Update(float dt) override;
  void OnBeat(float value) override { CallBeatFunction(value); }

  // ---- place
  void SetPosition(const platform::math::Vec3& position);
  void SetScale(const platform::math::Vec3& scale);
  void SetSpriteScale(float x, float y, int32_t anchor);
  const platform::math::Vec3& GetPosition() const { return m_position; }
  const platform::math::Vec3& GetScale() const { return m_scale; }
  // Kept for scripts only; the drawn rotation does not change.
  void SetOrientation(const platform::math::Vec3& orientation);
  const platform::math::Vec3& GetOrientation() const { return m_orientation; }
  // The orientation, and the drawn rotation facing it.
  void SetDirection(const platform::math::Vec3& direction);
  void SetRotation(const platform::math::Mat4& rotation);
  const platform::math::Mat4& GetRotation() const { return m_rotation; }
  const platform::math::Mat4& GetWorldMatrix() const { return m_world; }
  // The world matrix of a copy of the object (rotation, scale, position + offset).
  platform::math::Mat4 ComposeWorldAt(const platform::math::Mat4& rotation, const platform::math::Vec3& scale,
                                      const platform::math::Vec3& offset) const;

  // ---- look
  void Show() { m_visible = true; }
  void Hide() { m_visible = false; }
  bool IsVisible() const { return m_visible; }
  // The holder's tint and alpha (nothing without holder).
  void SetColor(const platform::math::Vec4& color);
  platform::math::Vec4 GetColor() const;
  void SetZBufferHack(bool on) { m_zBufferHack = on; }
  bool GetZBufferHack() const { return m_zBufferHack; }
  void SetNoCull(bool on) { m_noCull = on; }

  // ---- drawing order
  void SetCullMode(uint32_t mode);
  uint32_t GetCullMode() const { return m_cullMode; }
  // List 4 while fading; afterwards back to list 3 for terrain, else list 0.
  void SetFading(bool fading);
  void BringToFront();

  // ---- filing, by the graphics manager
  const std::string& GetName() const { return m_name; }
  const std::string& GetEffectName() const { return m_effectName; }
  MeshHolder* GetHolder() const { return m_holder.get(); }
  uint32_t GetHolderKind() const { return m_holder ? m_holder->GetKind() : kNoHolderKind; }
  // The draw list Init resolved: the record's index, or the list its name names.
  int32_t GetFilingIndex() const { return m_filingIndex; }
  void AddDrawListIndex(int32_t index) { m_drawListIndices.push_back(index); }
  const std::vector<int32_t>& GetDrawListIndices() const { return m_drawListIndices; }
  void ClearDrawListIndices() { m_drawListIndices.clear(); }
  void SetScreenSpace(bool on) { m_screenSpace = on; }
  bool IsScreenSpace() const { return m_screenSpace; }
  void SetHomeLayer3(bool on) { m_homeLayer3 = on; }
  bool IsHomeLayer3() const { return m_homeLayer3; }
  bool IsCulled() const { return m_culled; }
  bool HasFixedMatrix() const { return m_fixedMatrix; }

  void RebuildWorldMatrix();

 private:
  std::unique_ptr<MeshHolder> MakeHolder(const CGraphicsArgList& record);
  static std::unique_ptr<MeshHolder> MakeSkinnedHolder(const std::string& handle);
  bool AnimateSkinned(const GraphicsResources& resources);
  void FollowBody();
  void UpdateCulling();
  // The bounding sphere of the storage the holder names, in the world; false
  // when the storage is missing.
  bool StorageSphere(platform::math::Vec3& centre, float& radius) const;
  platform::math::Vec3 SpriteAnchorOffset() const;

  // What every frame reads comes first, together.
  std::unique_ptr<MeshHolder> m_holder;
  platform::math::Vec3 m_position{0.0f};
  platform::math::Vec3 m_scale{1.0f};
  bool m_visible = true;
  bool m_dirty = true;
  bool m_screenSpace = false;
  bool m_culled = false;
  bool m_fixedMatrix = false;
  bool m_zBufferHack = false;
  bool m_noCull = false;
  bool m_homeLayer3 = false;
  std::vector<int32_t> m_drawListIndices;
  platform::math::Mat4 m_rotation;
  platform::math::Mat4 m_world;  // identity until the first rebuild
  std::string m_name;
  platform::math::Vec3 m_orientation{0.0f};
  std::string m_effectName;
  uint32_t m_cullMode = 0;
  int32_t m_filingIndex = DRAW_LIST_MAIN;
};

// The registry name of a graphics or text component: the id's digits, ':'
// and the handle. The first ':' ends the id, so no two components share a name.
std::string MakeComponentName(uint32_t id, const std::string& handle);
