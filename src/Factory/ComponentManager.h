#pragma once

#include "Components/Component.h"
#include "Factory/ComponentFactory.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class TiXmlElement;

// The one owner of every component. Destruction is deferred: a request
// detaches and queues the component, and the next frame's flush deletes it.
class ComponentManager {
 public:
  static ComponentManager* GetInstance();
  static void DeleteInstance();
  ~ComponentManager();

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

  // True while the object is a component this manager made and has not yet
  // freed (registered or waiting for the flush). Script values are checked
  // with this before use.
  bool IsAlive(const void* object) const;
  Component* FindComponent(uint32_t id) const;

  uint32_t GetCreatedCount() const { return m_createdCount; }
  uint32_t GetLiveCount() const { return m_liveCount; }
  uint32_t GetNextFreeIndex() const { return m_nextFreeIndex; }
  size_t GetPendingCount() const { return m_pending.size(); }

 private:
  template <typename LoadFn>
  Component* CreateAndLoad(ComponentType type, Composite* owner, LoadFn load);
  Component* Register(std::unique_ptr<Component> component, uint32_t id);
  void ReleaseUnregistered(std::unique_ptr<Component> component, uint32_t reservedId);

  std::unique_ptr<ComponentFactory> m_factory;
  std::map<uint32_t, std::unique_ptr<Component>> m_components;
  std::deque<std::unique_ptr<Component>> m_pending;
  std::unordered_set<const void*> m_allocated;
  uint32_t m_nextFreeIndex = 0;
  uint32_t m_createdCount = 0;
  uint32_t m_liveCount = 0;
};
