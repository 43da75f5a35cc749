/*
 * Tests the registry that maps component types to modules and the table of modules by number. Both
 * outlive a single test, so the tests rely on unregistering or on a module's destructor to leave
 * them empty for the next one.
 */
#include "Components/AbstractModule.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The smallest module that can be built: the number is the test's choice and Update does nothing.
class TestModule : public AbstractModule {
 public:
  explicit TestModule(int32_t number) : AbstractModule(number) {}
  void Update(float) override {}
};

}  // namespace

TEST(ModuleRegistry, TypesWithoutModuleGiveNull) {
  for (int type : {1, 2, 10, 99}) EXPECT_EQ(FindModuleForType(type), nullptr) << type;
}

// A null module is ignored and does not act as a removal; taking a type out needs the unregister
// call.
TEST(ModuleRegistry, NullRegistrationKeepsTheEarlierEntry) {
  TestModule physics(MODULE_PHYSICS);
  RegisterModuleForType(3, &physics);
  RegisterModuleForType(3, nullptr);
  EXPECT_EQ(FindModuleForType(3), &physics);
  UnregisterModuleForType(3);
  EXPECT_EQ(FindModuleForType(3), nullptr);
}

TEST(ModuleRegistry, DeletingAModuleRemovesAllItsTypes) {
  auto graphics = std::make_unique<TestModule>(MODULE_GRAPHICS);
  for (int type : {4, 7, 8}) RegisterModuleForType(type, graphics.get());
  EXPECT_EQ(CoreSystem(MODULE_GRAPHICS), graphics.get());
  // No type is unregistered by hand, so the destructor alone must clear the three types and the
  // module's number.
  graphics.reset();
  for (int type : {4, 7, 8}) EXPECT_EQ(FindModuleForType(type), nullptr) << type;
  EXPECT_EQ(CoreSystem(MODULE_GRAPHICS), nullptr);
  // The same number can be taken again once its module is gone.
  TestModule again(MODULE_GRAPHICS);
  EXPECT_EQ(CoreSystem(MODULE_GRAPHICS), &again);
}

TEST(ModuleRegistry, PostedMessagesQueue) {
  TestModule audio(MODULE_AUDIO);
  audio.PostMessage(Message());
  audio.PostMessage(Message());
  EXPECT_EQ(audio.GetMessageCount(), 2u);
  EXPECT_EQ(audio.CreateComponent(static_cast<ArgList*>(nullptr)), nullptr);
}

// Each block runs in a child process, so the modules it builds before stopping do not reach this
// process's tables.
TEST(ModuleRegistryDeathTest, SecondModuleWithTheSameNumberStops) {
  EXPECT_DEATH(
      {
        TestModule first(MODULE_SCRIPT);
        TestModule second(MODULE_SCRIPT);
      },
      "coreSystems\\[ID\\] == NULL");
  EXPECT_DEATH({ TestModule bad(manMax); }, "ID != manMax");
  EXPECT_DEATH({ TestModule bad(manMax); }, "File: Components\\\\AbstractModule\n");
}
