// The camera, line and physics bindings of QorDebug and QorUtils'
// setPerpOrientation, with a graphics manager on the null device and the
// physics manager.
#include "EngineScriptFixture.h"

#include "Components/CAllegiance.h"
#include "physics/PhysicsFixture.h"
#include "support/MathExpect.h"

#include <gmock/gmock.h>

#include <cmath>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace qortest {
namespace {

using platform::math::Mat4;
using platform::math::Vec3;

class DebugBindingsTest : public EngineScriptTest {
 protected:
  CGraphics* MakeMesh() {
    CGraphicsArgList record(nullptr, 0, "cube", GRAPHICS_STATIC_MESH, DRAW_LIST_MAIN, 1, "default");
    return dynamic_cast<CGraphics*>(graphics->CreateComponent(&record));
  }
  // A player whose body is listed in the given rooms.
  CNewtonian* MakePlayerIn(int32_t room, int32_t second) {
    Eval("player = QorDebug.make3Dcursor() Player = player");
    auto* body = PartOfGlobal<CNewtonian>("Player", CT_NEWTONIAN);
    body->SetRooms(room, second);
    return body;
  }
  static void ExpectRows(const Mat4& m, const Vec3& r0, const Vec3& r1, const Vec3& r2) {
    mathexpect::ExpectNear(r0, Vec3(m.Row(0)), 1e-6f);
    mathexpect::ExpectNear(r1, Vec3(m.Row(1)), 1e-6f);
    mathexpect::ExpectNear(r2, Vec3(m.Row(2)), 1e-6f);
    EXPECT_EQ(m.Row(3), platform::math::Vec4(0.0f, 0.0f, 0.0f, 1.0f));
  }

