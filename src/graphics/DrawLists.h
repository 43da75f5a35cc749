#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CGraphics;
class EmitterComponent;

// Where graphics components are filed. Scripts and data pass these numbers.
enum DrawListIndex : int32_t {
  DRAW_LIST_SPRITES = -4,  // the sprite layer
  DRAW_LIST_CURSOR = -3,   // the cursor slot (a name, drawn after the texts)
  DRAW_LIST_MAIN = 0,
  DRAW_LIST_TERRAIN = 3,
  DRAW_LIST_FADING = 4,
  DRAW_LIST_DECORATIONS = 5,
  DRAW_LIST_FOUNTAINS = 6,
  DRAW_LIST_DEFAULT_COUNT = 7,  // named lists come after the defaults
};

// What a draw list orders its members by.
struct DrawOrderKey {
  uint32_t holderKind;  // 0 skinned mesh, 1 static mesh, 2 texture
  std::string_view effect;
  uint32_t cullMode;
  uint32_t id;
};
DrawOrderKey DrawOrderKeyOf(const CGraphics& component);

// The order of every draw list: holder kind (skinned, static, texture), then
// effect name (unsigned bytes), then cull mode (signed), then component id.
// Ids are unique, so no two members are equal.
struct DrawOrderLess {
  bool operator()(const DrawOrderKey& a, const DrawOrderKey& b) const;
  bool operator()(const CGraphics* a, const CGraphics* b) const {
    return (*this)(DrawOrderKeyOf(*a), DrawOrderKeyOf(*b));
  }
};

struct DrawList {
  std::set<CGraphics*, DrawOrderLess> members;
  std::string name;  // empty for the default lists
  bool screenSpace = false;
  bool enabled = true;
};

// Which emitter map draws an emitter.
enum class EmitterDrawMap : size_t { None = 0, Beam = 1, Sprite = 2, Vizier = 3, Particle = 4 };

// The containers the frame render walks: the draw lists, the sprite layer
// (drawn in vector order, last on top), the cursor slot and the four emitter
// draw maps. Only components with a holder are filed.
//
// Members are found by component id, never through the ordering, so a member
// whose keys changed is still found; keys change only while the member is
// out of its lists (ResortInDrawLists).
class DrawListSet {
 public:
  using EmitterMap = std::unordered_map<uint32_t, EmitterComponent*>;

  // Seven unnamed lists (0 to 6), replacing any there were.
  void CreateDefaultDrawLists();
  // Appends a named list unless FindDrawList finds the name (its flag is then not changed).
  void CreateDrawList(const std::string& name, bool screenSpace);
  // The first list whose name is exactly name, or -1. "" finds list 0.
  int32_t FindDrawList(const std::string& name) const;
  bool IsDrawList(int32_t index) const { return index >= 0 && index < static_cast<int32_t>(m_lists.size()); }

  // Files the component under the index (-4: the sprite layer, which makes it
  // screen-space; a list: it takes the list's screen-space flag). False, with
  // nothing filed, for an index that names no list or a component without holder.
  bool AddToDrawList(CGraphics* component, int32_t index);
  // Takes it out of every list it was filed in; its index vector stays.
  void RemoveFromDrawLists(const CGraphics* component);
  // Takes it out of its lists (not the sprite layer), lets changeKeys change
  // what it is ordered by, and files it again.
  void ResortInDrawLists(CGraphics* component, const std::function<void()>& changeKeys);
  // Leaves it in exactly the one list.
  void MoveToDrawList(CGraphics* component, int32_t index);
  // Swaps it with the last sprite, so that it is drawn last. Not a sprite: nothing.
  void BringToFront(const CGraphics* component);

  void SetCursorName(const std::string& name) { m_cursorName = name; }
  const std::string& GetCursorName() const { return m_cursorName; }

  // ---- emitter draw maps
  void FileEmitter(EmitterComponent* emitter, EmitterDrawMap map);
  void RemoveFromDrawMaps(const EmitterComponent* emitter);
  const EmitterMap& GetMap(EmitterDrawMap map) const { return m_maps[static_cast<size_t>(map)]; }

  const std::vector<DrawList>& GetLists() const { return m_lists; }
  DrawList& GetList(int32_t index) { return m_lists.at(static_cast<size_t>(index)); }
  const std::vector<CGraphics*>& GetSpriteLayer() const { return m_spriteLayer; }

 private:
  void EraseFromList(DrawList& list, uint32_t id);

  std::vector<DrawList> m_lists;
  std::vector<CGraphics*> m_spriteLayer;
  std::string m_cursorName;
  std::array<EmitterMap, 5> m_maps;  // by EmitterDrawMap; None stays empty
};
