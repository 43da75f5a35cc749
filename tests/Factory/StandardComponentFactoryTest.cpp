#include "Factory/StandardComponentFactory.h"

#include "Components/CAllegiance.h"
#include "Components/Composite.h"
#include "physics/CNewtonian.h"

#include <gtest/gtest.h>

namespace {

// Every type whose class exists is made from its record, with the record's
// owner and id; the others, and numbers outside the table, give null.
TEST(StandardComponentFactory, MakesEachTypeWithAClassFromItsRecord) {
  StandardComponentFactory factory;
  Composite owner(nullptr, 99);
  for (const ComponentTypeRow& row : ComponentTypeRows()) {
    SCOPED_TRACE(row.type);
    std::unique_ptr<Component> made = factory.Create(row.type, &owner, 7);
    // A body is made only from a body record (below).
    if (!row.make || row.type == CT_UNDEFINED || row.type == CT_NEWTONIAN) {
      EXPECT_EQ(made, nullptr);
      continue;
    }
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetType(), row.type);
    EXPECT_EQ(made->GetID(), 7u);
    EXPECT_EQ(made->GetOwner(), &owner);
  }
  EXPECT_EQ(factory.Create(static_cast<ComponentType>(CT_COUNT), nullptr, 1), nullptr);
  EXPECT_EQ(factory.Create(static_cast<ComponentType>(-3), nullptr, 1), nullptr);
  EXPECT_EQ(factory.Create(nullptr, CT_COMPOSITE), nullptr);
}

TEST(StandardComponentFactory, MakesABodyFromItsOwnRecord) {
  StandardComponentFactory factory;
  Composite owner(nullptr, 99);
  CNewtonianArgList record;
  record.owner = &owner;
  record.id = 7;
  record.position = {1, 2, 3};
  std::unique_ptr<Component> made = factory.Create(&record, CT_UNDEFINED);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetType(), CT_NEWTONIAN);
  EXPECT_EQ(made->GetID(), 7u);
  EXPECT_EQ(made->GetOwner(), &owner);
  EXPECT_EQ(static_cast<CNewtonian*>(made.get())->GetPosition(), physics::Vec3(1, 2, 3));
  ArgList plain(&owner, 8);
  EXPECT_EQ(factory.Create(&plain, CT_NEWTONIAN), nullptr);
}

// Type 0 takes the record's own type.
TEST(StandardComponentFactory, TypeZeroMeansTheRecordsType) {
  StandardComponentFactory factory;
  CAllegianceArgList record;
  record.id = 3;
  std::unique_ptr<Component> made = factory.Create(&record, CT_UNDEFINED);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetType(), CT_ALLEGIANCE);
  EXPECT_EQ(made->GetID(), 3u);
}

}  // namespace
