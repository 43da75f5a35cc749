// QorPlayer on the null device, the physics manager and the scripted input
// backend, with the player's figure and hand-built physics rooms.
#include "EngineScriptFixture.h"

#include "Components/CAllegiance.h"
#include "effects/CParticleEmitter.h"
#include "graphics/GraphicsMath.h"
#include "graphics/MeshStorage.h"
#include "graphics/SkinnedMesh.h"
#include "physics/PhysicsFixture.h"
#include "platform/input/KeyCodes.h"
#include "platform/math/Matrix.h"
#include "platform/mesh/AnimationController.h"
#include "platform/sys/CRand.h"
#include "support/MathExpect.h"

#include <gmock/gmock.h>

#include <cmath>
#include <set>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace qortest {
namespace {

namespace keys = platform::input;
using platform::math::Vec3;
using platform::math::Vec4;
using platform::mesh::AnimationController;

// Gives the tests the C++ side of what the scripts do. The accessors look up the Lua global Player
// anew on each call, so they follow a script that destroys or replaces it. Pointers they returned
// earlier don't, and must not be kept across a destruction.
class QorPlayerTest : public EngineScriptTest {
 protected:
  // The base class comes first, since Eval needs the engine and Lua state it sets up. speedMod is
  // a global that movePlayer and shootEnemy read; left unset it would count as 0 and the player
  // would never move.
  void SetUp() override {
    EngineScriptTest::SetUp();
    Eval("speedMod = 1");
  }

  // Checks that the script call returns nothing and that the body and figure exist, as most tests
  // go on to dereference them. A failed assertion here leaves this helper but not the calling
  // test.
  void CreatePlayer() {
    EXPECT_THAT(Eval("return QorPlayer.createPlayer()"), IsEmpty());
    ASSERT_NE(Body(), nullptr);
    ASSERT_NE(Figure(), nullptr);
  }

  // The cast yields null when the global holds no composite, for instance the null value left by
  // destroyPlayer.
  Composite* Player() { return dynamic_cast<Composite*>(Global("Player")); }
  CNewtonian* Body() { return PartOfGlobal<CNewtonian>("Player", CT_NEWTONIAN); }
  CGraphics* Figure() { return PartOfGlobal<CGraphics>("Player", CT_GRAPHICS); }
  inputSystem::InputMap* Map() { return PartOfGlobal<inputSystem::InputMap>("Player", CT_INPUTMAP); }
  // Null at any step, be it no figure, no mesh or a holder of another kind, gives null. The holder
  // keeps ownership of the controller, so the pointer ends with it.
  static AnimationController* ControllerOf(CGraphics* figure) {
    auto* holder = figure ? dynamic_cast<SkinnedMeshHolder*>(figure->GetHolder()) : nullptr;
    return holder ? holder->controller.get() : nullptr;
  }
  AnimationController* Controller() { return ControllerOf(Figure()); }
  // Fetched from storage by name and not through the figure. The player and its clone use this
  // same mesh, so a colour change made for one shows on both.
  SkinnedMesh* Mesh() {
    SkinnedMeshStorage* storage = graphics->Resources().skinnedMeshes.Get("tolvemar");
    return storage ? storage->skinnedMesh.get() : nullptr;
  }
  // Needs a figure with a controller. The empty string means that no animation set is on track 0.
  std::string TrackSet() {
    const auto* set = Controller()->GetTrackAnimationSet(0);
    return set ? set->Name() : "";
  }
  // Returns a copy of the track's state, so it has to be called again after each change.
  platform::mesh::TrackDesc Track() {
    platform::mesh::TrackDesc track;
    Controller()->GetTrackDesc(0, track);
    return track;
  }
  // The animation functions divide this time by 0.016 to get their speed factor: 0.016 gives 1,
  // and 1/30 gives about 2.083.
  static void SetElapsed(float seconds) { TimeManager::GetInstance()->SetElapsed(seconds); }

  // The results of a call as numbers.
  std::vector<double> Numbers(const std::string& code) {
    std::vector<double> numbers;
    // std::stod throws on text that is no number, so scripts run through here must turn booleans
    // into numbers first.
    for (const std::string& text : Eval(code)) numbers.push_back(std::stod(text));
    return numbers;
  }

  // Makes the given keys the exact set held among W, S, A and D by releasing all four first. The
  // closing InputFrame lets the actions see the change. Other keys, such as Enter, keep their
  // state.
  void Hold(std::initializer_list<uint8_t> held) {
    // Before :: the name keys can mean only the namespace alias, while keys-> is the fixture's
    // member, so the two don't clash.
    for (uint8_t key : {keys::KEY_W, keys::KEY_S, keys::KEY_A, keys::KEY_D}) keys->SetKey(key, false);
    for (uint8_t key : held) keys->SetKey(key, true);
    InputFrame();
  }

  // The physics test world (square 0, chamber 1, corridor 2) in the table.
  void RegisterWorld() { world.Register(*physics); }

  // Tests that need rooms call RegisterWorld before they drop the player. Some then alter the
  // rooms' links directly, which the script functions see at once because the manager works on
  // these same rooms.
  physicstest::TestWorld world;
};

// ---- the player

TEST_F(QorPlayerTest, CreatePlayerBuildsTheFigureSideBodyAndActionMap) {
  // Everything below is checked without a room table: createPlayer needs no world, and the player
  // stands in no room until dropPlayer is called.
  CreatePlayer();
  Composite* player = Player();
  CGraphics* figure = Figure();
  EXPECT_EQ(figure->GetOwner(), player);
  EXPECT_EQ(figure->GetHolderKind(), MESH_HOLDER_SKINNED);
  EXPECT_EQ(figure->GetHolder()->name, "tolvemar");
  EXPECT_EQ(figure->GetCullMode(), 1u);
  EXPECT_EQ(figure->GetEffectName(), "default");
  EXPECT_THAT(figure->GetDrawListIndices(), ElementsAre(DRAW_LIST_MAIN));
  mathexpect::ExpectNear(Vec3(12.0f, 0.0f, 12.0f), figure->GetPosition());
  mathexpect::ExpectNear(Vec3(1.0f), figure->GetScale());
  ASSERT_NE(Mesh(), nullptr);
  // Full alpha is the starting state; createClone later lowers it to 0.5 on this same mesh.
  EXPECT_EQ(Mesh()->color, Vec4(1.5f, 1.5f, 1.5f, 1.0f));
  EXPECT_TRUE(graphics->GetCamera().IsLocked());
  EXPECT_FLOAT_EQ(graphics->GetCamera().GetZoom(), 60.0f);

  auto* side = dynamic_cast<CAllegiance*>(player->GetComponent(CT_ALLEGIANCE));
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->GetAllegiance(), ALLEGIANCE_PLAYER);

