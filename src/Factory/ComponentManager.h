#pragma once

#include "Components/Component.h"
#include "Factory/ComponentFactory.h"
#include "core/Singleton.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TiXmlElement;

// The one owner of every component. Destruction is deferred: a request
// detaches and queues the component, and the next frame's flush deletes it.
class ComponentManager : public Singleton<ComponentManager> {
 public:
  ComponentManager() = default;
  ~ComponentManager();
  ComponentManager(const ComponentManager&) = delete;
  ComponentManager& operator=(const ComponentManager&) = delete;

  void Init(std::unique_ptr<ComponentFactory> factory);
  bool IsInitialized() const { return m_factory != nullptr; }

  Component* CreateComponent(ComponentType type, Composite* owner);
  Component* CreateComponent(ArgList* record);  // does not call Init
  Component* CreateComponent(ComponentType type, Composite* owner, std::string name);
  Component* CreateComponent(ComponentType type, Composite* owner, const TiXmlElement* element);

  void DestroyComponent(uint32_t id);
  void DestroyComponent(Component* component);
  void FlushPendingDeletes();
  void DestroyAll();

  // "ID: <id> TYPE: <name>" per registered component, in id order.
  std::vector<std::string> Dump() const;

  // The component the handle names while this manager holds it (registered,
  // queued for the flush, or loading); null once it is freed, and for a
  // handle no component of this manager ever had. Script values are checked
  // with this before use.
  Component* Find(ComponentHandle handle) const;
  bool IsAlive(ComponentHandle handle) const { return Find(handle) != nullptr; }
  // True while the address is a component this manager made and has not yet
  // freed. Only for the engine's own pointers: it can't tell a freed
  // component from a later one at the same address, as a handle can.
  bool Holds(const Component* component) const;
  // The registered component with this id (not one queued for the flush).
  Component* FindComponent(uint32_t id) const;

  // The next generation of the one process-wide sequence that components
  // and the script objects of the binding kit take theirs from; never 0 and
  // never given twice (until 2^32 objects have been made).
  static uint32_t NewGeneration();

  uint32_t GetCreatedCount() const { return m_createdCount; }
  uint32_t GetLiveCount() const { return m_liveCount; }
  uint32_t GetNextFreeIndex() const { return m_nextFreeIndex; }
  size_t GetPendingCount() const { return m_pending.size(); }

 private:
  template <typename LoadFn>
  Component* CreateAndLoad(ComponentType type, Composite* owner, LoadFn load);
  Component* Register(std::unique_ptr<Component> component, uint32_t id);
  void ReleaseUnregistered(std::unique_ptr<Component> component, uint32_t reservedId);
  void Track(Component* component);
  void Untrack(const Component* component);

  std::unique_ptr<ComponentFactory> m_factory;
  std::map<uint32_t, std::unique_ptr<Component>> m_components;
  std::deque<std::unique_ptr<Component>> m_pending;
  // Every component made and not yet freed: by address and by generation.
  std::unordered_set<const Component*> m_allocated;
  std::unordered_map<uint32_t, Component*> m_byGeneration;
  uint32_t m_nextFreeIndex = 0;
  uint32_t m_createdCount = 0;
  uint32_t m_liveCount = 0;
};
