// QorEnemy on the script host, with a graphics manager on the null device
// (the game's own assets) and a physics manager with the hand-built rooms
// of the physics tests.
#include "ScriptFixture.h"

#include "Components/CAllegiance.h"
#include "Pulse/GraphicsPulses.h"
#include "effects/CParticleEmitter.h"
#include "graphics/CGraphics.h"
#include "graphics/GraphicsManager.h"
#include "graphics/GraphicsMath.h"
#include "graphics/SkinnedMesh.h"
#include "input/InputManager.h"
#include "input/InputMap.h"
#include "physics/PhysicsFixture.h"
#include "platform/gfx/null/NullDevice.h"
#include "platform/input/KeyCodes.h"
#include "platform/input/scripted/ScriptedInputBackend.h"
#include "platform/math/Matrix.h"
#include "platform/mesh/AnimationController.h"
#include "script/Bindings.h"
#include "script/CompositeParts.h"
#include "script/TargetGrid.h"

#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace qortest {
namespace {

using platform::math::Vec3;
using platform::math::Vec4;

class QorEnemyTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    EnterAssetRoot(SourceDir());
    graphics = GraphicsManager::CreateInstance(device);
    graphics->OnResetDevice();
    ASSERT_EQ(graphics->Init(), 0);
    physics = PhysicsManager::CreateInstance();
    physics->Init();
    world.Register(*physics);
    TakeLines();
  }
  void TearDown() override {
    ComponentManager::GetInstance()->DestroyAll();
    physics->Shutdown();
    PhysicsManager::DeleteInstance();
    GraphicsManager::DeleteInstance();
    inputSystem::InputManager::DeleteInstance();
    ScriptTest::TearDown();
  }

  // The Composite a Lua global holds while it is alive.
  Composite* Global(const char* name) {
    lua_getglobal(L(), name);
    Composite* composite = script::ArgComposite(L(), -1);
    lua_pop(L(), 1);
    return composite;
  }
  CNewtonian* Body(const char* name) { return dynamic_cast<CNewtonian*>(Global(name)->GetComponent(CT_NEWTONIAN)); }
  CGraphics* Graphics(const char* name) { return dynamic_cast<CGraphics*>(Global(name)->GetComponent(CT_GRAPHICS)); }
  int32_t Side(const char* name) {
    return dynamic_cast<CAllegiance*>(Global(name)->GetComponent(CT_ALLEGIANCE))->GetAllegiance();
  }

  // The Lua global Player: a body in the square at the position, facing -z
  // of its graphics turned to the direction, and an allegiance of side 0.
  void MakePlayer(const Vec3& position, const Vec3& facing) {
    Composite* player = script::MakeComposite();
    CGraphicsArgList look(player, 0, "cube", GRAPHICS_STATIC_MESH, DRAW_LIST_MAIN, 1, "default");
    script::AddPart(*player, look);
    dynamic_cast<CGraphics*>(player->GetComponent(CT_GRAPHICS))->SetDirection(facing);
    CNewtonianArgList body = physicstest::BodyRecord(position, physicstest::kSquare);
    script::AddPart(*player, body);
    CAllegianceArgList side;
    side.allegiance = ALLEGIANCE_PLAYER;
    script::AddPart(*player, side);
    script::PushComponent(L(), player);
    lua_setglobal(L(), "Player");
  }

  // The player's action map on the scripted input backend.
  void GiveThePlayerInput() {
    auto owned = std::make_unique<platform::input::ScriptedInputBackend>();
    keys = owned.get();
    input = inputSystem::InputManager::CreateInstance();
    input->SetBackend(std::move(owned));
    ASSERT_EQ(input->Init(), 0);
    inputSystem::InputMapArgList record(Global("Player"), 0, input);
    script::AddPart(*Global("Player"), record);
  }

  // One graphics frame of 1/60 s.
  void GraphicsFrame() { graphics->Update(1.0f / 60.0f); }

  std::vector<CParticleEmitter*> Emitters() {
    std::vector<CParticleEmitter*> all;
    graphics->Emitters().ForEach([&all](const std::string&, const EmitterComponent& e) {
      all.push_back(const_cast<CParticleEmitter*>(dynamic_cast<const CParticleEmitter*>(&e)));
    });
    return all;
  }

  platform::gfx::NullDevice device;
  GraphicsManager* graphics = nullptr;
  PhysicsManager* physics = nullptr;
  inputSystem::InputManager* input = nullptr;
  platform::input::ScriptedInputBackend* keys = nullptr;
  physicstest::TestWorld world;
};

// ---- kinds

