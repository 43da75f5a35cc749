/*
 * Drives the component manager singleton through creation, deferred destruction and shut-down.
 * Creation hands out ids in rising order and gives null on failure. DestroyComponent takes a
 * component out of the live count at once but only queues it, and FlushPendingDeletes frees the
 * queue, so most tests check the state on both sides of the flush. UseProbes replaces the named
 * types with components whose destructors write "~" and the type number to the fixture's log,
 * which shows when and in what order things are freed.
 */
#include "support/ComponentFixtures.h"

#include "Components/CAllegiance.h"

#include <tinyxml.h>

using qortest::ComponentManagerTest;

TEST_F(ComponentManagerTest, IdsStartAtZeroAndFailedCreationUsesNoId) {
  // The two failures sit between two good creations, so a failed attempt that used up an id would
  // push the second composite past 1.
  Component* first = manager()->CreateComponent(CT_COMPOSITE, nullptr);
  EXPECT_EQ(manager()->CreateComponent(CT_UNDEFINED, nullptr), nullptr);  // a type without a class
  EXPECT_EQ(manager()->CreateComponent(static_cast<ComponentType>(42), nullptr), nullptr);
  Component* second = manager()->CreateComponent(CT_COMPOSITE, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetID(), 0u);
  EXPECT_EQ(second->GetID(), 1u);
  EXPECT_EQ(manager()->GetLiveCount(), 2u);
}

TEST_F(ComponentManagerTest, CreationBeforeInitGivesNull) {
  ComponentManager::DeleteInstance();
  EXPECT_EQ(manager(), nullptr);  // a get never makes one
  // CreateInstance alone gives a manager without a factory, so creation by type, by record and
  // from a string must all give null until it is initialized.
  ComponentManager::CreateInstance();
  CAllegianceArgList record;
  EXPECT_EQ(manager()->CreateComponent(CT_COMPOSITE, nullptr), nullptr);
  EXPECT_EQ(manager()->CreateComponent(&record), nullptr);
  EXPECT_EQ(manager()->CreateComponent(CT_COMPOSITE, nullptr, std::string("x")), nullptr);
  EXPECT_FALSE(manager()->IsInitialized());
}

TEST_F(ComponentManagerTest, CreationByRecordWritesTheIdAndLeavesInitToTheCaller) {
  // This composite takes id 0, so the 1 written into the record below can't be confused with the
  // record's initial value.
  MakeComposite();
  CAllegianceArgList record;
  record.allegiance = ALLEGIANCE_ENEMY;
  auto* allegiance = static_cast<CAllegiance*>(manager()->CreateComponent(&record));
  ASSERT_NE(allegiance, nullptr);
  EXPECT_EQ(record.id, 1u);
  EXPECT_EQ(allegiance->GetID(), 1u);
  // Creation leaves the default allegiance in place; the record's value arrives only with Init,
  // which returns 0 on success and 50 for a null record or one of another type.
  EXPECT_EQ(allegiance->GetAllegiance(), ALLEGIANCE_PLAYER);
  EXPECT_EQ(allegiance->Init(&record), 0);
  EXPECT_EQ(allegiance->GetAllegiance(), ALLEGIANCE_ENEMY);
  ArgList wrongRecord;
  EXPECT_EQ(allegiance->Init(&wrongRecord), 50);
  EXPECT_EQ(allegiance->Init(nullptr), 50);
}

TEST_F(ComponentManagerTest, DestroyedComponentStaysUsableUntilTheFlush) {
  Composite* object = MakeComposite();
  const ComponentHandle handle = object->GetHandle();
  manager()->DestroyComponent(object);
  manager()->DestroyComponent(object);  // a second request is ignored
  // A queued component has already left the dump and the live count, yet its handle counts as
  // alive until the flush frees the memory.
  EXPECT_TRUE(manager()->Dump().empty());
  EXPECT_TRUE(manager()->IsAlive(handle));
  EXPECT_EQ(object->GetType(), CT_COMPOSITE);  // still valid memory (ASan checks)
  EXPECT_EQ(manager()->GetPendingCount(), 1u);
  manager()->FlushPendingDeletes();
  EXPECT_FALSE(manager()->IsAlive(handle));
  EXPECT_EQ(manager()->GetLiveCount(), 0u);
}

