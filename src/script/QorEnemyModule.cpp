#include "Components/CAllegiance.h"
#include "Factory/ComponentManager.h"
#include "Pulse/GraphicsPulses.h"
#include "core/DebugConsole.h"
#include "core/TimeManager.h"
#include "effects/CParticleEmitter.h"
#include "graphics/CGraphics.h"
#include "graphics/GraphicsManager.h"
#include "graphics/SkinnedMesh.h"
#include "input/InputMap.h"
#include "physics/CNewtonian.h"
#include "physics/PhysicsManager.h"
#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"
#include "platform/mesh/AnimationController.h"
#include "script/Bindings.h"
#include "script/CompositeParts.h"
#include "script/PlayerInput.h"
#include "script/ScriptModules.h"
#include "script/TargetGrid.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

// QorEnemy: enemies of every kind, spawn points and the skinned boss, their
// bodies and graphics, the target grid the player aims with, the enemies in
// front of the player, and an enemy's end with its burst. Every binding
// takes a live Composite that has not been destroyed; with nil, a destroyed
// Composite, another kind of object or a Composite without the part it
// needs it returns no values.
namespace {

using platform::math::Vec3;
using platform::math::Vec4;

GraphicsManager* Graphics() { return GraphicsManager::GetInstance(); }
PhysicsManager* Physics() { return PhysicsManager::GetInstance(); }

// ---- kinds

struct EnemyKind {
  const char* model;  // a static mesh
  float restScale;
  float peakScale;  // reached on every beat
  float radius;     // of the body
};

// Kind 0 is also every kind not listed; kind -1 is kind 0, unseen.
constexpr std::array<EnemyKind, 7> kEnemyKinds = {{
    {"enemy", 1.0f, 2.0f, 1.0f},
    {"kamikaze", 1.0f, 2.0f, 1.0f},
    {"rookami", 1.0f, 2.0f, 1.0f},
    {"spiral", 1.0f, 2.0f, 1.0f},
    {"sweep", 1.0f, 2.0f, 1.0f},
    {"charger", 1.0f, 2.0f, 1.0f},
    {"wanderer", 0.85f, 1.25f, 2.75f},
}};
constexpr int32_t kHiddenKind = -1;

const EnemyKind& KindOf(int32_t kind) {
  return kind >= 0 && kind < static_cast<int32_t>(kEnemyKinds.size()) ? kEnemyKinds[static_cast<size_t>(kind)]
                                                                       : kEnemyKinds[0];
}

constexpr float kEnemyVerticalOffset = 2.0f;
constexpr float kBodyMass = 100.0f;
constexpr uint32_t kNoCulling = 1;

// ---- parts of a Composite a script holds

Composite* ArgEnemy(lua_State* L, int index) {
  return script::ArgActiveComponent<Composite>(L, index, CT_COMPOSITE);
}

CNewtonian* BodyOf(const Composite& composite) {
  return dynamic_cast<CNewtonian*>(composite.GetComponent(CT_NEWTONIAN));
}

CGraphics* GraphicsOf(const Composite& composite) {
  return dynamic_cast<CGraphics*>(composite.GetComponent(CT_GRAPHICS));
}

CNewtonian* ArgBody(lua_State* L, int index) {
  Composite* enemy = ArgEnemy(L, index);
  return enemy ? BodyOf(*enemy) : nullptr;
}

CGraphics* ArgGraphics(lua_State* L, int index) {
  Composite* enemy = ArgEnemy(L, index);
  return enemy ? GraphicsOf(*enemy) : nullptr;
}

template <void (*Change)(lua_State*, CNewtonian&)>
int OnBody(lua_State* L) {
  if (CNewtonian* body = ArgBody(L, 1)) Change(L, *body);
  return 0;
}

template <void (*Change)(lua_State*, CGraphics&)>
int OnGraphics(lua_State* L) {
  if (CGraphics* graphics = ArgGraphics(L, 1)) Change(L, *graphics);
  return 0;
}

// The body of an enemy, spawn point or boss: no speed, mass 100, collisions
// on and moving with the pulse.
CNewtonianArgList BodyRecord(const Vec3& position, float verticalOffset, float radius, int32_t room) {
  CNewtonianArgList record;
  record.position = position;
  record.verticalOffset = verticalOffset;
  record.mass = kBodyMass;
  record.radius = radius;
  record.collisions = true;
  record.room = room;
  record.pulse = true;
  return record;
}

CGraphics* AddGraphics(Composite& composite, const std::string& handle, uint32_t kind) {
  CGraphicsArgList record(&composite, 0, handle, kind, DRAW_LIST_MAIN, kNoCulling, "default");
  return dynamic_cast<CGraphics*>(script::AddPart(composite, record));
}

void AddAllegiance(Composite& composite, int32_t side) {
  CAllegianceArgList record;
  record.owner = &composite;
  record.allegiance = side;
  script::AddPart(composite, record);
}

void AddBody(Composite& composite, CNewtonianArgList record) {
  record.owner = &composite;
  script::AddPart(composite, record);
}

// The side of the Composite's allegiance; -1 without one.
int32_t SideOf(const Composite& composite) {
  const auto* allegiance = dynamic_cast<const CAllegiance*>(composite.GetComponent(CT_ALLEGIANCE));
  return allegiance ? allegiance->GetAllegiance() : -1;
}

// The owner of a body found in a room while it is registered: neither freed
// nor destroyed and waiting for the flush.
Composite* ActiveOwner(const CNewtonian& body) {
  ComponentManager* components = ComponentManager::GetInstance();
  Composite* owner = body.GetOwner();
  if (!owner || !components->Holds(owner) || components->FindComponent(owner->GetID()) != owner) return nullptr;
  return owner;
}

// The Composite's graphics become a skinned mesh's, scaled uniformly; the
// old component goes.
CGraphics* ReplaceWithSkinned(Composite& composite, const std::string& handle, float scale) {
  if (!Graphics()) return nullptr;
  if (CGraphics* old = GraphicsOf(composite)) Graphics()->DestroyComponent(old);
  CGraphics* graphics = AddGraphics(composite, handle, GRAPHICS_SKINNED_MESH);
  if (graphics) graphics->SetScale(Vec3(scale));
  return graphics;
}

// ---- making

// Swells to the kind's peak on every beat and shrinks back to its rest.
void InstallPulse(CGraphics& graphics, const EnemyKind& kind) {
  auto pulse = std::make_unique<PulseParams>();
  pulse->restScale = kind.restScale;
  pulse->peakScale = kind.peakScale;
  graphics.SetFunctionData(std::move(pulse));
  graphics.SetBeatFunction(ScalePulseStart);
  graphics.SetFrameFunction(ScalePulseDecay);
}

int Create(lua_State* L) {
  const Vec3 position = script::ArgVec3(L, 1);
  const int32_t room = script::ArgInt(L, 4);
  const int32_t kindNumber = script::ArgInt(L, 5);
  const EnemyKind& kind = KindOf(kindNumber);
  Composite* enemy = script::MakeComposite();
  if (!enemy) return 0;
  if (CGraphics* graphics = AddGraphics(*enemy, kind.model, GRAPHICS_STATIC_MESH)) {
    graphics->SetPosition(position);
    InstallPulse(*graphics, kind);
    if (kindNumber == kHiddenKind) graphics->Hide();
  }
  AddAllegiance(*enemy, ALLEGIANCE_ENEMY);
  AddBody(*enemy, BodyRecord(position, kEnemyVerticalOffset, kind.radius, room));
  script::PushComponent(L, enemy);
  return 1;
}

int CreateSpawnPoint(lua_State* L) {
  const Vec3 position(script::ArgFloat(L, 1), 0.0f, script::ArgFloat(L, 3));
  const float verticalOffset = script::ArgFloat(L, 2);
  const int32_t room = script::ArgInt(L, 4);
  Composite* spawnPoint = script::MakeComposite();
  if (!spawnPoint) return 0;
  AddAllegiance(*spawnPoint, ALLEGIANCE_SPAWN_POINT);
  AddBody(*spawnPoint, BodyRecord(position, verticalOffset, 1.0f, room));
  script::PushComponent(L, spawnPoint);
  return 1;
}

// A spawn point without a body is no spawn point: nothing changes. A
// second boss model replaces the first instead of leaving it drawn.
int MakeSpawnPointBoss(lua_State* L) {
  Composite* spawnPoint = ArgEnemy(L, 1);
  CNewtonian* body = spawnPoint ? BodyOf(*spawnPoint) : nullptr;
  if (!body) return 0;
  const std::string handle = script::ArgString(L, 2);
  const std::string file = script::ArgString(L, 3);
  if (!handle.empty() && !file.empty() && Graphics()) {
    Graphics()->Resources().skinnedMeshes.Load(file, handle);
    CGraphics* graphics = ReplaceWithSkinned(*spawnPoint, handle, script::ArgFloat(L, 4));
    if (graphics && script::ArgBool(L, 5)) graphics->SetNoCull(true);
  }
  body->SetCollisions(false);
  body->SetPulse(false);
  return 0;
}

int SwitchModel(lua_State* L) {
  Composite* enemy = ArgEnemy(L, 1);
  const std::string handle = script::ArgString(L, 2);
  if (enemy && !handle.empty()) ReplaceWithSkinned(*enemy, handle, script::ArgFloat(L, 3));
  return 0;
}

// ---- the end of an enemy

// By colour index; the last, all zero, lets the emitter pick its own hues,
// and stands in for an index that names no colour.
constexpr std::array<Vec4, 5> kBurstColors = {{
    {1.0f, 0.0f, 0.0f, 1.0f},
    {0.0f, 0.0f, 0.7f, 1.0f},
    {0.4f, 0.4f, 1.0f, 1.0f},
    {0.6f, 0.6f, 0.1f, 1.0f},
    {0.0f, 0.0f, 0.0f, 0.0f},
}};

Vec4 BurstColor(int32_t index) {
  if (index >= 0 && index < static_cast<int32_t>(kBurstColors.size())) return kBurstColors[static_cast<size_t>(index)];
  ConsolePrint("Should never get here!");
  return kBurstColors.back();
}

// Fifty particles flung out over a hemisphere in a tenth of a second.
void Burst(const Vec3& position, const Vec4& color) {
  EmitterParams params;
  params.hemisphere = 1;
  params.minSpeed = 6.0f;
  params.maxSpeed = 6.0f;
  params.particleLife = 1.0f;
  params.thickness = 0.8f;
  params.color = color;
  const float life[2] = {0.1f, 0.0f};
  CParticleEmitterArgList record(nullptr, 0, life, PB_BURST, 50, 50.0f, &params, 0, 0, "particle", "");
  if (CParticleEmitter* emitter = Graphics()->CreateEmitter(record)) emitter->position = position;
}

int Destroy(lua_State* L) {
  Composite* enemy = ArgEnemy(L, 1);
  if (!enemy) return 0;
  const CNewtonian* body = BodyOf(*enemy);
  if (script::ArgBool(L, 2) && body && Graphics()) Burst(body->GetPosition(), BurstColor(script::ArgInt(L, 3)));
  ComponentManager::GetInstance()->DestroyComponent(enemy);
  return 0;
}

// ---- the body

int GetPos(lua_State* L) {
  const CNewtonian* body = ArgBody(L, 1);
  if (!body) return 0;
  script::PushVec3(L, body->GetPosition());
  return 3;
}

int GetVel(lua_State* L) {
  const CNewtonian* body = ArgBody(L, 1);
  if (!body) return 0;
  script::PushVec3(L, body->GetVelocity());
  return 3;
}

int GetWallHit(lua_State* L) {
  Composite* enemy = ArgEnemy(L, 1);
  if (!enemy) return 0;
  const CNewtonian* body = BodyOf(*enemy);
  script::PushBool(L, body && (body->GetSlideWall().IsSet() || body->GetPostHit().IsSet() || body->GetSlideLink().IsSet()));
  return 1;
}

void SetPos(lua_State* L, CNewtonian& body) { body.SetPosition(script::ArgVec3(L, 2)); }

// The height then follows the ground.
void SetPosSafe(lua_State* L, CNewtonian& body) {
  Vec3 position = body.GetPosition();
  position.x = script::ArgFloat(L, 2);
  position.z = script::ArgFloat(L, 4);
  body.SetPosition(position);
  body.SetVerticalOffset(script::ArgFloat(L, 3));
}

// The ground's height, without the vertical offset.
void ForceHeightUpdate(lua_State*, CNewtonian& body) {
  const PhysicsRoom* room = Physics() ? Physics()->GetRoom(body.GetCurrentRoom()) : nullptr;
  if (!room) return;
  Vec3 position = body.GetPosition();
  position.y = room->GetHeight(position.x, position.z);
  body.SetPosition(position);
}

void SetVOffset(lua_State* L, CNewtonian& body) { body.SetVerticalOffset(script::ArgFloat(L, 2)); }

void SetVel(lua_State* L, CNewtonian& body) {
  body.SetVelocity(platform::math::Vec3Normalize(script::ArgVec3(L, 2)) * script::ArgFloat(L, 5));
}

void SetYVel(lua_State* L, CNewtonian& body) {
  Vec3 velocity = body.GetVelocity();
  velocity.y = script::ArgFloat(L, 2);
  body.SetVelocity(velocity);
}

// Toward the target at the speed, or slower so as to arrive within this
// frame instead of passing it.
void SetVelAtTarget(lua_State* L, CNewtonian& body) {
  const Vec3 to(script::ArgFloat(L, 2) - body.GetPosition().x, 0.0f, script::ArgFloat(L, 3) - body.GetPosition().z);
  float speed = script::ArgFloat(L, 4);
  const float distance = platform::math::Vec3Length(to);
  if (!(distance > 0.00001f)) {
    body.SetVelocity(Vec3(0.0f));
    return;
  }
  const TimeManager* timer = TimeManager::GetInstance();
  const float dt = timer ? timer->GetElapsed() : 0.0f;
  if (distance < dt * speed) speed = distance / dt;
  body.SetVelocity(to * speed / distance);
}

void SetTangible(lua_State* L, CNewtonian& body) { body.SetCollisions(script::ArgBool(L, 2)); }

// ---- the graphics

void SetPosGraphical(lua_State* L, CGraphics& graphics) { graphics.SetPosition(script::ArgVec3(L, 2)); }
void SetScale(lua_State* L, CGraphics& graphics) { graphics.SetScale(script::ArgVec3(L, 2)); }
void SetAngle(lua_State* L, CGraphics& graphics) {
  graphics.SetRotation(platform::math::MatrixRotationY(script::ArgFloat(L, 2)));
}
void SetEnemyYPR(lua_State* L, CGraphics& graphics) {
  const Vec3 angles = script::ArgVec3(L, 2);
  graphics.SetRotation(platform::math::MatrixRotationYawPitchRoll(angles.x, angles.y, angles.z));
}
void LookAt(lua_State* L, CGraphics& graphics) { graphics.SetDirection(script::ArgVec3(L, 2)); }
void SetNoCull(lua_State*, CGraphics& graphics) { graphics.SetNoCull(true); }

// ---- the boss

// Animation speeds are per 16 ms of game time, so the pace holds at any
// frame rate and stops while the timer is paused.
float AnimationSpeedFactor() {
  const TimeManager* timer = TimeManager::GetInstance();
  return timer ? timer->GetElapsed() / 0.016f : 1.0f;
}

void SetBossAnimation(lua_State* L, CGraphics& graphics) {
  auto* holder = dynamic_cast<SkinnedMeshHolder*>(graphics.GetHolder());
  platform::mesh::AnimationController* controller = holder ? holder->controller.get() : nullptr;
  const auto* set = controller ? controller->GetAnimationSetByName(script::ArgString(L, 2)) : nullptr;
  if (!set) return;
  controller->SetTrackAnimationSet(0, set);
  controller->SetTrackSpeed(0, script::ArgFloat(L, 3) * AnimationSpeedFactor());
  if (script::ArgBool(L, 4)) controller->SetTrackPosition(0, 0.0);
}

// The skinned mesh resource's own colour, shared by all that show it.
int SetBossTint(lua_State* L) {
  SkinnedMeshStorage* storage = Graphics() ? Graphics()->Resources().skinnedMeshes.Get(script::ArgString(L, 1)) : nullptr;
  if (storage && storage->skinnedMesh) {
    storage->skinnedMesh->color = Vec4(script::ArgFloat(L, 2), script::ArgFloat(L, 3), script::ArgFloat(L, 4), 1.0f);
  }
  return 0;
}

// ---- aiming

// The bodies of registered enemies (side 1) of a room's body list.
template <typename Visit>
void ForEachEnemyBody(const PhysicsRoom& room, Visit visit) {
  for (CNewtonian* body : room.GetBodies()) {
    Composite* owner = ActiveOwner(*body);
    if (owner && SideOf(*owner) == ALLEGIANCE_ENEMY) visit(*body, *owner);
  }
}

// The action's value, at most 1.
float HeldValue(inputSystem::InputMap& map, int32_t action) { return map.GetActionValue(action, false); }

// The sector the player should aim at, starting from the current sector
// (0 to 15; any other refuses the call).
int UpdateTargetGrid(lua_State* L) {
  const int32_t current = script::ArgInt(L, 1);
  const bool rotate = script::ArgBool(L, 2);
  const float weight = script::ArgFloat(L, 3);
  if (!script::GlobalComposite(L, script::kPlayerGlobal) || !Physics()) return 0;
  if (current < 0 || current >= TargetGrid::kSectorCount) return 0;
  TargetGrid grid;
  if (const CNewtonian* playerBody = script::PlayerBody(L)) {
    const Vec3 at = playerBody->GetPosition();
    for (size_t index = 0; index < Physics()->GetRoomCount(); ++index) {
      const PhysicsRoom* room = Physics()->GetRoom(static_cast<int32_t>(index));
      if (!room || !room->ContainsBody(playerBody)) continue;
      ForEachEnemyBody(*room, [&](const CNewtonian& body, Composite&) {
        grid.AddEnemy(body.GetPosition().x - at.x, body.GetPosition().z - at.z, weight);
      });
    }
  }
  if (inputSystem::InputMap* map = script::PlayerInputMap(L)) {
    const float ix = HeldValue(*map, inputSystem::ACTION_LEFT) - HeldValue(*map, inputSystem::ACTION_RIGHT);
    const float iz = HeldValue(*map, inputSystem::ACTION_UP) - HeldValue(*map, inputSystem::ACTION_DOWN);
    grid.AddInput(ix, iz, rotate);
  }
  script::PushNumber(L, grid.BestSector(current));
  return 1;
}

constexpr int kMostEnemiesFound = 4;
constexpr float kRadiansPerDegree = 0.01745329238474369f;

// The direction into which a graphics component facing v turns its -z axis:
// the components negated, x and z exchanged.
Vec3 FacingDirection(const Vec3& v) { return {-v.z, -v.y, -v.x}; }

Vec3 TurnedAboutUp(const Vec3& v, float angle) {
  return platform::math::Vec3TransformNormal(v, platform::math::MatrixRotationAxis(Vec3(0.0f, 1.0f, 0.0f), angle));
}

// Up to four enemies in a cone of the angle (degrees) about the player's
// facing, nearest first, each once even when found through two rooms. The
// cone starts one unit behind the player, against its velocity.
int GetEnemies(lua_State* L) {
  CNewtonian* body = script::PlayerBody(L);
  const CGraphics* graphics = script::PlayerGraphics(L);
  if (!body || !graphics || !Physics()) return 0;
  const float half = script::ArgFloat(L, 1) * kRadiansPerDegree / 2.0f;
  const Vec3 facing = graphics->GetOrientation();
  const Vec3 a = FacingDirection(TurnedAboutUp(facing, -half));
  const Vec3 b = FacingDirection(TurnedAboutUp(facing, half));
  const Vec3 position = body->GetPosition();
  body->SetPosition(position - platform::math::Vec3Normalize(body->GetVelocity()));
  const PhysicsManager::BodiesByDistance found = Physics()->QueryBodiesInCone(*body, a, b);
  body->SetPosition(position);
  std::vector<const Composite*> pushed;
  for (const auto& [distance, other] : found) {
    Composite* owner = ActiveOwner(*other);
    if (!owner || SideOf(*owner) != ALLEGIANCE_ENEMY) continue;
    if (std::find(pushed.begin(), pushed.end(), owner) != pushed.end()) continue;
    script::PushComponent(L, owner);
    pushed.push_back(owner);
    if (pushed.size() == kMostEnemiesFound) break;
  }
  return static_cast<int>(pushed.size());
}

// The bindings act only while the component manager exists.
template <lua_CFunction Binding>
int WhileComponentsLive(lua_State* L) {
  return ComponentManager::GetInstance() ? Binding(L) : 0;
}

const luaL_Reg kFunctions[] = {
    {"create", WhileComponentsLive<Create>},
    {"createSpawnPoint", WhileComponentsLive<CreateSpawnPoint>},
    {"makeSpawnPointBoss", WhileComponentsLive<MakeSpawnPointBoss>},
    {"switchModel", WhileComponentsLive<SwitchModel>},
    {"destroy", WhileComponentsLive<Destroy>},
    {"getPos", WhileComponentsLive<GetPos>},
    {"setPos", WhileComponentsLive<OnBody<SetPos>>},
    {"setPosSafe", WhileComponentsLive<OnBody<SetPosSafe>>},
    {"setPosGraphical", WhileComponentsLive<OnGraphics<SetPosGraphical>>},
    {"forceHeightUpdate", WhileComponentsLive<OnBody<ForceHeightUpdate>>},
    {"setVOffset", WhileComponentsLive<OnBody<SetVOffset>>},
    {"getVel", WhileComponentsLive<GetVel>},
    {"setVel", WhileComponentsLive<OnBody<SetVel>>},
    {"setYVel", WhileComponentsLive<OnBody<SetYVel>>},
    {"setVelAtTarget", WhileComponentsLive<OnBody<SetVelAtTarget>>},
    {"getWallHit", WhileComponentsLive<GetWallHit>},
    {"setTangible", WhileComponentsLive<OnBody<SetTangible>>},
    {"setScale", WhileComponentsLive<OnGraphics<SetScale>>},
    {"setAngle", WhileComponentsLive<OnGraphics<SetAngle>>},
    {"setEnemyYPR", WhileComponentsLive<OnGraphics<SetEnemyYPR>>},
    {"lookAt", WhileComponentsLive<OnGraphics<LookAt>>},
    {"setNoCull", WhileComponentsLive<OnGraphics<SetNoCull>>},
    {"setBossAnimation", WhileComponentsLive<OnGraphics<SetBossAnimation>>},
    {"setBossTint", SetBossTint},
    {"updateTargetGrid", WhileComponentsLive<UpdateTargetGrid>},
    {"getEnemies", WhileComponentsLive<GetEnemies>},
    {nullptr, nullptr},
};

}  // namespace

const luaL_Reg* QorEnemyFunctions() { return kFunctions; }
