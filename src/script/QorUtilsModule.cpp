#include "core/ProgramState.h"
#include "core/TimeManager.h"
#include "core/XmlCache.h"
#include "graphics/CGraphics.h"
#include "graphics/GraphicsManager.h"
#include "input/InputMap.h"
#include "platform/math/Vector.h"
#include "script/Bindings.h"
#include "script/PlayerInput.h"
#include "script/ScriptModules.h"

#include <algorithm>
#include <cmath>

// QorUtils: system state, the frame timer, vectors and XML loading.
namespace {

using platform::math::Vec3;

// -1 on mains power, 0 before the first poll.
int GetBatteryPower(lua_State* L) {
  script::PushNumber(L, g_BatteryPercent.load());
  return 1;
}

// The game loop makes the timer once the start-up scripts have run; a
// start-up script that pauses it makes it now, so that its pause holds.
// Scripts never run once the timer is gone: the script manager shuts down first.
int PauseTimer(lua_State*) {
  TimeManager::CreateInstance()->Pause();
  return 0;
}

int UnpauseTimer(lua_State*) {
  TimeManager::CreateInstance()->Unpause();
  return 0;
}

int GetFPS(lua_State* L) {
  script::PushNumber(L, script::TruncateToInt(g_FramesPerSecond.load()));
  return 1;
}

// One step of rebinding the player's action; false without a player and for
// a slot outside 0 to 23.
int RemapControl(lua_State* L) {
  inputSystem::InputMap* map = script::PlayerInputMap(L);
  script::PushBool(L, map && map->CaptureBinding(script::ArgInt(L, 1)));
  return 1;
}

// The state of the two confirm keys together; false without a player.
int GetConfirmKey(lua_State* L) {
  inputSystem::InputMap* map = script::PlayerInputMap(L);
  if (!map) {
    script::PushBool(L, false);
    return 1;
  }
  script::PushNumber(L, map->ActionState({inputSystem::ACTION_CONFIRM_1, inputSystem::ACTION_CONFIRM_2}));
  return 1;
}

// Single precision; the zero vector stays zero.
int Normalize(lua_State* L) {
  script::PushVec3(L, platform::math::Vec3Normalize(script::ArgVec3(L, 1)));
  return 3;
}

int AddXml(lua_State* L) {
  script::PushBool(L, LoadAggregateFile(script::ArgString(L, 1)) >= 0);
  return 1;
}

// The rotation that stands a graphics component on the direction, tilted by
// k: the direction's height becomes sin(a + a k), with a its angle from the
// up axis; rows right, that direction and r x direction. A direction with no
// horizontal part has no right of its own: x serves.
platform::math::Mat4 PerpOrientation(const Vec3& direction, float k) {
  Vec3 e = platform::math::Vec3Normalize(direction);
  const float a = 1.5707964f - std::asin(std::clamp(e.y, -1.0f, 1.0f));
  e.y = std::sin(a + a * k);
  Vec3 r = platform::math::Vec3Normalize(Vec3(e.z, 0.0f, -e.x));
  if (platform::math::Vec3LengthSq(r) == 0.0f) r = Vec3(1.0f, 0.0f, 0.0f);
  const Vec3 u = platform::math::Vec3Cross(r, e);
  return platform::math::Mat4(r.x, r.y, r.z, 0.0f,
                              e.x, e.y, e.z, 0.0f,
                              u.x, u.y, u.z, 0.0f,
                              0.0f, 0.0f, 0.0f, 1.0f);
}

// On the graphics component registered under the name; an unknown name
// changes nothing.
int SetPerpOrientation(lua_State* L) {
  GraphicsManager* graphics = GraphicsManager::GetInstance();
  CGraphics* component = graphics ? graphics->GraphicsComponents().Get(script::ArgString(L, 1)) : nullptr;
  if (!component) return 0;
  component->SetRotation(PerpOrientation(script::ArgVec3(L, 2), script::ArgFloat(L, 5)));
  return 0;
}

const luaL_Reg kFunctions[] = {
    {"getBatteryPower", GetBatteryPower},
    {"pauseTimer", PauseTimer},
    {"unpauseTimer", UnpauseTimer},
    {"getFPS", GetFPS},
    {"remapControl", RemapControl},
    {"getConfirmKey", GetConfirmKey},
    {"normalize", Normalize},
    {"addXML", AddXml},
    {"setPerpOrientation", SetPerpOrientation},
    {nullptr, nullptr},
};

}  // namespace

const luaL_Reg* QorUtilsFunctions() { return kFunctions; }