  CNewtonian* body = Body();
  // The figure and the body are separate components with a position of their own, so both must
  // start at the same point.
  mathexpect::ExpectNear(Vec3(12.0f, 0.0f, 12.0f), body->GetPosition());
  EXPECT_EQ(body->GetMass(), 1000.0f);
  EXPECT_EQ(body->GetRadius(), 1.0f);
  EXPECT_TRUE(body->HasCollisions());
  EXPECT_FALSE(body->UsesY());
  EXPECT_FALSE(body->HasPulse());
  // -1 means no room. No change of room is reported either, since the player has not entered one
  // yet.
  EXPECT_EQ(body->GetCurrentRoom(), -1);
  EXPECT_FALSE(body->HasRoomChanged());

  ASSERT_NE(Map(), nullptr);
  EXPECT_EQ(Map()->GetInputManager(), input);
  EXPECT_EQ(Map()->GetBinding(inputSystem::ACTION_UP), (inputSystem::InputMap::Binding{0, keys::KEY_W}));

  // A second call finds the player there and makes nothing.
  const uint32_t live = ComponentManager::GetInstance()->GetLiveCount();
  // The second global keeps the first player for the comparison. The live count alone would miss a
  // player that was destroyed and made again.
  Eval("first = Player QorPlayer.createPlayer()");
  EXPECT_THAT(Eval("return Player == first"), ElementsAre("true"));
  EXPECT_EQ(ComponentManager::GetInstance()->GetLiveCount(), live);
}

// Without the figure's file the graphics component has no mesh; the rest
// of the player is made as usual.
TEST_F(QorPlayerTest, APlayerWithoutItsFigureFile) {
  // The file has to be gone before createPlayer runs, as that is when the figure is loaded.
  std::filesystem::remove("Assets/Models/tolvemar2.x");
  EXPECT_THAT(Eval("return QorPlayer.createPlayer()"), IsEmpty());
  ASSERT_NE(Figure(), nullptr);
  EXPECT_EQ(Figure()->GetHolder(), nullptr);
  EXPECT_NE(Body(), nullptr);
  EXPECT_NE(Map(), nullptr);
  // With no mesh there is no animation controller, so the dance answers nothing at all, not even
  // the usual pair of values.
  EXPECT_THAT(Eval("return QorPlayer.danceAnimation(true, 0)"), IsEmpty());
  // The scale still reaches the body without a mesh: 2 + 2 + 2 gives the radius 6 checked below.
  EXPECT_THAT(Eval("QorPlayer.setScale(2, 2, 2) return QorPlayer.getPos()"), ElementsAre("12", "0", "12"));
  EXPECT_EQ(Body()->GetRadius(), 6.0f);
}

// After destroyPlayer, Player is a null light user data value: no player to
// any binding, and no new player until a script sets Player to nil.
TEST_F(QorPlayerTest, DestroyPlayerLeavesANullPlayer) {
  CreatePlayer();
  // The handle is taken while the body lives. Afterwards the manager can be asked about it without
  // touching the destroyed object.
  const ComponentHandle body = Body()->GetHandle();
  Eval("QorPlayer.destroyPlayer()");
  EXPECT_THAT(Eval("return type(Player), Player == nil"), ElementsAre("userdata", "false"));
  // The parts are expected to be gone once Flush has run; nothing is claimed about the time before
  // it.
  Flush();
  EXPECT_FALSE(ComponentManager::GetInstance()->IsAlive(body));
  EXPECT_EQ(graphics->GraphicsComponents().Size(), 0u);

  Eval("QorPlayer.createPlayer()");
  EXPECT_EQ(Player(), nullptr);
  EXPECT_THAT(Eval("return QorPlayer.getPos()"), IsEmpty());
  Eval("Player = nil QorPlayer.createPlayer()");
  EXPECT_NE(Body(), nullptr);
}

// ---- movement

TEST_F(QorPlayerTest, MovePlayerFromTheArrowActions) {
  CreatePlayer();
  // About 0.707, the x or z part of a unit vector that lies diagonally between the two axes.
  const float r = std::sqrt(0.5f);
  // One call of movePlayer: the keys held, its argument, the speedMod global, and the velocity and
  // result expected from them.
  struct Case {
    std::initializer_list<uint8_t> held;
    bool straight;
    double speedMod;
    Vec3 velocity;
    bool moving;
  };
  // With straight set, W is (1, 0, 0), S its opposite, A (0, 0, 1) and D its opposite. Without it
  // the directions are turned by 45 degrees: W is (1, 0, -1) and A is (1, 0, 1). The held
  // directions are added, normalised and multiplied by 25 x speedMod, so two keys are no faster
  // than one. W alone, straight, at speedMod 2 gives 50 along x.
  const Case cases[] = {
      {{keys::KEY_W, keys::KEY_A}, false, 1.0, {25.0f, 0.0f, 0.0f}, true},  // (2, 0, 0) normalised
      {{keys::KEY_W, keys::KEY_A}, false, 0.5, {12.5f, 0.0f, 0.0f}, true},
      {{keys::KEY_W, keys::KEY_A}, true, 1.0, {25.0f * r, 0.0f, 25.0f * r}, true},
      {{keys::KEY_W}, false, 1.0, {25.0f * r, 0.0f, -25.0f * r}, true},
      {{keys::KEY_W}, true, 2.0, {50.0f, 0.0f, 0.0f}, true},
      {{keys::KEY_D}, true, 1.0, {0.0f, 0.0f, -25.0f}, true},
      {{keys::KEY_S, keys::KEY_D}, false, 1.0, {-25.0f, 0.0f, 0.0f}, true},
      {{keys::KEY_W, keys::KEY_S}, true, 1.0, {0.0f, 0.0f, 0.0f}, false},  // they cancel
      {{}, false, 1.0, {0.0f, 0.0f, 0.0f}, false},
      {{keys::KEY_W}, true, 0.0, {0.0f, 0.0f, 0.0f}, false},
  };
  for (const Case& c : cases) {
    Hold(c.held);
    SetGlobal("speedMod", c.speedMod);
    // A velocity that no case expects, so a component that movePlayer failed to overwrite would
    // show, above all in the cases that stand still.
    Body()->SetVelocity({9.0f, 9.0f, 9.0f});
    const std::string straight = c.straight ? "true" : "false";
    // The result says whether the player really moves, not whether a key is down: W with speedMod
    // 0 and W with S both answer false.
    EXPECT_THAT(Eval("return QorPlayer.movePlayer(" + straight + ")"), ElementsAre(c.moving ? "true" : "false"))
        << "speedMod " << c.speedMod << " straight " << straight;
    mathexpect::ExpectNear(c.velocity, Body()->GetVelocity(), 1e-4f);
  }
  // A missing or non-numeric speedMod reads as 0: the player stands.
  Hold({keys::KEY_W});
  // W stays held throughout, so speedMod alone can be the reason for standing still.
  for (const char* value : {"nil", "'fast'", "{}"}) {
    Eval(std::string("speedMod = ") + value);
    EXPECT_THAT(Eval("return QorPlayer.movePlayer(true)"), ElementsAre("false")) << value;
    mathexpect::ExpectNear(Vec3(0.0f), Body()->GetVelocity());
  }
}