// Each kind's model, pulse scales and body radius; kind -1 is the plain
// enemy unseen, and every unlisted kind the plain enemy.
TEST_F(QorEnemyTest, EachKindHasItsModelScalesAndRadius) {
  const struct {
    const char* kind;
    const char* model;
    float rest, peak, radius;
    bool visible;
  } cases[] = {
      {"0", "enemy", 1.0f, 2.0f, 1.0f, true},        {"1", "kamikaze", 1.0f, 2.0f, 1.0f, true},
      {"2", "rookami", 1.0f, 2.0f, 1.0f, true},      {"3", "spiral", 1.0f, 2.0f, 1.0f, true},
      {"4", "sweep", 1.0f, 2.0f, 1.0f, true},        {"5", "charger", 1.0f, 2.0f, 1.0f, true},
      {"6", "wanderer", 0.85f, 1.25f, 2.75f, true},  {"6.9", "wanderer", 0.85f, 1.25f, 2.75f, true},
      {"7", "enemy", 1.0f, 2.0f, 1.0f, true},        {"-1", "enemy", 1.0f, 2.0f, 1.0f, false},
      {"-2", "enemy", 1.0f, 2.0f, 1.0f, true},       {"1e300", "enemy", 1.0f, 2.0f, 1.0f, true},
      {"0/0", "enemy", 1.0f, 2.0f, 1.0f, true},      {"'x'", "enemy", 1.0f, 2.0f, 1.0f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_THAT(Eval(std::string("e = QorEnemy.create(3, 4, 5, 0, ") + c.kind + ")"), IsEmpty());
    const CGraphics* look = Graphics("e");
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->GetHolder()->name, c.model);
    EXPECT_EQ(look->GetHolderKind(), MESH_HOLDER_STATIC);
    EXPECT_EQ(look->IsVisible(), c.visible);
    EXPECT_EQ(look->GetPosition(), Vec3(3, 4, 5));
    EXPECT_EQ(look->GetBeatFunction(), &ScalePulseStart);
    EXPECT_EQ(look->GetFrameFunction(), &ScalePulseDecay);
    const auto* pulse = dynamic_cast<const PulseParams*>(look->GetFunctionData());
    ASSERT_NE(pulse, nullptr);
    EXPECT_EQ(pulse->restScale, c.rest);
    EXPECT_EQ(pulse->peakScale, c.peak);
    EXPECT_EQ(pulse->pulseStep, 0.0f);
    const CNewtonian* body = Body("e");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetRadius(), c.radius);
    EXPECT_EQ(body->GetPosition(), Vec3(3, 4, 5));
    EXPECT_EQ(body->GetVerticalOffset(), 2.0f);
    EXPECT_EQ(body->GetMass(), 100.0f);
    EXPECT_TRUE(body->HasCollisions());  // an unseen enemy still collides
    EXPECT_TRUE(body->HasPulse());
    EXPECT_FALSE(body->UsesY());
    EXPECT_EQ(body->GetCurrentRoom(), physicstest::kSquare);
    EXPECT_EQ(Side("e"), ALLEGIANCE_ENEMY);
  }
}

// A start room that names no room of the world leaves the body outside
// every room.
TEST_F(QorEnemyTest, AStartRoomOutsideTheWorldIsNoRoom) {
  for (const char* room : {"3", "-1", "-7", "1e12"}) {
    ASSERT_THAT(Eval(std::string("e = QorEnemy.create(3, 4, 5, ") + room + ", 1)"), IsEmpty());
    EXPECT_EQ(Body("e")->GetCurrentRoom(), kNoRoom) << room;
  }
  for (PhysicsRoom* room : world.Rooms()) EXPECT_TRUE(room->GetBodies().empty());
}

// Swells to its peak on a beat and is back at rest before the next, half
// a second later.
TEST_F(QorEnemyTest, EnemiesPulseOnTheBeat) {
  ASSERT_THAT(Eval("plain = QorEnemy.create(3, 4, 5, 0, 0) wanderer = QorEnemy.create(8, 4, 5, 0, 6)"), IsEmpty());
  for (int frame = 0; frame < 30; ++frame) GraphicsFrame();  // the wanderer settles from 1 to its rest
  const struct {
    const char* name;
    float rest, peak;
  } kinds[] = {{"plain", 1.0f, 2.0f}, {"wanderer", 0.85f, 1.25f}};
  for (const auto& kind : kinds) EXPECT_EQ(Graphics(kind.name)->GetScale(), Vec3(kind.rest)) << kind.name;
  for (int beat = 0; beat < 2; ++beat) {
    graphics->OnBeat(0.5f);
    for (const auto& kind : kinds) EXPECT_EQ(Graphics(kind.name)->GetScale(), Vec3(kind.peak)) << kind.name;
    float previous[2] = {kinds[0].peak, kinds[1].peak};
    for (int frame = 0; frame < 29; ++frame) {
      GraphicsFrame();
      for (int k = 0; k < 2; ++k) {
        const float now = Graphics(kinds[k].name)->GetScale().x;
        EXPECT_LE(now, previous[k]) << kinds[k].name << " frame " << frame;  // never swells between beats
        previous[k] = std::max(now, kinds[k].rest);
      }
    }
    for (const auto& kind : kinds) EXPECT_EQ(Graphics(kind.name)->GetScale(), Vec3(kind.rest)) << kind.name;
  }
}

