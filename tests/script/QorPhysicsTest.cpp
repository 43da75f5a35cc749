/*
 * Runs the QorPhysics script functions as Lua text through Eval and compares their results and
 * effects with what the physics manager and the components hold in C++. Room queries, body
 * creation and the switches run against a world generated with fixed arguments, whose table holds
 * 11 rooms with links from index 6 on. Where exact numbers matter, a test puts a local room into
 * the manager's table by hand instead. Such a room is held by address, so those tests clear the
 * table before they end.
 */
#include "WorldScriptFixture.h"

#include "Components/Composite.h"
#include "physics/CNewtonian.h"
#include "script/Bindings.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace qortest {
namespace {

class QorPhysicsTest : public WorldScriptTest {
 protected:
  // A composite held in the Lua global of that name.
  Composite* GlobalComposite(const char* name) {
    // The component is asked for as CT_COMPOSITE, which is what makes the static_cast to Composite
    // valid.
    auto* composite = static_cast<Composite*>(ComponentManager::GetInstance()->CreateComponent(CT_COMPOSITE, nullptr));
    // The push leaves one value on the Lua stack and lua_setglobal pops it, so the stack ends as
    // it began.
    script::PushComponent(L(), composite);
    lua_setglobal(L(), name);
    return composite;
  }
  // The valid indices are 0 to 10, so the tests use 11 and -1 as the nearest ones outside. A
  // failed assertion here returns from MakeWorld alone; the calling test runs on.
  void MakeWorld() { ASSERT_THAT(Eval("QorWorld.generateWorld(6, 0, 2024)"), IsEmpty()); }
};

TEST_F(QorPhysicsTest, RoomTypes) {
  MakeWorld();
  // GetOwnerRoom can be null, so the predicate checks it before asking for the type. Owner type 0
  // is expected to read as FIELD and type 1 as CHAMBER.
  const int32_t field =
      FindRoom([](const PhysicsRoom& r) { return r.GetOwnerRoom() && r.GetOwnerRoom()->GetType() == 0; });
  const int32_t chamber =
      FindRoom([](const PhysicsRoom& r) { return r.GetOwnerRoom() && r.GetOwnerRoom()->GetType() == 1; });
  // A search without a match would put a negative index into the script calls below, so the test
  // stops here.
  ASSERT_GE(field, 0);
  ASSERT_GE(chamber, 0);
  EXPECT_THAT(Eval("return QorPhysics.getRoomType(" + Index(field) + ")"), ElementsAre("FIELD"));
  EXPECT_THAT(Eval("return QorPhysics.getRoomType(" + Index(chamber) + ")"), ElementsAre("CHAMBER"));
  EXPECT_THAT(Eval("return QorPhysics.getRoomType(6)"), ElementsAre("HALLWAY"));
  EXPECT_THAT(Eval("return QorPhysics.getRoomType(11)"), IsEmpty());
  EXPECT_THAT(Eval("return QorPhysics.getRoomType(-1)"), IsEmpty());
  // A room added by hand takes the next index, 11, which answered nothing a moment ago. It is in
  // the table but is none of the three known kinds.
  PhysicsRoom stray;
  Physics().AddRoom(&stray);
  EXPECT_THAT(Eval("return QorPhysics.getRoomType(11)"), ElementsAre("UNDEFINED"));
  // The table refers to the local room, so it must be emptied before that room goes out of scope.
  Physics().ClearRooms();
}

TEST_F(QorPhysicsTest, CentreOffsetAndBounds) {
  MakeWorld();
  const PhysicsRoom& room0 = *Physics().GetRoom(0);
  const std::vector<std::string> centre = Eval("return QorPhysics.getRoomCenter(0)");
  ASSERT_EQ(centre.size(), 1u);  // the z of the centre offset only
  EXPECT_NEAR(std::stod(centre[0]), room0.GetCenterOffset().z, 1e-4);
  const std::vector<std::string> offset = Eval("return QorPhysics.getRoomOffset(1)");
  ASSERT_EQ(offset.size(), 3u);
  EXPECT_NEAR(std::stod(offset[0]), Physics().GetRoom(1)->GetOriginX(), 1e-4);
  // The middle value is the room's base height; the other two are the origin's x and z.
  EXPECT_NEAR(std::stod(offset[1]), Physics().GetRoom(1)->GetBaseHeight(), 1e-4);
  EXPECT_NEAR(std::stod(offset[2]), Physics().GetRoom(1)->GetOriginZ(), 1e-4);
  EXPECT_THAT(Eval("return QorPhysics.getRoomBounds(6)"), IsEmpty());  // a link
  EXPECT_THAT(Eval("return QorPhysics.getRoomBounds(40)"), IsEmpty());
  // A room of origin x 5 and centre offset x 10 spans 5 to 25 in x.
  Physics().ClearRooms();
  PhysicsRoom square;
  // In z the room starts at -4 and its centre lies 3 further on, so it ends at -4 + 2 x 3 = 2. The
  // results come as low x, high x, low z, high z.
  square.SetHeightfield({}, 0, 0, 5.0f, 0.0f, -4.0f, 1.0f, 1.0f);
  square.SetCenterOffset({10.0f, 0.0f, 3.0f});
  // The table was just cleared, so this room gets index 0.
  Physics().AddRoom(&square);
  EXPECT_THAT(Eval("return QorPhysics.getRoomBounds(0)"), ElementsAre("5", "25", "-4", "2"));
  Physics().ClearRooms();
}

// For a chamber the bounds follow from the geometry's radius r: the lowest x is -r and the highest
// z is r, as the test room is centred on the origin.
TEST_F(QorPhysicsTest, ChamberBoundsAreItsSquare) {
  ASSERT_THAT(Eval("QorWorld.generateTestRoom(0, false)"), IsEmpty());
  const auto& chamber = static_cast<const FCOWChamber&>(*World()->GetRooms()[0]);
  const float r = chamber.GetGeometry()->radius;
  const std::vector<std::string> bounds = Eval("return QorPhysics.getRoomBounds(0)");
  ASSERT_EQ(bounds.size(), 4u);
  EXPECT_NEAR(std::stod(bounds[0]), -r, 1e-4);
  EXPECT_NEAR(std::stod(bounds[3]), r, 1e-4);
}

TEST_F(QorPhysicsTest, BodiesComeAndGo) {
  MakeWorld();
  Composite* thing = GlobalComposite("thing");
  // After the composite come the room index, 2, and then the position, 1, 2, 3.
  ASSERT_THAT(Eval("QorPhysics.addPhysicsComponent(thing, 2, 1, 2, 3)"), IsEmpty());
  auto* body = dynamic_cast<CNewtonian*>(thing->GetComponent(CT_NEWTONIAN));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->GetPosition(), physics::Vec3(1, 2, 3));
  // The script passes no mass, radius or flags, so these are the values the binding fills in
  // itself.
  EXPECT_EQ(body->GetMass(), 100.0f);
  EXPECT_EQ(body->GetRadius(), 1.0f);
  EXPECT_TRUE(body->HasCollisions());
  EXPECT_FALSE(body->HasPulse());
  EXPECT_EQ(body->GetCurrentRoom(), 2);
  EXPECT_TRUE(Physics().GetRoom(2)->ContainsBody(body));
  ASSERT_THAT(Eval("QorPhysics.destroyPhysicsComponent(thing)"), IsEmpty());
  EXPECT_EQ(thing->GetComponent(CT_NEWTONIAN), nullptr);
  // The body must leave the room's list as well as the composite, or the room would go on naming a
  // body that was destroyed.
  EXPECT_FALSE(Physics().GetRoom(2)->ContainsBody(body));
  // A room index naming nothing leaves the body in no room.
  ASSERT_THAT(Eval("QorPhysics.addPhysicsComponent(thing, 99, 0, 0, 0)"), IsEmpty());
  EXPECT_EQ(dynamic_cast<CNewtonian*>(thing->GetComponent(CT_NEWTONIAN))->GetCurrentRoom(), kNoRoom);
  // Neither nil nor a number is a composite; both calls must pass over it without raising an
  // error.
  EXPECT_THAT(Eval("QorPhysics.addPhysicsComponent(nil, 0, 0, 0, 0) QorPhysics.destroyPhysicsComponent(42)"),
              IsEmpty());
}

