/*
 * Keeps two lookups from which a module can be found: a fixed table by module number and a map by
 * component type. Constructing a module fills its slot in the table, while the map is filled
 * separately through the register functions. The destructor clears both, so neither is left
 * pointing at a dead module. Creating and destroying components is passed on to the component
 * manager, looked up afresh on every call.
 */
#include "Components/AbstractModule.h"

#include "Factory/ComponentManager.h"
#include "core/Assert.h"

#include <map>

namespace {

AbstractModule* coreSystems[manMax] = {};

// Built on the first call, so registering a type doesn't depend on the order in which static
// objects are initialised.
std::map<int32_t, AbstractModule*>& TypeRegistry() {
  static std::map<int32_t, AbstractModule*> registry;
  return registry;
}

}  // namespace

AbstractModule::AbstractModule(int32_t moduleNumber) : m_moduleNumber(moduleNumber) {
  const int32_t ID = moduleNumber;
  QOR_CHECK(ID != manMax);
  QOR_CHECK(ID >= 0 && ID < manMax);
  // One live module per number: the old one must be destroyed before its successor is constructed.
  QOR_CHECK(coreSystems[ID] == NULL);
  coreSystems[ID] = this;
}

AbstractModule::~AbstractModule() {
  coreSystems[m_moduleNumber] = nullptr;
  // A module never stays registered after it is gone, also when its
  // initialisation failed and its shut-down never ran.
  auto& registry = TypeRegistry();
  // Erasing invalidates the iterator at the removed entry, so the walk continues from the one
  // erase returns.
  for (auto it = registry.begin(); it != registry.end();) {
    it = it->second == this ? registry.erase(it) : std::next(it);
  }
}

void AbstractModule::PostMessage(const Message&) { m_messages.emplace_back(); }

Component* AbstractModule::CreateComponent(ArgList*) { return nullptr; }

// Without a component manager (after shut-down) nothing is made or queued.
Component* AbstractModule::CreateComponent(ComponentType type, Composite* owner, const TiXmlElement* element) {
  ComponentManager* components = ComponentManager::GetInstance();
  return components ? components->CreateComponent(type, owner, element) : nullptr;
}

Component* AbstractModule::CreateComponent(ComponentType type, Composite* owner, std::string name) {
  ComponentManager* components = ComponentManager::GetInstance();
  return components ? components->CreateComponent(type, owner, std::move(name)) : nullptr;
}

void AbstractModule::DestroyComponent(Component* component) {
  if (ComponentManager* components = ComponentManager::GetInstance()) components->DestroyComponent(component);
}

Component* AbstractModule::CreateRegistered(ArgList* record) {
  ComponentManager* components = ComponentManager::GetInstance();
  return components ? components->CreateComponent(record) : nullptr;
}

Component* AbstractModule::CreateRegistered(ComponentType type, Composite* owner) {
  ComponentManager* components = ComponentManager::GetInstance();
  return components ? components->CreateComponent(type, owner) : nullptr;
}

// The range test comes first, so -1 or 7 gives null instead of reading outside the seven slots.
AbstractModule* CoreSystem(int32_t moduleNumber) {
  return moduleNumber >= 0 && moduleNumber < manMax ? coreSystems[moduleNumber] : nullptr;
}

// A later registration replaces the earlier owner of the type; a null module leaves the entry as
// it was.
void RegisterModuleForType(int32_t type, AbstractModule* module) {
  if (module) TypeRegistry()[type] = module;
}

void UnregisterModuleForType(int32_t type) { TypeRegistry().erase(type); }

AbstractModule* FindModuleForType(int32_t type) {
  auto found = TypeRegistry().find(type);
  return found == TypeRegistry().end() ? nullptr : found->second;
}

void RegisterModuleTypes(AbstractModule* module) {
  if (!module) return;
  for (const ComponentTypeRow& row : ComponentTypeRows()) {
    if (row.module == module->GetModuleNumber()) RegisterModuleForType(row.type, module);
  }
}

void UnregisterModuleTypes(const AbstractModule* module) {
  if (!module) return;
  for (const ComponentTypeRow& row : ComponentTypeRows()) {
    if (row.module == module->GetModuleNumber()) UnregisterModuleForType(row.type);
  }
}