TEST_F(ComponentManagerTest, CompositeChildrenGoInTheSameFlush) {
  UseProbes({CT_GRAPHICS, CT_TEXT});
  Composite* object = MakeComposite();
  Component* graphics = manager()->CreateComponent(CT_GRAPHICS, object);
  Component* text = manager()->CreateComponent(CT_TEXT, object);
  const ComponentHandle graphicsHandle = graphics->GetHandle();
  object->AddComponent(graphics);
  object->AddComponent(text);
  // Only the composite is destroyed by name. Its children, types 4 and 7, follow in the order they
  // were added, and one flush must leave nothing pending. The composite is no probe, so it logs
  // nothing.
  manager()->DestroyComponent(object);
  manager()->FlushPendingDeletes();
  EXPECT_EQ(manager()->GetPendingCount(), 0u);
  EXPECT_EQ(manager()->GetLiveCount(), 0u);
  EXPECT_FALSE(manager()->IsAlive(graphicsHandle));
  EXPECT_EQ(log, (std::vector<std::string>{"~4", "~7"}));
}

TEST_F(ComponentManagerTest, DestroyingAChildEmptiesItsSlotAtOnce) {
  UseProbes({CT_GRAPHICS});
  Composite* object = MakeComposite();
  Component* graphics = manager()->CreateComponent(CT_GRAPHICS, object);
  object->AddComponent(graphics);
  manager()->DestroyComponent(graphics);
  // No flush has run yet: the slot is emptied by the request itself, so the composite can't hand
  // out a component that is waiting to be freed.
  EXPECT_EQ(object->GetComponent(CT_GRAPHICS), nullptr);
}

TEST_F(ComponentManagerTest, DumpListsIdAndTypeNameInIdOrder) {
  UseProbes({CT_PARTICLE_EMITTER});
  MakeComposite();
  manager()->CreateComponent(CT_PARTICLE_EMITTER, nullptr);
  CAllegianceArgList record;
  manager()->CreateComponent(&record);
  EXPECT_EQ(manager()->Dump(),
            (std::vector<std::string>{"ID: 0 TYPE: COMPOSITE", "ID: 1 TYPE: UNDEFINED", "ID: 2 TYPE: ALLEGIANCE"}));
}

TEST_F(ComponentManagerTest, FailedLoadDeletesAtOnceAndHandsTheIdBack) {
  UseProbes({CT_SCRIPT});
  EXPECT_EQ(manager()->CreateComponent(CT_SCRIPT, nullptr, std::string("fail")), nullptr);
  // The log is filled without a flush. A component whose load fails was never handed to a caller,
  // so it needs no deferral, and its id 0 goes to the next load.
  EXPECT_EQ(log, (std::vector<std::string>{"~9"}));
  Component* loaded = manager()->CreateComponent(CT_SCRIPT, nullptr, std::string("ok"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetID(), 0u);
  // The typed null selects the XML overload instead of the string one.
  EXPECT_EQ(manager()->CreateComponent(CT_SCRIPT, nullptr, static_cast<const TiXmlElement*>(nullptr)), nullptr);
}

TEST_F(ComponentManagerTest, NewtonianFromXmlGivesNull) {
  // Neither an XML element nor a bare type carries the body record that a CT_NEWTONIAN component
  // is built from.
  TiXmlElement element("component");
  EXPECT_EQ(manager()->CreateComponent(CT_NEWTONIAN, nullptr, &element), nullptr);
  EXPECT_EQ(manager()->CreateComponent(CT_NEWTONIAN, nullptr), nullptr);
}

// A composite loaded from XML reserves its id before its children are made.
TEST_F(ComponentManagerTest, CompositeFromXmlKeepsItsIdAndAddsChildrenInDocumentOrder) {
  UseProbes({CT_GRAPHICS, CT_AUDIO});
  TiXmlDocument document;
  document.Parse(
      "<set><component type=\"GRAPHICS\"/><component type=\"AUDIO\"/><component type=\"NEWTONIAN\"/></set>");
  auto* object = static_cast<Composite*>(manager()->CreateComponent(CT_COMPOSITE, nullptr, document.RootElement()));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetID(), 0u);
  ASSERT_NE(object->GetComponent(CT_GRAPHICS), nullptr);
  EXPECT_EQ(object->GetComponent(CT_GRAPHICS)->GetID(), 1u);
  EXPECT_EQ(object->GetComponent(CT_AUDIO)->GetID(), 2u);
  // A child that can't be made is skipped and doesn't fail the composite, unlike a child element
  // with no type at all.
  EXPECT_EQ(object->GetComponent(CT_NEWTONIAN), nullptr);
  EXPECT_EQ(manager()->FindComponent(0), object);
}

TEST_F(ComponentManagerTest, CompositeXmlWithoutTypeFailsAndItsChildrenAreQueued) {
  UseProbes({CT_GRAPHICS});
  TiXmlDocument document;
  // The composite reserves id 0 and the graphics child takes id 1 before the second element fails
  // the load. The child is then queued, not deleted at once, and the next free index stays at 2.
  document.Parse("<set><component type=\"GRAPHICS\"/><component/></set>");
  EXPECT_EQ(manager()->CreateComponent(CT_COMPOSITE, nullptr, document.RootElement()), nullptr);
  EXPECT_EQ(manager()->GetLiveCount(), 0u);
  manager()->FlushPendingDeletes();
  EXPECT_EQ(log, (std::vector<std::string>{"~4"}));
  EXPECT_EQ(manager()->GetNextFreeIndex(), 2u);  // the child's id is never reused
}