// The keys come back as numbers, 1 for held and 0 for not, and not as booleans.
TEST_F(QorPlayerTest, ArrowAndEnterKeys) {
  CreatePlayer();
  EXPECT_THAT(Eval("return QorPlayer.getArrowKeys()"), ElementsAre("0", "0", "0", "0"));
  Hold({keys::KEY_A, keys::KEY_S});
  // Hold leaves Enter alone, so it is pressed by hand and needs an input frame of its own. A and S
  // are still down when the results are read.
  keys->SetKey(keys::KEY_ENTER, true);
  InputFrame();
  EXPECT_THAT(Eval("return QorPlayer.getArrowKeys()"), ElementsAre("1", "0", "0", "1"));
  EXPECT_THAT(Eval("return QorPlayer.getEnterKey()"), ElementsAre("1"));
}

// Goes through the plain setters and getters, each written from Lua and read back from Lua or from
// the component. The numbers are ones that a float holds exactly, so their text can be compared.
TEST_F(QorPlayerTest, BodyAndFigureFields) {
  CreatePlayer();
  EXPECT_THAT(Eval("QorPlayer.setPos(1, 2, 3) return QorPlayer.getPos()"), ElementsAre("1", "2", "3"));
  EXPECT_THAT(Eval("QorPlayer.setVel(-4, 0.5, 6) return QorPlayer.getVel()"), ElementsAre("-4", "0.5", "6"));
  Eval("QorPlayer.setYOffset(2.5) QorPlayer.setUseY(true)");
  EXPECT_EQ(Body()->GetVerticalOffset(), 2.5f);
  EXPECT_TRUE(Body()->UsesY());
  // Flags are read by truth and need not be booleans: nil switches off here, and the number 1
  // switches on for showPlayer below.
  Eval("QorPlayer.setUseY(nil)");
  EXPECT_FALSE(Body()->UsesY());

  Eval("QorPlayer.showPlayer(false)");
  EXPECT_FALSE(Figure()->IsVisible());
  Eval("QorPlayer.showPlayer(1)");
  EXPECT_TRUE(Figure()->IsVisible());

  // The direction comes back with its length of 2; it is stored as given and not normalised.
  EXPECT_THAT(Eval("QorPlayer.setDir(0, 0, 2) return QorPlayer.getDir()"), ElementsAre("0", "0", "2"));
  EXPECT_EQ(Figure()->GetRotation(), RotationFromDirection({0.0f, 0.0f, 2.0f}));
  // This replaces the rotation matrix alone. The direction set above is kept separately, so getDir
  // and the matrix disagree from here on.
  Eval("QorPlayer.setYPR(0.5, 0.25, -1)");
  EXPECT_EQ(Figure()->GetRotation(), platform::math::MatrixRotationYawPitchRoll(0.5f, 0.25f, -1.0f));
  EXPECT_THAT(Eval("return QorPlayer.getDir()"), ElementsAre("0", "0", "2"));  // the orientation stays

  EXPECT_THAT(Eval("return QorPlayer.roomChanged(), QorPlayer.activeRoom()"), ElementsAre("false", "-1"));
  // The same projection done in C++ gives the reference values. The script gets x and y, without
  // the depth.
  const Vec3 screen = ProjectToScreen(graphics->GetCamera(), device.GetViewport(), Figure()->GetPosition());
  const std::vector<double> coords = Numbers("return QorPlayer.getScreenCoords()");
  ASSERT_EQ(coords.size(), 2u);
  EXPECT_NEAR(coords[0], screen.x, 1e-3);
  EXPECT_NEAR(coords[1], screen.y, 1e-3);
}

// The body's radius is the sum of the scale, divided by three only when x
// is exactly 1.
TEST_F(QorPlayerTest, SetScaleAndTheBodysRadius) {
  CreatePlayer();
  struct Case {
    Vec3 scale;
    float radius;
  };
  // The scale 1.5 on all axes adds up to 4.5 and stays so, while (1, 2, 3) adds up to 6 and is
  // divided to 2. The second case also shows that x alone decides, whatever y and z are.
  const Case cases[] = {
      {{1.5f, 1.5f, 1.5f}, 4.5f}, {{1.0f, 2.0f, 3.0f}, 2.0f}, {{1.0f, 1.0f, 1.0f}, 1.0f},
      {{2.0f, 2.0f, 2.0f}, 6.0f}, {{0.0f, 0.0f, 0.0f}, 0.0f},
  };
  for (const Case& c : cases) {
    // std::to_string writes six decimals, so 1.0 reaches Lua as 1.000000 and is read as exactly 1,
    // which the division by three depends on.
    Eval("QorPlayer.setScale(" + std::to_string(c.scale.x) + ", " + std::to_string(c.scale.y) + ", " +
         std::to_string(c.scale.z) + ")");
    EXPECT_FLOAT_EQ(Body()->GetRadius(), c.radius) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    mathexpect::ExpectNear(c.scale, Figure()->GetScale());
  }
}

// ---- rooms and portals

TEST_F(QorPlayerTest, DropPlayerIntoARoom) {
  // The rooms must be in the table before dropPlayer can find one by its index.
  RegisterWorld();
  CreatePlayer();
  Eval("QorPlayer.dropPlayer(1)");
  EXPECT_TRUE(world.chamber.ContainsBody(Body()));
  // A body has two room slots. A drop fills the first and empties the second.
  EXPECT_EQ(Body()->GetRoomSlot(0), physicstest::kChamber);
  EXPECT_EQ(Body()->GetRoomSlot(1), -1);
  mathexpect::ExpectNear(Vec3(63.0f, 10.0f, 22.0f), Body()->GetPosition());  // origin (51, 10, 10) + 12
  EXPECT_THAT(Eval("return QorPlayer.activeRoom(), QorPlayer.roomChanged()"), ElementsAre("1", "true"));

  Eval("QorPlayer.dropPlayer(0.9)");  // truncated to room 0
  // The drop has to take the body off the old room's list, or two rooms would claim it at once.
  EXPECT_FALSE(world.chamber.ContainsBody(Body()));
  EXPECT_TRUE(world.square.ContainsBody(Body()));
  // The square's origin is (0, 0, 0), so the player lands 12 along x and z from it, just as it
  // does in the chamber.
  mathexpect::ExpectNear(Vec3(12.0f, 0.0f, 12.0f), Body()->GetPosition());

  // Indices that name no room change nothing; NaN and a string read as 0.
  struct Case {
    const char* index;
    bool dropped;
  };
  // The table holds rooms 0 to 2, so 3 is the first index past its end. In Lua 0/0 is NaN.
  const Case cases[] = {{"3", false}, {"-1", false}, {"1e9", false}, {"-1e9", false}, {"0/0", true}, {"'x'", true}};
  for (const Case& c : cases) {
    // (5, 5, 5) is not where a drop ends, so the position tells whether a drop took place.
    Eval(std::string("QorPlayer.setPos(5, 5, 5) QorPlayer.dropPlayer(") + c.index + ")");
    mathexpect::ExpectNear(c.dropped ? Vec3(12.0f, 0.0f, 12.0f) : Vec3(5.0f), Body()->GetPosition());
    // The player already stood in the square, so the room is the same whether the call dropped it
    // again or did nothing.
    EXPECT_EQ(Body()->GetCurrentRoom(), physicstest::kSquare) << c.index;
    EXPECT_TRUE(world.square.ContainsBody(Body())) << c.index;
  }
}

