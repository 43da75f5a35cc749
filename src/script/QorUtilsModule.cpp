#include "core/ProgramState.h"
#include "core/TimeManager.h"
#include "core/XmlCache.h"
#include "input/InputMap.h"
#include "platform/math/Vector.h"
#include "script/Bindings.h"
#include "script/PlayerInput.h"
#include "script/ScriptModules.h"

// QorUtils: system state, the frame timer, vectors and XML loading.
namespace {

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

const luaL_Reg kFunctions[] = {
    {"getBatteryPower", GetBatteryPower},
    {"pauseTimer", PauseTimer},
    {"unpauseTimer", UnpauseTimer},
    {"getFPS", GetFPS},
    {"remapControl", RemapControl},
    {"getConfirmKey", GetConfirmKey},
    {"normalize", Normalize},
    {"addXML", AddXml},
    {nullptr, nullptr},
};

}  // namespace

const luaL_Reg* QorUtilsFunctions() { return kFunctions; }