TEST_F(ComponentManagerTest, DestroyAllFreesEverythingAndTheFactory) {
  UseProbes({CT_GRAPHICS});
  Composite* object = MakeComposite();
  object->AddComponent(manager()->CreateComponent(CT_GRAPHICS, object));
  MakeComposite(object);
  // DestroyAll needs no separate flush. It also drops the factory, so the manager must be
  // initialized again before it can create anything.
  manager()->DestroyAll();
  EXPECT_EQ(manager()->GetLiveCount(), 0u);
  EXPECT_EQ(manager()->GetPendingCount(), 0u);
  EXPECT_FALSE(manager()->IsInitialized());
  EXPECT_EQ(log, (std::vector<std::string>{"~4"}));
}

// Destructors that queue more destructions while the flush runs.
class ChainComponent : public Component {
 public:
  ChainComponent(uint32_t id, uint32_t next) : Component(nullptr, id), m_next(next) {}
  // Asks for destruction by id, so the next component may already be gone or may never have
  // existed. The manager must still be reachable when this destructor runs.
  ~ChainComponent() override { ComponentManager::GetInstance()->DestroyComponent(m_next); }
  void Update(float) override {}
  void OnBeat(float) override {}

 private:
  uint32_t m_next;
};

class ChainFactory : public StandardComponentFactory {
 public:
  // Ignores the type, so even CT_UNDEFINED makes a component, and reads the record without a null
  // check. Overriding one Create hides the base's other overloads, hence the using-declaration
  // below.
  std::unique_ptr<Component> Create(const ArgList* record, ComponentType type) override {
    return std::make_unique<ChainComponent>(record->id, record->id + 1);
  }
  using StandardComponentFactory::Create;
};

TEST_F(ComponentManagerTest, DestructorsMayQueueMoreInTheSameFlush) {
  Reset(std::make_unique<ChainFactory>());
  for (int i = 0; i < 5; ++i) manager()->CreateComponent(CT_UNDEFINED, nullptr);
  // Five components have ids 0 to 4. Freeing 0 queues 1, and so on until 4 asks for id 5, which
  // doesn't exist and is ignored. A flush that walked only the entries queued at its start would
  // stop after the first.
  manager()->DestroyComponent(0u);
  manager()->FlushPendingDeletes();
  EXPECT_EQ(manager()->GetLiveCount(), 0u);
  EXPECT_EQ(manager()->GetPendingCount(), 0u);
}

// A composite that logs its destruction ("~1") like the probes do.
class LoggedComposite : public Composite {
 public:
  LoggedComposite(Composite* owner, uint32_t id, std::vector<std::string>& log) : Composite(owner, id), m_log(log) {}
  // This body runs before the Composite destructor, so "~1" is logged before the base class does
  // any work of its own.
  ~LoggedComposite() override { m_log.push_back("~1"); }

 private:
  std::vector<std::string>& m_log;
};

class LoggedCompositeFactory : public qortest::ProbeFactory {
 public:
  // The probes and the composites write to the same list, so their entries can be compared for
  // order. The list must outlive every component made here.
  explicit LoggedCompositeFactory(std::vector<std::string>& log) : ProbeFactory({CT_ALLEGIANCE}, &log), m_log(log) {}
  std::unique_ptr<Component> Create(const ArgList* record, ComponentType type) override {
    if (type == CT_COMPOSITE) return std::make_unique<LoggedComposite>(record->owner, record->id, m_log);
    return ProbeFactory::Create(record, type);
  }
  using ProbeFactory::Create;

 private:
  std::vector<std::string>& m_log;
};

// A manager deleted with game objects still alive frees them as shut-down
// does: each composite lets go of its children before any of them is freed,
// so no composite reads a child that is already gone.
TEST_F(ComponentManagerTest, DeletingTheManagerFreesLiveObjectsParentsFirst) {
  Reset(std::make_unique<LoggedCompositeFactory>(log));
  Composite* outer = MakeComposite();
  Composite* inner = MakeComposite(outer);
  outer->AddComponent(inner);
  // Each composite now holds one allegiance component, type 2, and outer also holds inner. Both
  // "~1" entries must come before either "~2".
  for (Composite* object : {outer, inner}) object->AddComponent(manager()->CreateComponent(CT_ALLEGIANCE, object));
  ComponentManager::DeleteInstance();
  EXPECT_EQ(log, (std::vector<std::string>{"~1", "~1", "~2", "~2"}));
}
