/*
 * Runs the component manager in tests with chosen component types replaced by probes that record
 * their calls. UseProbes installs a factory that makes the listed types as probes and hands the
 * rest to the standard factory. The probes share the fixture's log by pointer, so it shows the
 * order of calls across components.
 */
#pragma once

#include "Components/Composite.h"
#include "Factory/ComponentManager.h"
#include "Factory/StandardComponentFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qortest {

// A component of any type number that logs its calls ("U4", "B2", "~7").
class ProbeComponent : public Component {
 public:
  ProbeComponent(Composite* owner, uint32_t id, ComponentType type, std::vector<std::string>* log)
      : Component(owner, id), m_type(type), m_log(log) {}
  ~ProbeComponent() override { Log("~"); }
  ComponentType GetType() const override { return m_type; }
  void Update(float) override { Log("U"); }
  void OnBeat(float) override { Log("B"); }
  bool LoadXml(const TiXmlElement* element) override { return element != nullptr; }
  // The name "fail" gives a test a load that fails on demand.
  bool Load(std::string name) override { return name != "fail"; }

 private:
  void Log(const char* what) {
    if (m_log) m_log->push_back(what + std::to_string(m_type));
  }
  ComponentType m_type;
  // Not owned, and null turns logging off. It must outlive the probe, whose destructor still
  // writes to it.
  std::vector<std::string>* m_log;
};

// The standard factory, but the types listed in probeTypes are made as probes.
class ProbeFactory : public StandardComponentFactory {
 public:
  ProbeFactory(std::vector<ComponentType> probeTypes, std::vector<std::string>* log)
      : m_probeTypes(std::move(probeTypes)), m_log(log) {}
  std::unique_ptr<Component> Create(const ArgList* record, ComponentType type) override {
    if (!record) return nullptr;
    // CT_UNDEFINED defers to the record: a record of type 4 is then matched against the probes as
    // 4.
    ComponentType actual = type == CT_UNDEFINED ? record->GetType() : type;
    for (ComponentType probe : m_probeTypes) {
      if (probe == actual) return std::make_unique<ProbeComponent>(record->owner, record->id, actual, m_log);
    }
    return StandardComponentFactory::Create(record, type);
  }
  using StandardComponentFactory::Create;

 private:
  std::vector<ComponentType> m_probeTypes;
  std::vector<std::string>* m_log;
};

// A fresh component manager per test, torn down afterwards.
class ComponentManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(std::make_unique<StandardComponentFactory>()); }
  void TearDown() override {
    if (manager()) manager()->DestroyAll();
    ComponentManager::DeleteInstance();
  }
  // Call this before creating components, since the manager they belong to is deleted here.
  void Reset(std::unique_ptr<ComponentFactory> factory) {
    ComponentManager::DeleteInstance();
    ComponentManager::CreateInstance()->Init(std::move(factory));
  }
  void UseProbes(std::vector<ComponentType> types) { Reset(std::make_unique<ProbeFactory>(std::move(types), &log)); }
  static ComponentManager* manager() { return ComponentManager::GetInstance(); }
  // The cast is unchecked, so CT_COMPOSITE must not be among the probe types: a ProbeComponent is
  // no Composite.
  Composite* MakeComposite(Composite* owner = nullptr) {
    return static_cast<Composite*>(manager()->CreateComponent(CT_COMPOSITE, owner));
  }

  std::vector<std::string> log;
};

}  // namespace qortest