TEST_F(QorPhysicsTest, ClearRoomsNeedsThePlayer) {
  MakeWorld();
  ASSERT_THAT(Eval("QorPhysics.clearRooms()"), IsEmpty());
  EXPECT_EQ(Physics().GetRoomCount(), 11u);
  // The global's name matters: clearRooms did nothing while no Player existed, and works once
  // Player has a body.
  Composite* player = GlobalComposite("Player");
  ASSERT_THAT(Eval("QorPhysics.addPhysicsComponent(Player, 0, 5, 0, 5)"), IsEmpty());
  ASSERT_THAT(Eval("QorPhysics.clearRooms()"), IsEmpty());
  EXPECT_EQ(Physics().GetRoomCount(), 0u);
  const auto* body = dynamic_cast<CNewtonian*>(player->GetComponent(CT_NEWTONIAN));
  // Both slots must be reset along with the table, or the body would hold indices of rooms that
  // are gone.
  EXPECT_EQ(body->GetRoomSlot(0), kNoRoom);
  EXPECT_EQ(body->GetRoomSlot(1), kNoRoom);
  // Room queries now name nothing.
  EXPECT_THAT(Eval("return QorPhysics.getRoomOffset(0)"), IsEmpty());
}

TEST_F(QorPhysicsTest, SwitchesAndActiveRoom) {
  MakeWorld();
  ASSERT_THAT(Eval("QorPhysics.togglePulseMovement(false) QorPhysics.toggleCollisions(false)"), IsEmpty());
  EXPECT_FALSE(Physics().GetPulseMovement());
  EXPECT_FALSE(Physics().GetCollisions());
  ASSERT_THAT(Eval("QorPhysics.setActiveRoom(1)"), IsEmpty());
  ASSERT_EQ(Physics().GetActiveRooms().size(), 3u);  // room 1 and its two hallways
  EXPECT_EQ(Physics().GetActiveRooms()[0], Physics().GetRoom(1));
  // Both indices lie just outside 0 to 10, so the set chosen for room 1 stays in force.
  ASSERT_THAT(Eval("QorPhysics.setActiveRoom(-1) QorPhysics.setActiveRoom(11)"), IsEmpty());
  EXPECT_EQ(Physics().GetActiveRooms().size(), 3u);
}

}  // namespace
}  // namespace qortest
