/*
 * Tests how a composite owns its children, through a fixture that supplies the component manager,
 * probe components and their log. Destruction has two stages: DestroyComponent makes the request
 * and FlushPendingDeletes carries it out, so the checks on live components come after the flush.
 * Handles are used to ask about a component that may be gone.
 */
#include "support/ComponentFixtures.h"

#include "Components/AbstractModule.h"
#include "Components/CAllegiance.h"
#include "core/XmlCache.h"

#include <cstdio>
#include <fstream>

using qortest::ComponentManagerTest;

TEST_F(ComponentManagerTest, FreshCompositeHasNoChildren) {
  Composite* object = MakeComposite();
  // Goes one step past both ends of the type range, where the lookup must give null too.
  for (int type = -1; type <= CT_COUNT; ++type) EXPECT_EQ(object->GetComponent(type), nullptr) << type;
  EXPECT_FALSE(object->AddComponent(nullptr));
  EXPECT_FALSE(object->AddComponent(object));
}

TEST_F(ComponentManagerTest, UpdateAndBeatReachChildrenInTypeOrder) {
  UseProbes({CT_GRAPHICS, CT_ALLEGIANCE, CT_CUEPLAYER});
  Composite* object = MakeComposite();
  // The cue player is added first, yet the log has it last: the order comes from the type numbers
  // and not from the order of adding.
  for (ComponentType type : {CT_CUEPLAYER, CT_GRAPHICS, CT_ALLEGIANCE}) {
    object->AddComponent(manager()->CreateComponent(type, object));
  }
  object->Update(0.1f);
  object->OnBeat(0.5f);
  EXPECT_EQ(log, (std::vector<std::string>{"U2", "U4", "U10", "B2", "B4", "B10"}));
}

TEST_F(ComponentManagerTest, AddComponentMovesAChildBetweenComposites) {
  Composite* first = MakeComposite();
  Composite* second = MakeComposite();
  CAllegianceArgList record;
  Component* child = manager()->CreateComponent(&record);
  first->AddComponent(child);
  // Adding to the second composite is enough to take the child out of the first; no removal call
  // is needed.
  second->AddComponent(child);
  EXPECT_EQ(first->GetComponent(CT_ALLEGIANCE), nullptr);
  EXPECT_EQ(second->GetComponent(CT_ALLEGIANCE), child);
  EXPECT_EQ(child->GetOwner(), second);
  // Destroying the first composite must not reach the moved child.
  manager()->DestroyComponent(first);
  manager()->FlushPendingDeletes();
  EXPECT_TRUE(manager()->IsAlive(child->GetHandle()));
}

TEST_F(ComponentManagerTest, DisplacedChildLosesItsOwner) {
  Composite* object = MakeComposite();
  CAllegianceArgList record;
  Component* old = manager()->CreateComponent(&record);
  Component* replacement = manager()->CreateComponent(&record);
  // Taken while the component is alive, since the pointer cannot be read after the flush that
  // destroys it.
  const ComponentHandle replacementHandle = replacement->GetHandle();
  object->AddComponent(old);
  // A composite holds one child per type, so the second allegiance pushes out the first, which
  // stays alive without an owner and must be destroyed on its own.
  object->AddComponent(replacement);
  EXPECT_EQ(old->GetOwner(), nullptr);
  manager()->DestroyComponent(object);
  manager()->FlushPendingDeletes();
  EXPECT_TRUE(manager()->IsAlive(old->GetHandle()));
  EXPECT_FALSE(manager()->IsAlive(replacementHandle));
  manager()->DestroyComponent(old);  // its owner is gone; the request must not touch it
  manager()->FlushPendingDeletes();
  EXPECT_EQ(manager()->GetLiveCount(), 0u);
}