// dropPlayer fills the room slot, and the three portal references are set by hand, so that the
// reset has something to clear in each place.
TEST_F(QorPlayerTest, ResetPhysicsLeavesTheRoomsAndForgetsThePortals) {
  RegisterWorld();
  CreatePlayer();
  Eval("QorPlayer.dropPlayer(0)");
  Body()->SetLastPortal(physics->MakeRef(world.square, 0));
  Body()->SetPortal(physics->MakeRef(world.square, 0));
  Body()->SetSlideLink(physics->MakeRef(world.square, 0));
  Eval("QorPlayer.resetPhysics()");
  EXPECT_FALSE(Body()->GetPortal().IsSet());
  EXPECT_FALSE(Body()->GetLastPortal().IsSet());
  EXPECT_FALSE(Body()->GetSlideLink().IsSet());
  EXPECT_EQ(Body()->GetRoomSlot(0), -1);
  EXPECT_EQ(Body()->GetRoomSlot(1), -1);
  // The body must also be off the room's own list; emptying the slots alone would leave the two
  // sides disagreeing.
  EXPECT_FALSE(world.square.ContainsBody(Body()));
  EXPECT_THAT(Eval("return QorPlayer.activeRoom()"), ElementsAre("-1"));
}

// The player walks from the square through the open portal into the
// corridor: it came in through the corridor's first portal, and the next one
// lies at its far end.
TEST_F(QorPlayerTest, WalkingThroughAPortal) {
  RegisterWorld();
  // The portal has to be open before the walk, as a closed one stops the player.
  world.SetPortalsOpen(true);
  CreatePlayer();
  // The drop puts the player at (12, 0, 12), so the position is set afterwards. From x = 16 and z
  // = 10 it faces the portal at x = 20 squarely.
  Eval("QorPlayer.dropPlayer(0) QorPlayer.setPos(16, 0, 10)");
  // Makes the square the room the physics update works from, which dropPlayer is not relied on to
  // do.
  physics->SetActiveRoom(physicstest::kSquare);
  Hold({keys::KEY_W});
  std::vector<std::string> rooms;
  // Walking at 25 units a second covers the 4 units to the portal in about 10 frames. The limit of
  // 60 ends the loop if the player never gets through.
  for (int frame = 0; frame < 60 && Body()->GetCurrentRoom() != physicstest::kCorridor; ++frame) {
    // Called once a frame before the physics step, as a game script would, so the velocity is
    // renewed whatever the last step did to it.
    Eval("QorPlayer.movePlayer(true)");
    physics->Update(1.0f / 60.0f);
    // A drop reports a changed room too, yet the list must hold the corridor alone. The report of
    // the drop may therefore not reappear after the first update.
    if (Eval("return QorPlayer.roomChanged()") == std::vector<std::string>{"true"}) {
      rooms.push_back(Eval("return QorPlayer.activeRoom()").at(0));
    }
  }
  EXPECT_THAT(rooms, ElementsAre("2"));
  EXPECT_THAT(Eval("return QorPlayer.getPrevPortal()"), ElementsAre("0"));
  EXPECT_THAT(Eval("return QorPlayer.getNextPortalPos()"), ElementsAre("40", "10", "10"));
}

// A last portal can be named from either of the rooms it joins. getPrevPortal turns it into an
// index within the current room, and getNextPortalPos gives the position of that room's other
// portal.
TEST_F(QorPlayerTest, PrevAndNextPortalWithALastPortal) {
  RegisterWorld();
  CreatePlayer();
  Eval("QorPlayer.dropPlayer(2)");  // the corridor: first portal at x = 20, last at x = 40
  struct Case {
    PhysicsRoom* room;
    size_t record;
    const char* prev;
    std::vector<std::string> next;
  };
  // The chamber's record 0 and the corridor's record 1 are the same opening seen from its two
  // sides, so they must give the same answers. So must the square's record 0 and the corridor's
  // record 0.
  const Case cases[] = {
      {&world.square, 0, "0", {"40", "10", "10"}},    // the first portal, seen from the square
      {&world.corridor, 0, "0", {"40", "10", "10"}},  // the first portal itself
      {&world.chamber, 0, "1", {"20", "0", "10"}},    // the far portal
      {&world.corridor, 1, "1", {"20", "0", "10"}},
  };
  for (const Case& c : cases) {
    // The reference carries a room and a record number. The player stays in the corridor, so just
    // the reference changes between cases.
    Body()->SetLastPortal(physics->MakeRef(*c.room, c.record));
    EXPECT_THAT(Eval("return QorPlayer.getPrevPortal()"), ElementsAre(c.prev)) << c.room->GetIndex() << c.record;
    EXPECT_EQ(Eval("return QorPlayer.getNextPortalPos()"), c.next) << c.room->GetIndex() << c.record;
  }
  // A portal of a room table since rebuilt is no last portal.
  Body()->SetLastPortal(physics->MakeRef(world.chamber, 0));
  // Registering again rebuilds the table, which outdates the reference made just before. The
  // player is then dropped anew into the rebuilt corridor.
  RegisterWorld();
  Eval("QorPlayer.dropPlayer(2)");
  EXPECT_THAT(Eval("return QorPlayer.getNextPortalPos()"), ElementsAre("20", "0", "10"));
}