// ---- spawn points and the boss

TEST_F(QorEnemyTest, SpawnPointsStandOnTheGroundWithoutGraphics) {
  ASSERT_THAT(Eval("s = QorEnemy.createSpawnPoint(6, 1.5, 7, 0)"), IsEmpty());
  EXPECT_EQ(Global("s")->GetComponent(CT_GRAPHICS), nullptr);
  EXPECT_EQ(Side("s"), ALLEGIANCE_SPAWN_POINT);
  const CNewtonian* body = Body("s");
  EXPECT_EQ(body->GetPosition(), Vec3(6, 0, 7));
  EXPECT_EQ(body->GetVerticalOffset(), 1.5f);
  EXPECT_EQ(body->GetMass(), 100.0f);
  EXPECT_EQ(body->GetRadius(), 1.0f);
  EXPECT_TRUE(body->HasCollisions());
  EXPECT_TRUE(body->HasPulse());
  EXPECT_EQ(body->GetCurrentRoom(), physicstest::kSquare);
}

// The boss model: loaded once under its handle, skinned, scaled, optionally
// never culled; the body stops colliding and pulsing. A second model
// replaces the first, which leaves the registry.
TEST_F(QorEnemyTest, TheBossStandsOnItsSpawnPoint) {
  ASSERT_THAT(Eval("s = QorEnemy.createSpawnPoint(6, 1.5, 7, 0) "
                   "QorEnemy.makeSpawnPointBoss(s, 'colossus', 'Assets\\\\Models\\\\colossus.x', 2.5, true)"),
              IsEmpty());
  CGraphics* boss = Graphics("s");
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->GetHolderKind(), MESH_HOLDER_SKINNED);
  EXPECT_EQ(boss->GetScale(), Vec3(2.5f));
  EXPECT_EQ(boss->GetBeatFunction(), nullptr);
  EXPECT_NE(graphics->Resources().skinnedMeshes.Get("colossus"), nullptr);
  EXPECT_FALSE(Body("s")->HasCollisions());
  EXPECT_FALSE(Body("s")->HasPulse());
  const std::string firstName = boss->GetName();

  ASSERT_THAT(Eval("QorEnemy.makeSpawnPointBoss(s, 'colossus', 'Assets\\\\Models\\\\colossus.x', 1, false)"), IsEmpty());
  EXPECT_EQ(graphics->GraphicsComponents().Get(firstName), nullptr);
  EXPECT_EQ(Graphics("s")->GetScale(), Vec3(1.0f));
  EXPECT_EQ(graphics->GraphicsComponents().Size(), 1u);

  // Without a handle or a file only the body changes.
  ASSERT_THAT(Eval("t = QorEnemy.createSpawnPoint(1, 0, 1, 0) QorEnemy.makeSpawnPointBoss(t, '', 'x.x', 1, true) "
                   "QorEnemy.makeSpawnPointBoss(t, 'h', '', 1, true)"),
              IsEmpty());
  EXPECT_EQ(Global("t")->GetComponent(CT_GRAPHICS), nullptr);
  EXPECT_FALSE(Body("t")->HasCollisions());
  EXPECT_FALSE(Body("t")->HasPulse());
}

// A Composite without a body is not a spawn point: nothing is loaded or made.
TEST_F(QorEnemyTest, ABossNeedsASpawnPointWithABody) {
  Composite* bare = script::MakeComposite();
  script::PushComponent(L(), bare);
  lua_setglobal(L(), "bare");
  ASSERT_THAT(Eval("QorEnemy.makeSpawnPointBoss(bare, 'colossus', 'Assets\\\\Models\\\\colossus.x', 1, true)"),
              IsEmpty());
  EXPECT_EQ(bare->GetComponent(CT_GRAPHICS), nullptr);
  EXPECT_EQ(graphics->Resources().skinnedMeshes.Get("colossus"), nullptr);
  EXPECT_EQ(graphics->GraphicsComponents().Size(), 0u);
}

TEST_F(QorEnemyTest, SwitchModelReplacesTheGraphics) {
  ASSERT_EQ(0, graphics->Resources().skinnedMeshes.Load("Assets\\Models\\colossus.x", "colossus"));
  ASSERT_THAT(Eval("e = QorEnemy.create(3, 4, 5, 0, 1)"), IsEmpty());
  const std::string oldName = Graphics("e")->GetName();
  ASSERT_THAT(Eval("QorEnemy.switchModel(e, '', 3)"), IsEmpty());
  EXPECT_EQ(Graphics("e")->GetName(), oldName);
  ASSERT_THAT(Eval("QorEnemy.switchModel(e, 'colossus', 3)"), IsEmpty());
  EXPECT_EQ(graphics->GraphicsComponents().Get(oldName), nullptr);
  EXPECT_EQ(Graphics("e")->GetHolderKind(), MESH_HOLDER_SKINNED);
  EXPECT_EQ(Graphics("e")->GetScale(), Vec3(3.0f));
  EXPECT_EQ(graphics->GraphicsComponents().Size(), 1u);
}

