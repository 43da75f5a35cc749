/*
 * Runs whole updates of the physics manager and checks where bodies end up and which contacts,
 * slides and room changes they report. Most tests place a body in the square at a chosen distance
 * from a wall, link, post or other body, call Update with a fixed time step and compare the
 * position with one worked out by hand. Contact results describe the latest update, so they are
 * read right after it. Passing from room to room takes several updates, in which the body's two
 * room slots and the rooms' lists must stay in step.
 */
#include "PhysicsFixture.h"

#include <cmath>

namespace physicstest {
namespace {

using PhysicsUpdateTest = PhysicsTest;

// Starts each test with the rooms registered and the square active, in that order, since the
// active room is named by its index in the table.
class MovementTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    world.Register(*physicsManager);
    physicsManager->SetActiveRoom(kSquare);
  }
};

struct PulseMoveCase {
  const char* name;
  bool bodyPulse;
  bool pulseMovement;
  float beforeBeat;  // moved speed / speed just before the next beat
  float afterBeat;   // and just after it
};

class PulseMovementTest : public MovementTest, public ::testing::WithParamInterface<PulseMoveCase> {};

// The phase climbs from 0 to 2 over one beat period and scales the speed. After 0.499 of 0.5 s it
// is 1.996, so the body moves at nearly twice its velocity; 0.001 s after the next beat it is
// 0.004. The body's own velocity stays (1, 0, 0), only the moved velocity follows the ramp.
TEST_P(PulseMovementTest, SpeedFollowsTheRamp) {
  const PulseMoveCase& c = GetParam();
  CNewtonianArgList record = BodyRecord({5, 0, 10}, kSquare, {1, 0, 0});
  record.pulse = c.bodyPulse;
  CNewtonian* body = MakeBody(record);
  physicsManager->SetPulseMovement(c.pulseMovement);

  physicsManager->Pulse(0.5f);
  physicsManager->Update(0.4f);
  const float x = body->GetPosition().x;
  // The step uses the phase reached at its end: 1.996 * 0.099 = 0.198. The phase at its start,
  // 1.6, would give 0.158 and miss the tolerance.
  physicsManager->Update(0.099f);
  EXPECT_NEAR(body->GetMovedVelocity().x, c.beforeBeat, 0.01f);
  EXPECT_NEAR(body->GetPosition().x - x, c.beforeBeat * 0.099f, 1e-3f);

  physicsManager->Pulse(0.5f);
  physicsManager->Update(0.001f);
  EXPECT_NEAR(body->GetMovedVelocity().x, c.afterBeat, 0.01f);
  EXPECT_EQ(body->GetVelocity(), Vec3(1, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, PulseMovementTest,
                         ::testing::Values(PulseMoveCase{"pulse_body", true, true, 2.0f, 0.0f},
                                           PulseMoveCase{"pulse_movement_off", true, false, 1.0f, 1.0f},
                                           PulseMoveCase{"plain_body", false, true, 1.0f, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ten updates cover two periods of 0.5 s. With no second beat the phase holds at 2, neither
// starting over nor climbing on to 4.
TEST_F(MovementTest, WithoutBeatsThePhaseStaysAtTwoAfterOnePeriod) {
  CNewtonianArgList record = BodyRecord({5, 0, 10}, kSquare, {1, 0, 0});
  record.pulse = true;
  CNewtonian* body = MakeBody(record);
  physicsManager->Pulse(0.5f);
  for (int i = 0; i < 10; ++i) physicsManager->Update(0.1f);
  EXPECT_FLOAT_EQ(physicsManager->GetPulsePhase(), 2.0f);
  EXPECT_FLOAT_EQ(body->GetMovedVelocity().x, 2.0f);
}

// With a radius of 1 the body touches the link at x = 20 after 0.5 / 10 = 0.05 s and stops at
// 18.99. The link is remembered, and in the next update only the velocity along it is left, (0, 0,
// 5), which gives 0.5 in z and doesn't count as a new contact.
TEST_F(MovementTest, AClosedLinkStopsABodyJustShortAndItSlidesAlongNextFrame) {
  CNewtonian* body = MakeBody({18.5f, 0, 10}, kSquare, {10, 0, 5});
  physicsManager->Update(0.1f);
  // Touching at x = 19; 1 % of the frame's motion short of it.
  EXPECT_NEAR(body->GetPosition().x, 19.0f - 0.01f * 10 * 0.1f, 1e-4f);
  EXPECT_NEAR(body->GetContactTime(), 0.05f, 1e-5f);
  EXPECT_TRUE(body->HasContact());
  EXPECT_EQ(body->GetSlideLink(), physicsManager->MakeRef(world.square, 0));
  EXPECT_EQ(body->GetCurrentRoom(), kSquare);

  const Vec3 before = body->GetPosition();
  physicsManager->Update(0.1f);
  EXPECT_FLOAT_EQ(body->GetPosition().x, before.x);
  EXPECT_NEAR(body->GetPosition().z, before.z + 0.5f, 1e-5f);
  EXPECT_EQ(body->GetMovedVelocity(), Vec3(0, 0, 5));
  EXPECT_TRUE(body->GetSlideLink().IsSet());
  EXPECT_FALSE(body->HasContact());

  // Once the link is opened the body no longer slides along it.
  world.SetPortalsOpen(true);
  physicsManager->Update(0.1f);
  EXPECT_FALSE(body->GetSlideLink().IsSet());
}

struct SideCase {
  const char* name;
  float z;         // near the square's wall along z = 0, whose front faces +z
  float velocityZ;
  bool passes;
};

class OneSidedWallTest : public MovementTest, public ::testing::WithParamInterface<SideCase> {};

// The slide wall is set exactly when the wall stopped the body, so it tells the two outcomes
// apart. A body that passes covers its full motion, a stopped one less than that.
TEST_P(OneSidedWallTest, OnlyTheFrontStops) {
  const SideCase& c = GetParam();
  CNewtonian* body = MakeBody({10, 0, c.z}, kSquare, {0, 0, c.velocityZ});
  physicsManager->Update(0.1f);
  EXPECT_EQ(body->GetSlideWall().IsSet(), !c.passes);
  if (c.passes) {
    EXPECT_FLOAT_EQ(body->GetPosition().z, c.z + c.velocityZ * 0.1f);
  } else {
    EXPECT_LT(std::abs(body->GetPosition().z - c.z), std::abs(c.velocityZ) * 0.1f);
  }
}

// from_behind_far goes from z = -3 to 1 and crosses the wall within one frame. front_arriving
// would end at 0.5 but touches at z = 1 after 0.05 s. front_moving_away overlaps the wall from the
// start, yet a body on its way out is not held back.
INSTANTIATE_TEST_SUITE_P(Cases, OneSidedWallTest,
                         ::testing::Values(SideCase{"from_behind_touching", -0.5f, 10.0f, true},
                                           SideCase{"from_behind_far", -3.0f, 40.0f, true},
                                           SideCase{"front_touching_moving_in", 0.5f, -10.0f, false},
                                           SideCase{"front_arriving", 1.5f, -10.0f, false},
                                           SideCase{"front_moving_away", 0.5f, 10.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Crossing has two stages. On touching the open link the body takes the corridor into its second
// slot and is listed in both rooms, but still belongs to the square. Once it is through, the
// corridor moves to the first slot, the second is emptied and the change is reported.
TEST_F(MovementTest, AnOpenLinkCarriesABodyIntoTheNextRoom) {
  world.SetPortalsOpen(true);
  CNewtonian* body = MakeBody({18.5f, 0, 10}, kSquare, {10, 0, 0});
  physicsManager->Update(0.1f);
  EXPECT_EQ(body->GetRoomSlot(0), kSquare);
  EXPECT_EQ(body->GetRoomSlot(1), kCorridor);
  EXPECT_EQ(body->GetPortal(), physicsManager->MakeRef(world.square, 0));
  EXPECT_FALSE(body->HasRoomChanged());
  EXPECT_FLOAT_EQ(body->GetPosition().x, 19.5f);
  EXPECT_TRUE(ListedAsSlotsSay(*physicsManager, *body));

  int frames = 0;
  // At one unit a frame the centre goes to 20.5 and then 21.5, which is more than a radius past
  // the link. The limit of 20 frames ends the loop if the change never comes.
  while (!body->HasRoomChanged() && frames++ < 20) {
    physicsManager->Update(0.1f);
    EXPECT_TRUE(ListedAsSlotsSay(*physicsManager, *body));
  }
  ASSERT_TRUE(body->HasRoomChanged());
  EXPECT_EQ(body->GetCurrentRoom(), kCorridor);
  EXPECT_EQ(body->GetRoomSlot(1), kNoRoom);
  EXPECT_FALSE(body->GetPortal().IsSet());
  // The link is named by the room the body left, so this is the square's link 0 although the body
  // is now in the corridor.
  EXPECT_EQ(body->GetLastPortal(), physicsManager->MakeRef(world.square, 0));
  EXPECT_GT(body->GetPosition().x, 21.0f);
  EXPECT_FLOAT_EQ(body->GetPosition().y, world.corridor.GetHeight(body->GetPosition().x, 10));
  physicsManager->Update(0.1f);
  // The change is reported for one update only, so a caller has to ask after each of them.
  EXPECT_FALSE(body->HasRoomChanged());
}

// A corner where two open links meet, each into a room of its own.
TEST_F(PhysicsUpdateTest, ABodyTouchingTwoOpenLinksCrossesTheFirstOnly) {
  PhysicsRoom room, east, north;
  // The order of the end points matters: as SegmentNormal reckons it, a link running toward +z has
  // its front toward -x, and one running toward -x has it toward -z, so both face into the room.
  AddLink(room, {10, 0, 0}, {10, 0, 4}, &east).open = true;
  AddLink(room, {10, 0, 4}, {6, 0, 4}, &north).open = true;
  physicsManager->AddRoom(&room);
  physicsManager->AddRoom(&east);
  physicsManager->AddRoom(&north);
  physicsManager->SetActiveRoom(0);
  // At 0.5 from both links a body of radius 1 touches them at once. There is only one second slot,
  // and the link added first gets it, so the body enters room 1.
  CNewtonian* body = MakeBody({9.5f, 0, 3.5f}, 0, {5, 0, 5});
  physicsManager->Update(0.01f);
  EXPECT_EQ(body->GetRoomSlot(0), 0);
  EXPECT_EQ(body->GetRoomSlot(1), 1);
  EXPECT_EQ(body->GetPortal(), physicsManager->MakeRef(room, 0));
  EXPECT_TRUE(ListedAsSlotsSay(*physicsManager, *body));
  // The manager was given the addresses of locals, so it lets go of them before they leave scope.
  physicsManager->ClearRooms();
}

// The centres are 0.5 apart, well within the two radii, so there is no moment of first touch to
// work out: both bodies get time 0 and each names the other.
TEST_F(MovementTest, OverlappingBodiesContactAtTimeZero) {
  CNewtonian* a = MakeBody({10, 0, 10}, kSquare);
  CNewtonian* b = MakeBody({10.5f, 0, 10}, kSquare, {1, 0, 0});
  CNewtonian* apart = MakeBody({15, 0, 15}, kSquare);
  physicsManager->Update(0.1f);
  EXPECT_EQ(a->GetCollidedBody(), b);
  EXPECT_EQ(b->GetCollidedBody(), a);
  for (CNewtonian* body : {a, b}) {
    EXPECT_TRUE(body->HasContact());
    EXPECT_FLOAT_EQ(body->GetContactTime(), 0.0f);
  }
  EXPECT_FALSE(apart->HasContact());
  EXPECT_EQ(apart->GetCollidedBody(), nullptr);
  // The next update forgets the contact once they are apart.
  a->SetPosition({2, 0, 2});
  physicsManager->Update(0.1f);
  EXPECT_EQ(b->GetCollidedBody(), nullptr);
}

// The post is added last, hence the index size() - 1. The body moving toward it ends a little
// behind its start instead of at the point of contact, while the one already leaving covers its
// full 10 * 0.1.
TEST_F(MovementTest, APostStopsABodyMovingTowardIt) {
  AddPost(world.square, {13, 0, 10}, 1.0f);
  CNewtonian* toward = MakeBody({10, 0, 10}, kSquare, {10, 0, 0});
  CNewtonian* away = MakeBody({15.5f, 0, 10}, kSquare, {10, 0, 0});
  physicsManager->Update(0.1f);
  EXPECT_EQ(toward->GetPostHit(), physicsManager->MakeRef(world.square, world.square.GetWalls().size() - 1));
  EXPECT_LT(toward->GetPosition().x, 10.0f);
  EXPECT_FALSE(away->GetPostHit().IsSet());
  EXPECT_FLOAT_EQ(away->GetPosition().x, 16.5f);
}

struct FreeMoveCase {
  const char* name;
  bool bodyCollisions;
  bool managerCollisions;
};

class CollisionsOffTest : public MovementTest, public ::testing::WithParamInterface<FreeMoveCase> {};

// Straight through the wall at x = 20, exactly velocity x dt, on the ground.
TEST_P(CollisionsOffTest, MovesByVelocityTimesDt) {
  CNewtonianArgList record = BodyRecord({18.5f, 7, 4}, kSquare, {10, 0, 0});
  record.collisions = GetParam().bodyCollisions;
  record.verticalOffset = 0.25f;
  CNewtonian* body = MakeBody(record);
  physicsManager->SetCollisions(GetParam().managerCollisions);
  physicsManager->Update(0.5f);
  EXPECT_FLOAT_EQ(body->GetPosition().x, 23.5f);
  // The body still belongs to the square past x = 20, so the square's heights give the ground
  // there. The 7 it started at is replaced by that height plus the offset.
  EXPECT_FLOAT_EQ(body->GetPosition().y, world.square.GetHeight(23.5f, 4) + 0.25f);
  EXPECT_FALSE(body->HasContact());
}

// Either switch is enough to turn the checks off; the other one being on doesn't bring them back.
INSTANTIATE_TEST_SUITE_P(Cases, CollisionsOffTest,
                         ::testing::Values(FreeMoveCase{"body_off", false, true},
                                           FreeMoveCase{"manager_off", true, false},
                                           FreeMoveCase{"both_off", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MovementTest, ABodyListedInTwoActiveRoomsMovesOnce) {
  CNewtonianArgList record = BodyRecord({19.5f, 0, 10}, kSquare, {2, 0, 0});
  record.collisions = false;
  CNewtonian* body = MakeBody(record);
  body->SetRooms(kSquare, kCorridor);
  // Making the square active has to bring in the corridor too. With one active room the body would
  // be met only once and the test would prove nothing.
  ASSERT_EQ(physicsManager->GetActiveRooms().size(), 2u);
  physicsManager->Update(0.5f);
  // 19.5 + 2 * 0.5 = 20.5; a second move in the same update would give 21.5.
  EXPECT_FLOAT_EQ(body->GetPosition().x, 20.5f);
}

// Neither the start height 50 nor the 40 in the velocity has a say: y is taken from the ground in
// every update. In 20 frames at 3 units a second the body gets from x = 22 to 28.
TEST_F(PhysicsUpdateTest, WithUseYOffTheBodyFollowsTheGround) {
  world.Register(*physicsManager);
  physicsManager->SetActiveRoom(kCorridor);
  CNewtonianArgList record = BodyRecord({22, 50, 10}, kCorridor, {3, 40, 0.5f});
  record.verticalOffset = 0.5f;
  CNewtonian* body = MakeBody(record);
  for (int frame = 0; frame < 20; ++frame) {
    physicsManager->Update(0.1f);
    const Vec3& p = body->GetPosition();
    ASSERT_FLOAT_EQ(p.y, world.corridor.GetHeight(p.x, p.z) + 0.5f) << frame;
  }
  EXPECT_GT(body->GetPosition().y, 2.0f);  // up the ramp
}

// The height is 50 - 4 * 0.5 = 48, with no pull down to the ground.
TEST_F(PhysicsUpdateTest, WithUseYOnTheHeightFollowsTheVelocity) {
  world.Register(*physicsManager);
  physicsManager->SetActiveRoom(kCorridor);
  CNewtonianArgList record = BodyRecord({22, 50, 10}, kCorridor, {3, -4, 0});
  record.useY = true;
  CNewtonian* body = MakeBody(record);
  physicsManager->Update(0.5f);
  EXPECT_FLOAT_EQ(body->GetPosition().y, 48.0f);
}

struct StallCase {
  const char* name;
  float distance;  // from the body's centre to the wall at x = 20
  float speed;
  float dt;
};

class StallTest : public MovementTest, public ::testing::WithParamInterface<StallCase> {};

// One long frame: the body stops short of the wall however far it could go.
TEST_P(StallTest, ALongFrameDoesNotCarryABodyThroughAWall) {
  const StallCase& c = GetParam();
  // At z = 4 the body meets the square's wall 0; the link on the same side is met at z = 10.
  CNewtonian* body = MakeBody({20 - c.distance, 0, 4}, kSquare, {c.speed, 0, 0});
  physicsManager->Update(c.dt);
  EXPECT_LT(body->GetPosition().x, 19.0f);
  EXPECT_NEAR(body->GetPosition().x, 19.0f - 0.01f * c.speed * c.dt, 1e-4f);
  EXPECT_EQ(body->GetSlideWall(), physicsManager->MakeRef(world.square, 0));
  EXPECT_EQ(body->GetCurrentRoom(), kSquare);
}

// Contact comes after (distance - 1) / speed: 0.4, 1.4 and 1.7 s. The gap left at the wall grows
// with the motion of the whole frame, so the last case stops at 19 - 0.01 * 10 * 3 = 18.7.
INSTANTIATE_TEST_SUITE_P(Cases, StallTest,
                         ::testing::Values(StallCase{"five_units_two_seconds", 5, 10, 2},
                                           StallCase{"contact_after_one_second", 15, 10, 2},
                                           StallCase{"contact_late_in_a_three_second_frame", 18, 10, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The scripts' part: follow the body into each room it enters.
TEST_F(PhysicsUpdateTest, ABodyWalksThroughThreeRoomsAndBack) {
  world.Register(*physicsManager);
  world.SetPortalsOpen(true);
  physicsManager->SetActiveRoom(kSquare);
  CNewtonian* body = MakeBody({10, 0, 10}, kSquare, {8, 0, 0});
  std::vector<int32_t> visited{body->GetCurrentRoom()};
  bool turned = false;
  // At 8 / 60 = 0.133 units a frame the 45 units out to x = 55 take about 340 frames and the way
  // back as many, so 2000 is only a stop for a body that gets stuck.
  for (int frame = 0; frame < 2000; ++frame) {
    physicsManager->Update(1.0f / 60.0f);
    ASSERT_TRUE(ListedAsSlotsSay(*physicsManager, *body)) << "frame " << frame;
    ASSERT_NE(body->GetCurrentRoom(), kNoRoom) << "frame " << frame;
    if (body->HasRoomChanged()) {
      // With the square active only it and the corridor are, so the active room has to follow the
      // body for the chamber to be active when it gets there.
      physicsManager->SetActiveRoom(body->GetCurrentRoom());
      visited.push_back(body->GetCurrentRoom());
    }
    const float x = body->GetPosition().x;
    if (!turned && x > 55.0f) {
      body->SetVelocity({-8, 0, 0});
      turned = true;
    }
    if (turned && x < 10.0f) break;
  }
  EXPECT_TRUE(turned);
  EXPECT_LT(body->GetPosition().x, 10.0f);
  EXPECT_EQ(visited, (std::vector<int32_t>{kSquare, kCorridor, kChamber, kCorridor, kSquare}));
  // The last crossing was out of the corridor by its link 0, back into the square.
  EXPECT_EQ(body->GetLastPortal(), physicsManager->MakeRef(world.corridor, 0));
  EXPECT_NEAR(body->GetPosition().y, world.square.GetHeight(body->GetPosition().x, 10), 1e-5f);
}

}  // namespace
}  // namespace physicstest
