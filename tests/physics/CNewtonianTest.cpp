/*
 * Makes bodies through the fixture's physics manager and checks what they hold: the fields of
 * their creation record, two room slots, the last portal and the contact state. The room tests are
 * tables of cases that end by comparing the slots with the rooms' own body lists. The contact
 * tests register the rooms, activate the square and run a manager Update to produce a contact,
 * then destroy, move or switch off a body. The death test builds bodies directly, without a
 * manager.
 */
#include "PhysicsFixture.h"

#include "Components/CAllegiance.h"

namespace physicstest {
namespace {

using CNewtonianTest = PhysicsTest;

TEST_F(CNewtonianTest, TakesItsRecord) {
  world.Register(*physicsManager);
  // The vectors differ in every component, so a swapped field or axis shows up below. The mass of
  // 100 comes from BodyRecord.
  CNewtonianArgList record = BodyRecord({1, 2, 3}, kNoRoom, {4, 5, 6});
  record.acceleration = {7, 8, 9};
  record.verticalOffset = 1.5f;
  record.sphereOffset = {0, 2, 0};
  record.radius = 3.0f;
  record.useY = true;
  record.pulse = true;
  CNewtonian* body = MakeBody(record);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->GetType(), CT_NEWTONIAN);
  EXPECT_EQ(body->GetPosition(), Vec3(1, 2, 3));
  EXPECT_EQ(body->GetVelocity(), Vec3(4, 5, 6));
  EXPECT_EQ(body->GetMovedVelocity(), Vec3(4, 5, 6));
  EXPECT_EQ(body->GetAcceleration(), Vec3(7, 8, 9));
  EXPECT_FLOAT_EQ(body->GetVerticalOffset(), 1.5f);
  EXPECT_FLOAT_EQ(body->GetMass(), 100.0f);
  EXPECT_EQ(body->GetSphereCenter(), Vec3(0, 2, 0));
  EXPECT_FLOAT_EQ(body->GetRadius(), 3.0f);
  EXPECT_TRUE(body->HasCollisions());
  EXPECT_TRUE(body->UsesY());
  EXPECT_TRUE(body->HasPulse());
  // -1 is the contact time of a body that has touched nothing.
  EXPECT_FLOAT_EQ(body->GetContactTime(), -1.0f);
  EXPECT_FALSE(body->HasContact());
  EXPECT_EQ(body->GetCollidedBody(), nullptr);
}

struct StartRoomCase {
  const char* name;
  int32_t room;
  // Expected both as current room and in slot 0; slot 1 stays empty for a new body.
  int32_t current;
  bool changed;
};

class StartRoomTest : public PhysicsTest, public ::testing::WithParamInterface<StartRoomCase> {};

// A start room that names no room of the table is no room at all.
TEST_P(StartRoomTest, EntersItsStartRoom) {
  const StartRoomCase& c = GetParam();
  world.Register(*physicsManager);
  CNewtonian* body = MakeBody({30, 0, 10}, c.room);
  EXPECT_EQ(body->GetCurrentRoom(), c.current);
  EXPECT_EQ(body->GetRoomSlot(0), c.current);
  EXPECT_EQ(body->GetRoomSlot(1), kNoRoom);
  EXPECT_EQ(body->HasRoomChanged(), c.changed);
  EXPECT_TRUE(ListedAsSlotsSay(*physicsManager, *body));
}

// The table holds rooms 0 to 2, so 3 is the first index past its end. Rejected indices must also
// leave the changed flag down, since the body entered nothing.
INSTANTIATE_TEST_SUITE_P(Cases, StartRoomTest,
                         ::testing::Values(StartRoomCase{"none", kNoRoom, kNoRoom, false},
                                           StartRoomCase{"corridor", kCorridor, kCorridor, true},
                                           StartRoomCase{"past_the_table", 3, kNoRoom, false},
                                           StartRoomCase{"far_past_the_table", 1 << 30, kNoRoom, false},
                                           StartRoomCase{"negative", -9, kNoRoom, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CNewtonianTest, RoomChangedLastsUntilTheNextUpdate) {
  world.Register(*physicsManager);
  physicsManager->SetActiveRoom(kCorridor);
  CNewtonian* body = MakeBody({30, 0, 10}, kCorridor);
  // Entering the start room already raised the flag. The update lowers it although the body stays
  // in the corridor.
  EXPECT_TRUE(body->HasRoomChanged());
  physicsManager->Update(0.01f);
  EXPECT_FALSE(body->HasRoomChanged());
}

struct SetRoomsCase {
  const char* name;
  int32_t start0, start1;  // reached by SetRooms(start0, start1) from no room
  // Arguments of the call under test. -2 leaves a slot as it is, while -1 and any index outside
  // the table empty it.
  int32_t first, second;
  int32_t slot0, slot1;
  // Gaining a second room is no change, but dropping one is, even if slot 0 keeps its room: 0,2 to
  // 0,-1 expects true.
  bool changed;
};

class SetRoomsTest : public PhysicsTest, public ::testing::WithParamInterface<SetRoomsCase> {};

TEST_P(SetRoomsTest, Slots) {
  const SetRoomsCase& c = GetParam();
  world.Register(*physicsManager);
  CNewtonian* body = MakeBody({30, 0, 10}, kNoRoom);
  body->SetRooms(c.start0, c.start1);
  ASSERT_EQ(body->GetRoomSlot(0), c.start0);
  ASSERT_EQ(body->GetRoomSlot(1), c.start1);
  // The setup call may have raised the flag; lowering it here makes the later reading belong to
  // the second call alone.
  body->SetRoomChanged(false);

  body->SetRooms(c.first, c.second);
  EXPECT_EQ(body->GetRoomSlot(0), c.slot0);
  EXPECT_EQ(body->GetRoomSlot(1), c.slot1);
  EXPECT_EQ(body->GetCurrentRoom(), c.slot0);
  EXPECT_EQ(body->HasRoomChanged(), c.changed);
  EXPECT_TRUE(ListedAsSlotsSay(*physicsManager, *body));
}

// The order of the arguments doesn't matter when both rooms are already held: a body in 0,2 given
// 2,0 keeps 0,2. The same room given twice fills only slot 0, so 1,1 becomes 1,-1 and the room
// doesn't list the body for two slots.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetRoomsTest,
    ::testing::Values(
        SetRoomsCase{"nothing_to_nothing", -1, -1, -1, -1, -1, -1, false},
        SetRoomsCase{"enter_from_nothing", -1, -1, 2, -1, 2, -1, true},
        SetRoomsCase{"same_single_room", 0, -1, 0, -1, 0, -1, false},
        SetRoomsCase{"same_two_rooms", 0, 2, 0, 2, 0, 2, false},
        SetRoomsCase{"same_two_rooms_swapped", 0, 2, 2, 0, 0, 2, false},
        SetRoomsCase{"enter_portal", 0, -1, 0, 2, 0, 2, false},
        SetRoomsCase{"leave_portal_forward", 0, 2, 2, -1, 2, -1, true},
        SetRoomsCase{"leave_portal_back", 0, 2, 0, -1, 0, -1, true},
        SetRoomsCase{"move_to_another_room", 0, 2, 1, -1, 1, -1, true},
        SetRoomsCase{"leave_every_room", 0, 2, -1, -1, -1, -1, true},
        SetRoomsCase{"keep_slot_0", 0, -1, -2, 1, 0, 1, false},
        SetRoomsCase{"keep_slot_1", 0, -1, 0, -2, 0, -1, false},
        SetRoomsCase{"keep_both", 0, 2, -2, -2, 0, 2, false},
        SetRoomsCase{"unknown_first_is_none", 0, -1, 7, -1, -1, -1, true},
        SetRoomsCase{"unknown_second_is_none", 0, -1, 0, 7, 0, -1, false},
        SetRoomsCase{"garbage_negative_is_none", 0, -1, -7, -1, -1, -1, true},
        SetRoomsCase{"one_room_for_both_slots", -1, -1, 1, 1, 1, -1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CNewtonianTest, UpdateKeepsTheLastPortalWhenThePortalClears) {
  world.Register(*physicsManager);
  CNewtonian* body = MakeBody({10, 0, 10}, kSquare);
  const RoomRecordRef portal = physicsManager->MakeRef(world.square, 0);
  body->SetPortal(portal);
  body->Update(0.1f);
  EXPECT_EQ(body->GetLastPortal(), portal);
  // An empty reference means no portal. The next Update must not copy it over the remembered one.
  body->SetPortal({});
  body->Update(0.1f);
  EXPECT_EQ(body->GetLastPortal(), portal);
}

// Two overlapping bodies in the active square, after one update.
class BodyContactTest : public PhysicsTest {
 protected:
  // The base SetUp has to run first because it creates the manager. The centres lie 0.5 apart, and
  // the assertion stops a test from running without the contact it is about.
  void SetUp() override {
    PhysicsTest::SetUp();
    world.Register(*physicsManager);
    physicsManager->SetActiveRoom(kSquare);
    a = MakeBody({10, 0, 10}, kSquare);
    b = MakeBody({10.5f, 0, 10}, kSquare);
    physicsManager->Update(0.01f);
    ASSERT_EQ(a->GetCollidedBody(), b);
  }
  CNewtonian* a = nullptr;
  CNewtonian* b = nullptr;
};

TEST_F(BodyContactTest, TheCollidedBodyIsNoneOnceItIsDestroyed) {
  physicsManager->DestroyComponent(b);
  // The body is only queued for deletion here, yet the contact must already read as none.
  EXPECT_EQ(a->GetCollidedBody(), nullptr);
  ComponentManager::GetInstance()->FlushPendingDeletes();
  // New bodies, which may take the freed memory, are not it.
  for (int i = 0; i < 8; ++i) MakeBody({2, 0, 2}, kNoRoom);
  // A new body at the old address would pass for the collided one if only the raw pointer were
  // remembered.
  EXPECT_EQ(a->GetCollidedBody(), nullptr);
}

TEST_F(CNewtonianTest, TurningCollisionsOffClearsTheContactState) {
  world.Register(*physicsManager);
  physicsManager->SetActiveRoom(kSquare);
  // At speed 10 the body moves 0.1 in the 0.01 step, to x = 19.05. With radius 1 it reaches 20.05,
  // past the wall at x = 20, while the other body, 0.5 away in z, gives the body contact.
  CNewtonian* a = MakeBody({18.95f, 0, 4}, kSquare, {10, 0, 0});
  CNewtonian* b = MakeBody({18.95f, 0, 4.5f}, kSquare);
  physicsManager->Update(0.01f);
  ASSERT_TRUE(a->GetSlideWall().IsSet());
  ASSERT_TRUE(b->HasContact());
  // The state is cleared by the call itself; no Update runs before the checks.
  a->SetCollisions(false);
  EXPECT_FALSE(a->HasContact());
  EXPECT_FLOAT_EQ(a->GetContactTime(), -1.0f);
  EXPECT_EQ(a->GetCollidedBody(), nullptr);
  EXPECT_FALSE(a->GetSlideWall().IsSet());
  EXPECT_FALSE(a->GetSlideLink().IsSet());
  EXPECT_FALSE(a->GetPostHit().IsSet());
}

TEST_F(BodyContactTest, WithTheManagersCollisionsOffBodyContactsAreFresh) {
  // Bodies still meet with the walls switched off, but where they are now.
  physicsManager->SetCollisions(false);
  // Moves the body far from its partner, so a contact that survives the next update could only be
  // left over from the last one.
  a->SetPosition({2, 0, 2});
  physicsManager->Update(0.01f);
  EXPECT_EQ(a->GetCollidedBody(), nullptr);
  EXPECT_FALSE(a->HasContact());
  EXPECT_FALSE(b->HasContact());
  b->SetPosition({2.5f, 0, 2});
  physicsManager->Update(0.01f);
  EXPECT_EQ(a->GetCollidedBody(), b);
}

TEST(CNewtonianDeathTest, ARecordOfAnotherTypeStops) {
  CAllegianceArgList wrong;
  // EXPECT_DEATH runs the statement in a child process and matches its error output against a
  // regular expression, hence the escaped parentheses.
  EXPECT_DEATH({ CNewtonian body(&wrong); }, "cArgs != NULL && cArgs->GetType\\(\\) == NEWTONIAN");
  EXPECT_DEATH({ CNewtonian body(nullptr); }, "physics.CNewtonian");
}

}  // namespace
}  // namespace physicstest