// The set by name on track 0, at the speed per 16 ms of game time; restart
// puts it back to its start; an unknown set changes nothing.
TEST_F(QorEnemyTest, TheBossPlaysItsAnimationSets) {
  ASSERT_THAT(Eval("s = QorEnemy.createSpawnPoint(6, 0, 7, 0) "
                   "QorEnemy.makeSpawnPointBoss(s, 'colossus', 'Assets\\\\Models\\\\colossus.x', 1, false)"),
              IsEmpty());
  auto* holder = dynamic_cast<SkinnedMeshHolder*>(Graphics("s")->GetHolder());
  ASSERT_NE(holder, nullptr);
  platform::mesh::AnimationController& controller = *holder->controller;
  TimeManager::GetInstance()->SetElapsed(0.032f);
  for (const char* set : {"Idle", "Attack", "Roar", "Hurt"}) {
    ASSERT_THAT(Eval(std::string("QorEnemy.setBossAnimation(s, '") + set + "', 1.5, true)"), IsEmpty());
    EXPECT_EQ(controller.GetTrackAnimationSet(0), controller.GetAnimationSetByName(set)) << set;
    platform::mesh::TrackDesc track;
    ASSERT_TRUE(controller.GetTrackDesc(0, track));
    EXPECT_FLOAT_EQ(track.speed, 3.0f) << set;
    EXPECT_EQ(track.position, 0.0) << set;
  }
  controller.AdvanceTime(0.5);
  ASSERT_THAT(Eval("QorEnemy.setBossAnimation(s, 'Idle', 1, false) QorEnemy.setBossAnimation(s, 'Dance', 9, true)"),
              IsEmpty());
  platform::mesh::TrackDesc track;
  ASSERT_TRUE(controller.GetTrackDesc(0, track));
  EXPECT_EQ(controller.GetTrackAnimationSet(0), controller.GetAnimationSetByName("Idle"));
  EXPECT_FLOAT_EQ(track.speed, 2.0f);
  EXPECT_GT(track.position, 0.0);

  ASSERT_THAT(Eval("QorEnemy.setBossTint('colossus', 0.5, 0.25, 2) QorEnemy.setBossTint('nobody', 0, 0, 0)"),
              IsEmpty());
  EXPECT_EQ(graphics->Resources().skinnedMeshes.Get("colossus")->skinnedMesh->color, Vec4(0.5f, 0.25f, 2.0f, 1.0f));
}

// ---- the end of an enemy