  physicstest::TestWorld world;
};

// ---- setPerpOrientation

// Rows: r = normalise(e.z, 0, -e.x), e the direction with its height set to
// sin(a + a k), a its angle from up, and r x e. A direction with no
// horizontal part takes x as r instead of a zero row.
TEST_F(DebugBindingsTest, SetPerpOrientation) {
  CGraphics* mesh = MakeMesh();
  ASSERT_NE(mesh, nullptr);
  SetGlobal("name", mesh->GetName().c_str());
  const float tiny = std::sin(3.14159274f);  // sin(pi) in single precision
  struct Case {
    const char* arguments;
    Vec3 r, e, u;
  };
  const Case cases[] = {
      {"1, 0, 0, 0", {0, 0, -1}, {1, 1, 0}, {1, -1, 0}},  // horizontal, k = 0: e.y = 1
      {"0, 0, 2, 0", {1, 0, 0}, {0, 1, 1}, {0, -1, 1}},
      {"1, 0, 0, 1", {0, 0, -1}, {1, tiny, 0}, {0, -1, 0}},
      {"0, 1, 0, 0", {1, 0, 0}, {0, 0, 0}, {0, 0, 0}},  // straight up: e vanishes
      {"0, -3, 0, 0", {1, 0, 0}, {0, tiny, 0}, {0, 0, tiny}},
      {"0, 0, 0, 0", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  // no direction
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_THAT(Eval(std::string("return QorUtils.setPerpOrientation(name, ") + c.arguments + ")"), IsEmpty());
    ExpectRows(mesh->GetRotation(), c.r, c.e, c.u);
  }
}

TEST_F(DebugBindingsTest, SetPerpOrientationWithBadArguments) {
  CGraphics* mesh = MakeMesh();
  SetGlobal("name", mesh->GetName().c_str());
  const Mat4 before = mesh->GetRotation();
  for (const char* call : {"'no such name', 1, 0, 0, 0", "nil, 1, 0, 0, 0", "{}, 1, 0, 0, 0", "", "print"}) {
    EXPECT_THAT(Eval(std::string("return QorUtils.setPerpOrientation(") + call + ")"), IsEmpty()) << call;
  }
  EXPECT_EQ(mesh->GetRotation(), before);
  // Values of the wrong kind read as 0: no direction, k 0.
  Eval("QorUtils.setPerpOrientation(name, 'x', {}, print, true)");
  ExpectRows(mesh->GetRotation(), {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  // Infinities and NaN give a rotation, not a crash.
  Eval("QorUtils.setPerpOrientation(name, 1/0, 0/0, -1/0, 1e300)");
  EXPECT_THAT(TakeLines(), IsEmpty());
}

// ---- the debug camera and lines

TEST_F(DebugBindingsTest, ToggleDebugCamera) {
  EXPECT_FALSE(graphics->GetCamera().IsDebugCameraActive());
  EXPECT_THAT(Eval("return QorDebug.toggleDebugCamera('ignored')"), IsEmpty());
  EXPECT_TRUE(graphics->GetCamera().IsDebugCameraActive());
  Eval("QorDebug.toggleDebugCamera()");
  EXPECT_FALSE(graphics->GetCamera().IsDebugCameraActive());
}

// For the rooms that list the body, in index order: each post two cyan lines
// along x from its centre raised by 2, each wall a blue line, each portal a
// red one.
TEST_F(DebugBindingsTest, PlayerRoomLines) {
  physicstest::AddPost(world.square, {5.0f, 1.0f, 5.0f}, 2.0f);
  world.Register(*physics);
  CNewtonian* body = MakePlayerIn(physicstest::kCorridor, physicstest::kSquare);
  const std::vector<DebugLine> lines = PlayerRoomLines(*physics, *body);
  // The square (index 0) first: five walls, the post, one portal; then the
  // corridor: two walls and two portals.
  ASSERT_EQ(lines.size(), 5u + 2u + 1u + 2u + 2u);
  size_t at = 0;
  for (const PhysicsWall& wall : world.square.GetWalls()) {
    if (wall.IsPost()) {
      EXPECT_EQ(lines[at].color, 0xFF00FFFFu);
      mathexpect::ExpectNear(Vec3(5.0f, 3.0f, 5.0f), lines[at].from);
      mathexpect::ExpectNear(Vec3(7.0f, 3.0f, 5.0f), lines[at].to);
      mathexpect::ExpectNear(Vec3(3.0f, 3.0f, 5.0f), lines[at + 1].to);
      at += 2;
    } else {
      EXPECT_EQ(lines[at].color, 0xFF0000FFu);
      mathexpect::ExpectNear(wall.segment.p0, lines[at].from);
      mathexpect::ExpectNear(wall.segment.p1, lines[at].to);
      ++at;
    }
  }
  EXPECT_EQ(lines[at].color, 0xFFFF0000u);
  mathexpect::ExpectNear(Vec3(20.0f, 0.0f, 8.0f), lines[at].from);
  EXPECT_EQ(lines.back().color, 0xFFFF0000u);
  mathexpect::ExpectNear(Vec3(40.0f, 10.0f, 12.0f), lines.back().to);

  // The binding hands them to the graphics manager; without a player, or
  // with a player in no room, there are none.
  EXPECT_THAT(Eval("return QorDebug.drawPlayerRoomLines()"), IsEmpty());
  body->SetRooms(kNoRoom, kNoRoom);
  EXPECT_TRUE(PlayerRoomLines(*physics, *body).empty());
  for (const char* player : {"nil", "42", "{}", "QorDebug"}) {
    EXPECT_THAT(Eval(std::string("Player = ") + player + " return QorDebug.drawPlayerRoomLines()"), IsEmpty());
  }
}

TEST_F(DebugBindingsTest, DrawLineTakesAnyArguments) {
  for (const char* arguments : {"1, 2, 3, 4, 5, 6, 0xFF00FF00", "", "'a', {}, print, nil, true, false", "1/0, 0/0"}) {
    EXPECT_THAT(Eval(std::string("return QorDebug.drawLine(") + arguments + ")"), IsEmpty()) << arguments;
  }
}

// ---- the 3-D cursor

TEST_F(DebugBindingsTest, Make3DCursorIsABareBodyAtTheOrigin) {
  EXPECT_THAT(Eval("cursor = QorDebug.make3Dcursor('ignored', 5) return type(cursor)"), ElementsAre("userdata"));
  auto* cursor = dynamic_cast<Composite*>(Global("cursor"));
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->GetOwner(), nullptr);
  auto* side = dynamic_cast<CAllegiance*>(cursor->GetComponent(CT_ALLEGIANCE));
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->GetOwner(), cursor);
  EXPECT_EQ(side->GetAllegiance(), ALLEGIANCE_PLAYER);
  auto* body = dynamic_cast<CNewtonian*>(cursor->GetComponent(CT_NEWTONIAN));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->GetOwner(), cursor);
  mathexpect::ExpectNear(Vec3(0.0f), body->GetPosition());
  mathexpect::ExpectNear(Vec3(0.0f), body->GetVelocity());
  EXPECT_EQ(body->GetVerticalOffset(), 1.0f);
  EXPECT_EQ(body->GetMass(), 1.0f);
  EXPECT_EQ(body->GetRadius(), 1.0f);
  EXPECT_TRUE(body->HasCollisions());
  EXPECT_FALSE(body->UsesY());
  EXPECT_FALSE(body->HasPulse());
  EXPECT_EQ(body->GetCurrentRoom(), -1);
  EXPECT_THAT(Eval("return QorDebug.make3Dcursor() ~= cursor"), ElementsAre("true"));  // a new one each call
}

// Without a graphics manager the camera, line and orientation bindings do nothing.
TEST_F(DebugBindingsTest, WithoutAGraphicsManager) {
  CGraphics* mesh = MakeMesh();
  SetGlobal("name", mesh->GetName().c_str());
  world.Register(*physics);
  MakePlayerIn(physicstest::kSquare, kNoRoom);
  GraphicsManager::DeleteInstance();
  for (const char* call : {"QorDebug.toggleDebugCamera()", "QorDebug.drawLine(1, 2, 3, 4, 5, 6)",
                           "QorDebug.drawPlayerRoomLines()", "QorUtils.setPerpOrientation(name, 1, 0, 0, 0)"}) {
    EXPECT_THAT(Eval(std::string("return ") + call), IsEmpty()) << call;
  }
}

}  // namespace
}  // namespace qortest