// Without a last portal the link before the current room in a chain is
// asked; an index that names no link with two portals answers 0.
TEST_F(QorPlayerTest, PrevPortalWithoutALastPortal) {
  RegisterWorld();
  CreatePlayer();
  struct Case {
    int32_t room;
    const char* prev;
  };
  // Three physics rooms: (3 + 1) / 2 + room - 1 names the chamber (one
  // portal) from the square, the corridor from the chamber, nothing beyond.
  const Case chain[] = {{physicstest::kSquare, "0"}, {physicstest::kChamber, "0"}, {physicstest::kCorridor, "0"}};
  for (const Case& c : chain) {
    // The drop sets the room without going through a portal, so no last portal exists. The index
    // comes to 2 + room - 1: 1 for the square, 2 for the chamber and 3 for the corridor, which is
    // past the last room.
    Eval("QorPlayer.dropPlayer(" + std::to_string(c.room) + ")");
    EXPECT_THAT(Eval("return QorPlayer.getPrevPortal()"), ElementsAre(c.prev)) << c.room;
  }
  // A chamber whose first portal is neither of the corridor's: 1.
  world.chamber.GetLinks().insert(world.chamber.GetLinks().begin(),
                                  PhysicsLink(62, 10, 8, 62, 10, 12, &world.chamber, nullptr, false));
  // The inserted portal at x = 62 leads to no room and now stands first in the chamber's list. The
  // one shared with the corridor has moved to place 1, and the answer moves with it.
  Eval("QorPlayer.dropPlayer(1)");
  EXPECT_THAT(Eval("return QorPlayer.getPrevPortal()"), ElementsAre("1"));
  // The corridor's second portal is the chamber's first: 0.
  std::swap(world.chamber.GetLinks()[0], world.chamber.GetLinks()[1]);
  // The swap makes the portal shared with the corridor the chamber's first again; the player needs
  // no new drop, since the links are read at each call.
  EXPECT_THAT(Eval("return QorPlayer.getPrevPortal()"), ElementsAre("0"));
  // Outside every room, or in a room without portals: nothing.
  Eval("QorPlayer.resetPhysics()");
  EXPECT_THAT(Eval("return QorPlayer.getPrevPortal()"), IsEmpty());
  EXPECT_THAT(Eval("return QorPlayer.getNextPortalPos()"), IsEmpty());
  // The room itself is still valid to drop into. It just has no portal that could be named.
  world.square.GetLinks().clear();
  Eval("QorPlayer.dropPlayer(0)");
  EXPECT_THAT(Eval("return QorPlayer.getPrevPortal()"), IsEmpty());
}

// The contact is found by a physics update and read by the script afterwards, so both functions
// are asked before the update, after it, and once the other object is gone.
TEST_F(QorPlayerTest, CollisionsWithAnotherGameObject) {
  RegisterWorld();
  CreatePlayer();
  Eval("QorPlayer.dropPlayer(0)");
  EXPECT_THAT(Eval("return QorPlayer.collidedWithEntity()"), ElementsAre("false"));
  EXPECT_THAT(Eval("return QorPlayer.getEntityCollided()"), IsEmpty());
  Eval("other = QorDebug.make3Dcursor()");
  auto* other = dynamic_cast<Composite*>(Global("other"));
  auto* otherBody = dynamic_cast<CNewtonian*>(other->GetComponent(CT_NEWTONIAN));
  // The other body must be in the player's room, as its own creation does not put it there.
  otherBody->SetRooms(physicstest::kSquare, kNoRoom);
  // Half a unit from the player at (12, 0, 12), whose radius is 1, so the two overlap.
  otherBody->SetPosition({12.5f, 0.0f, 12.0f});
  physics->SetActiveRoom(physicstest::kSquare);
  physics->Update(1.0f / 60.0f);
  // The comparison is made in Lua, so the value handed back must equal the one the script already
  // holds for that object.
  EXPECT_THAT(Eval("return QorPlayer.collidedWithEntity(), QorPlayer.getEntityCollided() == other"),
              ElementsAre("true", "true"));
  // Once the other body is gone there is nothing to report.
  ComponentManager::GetInstance()->DestroyComponent(other);
  // The player may still remember the contact, but a destroyed object must not be handed to the
  // script.
  Flush();
  EXPECT_THAT(Eval("return QorPlayer.collidedWithEntity()"), ElementsAre("false"));
  EXPECT_THAT(Eval("return QorPlayer.getEntityCollided()"), IsEmpty());
}

// ---- animations

// Idle standing; else by the angle between the velocity and the facing.
TEST_F(QorPlayerTest, UpdateAnimationPicksTheSetByTheVelocity) {
  CreatePlayer();
  SetElapsed(0.016f);  // speed factor 1
  struct Case {
    Vec3 velocity;
    const char* facing;
    const char* set;
    float speed;
  };
  // The same direction gives Running, also at 45 degrees as with (5, 0, 5) against (1, 0, 0). The
  // opposite one gives BackStep and a right angle gives Hammer. A facing of zero length has no
  // angle and ends up with Hammer as well. With the speed factor at 1, the expected speeds are the
  // base speeds of the sets.
  const Case cases[] = {
      {{0.0f, 0.0f, 0.0f}, "1, 0, 0", "Idle", 1.0f},     {{5.0f, 0.0f, 0.0f}, "1, 0, 0", "Running", 4.0f},
      {{5.0f, 0.0f, 0.0f}, "-1, 0, 0", "BackStep", 5.0f}, {{5.0f, 0.0f, 0.0f}, "0, 0, 1", "Hammer", 5.0f},
      {{5.0f, 0.0f, 5.0f}, "1, 0, 0", "Running", 4.0f},   {{0.0f, 0.0f, 3.0f}, "0, 0, 0", "Hammer", 5.0f},
  };
  for (const Case& c : cases) {
    // A position other than 0 is set before each case, so a set that started over would be
    // noticed.
    Controller()->SetTrackPosition(0, 0.25);
    Body()->SetVelocity(c.velocity);
    // The facing comes from the arguments; the direction stored in the figure plays no part.
    EXPECT_THAT(Eval(std::string("return QorPlayer.updateAnimation(") + c.facing + ")"), IsEmpty());
    EXPECT_EQ(TrackSet(), c.set) << c.facing;
    EXPECT_FLOAT_EQ(Track().speed, c.speed) << c.set;
    EXPECT_EQ(Track().position, 0.25) << "switching sets keeps the position";
  }
}

// The player's movement on another game object's figure.
TEST_F(QorPlayerTest, OtherUpdateAnimation) {
  CreatePlayer();
  SetElapsed(0.016f);
  Eval("clone = QorPlayer.createClone()");
  // The player moves along -z while the clone is said to face +z. The two are opposite, hence
  // BackStep.
  Body()->SetVelocity({0.0f, 0.0f, -2.0f});
  Eval("QorPlayer.otherUpdateAnimation(clone, 0, 0, 1)");
  CGraphics* cloneFigure = PartOfGlobal<CGraphics>("clone", CT_GRAPHICS);
  // The clone shares the player's mesh but has its own controller, so the two can play different
  // sets, as the next two checks show.
  ASSERT_NE(ControllerOf(cloneFigure), nullptr);
  EXPECT_EQ(ControllerOf(cloneFigure)->GetTrackAnimationSet(0)->Name(), "BackStep");
  EXPECT_NE(TrackSet(), "BackStep");
  EXPECT_THAT(Eval("return QorPlayer.otherUpdateAnimation(nil, 0, 0, 1)"), IsEmpty());
}

