#include "Components/CAllegiance.h"
#include "Factory/ComponentManager.h"
#include "core/TimeManager.h"
#include "effects/BeamShot.h"
#include "graphics/CGraphics.h"
#include "graphics/GraphicsManager.h"
#include "graphics/GraphicsMath.h"
#include "graphics/MeshStorage.h"
#include "graphics/SkinnedMesh.h"
#include "input/InputManager.h"
#include "input/InputMap.h"
#include "physics/CNewtonian.h"
#include "physics/PhysicsManager.h"
#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"
#include "platform/mesh/AnimationController.h"
#include "platform/sys/CRand.h"
#include "script/Bindings.h"
#include "script/CompositeParts.h"
#include "script/PlayerInput.h"
#include "script/ScriptModules.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>

// QorPlayer: the player's game object (an animated figure with a body and an
// action map, held in the Lua global "Player"), its movement, animations,
// portals, shots and clone. Every binding fetches the player on each call
// and does nothing without it or without the part it needs.
namespace {

using platform::math::Vec3;
using platform::math::Vec4;
using platform::mesh::AnimationController;
using platform::mesh::AnimationSet;

constexpr const char* kFigureHandle = "tolvemar";
constexpr const char* kFigureFile = "Assets\\Models\\tolvemar2.x";
constexpr const char* kSpeedGlobal = "speedMod";
constexpr const char* kDefaultEffect = "default";
constexpr uint32_t kNoCulling = 1;
const Vec3 kStartPosition{12.0f, 0.0f, 12.0f};
// Where a dropped player stands, from the room's origin.
constexpr float kDropOffset = 12.0f;
constexpr float kBodyMass = 1000.0f;
constexpr float kCameraDistance = 60.0f;
const Vec3 kCameraDirection{30.0f, -30.0f, -25.0f};
const Vec4 kFigureColor{1.5f, 1.5f, 1.5f, 1.0f};
const Vec4 kCloneColor{1.5f, 1.5f, 1.5f, 0.5f};
constexpr float kWalkSpeed = 25.0f;
// The frame time the animation speeds are set for.
constexpr float kAnimationFrameTime = 0.016f;
// Two portal records are one portal when their end points sum this close.
constexpr float kSamePortal = 0.01f;
constexpr uint32_t kAnimationTrack = 0;
// The shot: two beams from the player's chest toward the enemy's body.
constexpr float kShotHeight = 3.8f;
constexpr float kShotLife = 0.2f;
constexpr float kShotParticleLife = 0.3f;
constexpr uint32_t kShotOuterCount = 1;

// ---- what the bindings read

// A Lua global as a number; 0 when it is missing or no number.
double GlobalNumber(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  const double value = script::ArgNumber(L, -1);
  lua_pop(L, 1);
  return value;
}

float SpeedMod(lua_State* L) { return static_cast<float>(GlobalNumber(L, kSpeedGlobal)); }

// The action's value now, at most 1.
float ActionValue(inputSystem::InputMap& map, int32_t action) { return map.GetActionValue(action, false); }

CGraphics* GraphicsOf(Composite* composite) {
  return composite ? dynamic_cast<CGraphics*>(composite->GetComponent(CT_GRAPHICS)) : nullptr;
}

// The animation controller of a skinned graphics component, or null.
AnimationController* ControllerOf(const CGraphics* graphics) {
  auto* holder = graphics ? dynamic_cast<SkinnedMeshHolder*>(graphics->GetHolder()) : nullptr;
  return holder ? holder->controller.get() : nullptr;
}

// Animation speeds are for 60 frames a second: scaled by the frame's game
// time, they keep their pace at any frame rate and stop while paused.
float SpeedFactor() {
  TimeManager* timer = TimeManager::GetInstance();
  return timer ? timer->GetElapsed() / kAnimationFrameTime : 0.0f;
}

SkinnedMesh* FigureMesh() {
  GraphicsManager* graphics = GraphicsManager::GetInstance();
  SkinnedMeshStorage* storage = graphics ? graphics->Resources().skinnedMeshes.Get(kFigureHandle) : nullptr;
  return storage ? storage->skinnedMesh.get() : nullptr;
}

void SetFigureColor(const Vec4& color) {
  if (SkinnedMesh* mesh = FigureMesh()) mesh->color = color;
}

// ---- making the player and its clone

// The figure's graphics component as the Composite's part, at the position;
// null without a graphics manager or when it could not be made.
CGraphics* AddFigure(Composite& composite, const Vec3& position) {
  if (!GraphicsManager::GetInstance()) return nullptr;
  CGraphicsArgList record(&composite, 0, kFigureHandle, GRAPHICS_SKINNED_MESH, DRAW_LIST_MAIN, kNoCulling,
                          kDefaultEffect);
  auto* figure = dynamic_cast<CGraphics*>(script::AddPart(composite, record));
  if (figure) figure->SetPosition(position);
  return figure;
}

void AddPlayerSide(Composite& composite) {
  CAllegianceArgList record;
  record.owner = &composite;
  record.allegiance = ALLEGIANCE_PLAYER;
  script::AddPart(composite, record);
}

void AddBody(Composite& composite, const Vec3& position, int32_t room) {
  CNewtonianArgList record;
  record.owner = &composite;
  record.position = position;
  record.mass = kBodyMass;
  record.radius = 1.0f;
  record.collisions = true;
  record.room = room;
  script::AddPart(composite, record);
}

// Keyboard layout A; only when there is an input manager.
void AddActionMap(Composite& composite) {
  inputSystem::InputManager* input = inputSystem::InputManager::GetInstance();
  if (!input) return;
  inputSystem::InputMapArgList record(&composite, 0, input);
  if (auto* map = dynamic_cast<inputSystem::InputMap*>(script::AddPart(composite, record))) {
    map->SetKeyboardDefaults(false);
  }
}

// A figure whose mesh file is missing has no graphics component; the rest
// of the player is made all the same.
int CreatePlayer(lua_State* L) {
  lua_getglobal(L, script::kPlayerGlobal);
  const bool noPlayer = lua_isnil(L, -1);
  lua_pop(L, 1);
  if (!noPlayer) return 0;
  GraphicsManager* graphics = GraphicsManager::GetInstance();
  if (graphics) graphics->Resources().skinnedMeshes.Load(kFigureFile, kFigureHandle);
  SetFigureColor(kFigureColor);
  Composite* player = script::MakeComposite();
  if (!player) return 0;
  if (CGraphics* figure = AddFigure(*player, kStartPosition)) {
    figure->SetScale(Vec3(1.0f));
    graphics->GetCamera().LockOnComponent(figure->GetName(), kCameraDistance, kCameraDirection);
  }
  AddPlayerSide(*player);
  AddBody(*player, kStartPosition, kNoRoom);
  AddActionMap(*player);
  script::PushComponent(L, player);
  lua_setglobal(L, script::kPlayerGlobal);
  return 0;
}

// Player becomes the empty handle, not nil: createPlayer makes no new player
// until a script sets Player to nil.
int DestroyPlayer(lua_State* L) {
  Composite* player = script::GlobalComposite(L, script::kPlayerGlobal);
  if (!player) return 0;
  ComponentManager::GetInstance()->DestroyComponent(player);
  script::PushEmptyHandle(L);
  lua_setglobal(L, script::kPlayerGlobal);
  return 0;
}

// A translucent copy of the player where it stands, in its room. The figure's
// mesh is shared, so the player turns translucent too.
int CreateClone(lua_State* L) {
  CNewtonian* body = script::PlayerBody(L);
  if (!body) return 0;
  SetFigureColor(kCloneColor);
  Composite* clone = script::MakeComposite();
  if (!clone) return 0;
  if (CGraphics* figure = AddFigure(*clone, body->GetPosition())) {
    if (const CGraphics* original = script::PlayerGraphics(L)) figure->SetDirection(original->GetOrientation());
  }
  AddPlayerSide(*clone);
  AddBody(*clone, body->GetPosition(), body->GetCurrentRoom());
  script::PushComponent(L, clone);
  return 1;
}

// ---- the body

// An index that names no room does nothing.
int DropPlayer(lua_State* L) {
  CNewtonian* body = script::PlayerBody(L);
  PhysicsManager* physics = PhysicsManager::GetInstance();
  if (!body || !physics) return 0;
  const int32_t index = script::ArgInt(L, 1);
  PhysicsRoom* room = physics->GetRoom(index);
  if (!room) return 0;
  room->AddBody(body);
  body->SetRooms(index, kNoRoom);
  body->SetPosition({room->GetOriginX() + kDropOffset, room->GetBaseHeight(), room->GetOriginZ() + kDropOffset});
  return 0;
}

// The walking velocity from the arrow actions: straight maps Up to +x and
// Left to +z; otherwise the view is diagonal and both turn by an eighth.
Vec3 WalkVelocity(inputSystem::InputMap& map, bool straight, float speedMod) {
  const float up = ActionValue(map, inputSystem::ACTION_UP);
  const float down = ActionValue(map, inputSystem::ACTION_DOWN);
  const float left = ActionValue(map, inputSystem::ACTION_LEFT);
  const float right = ActionValue(map, inputSystem::ACTION_RIGHT);
  Vec3 v{up - down, 0.0f, left - right};
  if (!straight) v = Vec3(up - down + left - right, 0.0f, left - right - up + down);
  return platform::math::Vec3Normalize(v) * (speedMod * kWalkSpeed);
}

int MovePlayer(lua_State* L) {
  inputSystem::InputMap* map = script::PlayerInputMap(L);
  CNewtonian* body = script::PlayerBody(L);
  if (!map || !body || !script::PlayerGraphics(L)) return 0;
  const Vec3 v = WalkVelocity(*map, script::ArgBool(L, 1), SpeedMod(L));
  body->SetVelocity(v);
  script::PushBool(L, v.x != 0.0f || v.z != 0.0f);
  return 1;
}

// The bindings that read or write one field of the body.
template <typename Value, Value (*Read)(const CNewtonian&)>
int PushBodyValue(lua_State* L) {
  const CNewtonian* body = script::PlayerBody(L);
  if (!body) return 0;
  const Value value = Read(*body);
  if constexpr (std::is_same_v<Value, Vec3>) {
    script::PushVec3(L, value);
    return 3;
  } else if constexpr (std::is_same_v<Value, bool>) {
    script::PushBool(L, value);
    return 1;
  } else {
    script::PushNumber(L, value);
    return 1;
  }
}

template <void (*Write)(lua_State*, CNewtonian&)>
int WriteBody(lua_State* L) {
  if (CNewtonian* body = script::PlayerBody(L)) Write(L, *body);
  return 0;
}

Vec3 Position(const CNewtonian& body) { return body.GetPosition(); }
Vec3 Velocity(const CNewtonian& body) { return body.GetVelocity(); }
bool HasCollided(const CNewtonian& body) { return body.GetCollidedBody() != nullptr; }
bool RoomChanged(const CNewtonian& body) { return body.HasRoomChanged(); }
double CurrentRoom(const CNewtonian& body) { return body.GetCurrentRoom(); }

void SetPosition(lua_State* L, CNewtonian& body) { body.SetPosition(script::ArgVec3(L, 1)); }
void SetVelocity(lua_State* L, CNewtonian& body) { body.SetVelocity(script::ArgVec3(L, 1)); }
void SetYOffset(lua_State* L, CNewtonian& body) { body.SetVerticalOffset(script::ArgFloat(L, 1)); }
void SetUseY(lua_State* L, CNewtonian& body) { body.SetUseY(script::ArgBool(L, 1)); }

// The game object of the body the player last touched; none when that body
// is gone or belongs to no game object.
int GetEntityCollided(lua_State* L) {
  const CNewtonian* body = script::PlayerBody(L);
  const CNewtonian* other = body ? body->GetCollidedBody() : nullptr;
  Composite* owner = other ? other->GetOwner() : nullptr;
  if (!owner) return 0;
  script::PushComponent(L, owner);
  return 1;
}

// Forgets the portals and the slide link; the body leaves its rooms, so that
// no room lists a body whose slots name none.
int ResetPhysics(lua_State* L) {
  CNewtonian* body = script::PlayerBody(L);
  if (!body) return 0;
  body->SetPortal({});
  body->SetLastPortal({});
  body->SetSlideLink({});
  if (PhysicsManager* physics = PhysicsManager::GetInstance()) {
    physics->DetachBody(*body);
  } else {
    body->ForgetRooms();
  }
  return 0;
}

// ---- the graphics component

template <void (*Write)(lua_State*, CGraphics&)>
int WriteGraphics(lua_State* L) {
  if (CGraphics* graphics = script::PlayerGraphics(L)) Write(L, *graphics);
  return 0;
}

void Show(lua_State* L, CGraphics& graphics) { script::ArgBool(L, 1) ? graphics.Show() : graphics.Hide(); }
void SetDirection(lua_State* L, CGraphics& graphics) { graphics.SetDirection(script::ArgVec3(L, 1)); }
void SetYawPitchRoll(lua_State* L, CGraphics& graphics) {
  const Vec3 angles = script::ArgVec3(L, 1);
  graphics.SetRotation(platform::math::MatrixRotationYawPitchRoll(angles.x, angles.y, angles.z));
}

int GetDirection(lua_State* L) {
  const CGraphics* graphics = script::PlayerGraphics(L);
  if (!graphics) return 0;
  script::PushVec3(L, graphics->GetOrientation());
  return 3;
}

// The body's radius follows the scale: the sum of the three, divided by
// three only when x is exactly 1, so (1, 1, 1) gives 1 and (2, 2, 2) gives 6.
float RadiusForScale(const Vec3& scale) {
  const float sum = scale.x + scale.y + scale.z;
  return scale.x == 1.0f ? sum / 3.0f : sum;
}

int SetScale(lua_State* L) {
  const Vec3 scale = script::ArgVec3(L, 1);
  if (CGraphics* graphics = script::PlayerGraphics(L)) graphics->SetScale(scale);
  if (CNewtonian* body = script::PlayerBody(L)) body->SetRadius(RadiusForScale(scale));
  return 0;
}

int GetScreenCoords(lua_State* L) {
  const CGraphics* graphics = script::PlayerGraphics(L);
  GraphicsManager* manager = GraphicsManager::GetInstance();
  if (!graphics || !manager) return 0;
  const Vec3 screen = ProjectToScreen(manager->GetCamera(), manager->GetDevice().GetViewport(), graphics->GetPosition());
  script::PushNumber(L, screen.x);
  script::PushNumber(L, screen.y);
  return 2;
}

// ---- the action map

int GetArrowKeys(lua_State* L) {
  inputSystem::InputMap* map = script::PlayerInputMap(L);
  if (!map) return 0;
  for (int32_t action : {inputSystem::ACTION_LEFT, inputSystem::ACTION_RIGHT, inputSystem::ACTION_UP,
                         inputSystem::ACTION_DOWN}) {
    script::PushNumber(L, ActionValue(*map, action));
  }
  return 4;
}

int GetEnterKey(lua_State* L) {
  inputSystem::InputMap* map = script::PlayerInputMap(L);
  if (!map) return 0;
  script::PushNumber(L, ActionValue(*map, inputSystem::ACTION_CONFIRM_1));
  return 1;
}

// ---- portals

bool SamePortal(const PhysicsLink& a, const PhysicsLink& b) {
  const Vec3 d = (a.segment.p0 - b.segment.p0) + (a.segment.p1 - b.segment.p1);
  return platform::math::Vec3Length(d) < kSamePortal;
}

// The player's current room with its portals, and the portal it last
// entered (null when it has none, or the room table was rebuilt since).
struct PortalView {
  PhysicsManager* physics = nullptr;
  const PhysicsRoom* room = nullptr;
  const PhysicsLink* lastPortal = nullptr;
};

// False without a player, physics, a current room or a portal in it.
bool ViewPortals(lua_State* L, PortalView& view) {
  const CNewtonian* body = script::PlayerBody(L);
  view.physics = PhysicsManager::GetInstance();
  if (!body || !view.physics) return false;
  view.room = view.physics->GetRoom(body->GetCurrentRoom());
  if (!view.room || view.room->GetLinks().empty()) return false;
  view.lastPortal = view.physics->FindLink(body->GetLastPortal());
  return true;
}

// Without a last portal the chain's link before the current room is asked
// which of its ends the room's first portal is; an index that names no link
// room (a world that is no chain, or its end) answers 0.
int32_t PortalCameThrough(const PortalView& view) {
  const PhysicsLink& first = view.room->GetLinks().front();
  if (view.lastPortal) return SamePortal(*view.lastPortal, first) ? 0 : 1;
  const auto rooms = static_cast<int64_t>(view.physics->GetRoomCount());
  const int64_t index = (rooms + 1) / 2 + view.room->GetIndex() - 1;
  const PhysicsRoom* before = index <= INT32_MAX ? view.physics->GetRoom(static_cast<int32_t>(index)) : nullptr;
  if (!before || before->GetLinks().size() < 2) return 0;
  if (SamePortal(before->GetLinks()[0], first)) return 0;
  return SamePortal(before->GetLinks()[1], first) ? 0 : 1;
}

int GetPrevPortal(lua_State* L) {
  PortalView view;
  if (!ViewPortals(L, view)) return 0;
  script::PushNumber(L, PortalCameThrough(view));
  return 1;
}

// The middle of the room's first portal, or of its last one when the player
// came in through the first.
int GetNextPortalPos(lua_State* L) {
  PortalView view;
  if (!ViewPortals(L, view)) return 0;
  const auto& links = view.room->GetLinks();
  const bool cameThroughFirst = view.lastPortal && SamePortal(*view.lastPortal, links.front());
  const physics::Segment& next = (cameThroughFirst ? links.back() : links.front()).segment;
  script::PushVec3(L, next.p0 + (next.p1 - next.p0) * 0.5f);
  return 3;
}

// ---- animations

// Makes the set of that name track 0's at the speed; false when the
// controller has no such set.
bool PlaySet(AnimationController& controller, const char* name, float speed) {
  const AnimationSet* set = controller.GetAnimationSetByName(name);
  if (!set) return false;
  controller.SetTrackAnimationSet(kAnimationTrack, set);
  controller.SetTrackSpeed(kAnimationTrack, speed);
  return true;
}

// Idle standing; running, stepping back or striking by how the player's
// velocity lies to the facing. Switching sets keeps the track position.
void PlayMovement(AnimationController& controller, const Vec3& velocity, const Vec3& facing) {
  const char* name = "Idle";
  float speed = 1.0f;
  if (platform::math::Vec3Length(velocity) != 0.0f) {
    const float c =
        platform::math::Vec3Dot(platform::math::Vec3Normalize(velocity), platform::math::Vec3Normalize(facing));
    name = c > 0.5f ? "Running" : c < -0.5f ? "BackStep" : "Hammer";
    speed = c > 0.5f ? 4.0f : 5.0f;
  }
  PlaySet(controller, name, speed * SpeedFactor());
}

int UpdateAnimation(lua_State* L) {
  const CNewtonian* body = script::PlayerBody(L);
  AnimationController* controller = ControllerOf(script::PlayerGraphics(L));
  if (!body || !controller) return 0;
  PlayMovement(*controller, body->GetVelocity(), script::ArgVec3(L, 1));
  return 0;
}

// The player's movement played on another game object's figure.
int OtherUpdateAnimation(lua_State* L) {
  const CNewtonian* body = script::PlayerBody(L);
  AnimationController* controller = ControllerOf(GraphicsOf(script::ArgComposite(L, 1)));
  if (!body || !controller) return 0;
  PlayMovement(*controller, body->GetVelocity(), script::ArgVec3(L, 2));
  return 0;
}

// A set other than the one playing starts from its beginning.
int CustomAnimation(lua_State* L) {
  AnimationController* controller = ControllerOf(script::PlayerGraphics(L));
  const AnimationSet* playing = controller ? controller->GetTrackAnimationSet(kAnimationTrack) : nullptr;
  if (!playing) return 0;
  const std::string name = script::ArgString(L, 1);
  if (!PlaySet(*controller, name.c_str(), script::ArgFloat(L, 2) * SpeedFactor())) return 0;
  if (controller->GetTrackAnimationSet(kAnimationTrack) != playing) {
    controller->SetTrackPosition(kAnimationTrack, 0.0);
  }
  return 0;
}

int PushDanceState(lua_State* L, bool playing, double position) {
  script::PushBool(L, playing);
  script::PushNumber(L, position);
  return 2;
}

// One of the four dances from its start, picked by the C library's rand.
int StartDance(lua_State* L, AnimationController& controller) {
  static constexpr std::array<const char*, 4> kDances = {"backflip", "backspin", "worm", "pivots"};
  const int pick = platform::sys::CRand() / 8191;
  const char* name = pick >= 1 && pick <= 3 ? kDances[static_cast<size_t>(pick)] : kDances[0];
  if (!PlaySet(controller, name, pick >= 1 && pick <= 3 ? 5.0f : 4.0f)) {
    return PushDanceState(L, true, script::ArgNumber(L, 2));
  }
  controller.SetTrackPosition(kAnimationTrack, 0.0);
  return PushDanceState(L, true, 0.0);
}

// Playing while the set's position has not wrapped back below the last one.
int TrackDance(lua_State* L, const AnimationController& controller) {
  const double last = script::ArgNumber(L, 2);
  const AnimationSet* set = controller.GetTrackAnimationSet(kAnimationTrack);
  platform::mesh::TrackDesc track;
  if (!set || !controller.GetTrackDesc(kAnimationTrack, track)) return PushDanceState(L, true, last);
  const double position = set->PeriodicPosition(track.position);
  return last <= position ? PushDanceState(L, true, position) : PushDanceState(L, false, last);
}

int DanceAnimation(lua_State* L) {
  AnimationController* controller = ControllerOf(script::PlayerGraphics(L));
  if (!controller) return 0;
  return script::ArgBool(L, 1) ? StartDance(L, *controller) : TrackDance(L, *controller);
}

// ---- the shot

// Bit 4 red, 2 green, 1 blue; a clear bit leaves a little of its channel.
Vec4 ShotColor(int32_t bits) {
  return {bits & 4 ? 1.0f : 0.1f, bits & 2 ? 0.8f : 0.1f, bits & 1 ? 1.0f : 0.1f, 0.5f};
}

// Beams as thick and as high above the player as speedMod makes them,
// reaching the enemy's body. An enemy standing where they start gets none.
int ShootEnemy(lua_State* L) {
  const CNewtonian* body = script::PlayerBody(L);
  Composite* enemy = script::ArgComposite(L, 1);
  const auto* target = enemy ? dynamic_cast<const CNewtonian*>(enemy->GetComponent(CT_NEWTONIAN)) : nullptr;
  GraphicsManager* graphics = GraphicsManager::GetInstance();
  if (!body || !target || !graphics) return 0;
  float s = SpeedMod(L);
  if (s > 1.0f) s += 2.0f;
  BeamShot shot;
  shot.from = body->GetPosition() + Vec3(0.0f, s <= 1.0f ? kShotHeight : (s - 1.0f) * kShotHeight, 0.0f);
  shot.to = target->GetPosition();
  shot.width = s;
  shot.color = ShotColor(script::ArgInt(L, 2));
  shot.emitterLife = kShotLife;
  shot.particleLife = kShotParticleLife;
  shot.outerCount = kShotOuterCount;
  ShootBeams(*graphics, shot);
  return 0;
}

const luaL_Reg kFunctions[] = {
    {"createPlayer", CreatePlayer},
    {"destroyPlayer", DestroyPlayer},
    {"dropPlayer", DropPlayer},
    {"movePlayer", MovePlayer},
    {"showPlayer", WriteGraphics<Show>},
    {"getPos", PushBodyValue<Vec3, Position>},
    {"setPos", WriteBody<SetPosition>},
    {"setYOffset", WriteBody<SetYOffset>},
    {"getDir", GetDirection},
    {"setDir", WriteGraphics<SetDirection>},
    {"setYPR", WriteGraphics<SetYawPitchRoll>},
    {"getVel", PushBodyValue<Vec3, Velocity>},
    {"setVel", WriteBody<SetVelocity>},
    {"setUseY", WriteBody<SetUseY>},
    {"setScale", SetScale},
    {"collidedWithEntity", PushBodyValue<bool, HasCollided>},
    {"getEntityCollided", GetEntityCollided},
    {"roomChanged", PushBodyValue<bool, RoomChanged>},
    {"activeRoom", PushBodyValue<double, CurrentRoom>},
    {"resetPhysics", ResetPhysics},
    {"getNextPortalPos", GetNextPortalPos},
    {"getPrevPortal", GetPrevPortal},
    {"getScreenCoords", GetScreenCoords},
    {"getArrowKeys", GetArrowKeys},
    {"getEnterKey", GetEnterKey},
    {"updateAnimation", UpdateAnimation},
    {"otherUpdateAnimation", OtherUpdateAnimation},
    {"customAnimation", CustomAnimation},
    {"danceAnimation", DanceAnimation},
    {"shootEnemy", ShootEnemy},
    {"createClone", CreateClone},
    {nullptr, nullptr},
};

}  // namespace

const luaL_Reg* QorPlayerFunctions() { return kFunctions; }