TEST_F(ComponentManagerTest, PartWithDeadOwnerIsDestroyedSafely) {
  Composite* object = MakeComposite();
  CAllegianceArgList record;
  // The record names an owner, but the composite never gets the child, so destroying the composite
  // leaves the part behind with a dead owner on record.
  record.owner = object;
  Component* orphan = manager()->CreateComponent(&record);  // never added to its owner
  manager()->DestroyComponent(object);
  manager()->FlushPendingDeletes();
  Composite* other = MakeComposite();
  EXPECT_TRUE(other->AddComponent(orphan));  // its recorded owner is gone and is not touched
  EXPECT_EQ(orphan->GetOwner(), other);
  manager()->DestroyComponent(orphan);
  // Checked before the flush: the request alone already takes the part out of its owner.
  EXPECT_EQ(other->GetComponent(CT_ALLEGIANCE), nullptr);
  manager()->FlushPendingDeletes();
  // The one left is the second composite.
  EXPECT_EQ(manager()->GetLiveCount(), 1u);
}

// Counts the destructions routed through the module, then hands them to the base class so the
// component really goes.
class RecordingModule : public AbstractModule {
 public:
  RecordingModule() : AbstractModule(MODULE_GRAPHICS) {}
  void Update(float) override {}
  void DestroyComponent(Component* component) override {
    ++destroyed;
    AbstractModule::DestroyComponent(component);
  }
  int destroyed = 0;
};

TEST_F(ComponentManagerTest, ChildGoesToItsModuleOnlyWhileTheModuleExists) {
  UseProbes({CT_GRAPHICS});
  auto module = std::make_unique<RecordingModule>();
  RegisterModuleForType(CT_GRAPHICS, module.get());
  Composite* object = MakeComposite();
  object->AddComponent(manager()->CreateComponent(CT_GRAPHICS, object));
  manager()->DestroyComponent(object);
  manager()->FlushPendingDeletes();
  EXPECT_EQ(module->destroyed, 1);

  // The second round removes the module while its component still lives. Destruction must then
  // manage without it, and as the counter is gone with the module, the live count of 0 is the
  // proof.
  Composite* second = MakeComposite();
  second->AddComponent(manager()->CreateComponent(CT_GRAPHICS, second));
  module.reset();
  manager()->DestroyComponent(second);
  manager()->FlushPendingDeletes();
  EXPECT_EQ(manager()->GetLiveCount(), 0u);
}

TEST_F(ComponentManagerTest, CompositeLoadByName) {
  UseProbes({CT_AUDIO});
  const std::string path = ::testing::TempDir() + "/qor_composite_set.xml";
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // it is loaded.
  std::ofstream(path) << "<set><component type=\"AUDIO\"/></set>";
  Composite* object = MakeComposite();
  EXPECT_TRUE(object->Load("no/such/file.xml"));  // a missing set counts as empty
  EXPECT_EQ(object->GetComponent(CT_AUDIO), nullptr);
  EXPECT_TRUE(object->Load(path));
  EXPECT_NE(object->GetComponent(CT_AUDIO), nullptr);
  FreeXmlDocuments();
  std::remove(path.c_str());
}

// Case matters, and part of a name does not match. An unknown name gives CT_UNDEFINED, and a type
// without a name gives the text "UNDEFINED".
TEST(ComponentTypeNames, ExactMatchOnly) {
  InitComponentTypeNames();
  struct Case {
    const char* name;
    ComponentType type;
  } cases[] = {{"INPUTMAP", CT_INPUTMAP}, {"graphics", CT_UNDEFINED}, {"GRAPHICS", CT_GRAPHICS},
               {"CUEPLAYER", CT_CUEPLAYER}, {"", CT_UNDEFINED}, {"PARTICLE", CT_UNDEFINED}};
  for (const Case& c : cases) EXPECT_EQ(ComponentTypeFromName(c.name), c.type) << c.name;
  EXPECT_EQ(ComponentTypeName(CT_PARTICLE_EMITTER), "UNDEFINED");
}
