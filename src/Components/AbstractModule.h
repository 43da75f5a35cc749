#pragma once

#include "Components/ArgList.h"
#include "Components/ComponentType.h"

#include <cstdint>
#include <deque>
#include <string>

class Component;
class Composite;
class TiXmlElement;

// Module numbers; seven slots.
enum ModuleNumber : int32_t {
  MODULE_AUDIO = 0,
  MODULE_GRAPHICS = 1,
  MODULE_INPUT = 2,
  MODULE_PHYSICS = 4,
  MODULE_SCRIPT = 6,
  manMax = 7
};

// A posted module message; it carries no data and nothing reads the queues.
class Message {
 public:
  virtual ~Message() = default;
};

// Base of the managers that own component types.
class AbstractModule {
 public:
  explicit AbstractModule(int32_t moduleNumber);
  virtual ~AbstractModule();
  AbstractModule(const AbstractModule&) = delete;
  AbstractModule& operator=(const AbstractModule&) = delete;

  virtual void Update(float dt) = 0;
  virtual void PostMessage(const Message& message);
  virtual Component* CreateComponent(ArgList* record);
  virtual Component* CreateComponent(ComponentType type, Composite* owner, const TiXmlElement* element);
  virtual Component* CreateComponent(ComponentType type, Composite* owner, std::string name);
  virtual void DestroyComponent(Component* component);

  int32_t GetModuleNumber() const { return m_moduleNumber; }
  size_t GetMessageCount() const { return m_messages.size(); }

 protected:
  // For modules that don't create components from XML.
  Component* CreateComponentUnsupported() { return nullptr; }
  // Created and registered by the component manager, not initialised; null
  // without a manager.
  static Component* CreateRegistered(ArgList* record);
  static Component* CreateRegistered(ComponentType type, Composite* owner);

 private:
  std::deque<Message> m_messages;
  int32_t m_moduleNumber;
};

// The module registered under a module number, or null.
AbstractModule* CoreSystem(int32_t moduleNumber);

// The component-type registry: which module owns components of a type.
void RegisterModuleForType(int32_t type, AbstractModule* module);
void UnregisterModuleForType(int32_t type);
AbstractModule* FindModuleForType(int32_t type);
// Every type whose row of the type table names the module's number.
void RegisterModuleTypes(AbstractModule* module);
void UnregisterModuleTypes(const AbstractModule* module);
