/*
 * Files components for drawing in three kinds of place: key-ordered lists, a sprite layer in plain
 * sequence, and emitter maps by id. Each component records the list indices it was added under,
 * and removal works from that record. The containers hold plain pointers, so a component must be
 * taken out before it is destroyed.
 */
#include "graphics/DrawLists.h"

#include "graphics/CGraphics.h"
#include "graphics/EmitterComponent.h"

#include <algorithm>

DrawOrderKey DrawOrderKeyOf(const CGraphics& component) {
  return {component.GetHolderKind(), component.GetEffectName(), component.GetCullMode(), component.GetID()};
}

// Compares holder kind, effect name, cull mode and then id. The id settles ties, so different
// components with the same look do not count as duplicates.
bool DrawOrderLess::operator()(const DrawOrderKey& a, const DrawOrderKey& b) const {
  if (a.holderKind != b.holderKind) return a.holderKind < b.holderKind;
  // Character traits compare the bytes as unsigned chars.
  const int effect = a.effect.compare(b.effect);
  if (effect != 0) return effect < 0;
  if (a.cullMode != b.cullMode) return static_cast<int32_t>(a.cullMode) < static_cast<int32_t>(b.cullMode);
  return a.id < b.id;
}

// Replaces whatever lists exist, so named lists have to be created after this call.
void DrawListSet::CreateDefaultDrawLists() { m_lists.assign(DRAW_LIST_DEFAULT_COUNT, DrawList{}); }

void DrawListSet::CreateDrawList(const std::string& name, bool screenSpace) {
  if (FindDrawList(name) != -1) return;
  DrawList list;
  list.name = name;
  list.screenSpace = screenSpace;
  m_lists.push_back(std::move(list));
}

int32_t DrawListSet::FindDrawList(const std::string& name) const {
  for (size_t i = 0; i < m_lists.size(); ++i) {
    if (m_lists[i].name == name) return static_cast<int32_t>(i);
  }
  return -1;
}

bool DrawListSet::AddToDrawList(CGraphics* component, int32_t index) {
  // A component without a holder is refused, as the holder's kind is the first part of its sort
  // key.
  if (!component || !component->GetHolder()) return false;
  if (index == DRAW_LIST_SPRITES) {
    component->AddDrawListIndex(index);
    m_spriteLayer.push_back(component);
    component->SetScreenSpace(true);
    return true;
  }
  if (!IsDrawList(index)) return false;
  component->AddDrawListIndex(index);
  DrawList& list = GetList(index);
  list.members.insert(component);
  component->SetScreenSpace(list.screenSpace);
  return true;
}

void DrawListSet::EraseFromList(DrawList& list, uint32_t id) {
  // Searches by id through the whole list instead of by sort key, so a member is found without
  // relying on its key.
  auto found = std::find_if(list.members.begin(), list.members.end(),
                            [id](const CGraphics* member) { return member->GetID() == id; });
  if (found != list.members.end()) list.members.erase(found);
}

// Leaves the component's own record of indices as it was; MoveToDrawList clears it separately.
void DrawListSet::RemoveFromDrawLists(const CGraphics* component) {
  const uint32_t id = component->GetID();
  for (int32_t index : component->GetDrawListIndices()) {
    if (index == DRAW_LIST_SPRITES) {
      auto found = std::find_if(m_spriteLayer.begin(), m_spriteLayer.end(),
                                [id](const CGraphics* sprite) { return sprite->GetID() == id; });
      if (found != m_spriteLayer.end()) m_spriteLayer.erase(found);
    } else if (IsDrawList(index)) {
      EraseFromList(GetList(index), id);
    }
  }
}

void DrawListSet::ResortInDrawLists(CGraphics* component, const std::function<void()>& changeKeys) {
  std::vector<int32_t> lists;
  for (int32_t index : component->GetDrawListIndices()) {
    if (!IsDrawList(index)) continue;
    EraseFromList(GetList(index), component->GetID());
    lists.push_back(index);
  }
  // Keys may change only while the component is out of the ordered lists. Changing them in place
  // would break the ordering that lookups and inserts depend on.
  changeKeys();
  for (int32_t index : lists) GetList(index).members.insert(component);
}

void DrawListSet::MoveToDrawList(CGraphics* component, int32_t index) {
  // Removal reads the recorded indices, so it must come before they are cleared. If the new index
  // is refused, the component ends up in no list.
  RemoveFromDrawLists(component);
  component->ClearDrawListIndices();
  AddToDrawList(component, index);
}

void DrawListSet::BringToFront(const CGraphics* component) {
  auto found = std::find(m_spriteLayer.begin(), m_spriteLayer.end(), component);
  // Swaps with the last sprite instead of shifting the rest: bringing B forward in A, B, C, D
  // gives A, D, C, B.
  if (found != m_spriteLayer.end()) std::iter_swap(found, m_spriteLayer.end() - 1);
}

void DrawListSet::FileEmitter(EmitterComponent* emitter, EmitterDrawMap map) {
  // Filing an emitter again under the same id replaces the entry in that map but leaves the other
  // maps alone.
  if (emitter && map != EmitterDrawMap::None) m_maps[static_cast<size_t>(map)][emitter->GetID()] = emitter;
}

// Every map lets go of it, so none keeps an emitter that is gone.
void DrawListSet::RemoveFromDrawMaps(const EmitterComponent* emitter) {
  for (EmitterMap& map : m_maps) map.erase(emitter->GetID());
}
