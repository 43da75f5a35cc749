/*
 * Exercises the physics manager as owner of the room table, the active room list and the life of
 * bodies. Rooms are registered first, since bodies and references name them by index;
 * SetActiveRoom then builds the list of that room and its registered neighbours. Other tests
 * follow the pulse ramp through Update, and check that clearing rooms or destroying bodies leaves
 * no room listing them. The cone tests place bodies around one centre and compare the order in
 * which a query returns them.
 */
#include "PhysicsFixture.h"

#include "Components/CAllegiance.h"
#include "Components/Composite.h"

#include <cmath>
#include <limits>

namespace physicstest {
namespace {

using PhysicsManagerTest = PhysicsTest;

TEST_F(PhysicsManagerTest, InitOwnsTypeThreeUntilShutdown) {
  EXPECT_TRUE(physicsManager->IsInitialized());
  EXPECT_EQ(FindModuleForType(CT_NEWTONIAN), physicsManager);
  EXPECT_EQ(CoreSystem(MODULE_PHYSICS), physicsManager);
  // Shutdown gives up the type but keeps the instance; only DeleteInstance clears the pointer and
  // the module entry.
  physicsManager->Shutdown();
  EXPECT_EQ(FindModuleForType(CT_NEWTONIAN), nullptr);
  EXPECT_EQ(PhysicsManager::GetInstance(), physicsManager);
  PhysicsManager::DeleteInstance();
  EXPECT_EQ(PhysicsManager::GetInstance(), nullptr);
  EXPECT_EQ(CoreSystem(MODULE_PHYSICS), nullptr);
}

TEST_F(PhysicsManagerTest, ThePulseRampIsSetBeforeInitAndTheFirstBeat) {
  // The fixture's manager is already initialised, so a fresh one takes its place. TearDown will
  // later call Shutdown on this one, which never saw Init.
  PhysicsManager::DeleteInstance();
  physicsManager = PhysicsManager::CreateInstance();
  EXPECT_FALSE(physicsManager->IsInitialized());
  EXPECT_FLOAT_EQ(physicsManager->GetPulsePeriod(), 1.0f);
  physicsManager->Update(0.25f);
  // The expected phases fit an advance of 2 * dt / period. Before any beat the ramp stands at 1,
  // so 0.25 s at period 1 gives 1.5; the 10 s step then stops at the cap of 2.
  EXPECT_FLOAT_EQ(physicsManager->GetPulsePhase(), 1.5f);
  physicsManager->Update(10.0f);
  EXPECT_FLOAT_EQ(physicsManager->GetPulsePhase(), 2.0f);
  EXPECT_TRUE(physicsManager->GetPulseMovement());
  EXPECT_TRUE(physicsManager->GetCollisions());
}

struct PulseCase {
  const char* name;
  float value;
  float period;  // after a period of 0.7
};

class PulseTest : public PhysicsTest, public ::testing::WithParamInterface<PulseCase> {};

TEST_P(PulseTest, RestartsTheRamp) {
  physicsManager->Pulse(0.7f);
  physicsManager->Update(0.35f);
  // Half of the 0.7 period brings the phase from 0 to 1, so the reset to 0 below is visible.
  ASSERT_FLOAT_EQ(physicsManager->GetPulsePhase(), 1.0f);
  physicsManager->Pulse(GetParam().value);
  EXPECT_FLOAT_EQ(physicsManager->GetPulsePhase(), 0.0f);
  EXPECT_FLOAT_EQ(physicsManager->GetPulsePeriod(), GetParam().period);
  physicsManager->Update(0.01f);
  // A zero or NaN period would spoil the division here, even if the phase looked right just after
  // the beat.
  EXPECT_TRUE(std::isfinite(physicsManager->GetPulsePhase()));
  EXPECT_GT(physicsManager->GetPulsePhase(), 0.0f);
}

// NaN compares false with everything, so a guard written as value <= 0 would let it through.
INSTANTIATE_TEST_SUITE_P(Cases, PulseTest,
                         ::testing::Values(PulseCase{"zero_keeps_the_period", 0.0f, 0.7f},
                                           PulseCase{"half_a_second", 0.5f, 0.5f},
                                           PulseCase{"negative_keeps_the_period", -0.5f, 0.7f},
                                           PulseCase{"nan_keeps_the_period",
                                                     std::numeric_limits<float>::quiet_NaN(), 0.7f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsManagerTest, RoomsTakeTheirPositionAsIndex) {
  world.Register(*physicsManager);
  EXPECT_EQ(physicsManager->GetRoomCount(), 3u);
  EXPECT_EQ(world.square.GetIndex(), kSquare);
  EXPECT_EQ(world.chamber.GetIndex(), kChamber);
  EXPECT_EQ(world.corridor.GetIndex(), kCorridor);
  EXPECT_EQ(physicsManager->GetRoom(kCorridor), &world.corridor);
  // Adding a room again returns its old index and leaves the count alone.
  EXPECT_EQ(physicsManager->AddRoom(&world.chamber), kChamber);  // already there
  EXPECT_EQ(physicsManager->AddRoom(nullptr), -1);
  EXPECT_EQ(physicsManager->GetRoomCount(), 3u);
  for (int32_t bad : {-1, 3, 1 << 30}) EXPECT_EQ(physicsManager->GetRoom(bad), nullptr) << bad;
}

TEST_F(PhysicsManagerTest, SetActiveRoomWithAnIndexThatNamesNoRoomChangesNothing) {
  world.Register(*physicsManager);
  physicsManager->SetActiveRoom(kCorridor);
  const std::vector<PhysicsRoom*> before = physicsManager->GetActiveRooms();
  // The active room comes first, then the rooms beyond its links in link order: the corridor's
  // first link leads to the square, its second to the chamber.
  ASSERT_EQ(before, (std::vector<PhysicsRoom*>{&world.corridor, &world.square, &world.chamber}));
  // -2 keeps a slot in SetRooms, but here it is just another index that names no room.
  for (int32_t bad : {-1, 3, -2}) {
    physicsManager->SetActiveRoom(bad);
    EXPECT_EQ(physicsManager->GetActiveRooms(), before) << bad;
  }
  physicsManager->SetActiveRoom(kSquare);
  EXPECT_EQ(physicsManager->GetActiveRooms(), (std::vector<PhysicsRoom*>{&world.square, &world.corridor}));
}

// A chamber with doors on three sides, each into a hallway of its own.
TEST_F(PhysicsManagerTest, AChamberWithThreeLinksMakesFourActiveRooms) {
  PhysicsRoom chamber;
  PhysicsRoom hallways[3];
  for (PhysicsRoom& hallway : hallways) {
    AddLink(chamber, {0, 0, 0}, {1, 0, 0}, &hallway);
    AddLink(hallway, {1, 0, 0}, {0, 0, 0}, &chamber);
  }
  // The fixture's world isn't registered in this test, so the chamber gets index 0 and the
  // hallways 1 to 3; index 2 below is hallways[1].
  physicsManager->AddRoom(&chamber);
  for (PhysicsRoom& hallway : hallways) physicsManager->AddRoom(&hallway);
  physicsManager->SetActiveRoom(0);
  EXPECT_EQ(physicsManager->GetActiveRooms(),
            (std::vector<PhysicsRoom*>{&chamber, &hallways[0], &hallways[1], &hallways[2]}));
  // From a hallway: the hallway, then the chamber beyond its link.
  physicsManager->SetActiveRoom(2);
  EXPECT_EQ(physicsManager->GetActiveRooms(), (std::vector<PhysicsRoom*>{&hallways[1], &chamber}));
  // The manager holds pointers to these local rooms, which are gone before TearDown runs, so they
  // must leave the table here.
  physicsManager->ClearRooms();
}

TEST_F(PhysicsManagerTest, ANeighbourIsActiveOnceAndOnlyWhenRegistered) {
  PhysicsRoom room;
  PhysicsRoom neighbour;
  PhysicsRoom unregistered;
  AddLink(room, {0, 0, 0}, {1, 0, 0}, &neighbour);
  AddLink(room, {1, 0, 0}, {2, 0, 0}, &neighbour);
  AddLink(room, {2, 0, 0}, {3, 0, 0}, &unregistered);
  AddLink(room, {3, 0, 0}, {4, 0, 0}, nullptr);
  physicsManager->AddRoom(&room);
  physicsManager->AddRoom(&neighbour);
  physicsManager->SetActiveRoom(0);
  // Of the four links, two lead to the same neighbour, one to a room outside the table and one
  // nowhere, which leaves one entry besides the room itself.
  EXPECT_EQ(physicsManager->GetActiveRooms(), (std::vector<PhysicsRoom*>{&room, &neighbour}));
  physicsManager->ClearRooms();
}

TEST_F(PhysicsManagerTest, ClearingTheRoomsTakesEveryBodyOutOfThem) {
  world.Register(*physicsManager);
  physicsManager->SetActiveRoom(kSquare);
  CNewtonian* inPortal = MakeBody({19.5f, 0, 10}, kSquare);
  // Fills both slots, so clearing has to take this body out of two lists.
  inPortal->SetRooms(kSquare, kCorridor);
  CNewtonian* inChamber = MakeBody({50, 0, 10}, kChamber);
  const RoomRecordRef wall = physicsManager->MakeRef(world.square, 0);
  ASSERT_NE(physicsManager->FindWall(wall), nullptr);

  physicsManager->ClearRooms();
  EXPECT_EQ(physicsManager->GetRoomCount(), 0u);
  EXPECT_TRUE(physicsManager->GetActiveRooms().empty());
  for (CNewtonian* body : {inPortal, inChamber}) {
    EXPECT_EQ(body->GetRoomSlot(0), kNoRoom);
    EXPECT_EQ(body->GetRoomSlot(1), kNoRoom);
    EXPECT_EQ(body->GetCurrentRoom(), kNoRoom);
  }
  for (PhysicsRoom* room : world.Rooms()) {
    EXPECT_TRUE(room->GetBodies().empty());
    EXPECT_EQ(room->GetIndex(), -1);
  }
  // References into the old table name nothing, also once a world is back.
  world.Register(*physicsManager);
  // The square has index 0 again and still has a wall 0, so room index and record number alone
  // would match; the reference must also tell the two tables apart.
  EXPECT_EQ(physicsManager->FindWall(wall), nullptr);
  EXPECT_NE(physicsManager->FindWall(physicsManager->MakeRef(world.square, 0)), nullptr);
  // The square has a single link, so record 5 lies past the end.
  EXPECT_EQ(physicsManager->FindLink(physicsManager->MakeRef(world.square, 5)), nullptr);
}

TEST_F(PhysicsManagerTest, DeletingTheManagerTakesEveryBodyOutOfTheRooms) {
  world.Register(*physicsManager);
  CNewtonian* body = MakeBody({10, 0, 10}, kSquare);
  // The body outlives the manager, as the component manager still holds it until TearDown. Its
  // slots must be emptied now.
  PhysicsManager::DeleteInstance();
  EXPECT_EQ(body->GetCurrentRoom(), kNoRoom);
  EXPECT_TRUE(world.square.GetBodies().empty());
}

TEST_F(PhysicsManagerTest, DestroyingABodyTakesItOutOfEveryRoomThatListsIt) {
  world.Register(*physicsManager);
  CNewtonian* body = MakeBody({10, 0, 10}, kSquare);
  world.chamber.AddBody(body);  // listed where its slots don't say
  // Removal has to search every room, because following the slots would miss the chamber.
  physicsManager->DestroyComponent(body);
  for (PhysicsRoom* room : world.Rooms()) EXPECT_FALSE(room->ContainsBody(body));
  // Reading the ID is still valid because deletion is deferred: the body can't be found any more
  // but waits in the pending queue until a flush.
  EXPECT_EQ(ComponentManager::GetInstance()->FindComponent(body->GetID()), nullptr);
  EXPECT_EQ(ComponentManager::GetInstance()->GetPendingCount(), 1u);
}

TEST_F(PhysicsManagerTest, ABodyInNoRoomIsDestroyedWithoutTouchingAnyRoom) {
  world.Register(*physicsManager);
  CNewtonian* other = MakeBody({10, 0, 10}, kSquare);
  CNewtonian* body = MakeBody({10, 0, 10}, kNoRoom);
  physicsManager->DestroyComponent(body);
  ComponentManager::GetInstance()->FlushPendingDeletes();
  EXPECT_EQ(world.square.GetBodies(), std::vector<CNewtonian*>{other});
}

TEST_F(PhysicsManagerTest, OtherTypesAreNotItsToMakeOrDestroy) {
  CAllegianceArgList allegiance;
  EXPECT_EQ(physicsManager->CreateComponent(&allegiance), nullptr);
  // The casts choose between the overloads that take a pointer. Creation from a string or an XML
  // element gives null even for the manager's own type.
  EXPECT_EQ(physicsManager->CreateComponent(static_cast<ArgList*>(nullptr)), nullptr);
  EXPECT_EQ(physicsManager->CreateComponent(CT_NEWTONIAN, nullptr, std::string("body")), nullptr);
  EXPECT_EQ(physicsManager->CreateComponent(CT_NEWTONIAN, nullptr, static_cast<const TiXmlElement*>(nullptr)),
            nullptr);
  Component* other = ComponentManager::GetInstance()->CreateComponent(CT_ALLEGIANCE, nullptr);
  physicsManager->DestroyComponent(other);
  physicsManager->DestroyComponent(nullptr);
  // A foreign component must survive the call and stay findable.
  EXPECT_EQ(ComponentManager::GetInstance()->FindComponent(other->GetID()), other);
}

TEST_F(PhysicsManagerTest, ADestroyedCompositeHandsItsBodyToThePhysicsManager) {
  world.Register(*physicsManager);
  auto* composite = static_cast<Composite*>(ComponentManager::GetInstance()->CreateComponent(CT_COMPOSITE, nullptr));
  CNewtonianArgList record = BodyRecord({10, 0, 10}, kSquare);
  record.owner = composite;
  CNewtonian* body = MakeBody(record);
  composite->AddComponent(body);
  ComponentManager::GetInstance()->DestroyComponent(composite);
  ComponentManager::GetInstance()->FlushPendingDeletes();
  EXPECT_TRUE(world.square.GetBodies().empty());
  physicsManager->SetActiveRoom(kSquare);
  // The square is active and the body's memory has been released, so an entry left in the room's
  // list would be used after its deletion here.
  physicsManager->Update(0.01f);
}

class ConeTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    world.Register(*physicsManager);
    self = MakeBody({10, 0, 10}, kSquare);
  }
  CNewtonian* At(const Vec3& p) { return MakeBody(p, kSquare); }
  // The two arguments are directions from self, not points. Distances are dropped, so the tests
  // compare only which bodies come back and in what order.
  std::vector<CNewtonian*> Found(const Vec3& a, const Vec3& b) {
    std::vector<CNewtonian*> bodies;
    for (const auto& [distance, body] : physicsManager->QueryBodiesInCone(*self, a, b)) bodies.push_back(body);
    return bodies;
  }
  CNewtonian* self = nullptr;
};

TEST_F(ConeTest, AQuarterConeFindsTheBodiesBetweenItsSidesNearestFirst) {
  CNewtonian* far = At({18, 0, 18});
  CNewtonian* near = At({12, 5, 11});  // height is ignored
  At({5, 0, 12});                      // outside
  CNewtonian* onSide = At({14, 0, 10});
  // Seen from above the distances are about 2.2, 4 and 11.3. With height included the near body
  // would be about 5.5 away and fall behind the one on the side, which counts as inside.
  EXPECT_EQ(Found({1, 0, 0}, {0, 0, 1}), (std::vector<CNewtonian*>{near, onSide, far}));
}

TEST_F(ConeTest, ConeWithBothSidesAlikeFindsOnlyTheBodiesStraightAhead) {
  CNewtonian* ahead = At({15, 0, 10});
  // This body is 0.001 off over 5 units, about 0.0002 radians. The cosine of that angle rounds to
  // 1 as a float, so comparing float cosines alone would let it in. The next body lies on the same
  // line, but behind.
  At({15, 0, 10.001f});
  At({5, 0, 10});
  EXPECT_EQ(Found({2, 7, 0}, {2, 0, 0}), std::vector<CNewtonian*>{ahead});
}

// Rounding makes the cosine of these two directions just above 1.
TEST_F(ConeTest, ACosineJustAboveOneCountsAsStraightAhead) {
  const Vec3 a(0.013f, 0, 0.37f);
  // From the origin, the offset to the body is its position itself, with no rounding from a
  // subtraction.
  self->SetPosition(Vec3(0.0f));
  CNewtonian* ahead = At(a * 7.0f);
  // acos of a value above 1 is NaN, and comparisons with NaN are false, so without a clamp the
  // body would be lost.
  EXPECT_EQ(Found(a, a), std::vector<CNewtonian*>{ahead});
}

TEST_F(ConeTest, EqualDistancesKeepTheirOrderAndABodyInTwoSharedRoomsIsFoundTwice) {
  CNewtonian* first = At({13, 0, 10});
  CNewtonian* second = At({10, 0, 13});
  CNewtonian* twice = At({11, 0, 11});
  // The slots decide, not the position: (11, 0, 11) is outside the corridor, yet both bodies now
  // share two rooms, and the query reports the body once for each.
  twice->SetRooms(kSquare, kCorridor);
  self->SetRooms(kSquare, kCorridor);
  // The first two entries are 1.4 away. The other two are both exactly 3 away, so they stay in the
  // order in which they were made.
  EXPECT_EQ(Found({1, 0, 0}, {0, 0, 1}), (std::vector<CNewtonian*>{twice, twice, first, second}));
}

}  // namespace
}  // namespace physicstest
