#include "Factory/ReleaseComponent.h"

#include "core/ResourceManager.h"
#include "support/ComponentFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ComponentRegistry = ResourceManager<Component, ReleaseComponent>;

class ComponentRegistryTest : public qortest::ComponentManagerTest {
 protected:
  // A probe graphics component, registered under "0probe".
  void RegisterProbe(ComponentRegistry& registry) {
    UseProbes({CT_GRAPHICS});
    Component* component = manager()->CreateComponent(CT_GRAPHICS, nullptr);
    ASSERT_NE(component, nullptr);
    registry.RegisterObject(ComponentRegistry::Owned(component), "0probe");
  }
};

TEST_F(ComponentRegistryTest, ComponentEntriesGoBackToTheComponentManager) {
  ComponentRegistry registry;
  RegisterProbe(registry);
  registry.Unregister("0probe");
  EXPECT_EQ(manager()->GetLiveCount(), 0u);
  EXPECT_EQ(manager()->GetPendingCount(), 1u);  // destruction is deferred as usual
  manager()->FlushPendingDeletes();
  EXPECT_EQ(log, std::vector<std::string>({"~4"}));
}

TEST_F(ComponentRegistryTest, AComponentTheManagerFreedFirstIsLeftAlone) {
  {
    ComponentRegistry registry;
    RegisterProbe(registry);
    manager()->DestroyAll();  // shut-down order: the manager frees it while the registry still names it
    EXPECT_EQ(log, std::vector<std::string>({"~4"}));
  }  // the registry's release must not touch it again
  EXPECT_EQ(log, std::vector<std::string>({"~4"}));
  EXPECT_EQ(manager()->GetPendingCount(), 0u);
}

}  // namespace