// With the timer paused the pose holds; at 30 frames a second the pose
// moves on twice as far a frame as at 60.
TEST_F(QorPlayerTest, TheSpeedFactorFollowsTheFrameTime) {
  CreatePlayer();
  Body()->SetVelocity({5.0f, 0.0f, 0.0f});
  // Plays one frame: sets its length, lets the script set the track speed from it, advances the
  // figure, and returns how far track 0 moved.
  auto stepFrame = [&](float elapsed) {
    SetElapsed(elapsed);
    Eval("QorPlayer.updateAnimation(1, 0, 0)");
    const double before = Track().position;
    Figure()->Update(elapsed);
    return Track().position - before;
  };
  const double at60 = stepFrame(1.0f / 60.0f);
  const double at30 = stepFrame(1.0f / 30.0f);
  EXPECT_GT(at60, 0.0);
  // The track speed already carries the frame time. Twice the time therefore moves the track twice
  // as far, and not four times as it would if the time counted in both steps.
  EXPECT_NEAR(at30, 2.0 * at60, 1e-6);

  ASSERT_FALSE(Mesh()->Frames().empty());
  // An update of no length brings the frames in line with the track's present position, so the
  // pose copied below is the one the pause has to hold.
  Figure()->Update(0.0f);
  std::vector<platform::math::Mat4> pose;
  for (const auto& frame : Mesh()->Frames()) pose.push_back(frame->transformation);
  Eval("QorUtils.pauseTimer()");
  // A frame time is set here as before; the paused timer has to override it and give the speed 0.
  EXPECT_EQ(stepFrame(1.0f / 60.0f), 0.0);
  EXPECT_EQ(Track().speed, 0.0f);
  // Nothing moved, so the matrices must be equal to the last bit and no tolerance is needed.
  for (size_t i = 0; i < pose.size(); ++i) EXPECT_EQ(Mesh()->Frames()[i]->transformation, pose[i]) << i;
}

// Asking for another set starts it from the beginning, unlike updateAnimation, which carries the
// position over. Asking for the set already playing changes the speed alone.
TEST_F(QorPlayerTest, CustomAnimation) {
  CreatePlayer();
  SetElapsed(1.0f / 30.0f);  // speed factor 2.083
  Controller()->SetTrackPosition(0, 0.5);
  Eval("QorPlayer.customAnimation('Idle', 2)");  // set 0 is already playing: the position stays
  EXPECT_EQ(TrackSet(), "Idle");
  EXPECT_EQ(Track().position, 0.5);
  // The requested speed of 2 times the factor of 2.083 makes about 4.17.
  EXPECT_NEAR(Track().speed, 2.0 * (1.0 / 30.0) / 0.016, 1e-5);
  Eval("QorPlayer.customAnimation('worm', 3)");
  EXPECT_EQ(TrackSet(), "worm");
  EXPECT_EQ(Track().position, 0.0);
  Controller()->SetTrackPosition(0, 0.75);
  // The first three name no set and must leave worm playing. The last names a set but gives no
  // speed, which reads as 0.
  for (const char* call : {"'no such set', 1", "nil, 1", "{}, 1", "'Idle'"}) {
    Eval(std::string("QorPlayer.customAnimation(") + call + ")");
  }
  EXPECT_EQ(TrackSet(), "Idle");  // only the last found a set, with speed 0
  EXPECT_EQ(Track().speed, 0.0f);
  // Without a set on track 0 nothing happens.
  Controller()->SetTrackAnimationSet(0, nullptr);
  Eval("QorPlayer.customAnimation('worm', 3)");
  EXPECT_EQ(TrackSet(), "");
}

// rand() / 8191 picks the dance: 1 backspin, 2 worm, 3 pivots, else backflip.
TEST_F(QorPlayerTest, DanceAnimationStartsThenWraps) {
  CreatePlayer();
  std::set<std::string> danced;
  // Tries up to 200 widely spaced seeds and stops as soon as all four dances have come up.
  for (uint32_t seed = 1; seed < 200 * 20011 && danced.size() < 4; seed += 20011) {
    // The generator is seeded twice with the same value: first to learn the number here, then
    // again so that the script's own draw gets that same number.
    platform::sys::CSRand(seed);
    const int pick = platform::sys::CRand() / 8191;
    platform::sys::CSRand(seed);
    // A start must rewind the track, so it is first moved away from 0.
    Controller()->SetTrackPosition(0, 3.0);
    // On a start the second argument is ignored: 7 goes in and 0 comes back, ready to be passed as
    // the last position in the next call.
    EXPECT_THAT(Eval("return QorPlayer.danceAnimation(true, 7)"), ElementsAre("true", "0"));
    // A pick of 0 and one above 3 both end in backflip.
    const char* expected = pick == 1 ? "backspin" : pick == 2 ? "worm" : pick == 3 ? "pivots" : "backflip";
    EXPECT_EQ(TrackSet(), expected) << seed;
    EXPECT_EQ(Track().speed, TrackSet() == "backflip" ? 4.0f : 5.0f);  // no speed factor
    EXPECT_EQ(Track().position, 0.0);
    danced.insert(TrackSet());
  }
  EXPECT_EQ(danced.size(), 4u);

  // Tracking: playing while the periodic position grows, over once it wraps.
  const double period = Controller()->GetTrackAnimationSet(0)->Period();
  ASSERT_GT(period, 0.1);
  Controller()->SetTrackPosition(0, period * 0.5);
  // Numbers can't read a boolean, so the script turns playing into 1 or 0.
  std::vector<double> state = Numbers("local playing, p = QorPlayer.danceAnimation(false, 0) "
                                      "return playing and 1 or 0, p");
  ASSERT_EQ(state.size(), 2u);
  EXPECT_EQ(state[0], 1.0);
  EXPECT_NEAR(state[1], period * 0.5, 1e-9);
  // A quarter period lies below the half returned last time, and that drop is how the end of the
  // dance is noticed.
  Controller()->SetTrackPosition(0, period * 1.25);  // wrapped to a quarter
  SetGlobal("last", state[1]);
  // When the dance is over, the position passed in comes back unchanged and not the wrapped one.
  EXPECT_THAT(Eval("local playing, p = QorPlayer.danceAnimation(false, last) return playing, p == last"),
              ElementsAre("false", "true"));
  // Without a set on the track it counts as playing on.
  Controller()->SetTrackAnimationSet(0, nullptr);
  EXPECT_THAT(Eval("return QorPlayer.danceAnimation(false, 4)"), ElementsAre("true", "4"));
}

