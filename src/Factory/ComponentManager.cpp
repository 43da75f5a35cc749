#include "Factory/ComponentManager.h"

#include "Components/Composite.h"
#include "core/Assert.h"
#include "core/StringConversions.h"

namespace {
// Not reset with a manager: handles from an earlier manager never match.
uint32_t g_lastGeneration = 0;
}  // namespace

uint32_t ComponentManager::NewGeneration() {
  if (++g_lastGeneration == 0) ++g_lastGeneration;
  return g_lastGeneration;
}

// Components left alive are freed with their manager the way shut-down frees
// them: a composite hands its children on before any of them is deleted, so
// none of them is read after it was freed.
ComponentManager::~ComponentManager() { DestroyAll(); }

void ComponentManager::Init(std::unique_ptr<ComponentFactory> factory) {
  m_factory = std::move(factory);
  m_nextFreeIndex = 0;
  m_createdCount = 0;
  m_liveCount = 0;
  InitComponentTypeNames();
}

Component* ComponentManager::Register(std::unique_ptr<Component> component, uint32_t id) {
  QOR_CHECK(m_components.find(id) == m_components.end());
  Component* raw = component.get();
  if (raw->m_generation == 0) Track(raw);  // not yet taken by a load
  m_components.emplace(id, std::move(component));
  ++m_createdCount;
  ++m_liveCount;
  return raw;
}

// A component that never got registered is freed at once; its reserved id is
// handed back unless a component made during its load took a later one.
void ComponentManager::ReleaseUnregistered(std::unique_ptr<Component> component, uint32_t reservedId) {
  Untrack(component.get());
  component.reset();
  if (m_nextFreeIndex == reservedId + 1) m_nextFreeIndex = reservedId;
}

Component* ComponentManager::CreateComponent(ComponentType type, Composite* owner) {
  if (!m_factory) return nullptr;
  uint32_t id = m_nextFreeIndex;
  std::unique_ptr<Component> component = m_factory->Create(type, owner, id);
  if (!component) return nullptr;
  ++m_nextFreeIndex;
  return Register(std::move(component), id);
}

Component* ComponentManager::CreateComponent(ArgList* record) {
  if (!m_factory || !record) return nullptr;
  uint32_t id = m_nextFreeIndex;
  record->id = id;
  std::unique_ptr<Component> component = m_factory->Create(record, CT_UNDEFINED);
  if (!component) return nullptr;
  ++m_nextFreeIndex;
  return Register(std::move(component), id);
}

// The id is reserved before the load, so components made during it (a
// composite's children) take later ids.
template <typename LoadFn>
Component* ComponentManager::CreateAndLoad(ComponentType type, Composite* owner, LoadFn load) {
  if (!m_factory) return nullptr;
  uint32_t id = m_nextFreeIndex;
  std::unique_ptr<Component> component = m_factory->Create(type, owner, id);
  if (!component) return nullptr;
  ++m_nextFreeIndex;
  Track(component.get());
  if (!load(*component)) {
    ReleaseUnregistered(std::move(component), id);
    return nullptr;
  }
  return Register(std::move(component), id);
}

Component* ComponentManager::CreateComponent(ComponentType type, Composite* owner, std::string name) {
  return CreateAndLoad(type, owner, [&](Component& c) { return c.Load(name); });
}

Component* ComponentManager::CreateComponent(ComponentType type, Composite* owner, const TiXmlElement* element) {
  return CreateAndLoad(type, owner, [&](Component& c) { return c.LoadXml(element); });
}

void ComponentManager::DestroyComponent(uint32_t id) {
  auto found = m_components.find(id);
  if (found == m_components.end()) return;
  std::unique_ptr<Component> component = std::move(found->second);
  m_components.erase(found);
  --m_liveCount;
  Composite* owner = component->GetOwner();
  if (owner && Holds(owner) && owner->GetType() == CT_COMPOSITE && owner->GetComponent(component->GetType()) == component.get()) {
    owner->RemoveComponent(component->GetType());
  }
  m_pending.push_back(std::move(component));
}

void ComponentManager::DestroyComponent(Component* component) {
  if (component) DestroyComponent(component->GetID());
}

void ComponentManager::FlushPendingDeletes() {
  // Each entry leaves the list before it is deleted: a destructor may queue
  // more, and those go in this same flush.
  while (!m_pending.empty()) {
    std::unique_ptr<Component> component = std::move(m_pending.front());
    m_pending.pop_front();
    Untrack(component.get());
    component.reset();
  }
}

void ComponentManager::DestroyAll() {
  FlushPendingDeletes();
  while (!m_components.empty()) DestroyComponent(m_components.begin()->first);
  FlushPendingDeletes();
  m_factory.reset();
}

std::vector<std::string> ComponentManager::Dump() const {
  std::vector<std::string> lines;
  for (const auto& [id, component] : m_components) {
    lines.push_back("ID: " + UIntToString(id) + " TYPE: " + ComponentTypeName(component->GetType()));
  }
  return lines;
}

// A component is stamped with its generation when the manager takes it, so
// it can be named by handle from then on, also while it loads.
void ComponentManager::Track(Component* component) {
  component->m_generation = NewGeneration();
  m_allocated.insert(component);
  m_byGeneration.emplace(component->m_generation, component);
}

// Called before the component is deleted: its memory is not read after.
void ComponentManager::Untrack(const Component* component) {
  m_byGeneration.erase(component->m_generation);
  m_allocated.erase(component);
}

Component* ComponentManager::Find(ComponentHandle handle) const {
  auto found = m_byGeneration.find(handle.generation);
  if (found == m_byGeneration.end() || found->second->GetID() != handle.id) return nullptr;
  return found->second;
}

bool ComponentManager::Holds(const Component* component) const {
  return component && m_allocated.count(component) > 0;
}

Component* ComponentManager::FindComponent(uint32_t id) const {
  auto found = m_components.find(id);
  return found == m_components.end() ? nullptr : found->second.get();
}