// A burst of fifty particles over a hemisphere at the body, in the colour
// of the index; an index that names no colour says so and lets the emitter
// pick its hues. Without a burst no particles.
TEST_F(QorEnemyTest, DestroyEndsTheEnemyWithABurst) {
  const struct {
    const char* index;
    Vec4 color;
    bool warned;
  } cases[] = {
      {"0", {1, 0, 0, 1}, false},        {"1", {0, 0, 0.7f, 1}, false},   {"2", {0.4f, 0.4f, 1, 1}, false},
      {"3", {0.6f, 0.6f, 0.1f, 1}, false}, {"4", {0, 0, 0, 0}, false},   {"5", {0, 0, 0, 0}, true},
      {"-1", {0, 0, 0, 0}, true},        {"1e20", {0, 0, 0, 0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    ASSERT_THAT(Eval("e = QorEnemy.create(3, 4, 5, 0, 2) QorEnemy.setPos(e, 7, 8, 9)"), IsEmpty());
    const ComponentHandle enemy = Global("e")->GetHandle();
    ASSERT_THAT(Eval(std::string("QorEnemy.destroy(e, true, ") + c.index + ")"), IsEmpty());
    EXPECT_EQ(TakeLines(), c.warned ? std::vector<std::string>{"Should never get here!"} : std::vector<std::string>{});
    std::vector<CParticleEmitter*> emitters = Emitters();
    ASSERT_EQ(emitters.size(), 1u);
    const CParticleEmitter& burst = *emitters[0];
    EXPECT_EQ(burst.position, Vec3(7, 8, 9));
    EXPECT_EQ(burst.params.color, c.color);
    EXPECT_EQ(burst.GetBehavior(), static_cast<uint32_t>(PB_BURST));
    EXPECT_EQ(burst.GetCount(), 50u);
    EXPECT_EQ(burst.spawnRate, 50.0f);
    EXPECT_EQ(burst.emitterLife, 0.1f);
    EXPECT_EQ(burst.params.hemisphere, 1);
    EXPECT_EQ(burst.params.minSpeed, 6.0f);
    EXPECT_EQ(burst.params.maxSpeed, 6.0f);
    EXPECT_EQ(burst.params.thickness, 0.8f);
    EXPECT_EQ(burst.params.particleLife, 1.0f);
    EXPECT_EQ(burst.GetOwner(), nullptr);
    // Gone for scripts at once; freed with its parts at the next flush.
    EXPECT_THAT(Eval("return QorEnemy.getPos(e)"), IsEmpty());
    Frame(1.0f / 60.0f);
    EXPECT_EQ(ComponentManager::GetInstance()->Find(enemy), nullptr);
    EXPECT_TRUE(world.square.GetBodies().empty());
    graphics->DestroyComponent(emitters[0]);
  }
  ASSERT_THAT(Eval("e = QorEnemy.create(3, 4, 5, 0, 2) QorEnemy.destroy(e, false, 0)"), IsEmpty());
  EXPECT_TRUE(Emitters().empty());
  Frame(1.0f / 60.0f);
  EXPECT_EQ(graphics->GraphicsComponents().Size(), 0u);
}

// ---- the body and the graphics

TEST_F(QorEnemyTest, BodyAccessors) {
  ASSERT_THAT(Eval("e = QorEnemy.create(3, 4, 5, 0, 0)"), IsEmpty());
  CNewtonian* body = Body("e");
  EXPECT_THAT(Eval("QorEnemy.setPos(e, 1, 2, 3) return QorEnemy.getPos(e)"), ElementsAre("1", "2", "3"));
  EXPECT_THAT(Eval("QorEnemy.setPosSafe(e, 10, 0.5, 11) return QorEnemy.getPos(e)"), ElementsAre("10", "2", "11"));
  EXPECT_EQ(body->GetVerticalOffset(), 0.5f);
  ASSERT_THAT(Eval("QorEnemy.setVOffset(e, 4)"), IsEmpty());
  EXPECT_EQ(body->GetVerticalOffset(), 4.0f);
  // The square's ground rises 0.1 a unit of z; without a room nothing changes.
  EXPECT_THAT(Eval("QorEnemy.forceHeightUpdate(e) return QorEnemy.getPos(e)"), ElementsAre("10", "1.1000000238419", "11"));
  body->SetRooms(kNoRoom, kNoRoom);
  EXPECT_THAT(Eval("QorEnemy.setPos(e, 1, 2, 3) QorEnemy.forceHeightUpdate(e) return QorEnemy.getPos(e)"),
              ElementsAre("1", "2", "3"));

  EXPECT_THAT(Eval("QorEnemy.setVel(e, 0, 3, 4, 10) return QorEnemy.getVel(e)"), ElementsAre("0", "6", "8"));
  EXPECT_THAT(Eval("QorEnemy.setVel(e, 0, 0, 0, 10) return QorEnemy.getVel(e)"), ElementsAre("0", "0", "0"));
  EXPECT_THAT(Eval("QorEnemy.setVel(e, 1, 0, 0, 2) QorEnemy.setYVel(e, -3) return QorEnemy.getVel(e)"),
              ElementsAre("2", "-3", "0"));
  ASSERT_THAT(Eval("QorEnemy.setTangible(e, false)"), IsEmpty());
  EXPECT_FALSE(body->HasCollisions());
  ASSERT_THAT(Eval("QorEnemy.setTangible(e, 1)"), IsEmpty());
  EXPECT_TRUE(body->HasCollisions());

  EXPECT_THAT(Eval("return QorEnemy.getWallHit(e)"), ElementsAre("false"));
  body->SetSlideWall(physics->MakeRef(world.square, 0));
  EXPECT_THAT(Eval("return QorEnemy.getWallHit(e)"), ElementsAre("true"));
  body->SetSlideWall({});
  body->SetPostHit(physics->MakeRef(world.square, 1));
  EXPECT_THAT(Eval("return QorEnemy.getWallHit(e)"), ElementsAre("true"));
  body->SetPostHit({});
  body->SetSlideLink(physics->MakeRef(world.square, 0));
  EXPECT_THAT(Eval("return QorEnemy.getWallHit(e)"), ElementsAre("true"));
  Global("e")->RemoveComponent(CT_NEWTONIAN);
  EXPECT_THAT(Eval("return QorEnemy.getWallHit(e)"), ElementsAre("false"));
  EXPECT_THAT(Eval("return QorEnemy.getPos(e)"), IsEmpty());
}

// Toward the target at the speed, or at the speed that arrives within the
// frame; on the target it stands.
TEST_F(QorEnemyTest, SetVelAtTargetArrivesWithoutPassing) {
  const struct {
    const char* target;  // x, z from an enemy at (0, y, 0)
    float speed;
    float dt;
    Vec3 velocity;
  } cases[] = {
      {"30, 40", 10, 0.1f, {6, 0, 8}},          // 50 away: the full speed
      {"3, 4", 100, 0.1f, {30, 0, 40}},         // 5 away, 10 a frame: 50 a second reaches it
      {"3, 4", 50, 0.1f, {30, 0, 40}},          // exactly the distance a frame
      {"0, 0.000001", 10, 0.1f, {0, 0, 0}},     // already there
      {"-8, 6", 10, 0.0f, {-8, 0, 6}},          // a paused timer: the speed as given
  };
  ASSERT_THAT(Eval("e = QorEnemy.create(0, 7, 0, -1, 0) QorEnemy.setVel(e, 0, 1, 0, 5)"), IsEmpty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    TimeManager::GetInstance()->SetElapsed(c.dt);
    ASSERT_THAT(Eval(std::string("QorEnemy.setVelAtTarget(e, ") + c.target + ", " + std::to_string(c.speed) + ")"),
                IsEmpty());
    const Vec3 v = Body("e")->GetVelocity();
    EXPECT_NEAR(v.x, c.velocity.x, 1e-4f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_NEAR(v.z, c.velocity.z, 1e-4f);
  }
}

TEST_F(QorEnemyTest, GraphicsAccessors) {
  ASSERT_THAT(Eval("e = QorEnemy.create(3, 4, 5, 0, 0)"), IsEmpty());
  CGraphics* look = Graphics("e");
  ASSERT_THAT(Eval("QorEnemy.setPosGraphical(e, 9, 8, 7) QorEnemy.setScale(e, 1, 2, 3)"), IsEmpty());
  EXPECT_EQ(look->GetPosition(), Vec3(9, 8, 7));
  EXPECT_EQ(look->GetScale(), Vec3(1, 2, 3));
  EXPECT_EQ(Body("e")->GetPosition(), Vec3(3, 4, 5));
  EXPECT_EQ(Body("e")->GetRadius(), 1.0f);
  ASSERT_THAT(Eval("QorEnemy.setAngle(e, 0.5)"), IsEmpty());
  EXPECT_EQ(look->GetRotation(), platform::math::MatrixRotationY(0.5f));
  ASSERT_THAT(Eval("QorEnemy.setEnemyYPR(e, 0.1, 0.2, 0.3)"), IsEmpty());
  EXPECT_EQ(look->GetRotation(), platform::math::MatrixRotationYawPitchRoll(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(look->GetOrientation(), Vec3(0.0f));  // only lookAt keeps a facing
  ASSERT_THAT(Eval("QorEnemy.lookAt(e, 1, 0, 0)"), IsEmpty());
  EXPECT_EQ(look->GetOrientation(), Vec3(1, 0, 0));
  EXPECT_EQ(look->GetRotation(), RotationFromDirection(Vec3(1, 0, 0)));
  ASSERT_THAT(Eval("QorEnemy.setNoCull(e)"), IsEmpty());
}

// ---- aiming

// Enemies weigh by closeness in their sector, the held keys a little, and
// the current sector is favoured: 1.5 times at it, 1.0 opposite.
TEST_F(QorEnemyTest, UpdateTargetGridPicksTheSectorToAim) {
  MakePlayer({10, 0, 10}, {0, 0, 1});
  EXPECT_THAT(Eval("return QorEnemy.updateTargetGrid(5, false, 1)"), ElementsAre("5"));  // nothing around
  // One enemy on the player weighs nothing; a spawn point is no enemy.
  ASSERT_THAT(Eval("on = QorEnemy.create(10, 0, 10, 0, 0) sp = QorEnemy.createSpawnPoint(14, 0, 10, 0)"), IsEmpty());
  EXPECT_THAT(Eval("return QorEnemy.updateTargetGrid(5, false, 1)"), ElementsAre("5"));
  // An enemy at +x (sector 14) against the current sector 5.
  ASSERT_THAT(Eval("e = QorEnemy.create(14, 0, 10, 0, 0)"), IsEmpty());
  EXPECT_THAT(Eval("return QorEnemy.updateTargetGrid(5, false, 1)"), ElementsAre("14"));
  EXPECT_THAT(Eval("return QorEnemy.updateTargetGrid(14, true, 1)"), ElementsAre("14"));
  // Opposite an enemy at the same distance in the current sector, an enemy
  // needs more than 1.5 times the weight: twice as close wins, slightly
  // closer does not.
  ASSERT_THAT(Eval("QorEnemy.setPos(e, 10, 0, 6) f = QorEnemy.create(10, 0, 14, 0, 0)"), IsEmpty());
  const int32_t toward = TargetGrid::EnemySector(0, -4), away = TargetGrid::EnemySector(0, 4);
  ASSERT_EQ((toward + 8) % 16, away);
  EXPECT_THAT(Eval("return QorEnemy.updateTargetGrid(" + std::to_string(toward) + ", false, 1)"),
              ElementsAre(std::to_string(toward)));
  ASSERT_THAT(Eval("QorEnemy.setPos(f, 10, 0, 13.5)"), IsEmpty());  // weight 10/12.25: 1.31 times
  EXPECT_THAT(Eval("return QorEnemy.updateTargetGrid(" + std::to_string(toward) + ", false, 1)"),
              ElementsAre(std::to_string(toward)));
  ASSERT_THAT(Eval("QorEnemy.setPos(f, 10, 0, 12)"), IsEmpty());  // 4 times
  EXPECT_THAT(Eval("return QorEnemy.updateTargetGrid(" + std::to_string(toward) + ", false, 1)"),
              ElementsAre(std::to_string(away)));
  // A sector outside 0 to 15 is refused.
  for (const char* sector : {"-1", "16", "1e10"}) {
    EXPECT_THAT(Eval(std::string("return QorEnemy.updateTargetGrid(") + sector + ", false, 1)"), IsEmpty()) << sector;
  }
}

// With no enemies the held keys choose, turned by an eighth with rotate.
TEST_F(QorEnemyTest, UpdateTargetGridFollowsTheKeys) {
  MakePlayer({10, 0, 10}, {0, 0, 1});
  GiveThePlayerInput();
  inputSystem::InputMap* map = dynamic_cast<inputSystem::InputMap*>(Global("Player")->GetComponent(CT_INPUTMAP));
  ASSERT_NE(map, nullptr);
  map->SetKeyboardDefaults(false);
  const struct {
    std::vector<int32_t> held;
    bool rotate;
  } cases[] = {{{inputSystem::ACTION_LEFT}, false},
               {{inputSystem::ACTION_UP}, false},
               {{inputSystem::ACTION_UP, inputSystem::ACTION_RIGHT}, true},
               {{inputSystem::ACTION_DOWN}, true}};
  for (const auto& c : cases) {
    for (int32_t action : c.held) keys->SetKey(map->GetBinding(action).code, true);
    input->Update(1.0f / 60.0f);
    const float ix = map->GetActionValue(inputSystem::ACTION_LEFT, false) - map->GetActionValue(inputSystem::ACTION_RIGHT, false);
    const float iz = map->GetActionValue(inputSystem::ACTION_UP, false) - map->GetActionValue(inputSystem::ACTION_DOWN, false);
    ASSERT_TRUE(ix != 0 || iz != 0);
    const int32_t expected = TargetGrid::InputSector(ix, iz, c.rotate);
    // From the sector opposite, which is favoured least.
    const int32_t current = (expected + 8) % 16;
    EXPECT_THAT(Eval("return QorEnemy.updateTargetGrid(" + std::to_string(current) + ", " +
                     (c.rotate ? "true" : "false") + ", 1)"),
                ElementsAre(std::to_string(expected)));
    for (int32_t action : c.held) keys->SetKey(map->GetBinding(action).code, false);
    input->Update(1.0f / 60.0f);
  }
}

// Nearest first, at most four, only enemies, each once though found in two
// rooms; the cone is the angle wide about the player's facing, from one unit
// behind the player against its velocity.
TEST_F(QorEnemyTest, GetEnemiesInTheConeNearestFirst) {
  MakePlayer({10, 0, 10}, {0, 0, 1});  // facing -x: g(0, 0, 1) = (-1, 0, 0)
  ASSERT_THAT(Eval("far = QorEnemy.create(1, 0, 10, 0, 0) "       // 9 ahead
                   "near = QorEnemy.create(7, 0, 10, 0, 1) "      // 3 ahead
                   "mid = QorEnemy.create(4, 0, 11, 0, 2) "       // 6.1 away, 9.5 degrees off
                   "beside = QorEnemy.create(8, 0, 4, 0, 3) "     // 6.3 away, 71.6 degrees off
                   "behind = QorEnemy.create(15, 0, 10, 0, 4) "
                   "sp = QorEnemy.createSpawnPoint(8, 0, 10, 0)"),
              IsEmpty());
  // The nearest and the player also stand in the corridor's list, as in a portal.
  Body("near")->SetRooms(kKeepRoom, physicstest::kCorridor);
  Body("Player")->SetRooms(kKeepRoom, physicstest::kCorridor);
  EXPECT_THAT(Eval("local a, b, c, d = QorEnemy.getEnemies(60, 99) "
                   "return a == near, b == mid, c == far, d"),
              ElementsAre("true", "true", "true", "nil"));
  EXPECT_THAT(Eval("return select('#', QorEnemy.getEnemies(60, 0))"), ElementsAre("3"));
  EXPECT_THAT(Eval("local a, b, c, d = QorEnemy.getEnemies(150, 0) "
                   "return a == near, b == mid, c == beside, d == far"),
              ElementsAre("true", "true", "true", "true"));
  ASSERT_THAT(Eval("more = QorEnemy.create(6, 0, 9, 0, 5)"), IsEmpty());  // 4.1 away
  EXPECT_THAT(Eval("local a, b, c, d, e = QorEnemy.getEnemies(150, 0) "
                   "return a == near, b == more, c == mid, d == beside, e"),
              ElementsAre("true", "true", "true", "true", "nil"));
  // A zero-width cone holds only what lies straight ahead.
  EXPECT_THAT(Eval("local a, b, c = QorEnemy.getEnemies(0, 0) return a == near, b == far, c"),
              ElementsAre("true", "true", "nil"));
  // One level with the player lies outside a cone of 120 degrees, until the
  // player walks forward: the cone then starts a unit behind it.
  ASSERT_THAT(Eval("level = QorEnemy.create(10, 0, 11.5, 0, 6)"), IsEmpty());
  EXPECT_THAT(Eval("local a = QorEnemy.getEnemies(120, 0) return a == near"), ElementsAre("true"));
  Body("Player")->SetVelocity({-5, 0, 0});
  EXPECT_THAT(Eval("local a, b = QorEnemy.getEnemies(120, 0) return a == level, b == near"),
              ElementsAre("true", "true"));
  EXPECT_EQ(Body("Player")->GetPosition(), Vec3(10, 0, 10));  // put back
  // Destroyed enemies are no longer found, though their bodies wait for the flush.
  ASSERT_THAT(Eval("QorEnemy.destroy(level, false, 0) QorEnemy.destroy(near, false, 0)"), IsEmpty());
  EXPECT_THAT(Eval("local a, b = QorEnemy.getEnemies(0, 0) return a == far, b"), ElementsAre("true", "nil"));
}

TEST_F(QorEnemyTest, AimingNeedsAPlayer) {
  ASSERT_THAT(Eval("e = QorEnemy.create(1, 0, 1, 0, 0)"), IsEmpty());
  for (const char* player : {"nil", "42", "{}", "'Player'", "QorEnemy.create"}) {
    SCOPED_TRACE(player);
    Eval(std::string("Player = ") + player);
    EXPECT_THAT(Eval("return QorEnemy.updateTargetGrid(3, false, 1)"), IsEmpty());
    EXPECT_THAT(Eval("return QorEnemy.getEnemies(90, 0)"), IsEmpty());
  }
  // A player without graphics has no facing.
  MakePlayer({10, 0, 10}, {0, 0, 1});
  Global("Player")->RemoveComponent(CT_GRAPHICS);
  EXPECT_THAT(Eval("return QorEnemy.getEnemies(90, 0)"), IsEmpty());
}

// ---- bad input

// Every function with nil, a destroyed enemy, objects of other kinds and
// huge or NaN numbers: no values, no change, no crash.
TEST_F(QorEnemyTest, BadInputGivesNoValues) {
  ASSERT_THAT(Eval("gone = QorEnemy.create(1, 0, 1, 0, 0) QorEnemy.destroy(gone, false, 0) "
                   "burst = QorPretties.spawnEmitterEX(0,0,0, 0,1,0, 0, 1,2, 1, 1, 1, 1,1,1,1, 1, 10, false, false, "
                   "false, 1) table = QorPretties.prepareColorTable()"),
              IsEmpty());
  const char* calls[] = {
      "create(X, X, X, X, X)",          "createSpawnPoint(X, X, X, X)",  "makeSpawnPointBoss(X, X, X, X, X)",
      "switchModel(X, 'enemy', X)",     "destroy(X, true, X)",           "getPos(X)",
      "setPos(X, X, X, X)",             "setPosSafe(X, X, X, X)",        "setPosGraphical(X, X, X, X)",
      "forceHeightUpdate(X)",           "setVOffset(X, X)",              "getVel(X)",
      "setVel(X, X, X, X, X)",          "setYVel(X, X)",                 "setVelAtTarget(X, X, X, X)",
      "getWallHit(X)",                  "setTangible(X, X)",             "setScale(X, X, X, X)",
      "setAngle(X, X)",                 "setEnemyYPR(X, X, X, X)",       "lookAt(X, X, X, X)",
      "setNoCull(X)",                   "setBossAnimation(X, X, X, X)",  "setBossTint(X, X, X, X)",
      "updateTargetGrid(X, X, X)",      "getEnemies(X, X)",
  };
  const char* values[] = {"nil", "gone", "burst", "table", "'enemy'", "{}", "print", "true", "1e308", "-1e308",
                          "0/0", "1/0", "2^53", "-2^31"};
  const std::vector<std::string> makers = {"create(", "createSpawnPoint("};
  for (const char* call : calls) {
    for (const char* value : values) {
      std::string code = std::string("return QorEnemy.") + call;
      for (size_t at; (at = code.find('X')) != std::string::npos;) code.replace(at, 1, value);
      SCOPED_TRACE(code);
      const std::vector<std::string> results = Eval(code);
      const bool maker = std::string(call).rfind("create", 0) == 0;
      if (maker) {
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].rfind("userdata", 0), 0u);
      } else {
        EXPECT_THAT(results, IsEmpty());
      }
      EXPECT_THAT(TakeLines(), IsEmpty());
    }
  }
  // The makers made Composites of every kind from those values; a frame
  // moves and draws them all with whatever numbers they were given.
  Frame(1.0f / 60.0f);
  physics->SetActiveRoom(physicstest::kSquare);
  physics->Update(1.0f / 60.0f);
  graphics->OnBeat(0.5f);
  GraphicsFrame();
}

}  // namespace
}  // namespace qortest