// A figure without dance sets changes nothing and answers true and last.
TEST_F(QorPlayerTest, DanceWithoutTheSet) {
  CreatePlayer();
  // A controller with room for sets but none registered, so every dance name fails to be found.
  auto bare = std::make_unique<AnimationController>(1, 1, 2, 0);
  // The old controller ends with this assignment, so a pointer from Controller() taken earlier
  // would be invalid.
  static_cast<SkinnedMeshHolder*>(Figure()->GetHolder())->controller = std::move(bare);
  // The 7 that was passed comes back, where a dance that started would answer 0.
  EXPECT_THAT(Eval("return QorPlayer.danceAnimation(true, 7)"), ElementsAre("true", "7"));
  EXPECT_EQ(TrackSet(), "");
}

// ---- the clone

TEST_F(QorPlayerTest, CreateCloneCopiesThePlayerTranslucently) {
  RegisterWorld();
  CreatePlayer();
  // The position and direction are moved away from what createPlayer and dropPlayer set, so the
  // checks can tell a copy of the present state from a fresh default.
  Eval("QorPlayer.dropPlayer(1) QorPlayer.setPos(50, 10, 9) QorPlayer.setDir(1, 0, 1)");
  Eval("clone = QorPlayer.createClone()");
  auto* clone = dynamic_cast<Composite*>(Global("clone"));
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone, Player());
  auto* figure = dynamic_cast<CGraphics*>(clone->GetComponent(CT_GRAPHICS));
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(figure->GetHolder()->name, "tolvemar");
  EXPECT_EQ(figure->GetCullMode(), 1u);
  mathexpect::ExpectNear(Vec3(50.0f, 10.0f, 9.0f), figure->GetPosition());
  mathexpect::ExpectNear(Vec3(1.0f, 0.0f, 1.0f), figure->GetOrientation());
  // The rotation is copied too, so the clone faces the player's way from its first frame.
  EXPECT_EQ(figure->GetRotation(), Figure()->GetRotation());
  auto* side = dynamic_cast<CAllegiance*>(clone->GetComponent(CT_ALLEGIANCE));
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->GetAllegiance(), ALLEGIANCE_PLAYER);
  auto* body = dynamic_cast<CNewtonian*>(clone->GetComponent(CT_NEWTONIAN));
  ASSERT_NE(body, nullptr);
  mathexpect::ExpectNear(Vec3(50.0f, 10.0f, 9.0f), body->GetPosition());
  EXPECT_EQ(body->GetMass(), 1000.0f);
  EXPECT_EQ(body->GetRadius(), 1.0f);
  EXPECT_TRUE(body->HasCollisions());
  // The clone goes into the player's current room and onto that room's list, without a drop of its
  // own.
  EXPECT_EQ(body->GetCurrentRoom(), physicstest::kChamber);
  EXPECT_TRUE(world.chamber.ContainsBody(body));
  // The figure's mesh is shared: the player is drawn translucent too.
  EXPECT_EQ(Mesh()->color, Vec4(1.5f, 1.5f, 1.5f, 0.5f));
}

// ---- the shot

