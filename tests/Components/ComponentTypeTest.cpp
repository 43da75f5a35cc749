#include "Components/AbstractModule.h"
#include "Components/ComponentType.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

class TestModule : public AbstractModule {
 public:
  explicit TestModule(int32_t number) : AbstractModule(number) {}
  void Update(float) override {}
};

// Lookups and the factory find a type by its row: every number has exactly
// one, in order, and no two rows share a name.
TEST(ComponentTypeTable, OneRowPerTypeInOrderWithUniqueNames) {
  const auto& rows = ComponentTypeRows();
  ASSERT_EQ(rows.size(), static_cast<size_t>(CT_COUNT));
  std::set<std::string> names;
  for (int32_t type = 0; type < CT_COUNT; ++type) {
    EXPECT_EQ(rows[type].type, type);
    EXPECT_EQ(FindComponentTypeRow(type), &rows[type]);
    if (rows[type].name) {
      EXPECT_TRUE(names.insert(rows[type].name).second) << rows[type].name;
    }
  }
  for (int32_t outside : {-1, int32_t{CT_COUNT}, 1000}) EXPECT_EQ(FindComponentTypeRow(outside), nullptr);
}

TEST(ComponentTypeTable, NamesComeFromTheRows) {
  InitComponentTypeNames();
  for (const ComponentTypeRow& row : ComponentTypeRows()) {
    if (!row.name) continue;
    EXPECT_EQ(ComponentTypeFromName(row.name), row.type) << row.name;
    EXPECT_EQ(ComponentTypeName(row.type), row.name);
  }
  EXPECT_EQ(ComponentTypeName(CT_PARTICLE_EMITTER), "UNDEFINED");
  EXPECT_EQ(ComponentTypeName(CT_COUNT), "UNDEFINED");
}

// A module enters the types its number owns and only those; the composite,
// allegiance and cue player have no module.
TEST(ComponentTypeTable, ModulesRegisterTheirRowsTypes) {
  TestModule graphics(MODULE_GRAPHICS);
  TestModule audio(MODULE_AUDIO);
  RegisterModuleTypes(&graphics);
  RegisterModuleTypes(&audio);
  for (int32_t type : {CT_GRAPHICS, CT_TEXT, CT_PARTICLE_EMITTER}) EXPECT_EQ(FindModuleForType(type), &graphics);
  EXPECT_EQ(FindModuleForType(CT_AUDIO), &audio);
  for (int32_t type : {CT_UNDEFINED, CT_COMPOSITE, CT_ALLEGIANCE, CT_NEWTONIAN, CT_INPUTMAP, CT_SCRIPT, CT_CUEPLAYER}) {
    EXPECT_EQ(FindModuleForType(type), nullptr) << type;
  }
  UnregisterModuleTypes(&graphics);
  for (int32_t type : {CT_GRAPHICS, CT_TEXT, CT_PARTICLE_EMITTER}) EXPECT_EQ(FindModuleForType(type), nullptr);
  EXPECT_EQ(FindModuleForType(CT_AUDIO), &audio);
  UnregisterModuleTypes(&audio);
}

}  // namespace
