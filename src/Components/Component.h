#pragma once

#include "Components/ArgList.h"
#include "Components/ComponentType.h"

#include <cstdint>
#include <memory>
#include <string>

class Composite;
class Component;
class TiXmlElement;

// The owned parameter block handed to a component's hook functions.
struct ComponentHookData {
  virtual ~ComponentHookData() = default;
};

// Names one component for as long as it lives: its id and the generation
// the component manager stamped on it when it took the component. No two
// components ever get the same generation, so a handle to a freed component
// matches no later one, even one made at the same address or given the same
// id. Generation 0 names nothing.
struct ComponentHandle {
  uint32_t id = 0;
  uint32_t generation = 0;
  bool operator==(const ComponentHandle&) const = default;
};

// Beat and per-frame hooks: fn(value, component, data).
using ComponentHook = void (*)(float value, Component* component, ComponentHookData* data);

// Base of all components. Components are owned by the component manager.
class Component {
 public:
  Component(Composite* owner, uint32_t id) : m_owner(owner), m_id(id) {}
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // 0 on success; 50 when the component can't take the record.
  virtual int Init(const ArgList* record) { return 50; }
  virtual ComponentType GetType() const { return CT_UNDEFINED; }
  virtual void Update(float dt) = 0;
  virtual void OnBeat(float value) = 0;
  virtual bool LoadXml(const TiXmlElement* element) { return false; }
  virtual bool Load(std::string name) { return false; }

  uint32_t GetID() const { return m_id; }
  // 0 until the component manager takes the component.
  uint32_t GetGeneration() const { return m_generation; }
  ComponentHandle GetHandle() const { return {m_id, m_generation}; }
  Composite* GetOwner() const { return m_owner; }
  void SetOwner(Composite* owner) { m_owner = owner; }

  void SetBeatFunction(ComponentHook fn) { m_beatFunction = fn; }
  void SetFrameFunction(ComponentHook fn) { m_frameFunction = fn; }
  ComponentHook GetBeatFunction() const { return m_beatFunction; }
  ComponentHook GetFrameFunction() const { return m_frameFunction; }
  void SetFunctionData(std::unique_ptr<ComponentHookData> data) { m_functionData = std::move(data); }
  ComponentHookData* GetFunctionData() const { return m_functionData.get(); }

 protected:
  // For derived classes that support the hooks.
  void CallFrameFunction(float dt) {
    if (m_frameFunction) m_frameFunction(dt, this, m_functionData.get());
  }
  void CallBeatFunction(float value) {
    if (m_beatFunction) m_beatFunction(value, this, m_functionData.get());
  }

 private:
  ComponentHook m_beatFunction = nullptr;
  ComponentHook m_frameFunction = nullptr;
  std::unique_ptr<ComponentHookData> m_functionData;
  Composite* m_owner = nullptr;
  uint32_t m_id = 0;
  uint32_t m_generation = 0;

  friend class ComponentManager;  // stamps the generation
};