TEST_F(QorPlayerTest, ShootEnemyFiresTwoBeams) {
  CreatePlayer();
  Eval("enemy = QorDebug.make3Dcursor()");
  auto* enemy = PartOfGlobal<CNewtonian>("enemy", CT_NEWTONIAN);
  // One shot: the speedMod global, the number passed to shootEnemy, and what should follow from
  // them.
  struct Case {
    double speedMod;
    int bits;
    float raise;  // of the beams' start above the player
    float s;      // what the widths are measured in
    Vec4 color;
  };
  // At 1.5 the s becomes 3.5 and the start is raised by 2.5 x 3.8 = 9.5. At 0.5 the s stays 0.5
  // and the raise stays 3.8. In the number passed, 4 turns red up to 1, and 3 turns green up to
  // 0.8 and blue to 1. A part that is not turned on stays at 0.1.
  const Case cases[] = {
      {1.0, 7, 3.8f, 1.0f, {1.0f, 0.8f, 1.0f, 0.5f}},
      {0.5, 4, 3.8f, 0.5f, {1.0f, 0.1f, 0.1f, 0.5f}},
      {1.5, 0, 9.5f, 3.5f, {0.1f, 0.1f, 0.1f, 0.5f}},  // above 1: s + 2, raised by (s - 1) x 3.8
      {2.0, 3, 11.4f, 4.0f, {0.1f, 0.8f, 1.0f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speedMod);
    SetGlobal("speedMod", c.speedMod);
    // The enemy is put at the height of the beams' start, so the direction has no vertical part
    // and the distance is exactly 20.
    enemy->SetPosition({12.0f, c.raise, 32.0f});  // 20 along +z from the beams' origin
    // Beams of earlier cases are still in the list, so the new ones are found by counting from
    // here.
    const size_t before = graphics->Emitters().Size();
    EXPECT_THAT(Eval("return QorPlayer.shootEnemy(enemy, " + std::to_string(c.bits) + ")"), IsEmpty());
    std::vector<CParticleEmitter*> beams;
    // The list is walked with a cursor of its own that keeps its place between uses, so it is
    // reset before the first Next.
    graphics->Emitters().ResetCursor();
    while (EmitterComponent* emitter = graphics->Emitters().Next()) beams.push_back(dynamic_cast<CParticleEmitter*>(emitter));
    ASSERT_EQ(beams.size(), before + 2);
    // The wide coloured beam is added before the core, and the indices rely on that order.
    const CParticleEmitter& outer = *beams[before];
    const CParticleEmitter& core = *beams[before + 1];
    for (const CParticleEmitter* beam : {&outer, &core}) {
      EXPECT_EQ(beam->GetBehavior(), static_cast<uint32_t>(PB_BEAM));
      EXPECT_EQ(beam->GetOwner(), nullptr);
      EXPECT_FLOAT_EQ(beam->emitterLife, 0.2f);
      EXPECT_EQ(beam->GetMeshName(), "particle");
      // The beams begin 0.9 along the shot from the player's z of 12.
      mathexpect::ExpectNear(Vec3(12.0f, c.raise, 12.9f), beam->position);
      mathexpect::ExpectNear(Vec3(0.0f, 0.0f, 1.0f), beam->params.direction);
      // This field holds the distance to the enemy, 20 here.
      EXPECT_FLOAT_EQ(beam->params.maxSpeed, 20.0f);
      EXPECT_FLOAT_EQ(beam->params.minSpeed, 140.0f);
      EXPECT_FLOAT_EQ(beam->params.particleLife, 0.3f);
      EXPECT_EQ(beam->params.spawnRegionW, 0.0f);
      EXPECT_EQ(beam->params.noise, 0);
      EXPECT_EQ(beam->params.electricity, 0);
    }
    EXPECT_EQ(outer.GetCount(), 1u);
    EXPECT_FLOAT_EQ(outer.spawnRate, 1.0f);
    // With an s of 3.5 the outer beam is 7.7 wide and the white core 2.45, so the colour shows
    // around the core at any s.
    EXPECT_FLOAT_EQ(outer.params.thickness, c.s * 2.2f);
    mathexpect::ExpectNear(c.color, outer.params.color);
    EXPECT_EQ(core.GetCount(), 2u);
    EXPECT_FLOAT_EQ(core.spawnRate, 2.0f);
    EXPECT_FLOAT_EQ(core.params.thickness, c.s * 0.7f);
    EXPECT_EQ(core.params.color, Vec4(1.0f));
  }
}

// An enemy that is gone, has no body or stands where the beams start gets no shot.
TEST_F(QorPlayerTest, ShootEnemyNeedsALiveEnemyBody) {
  CreatePlayer();
  Eval("gone = QorDebug.make3Dcursor() enemy = QorDebug.make3Dcursor()");
  // The Lua global still holds the destroyed component, which is the state a script is in when it
  // keeps an old target.
  ComponentManager::GetInstance()->DestroyComponent(Global("gone"));
  Flush();
  auto* bare = static_cast<Composite*>(ComponentManager::GetInstance()->CreateComponent(CT_COMPOSITE, nullptr));
  SetGlobalComponent("bare", bare);
  // Exactly the point where the beams start, with the player at (12, 0, 12). A shot of no length
  // has no direction.
  PartOfGlobal<CNewtonian>("enemy", CT_NEWTONIAN)->SetPosition({12.0f, 3.8f, 12.0f});
  // Of the seven values Player alone names a live body away from the starting point, so one shot
  // of two beams is all that may be left at the end.
  for (const char* enemy : {"gone", "bare", "enemy", "nil", "42", "Player", "QorPlayer"}) {
    EXPECT_THAT(Eval(std::string("return QorPlayer.shootEnemy(") + enemy + ", 7)"), IsEmpty()) << enemy;
  }
  // The player itself stands 3.8 below the beams' start: it may be shot.
  EXPECT_EQ(graphics->Emitters().Size(), 2u);
}

// ---- bad input

const char* const kFunctionNames[] = {
    "createPlayer", "destroyPlayer", "dropPlayer", "movePlayer", "showPlayer", "getPos", "setPos", "setYOffset",
    "getDir", "setDir", "setYPR", "getVel", "setVel", "setUseY", "setScale", "collidedWithEntity",
    "getEntityCollided", "roomChanged", "activeRoom", "resetPhysics", "getNextPortalPos", "getPrevPortal",
    "getScreenCoords", "getArrowKeys", "getEnterKey", "updateAnimation", "otherUpdateAnimation",
    "customAnimation", "danceAnimation", "shootEnemy", "createClone",
};

// Every function but createPlayer does nothing and returns nothing without a
// player: Player nil, a null light user data, other values, a Composite
// that is gone and one without parts.
TEST_F(QorPlayerTest, EveryFunctionWithoutAPlayer) {
  // Ties the list of names to the script table: a function added to QorPlayer but not to the list
  // makes this count fail.
  EXPECT_THAT(Eval("local n = 0 for _ in pairs(QorPlayer) do n = n + 1 end return n"), ElementsAre("31"));
  RegisterWorld();
  CreatePlayer();
  // The global gone still refers to the first player after it has been destroyed.
  Eval("gone = Player QorPlayer.destroyPlayer()");
  Flush();
  auto* bare = static_cast<Composite*>(ComponentManager::GetInstance()->CreateComponent(CT_COMPOSITE, nullptr));
  SetGlobalComponent("bare", bare);
  // The same kind of value that destroyPlayer leaves in Player, kept under another name so that it
  // can be assigned again and again.
  lua_pushlightuserdata(L(), nullptr);
  lua_setglobal(L(), "nullPlayer");
  Eval("aTable = {}");
  // Counted after the setup, so that anything created or destroyed by the calls below shows up as
  // a difference.
  const uint32_t live = ComponentManager::GetInstance()->GetLiveCount();
  for (const char* player : {"nil", "nullPlayer", "42", "'Player'", "aTable", "print", "gone", "bare"}) {
    for (const char* name : kFunctionNames) {
      // A Composite without parts is still a player that destroyPlayer destroys.
      const std::string function = name;
      // createPlayer is left out because it would make a player when Player is nil. The
      // std::string makes this a comparison of text and not of pointers.
      if (function == "createPlayer" || (function == "destroyPlayer" && player == std::string("bare"))) continue;
      // Assigned before each call, so one function can't affect what the next one finds.
      Eval(std::string("Player = ") + player);
      // The same arguments serve all functions: a valid composite for those that take an object,
      // then numbers. The missing player is thus the reason that nothing happens.
      EXPECT_THAT(Eval("return QorPlayer." + function + "(bare, 1, 2, 3, 4)"), IsEmpty()) << player << ": " << name;
      // A function that finds no usable player must not reset or replace the global either.
      EXPECT_THAT(Eval(std::string("return Player == ") + player), ElementsAre("true")) << player << ": " << name;
    }
  }
  EXPECT_EQ(ComponentManager::GetInstance()->GetLiveCount(), live);
  EXPECT_THAT(TakeLines(), IsEmpty());
}

// Arguments of the wrong kind read as 0, "", false or nil: no call raises
// an error or leaves a value it shouldn't.
TEST_F(QorPlayerTest, EveryFunctionWithArgumentsOfTheWrongKind) {
  RegisterWorld();
  CreatePlayer();
  Eval("enemy = QorDebug.make3Dcursor()");
  // From no arguments at all to values of other types, infinities, NaN, and whole numbers at and
  // past the 32-bit limits: 2^31 is one above the largest int32_t.
  const char* const argumentSets[] = {
      "", "nil, nil, nil, nil", "'x', 'y', 'z', 'w'", "{}, {}, {}, {}", "print, true, false, print",
      "1/0, -1/0, 0/0, 1e300", "enemy, enemy, enemy, enemy", "Player, -1, 2^31, -2^31",
  };
  for (const char* arguments : argumentSets) {
    for (const char* name : kFunctionNames) {
      // It would leave a null Player, and all the calls after it would return early without
      // looking at their arguments.
      if (std::string(name) == "destroyPlayer") continue;
      const std::vector<std::string> results = Eval(std::string("return QorPlayer.") + name + "(" + arguments + ")");
      // A script error comes back from Eval as a result that starts with error, so it is looked
      // for in the results.
      for (const std::string& result : results) EXPECT_EQ(result.rfind("error", 0), std::string::npos) << name;
    }
    // Sets such as the one with infinities and NaN leave a position and scale that would spoil the
    // next round, so both are put back.
    Eval("QorPlayer.setPos(12, 0, 12) QorPlayer.setScale(1, 1, 1)");
  }
  // No set of arguments may have cost the player its body.
  EXPECT_NE(Body(), nullptr);
  EXPECT_THAT(TakeLines(), IsEmpty());
}

}  // namespace
}  // namespace qortest
