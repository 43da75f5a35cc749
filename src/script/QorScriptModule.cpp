#include "core/ProgramState.h"
#include "core/TimeManager.h"
#include "input/InputMap.h"
#include "platform/app/App.h"
#include "script/Bindings.h"
#include "script/CScript.h"
#include "script/PlayerInput.h"
#include "script/ScriptManager.h"
#include "script/ScriptModules.h"

// QorScript: a script's own control of its run, and the player's input.
namespace {

using namespace inputSystem;

// The waits suspend the calling script; called from a thread that belongs to
// no script component (the shut-down script, a coroutine of a script's own,
// a console call) they return at once.
int WaitSeconds(lua_State* L) {
  CScript* script = CScript::ForThread(L);
  return script ? script->WaitSeconds(L, script::ArgFloat(L, 1)) : 0;
}

int WaitFrames(lua_State* L) {
  CScript* script = CScript::ForThread(L);
  return script ? script->WaitFrames(L, script::ArgInt(L, 1)) : 0;
}

int WaitForPulse(lua_State* L) {
  CScript* script = CScript::ForThread(L);
  return script ? script->WaitForPulse(L) : 0;
}

int GetTimeElapsed(lua_State* L) {
  TimeManager* timer = TimeManager::GetInstance();
  script::PushNumber(L, timer ? timer->GetElapsed() : 0.0f);
  return 1;
}

int GetActualTimeElapsed(lua_State* L) {
  TimeManager* timer = TimeManager::GetInstance();
  script::PushNumber(L, timer ? timer->GetActualElapsed() : 0.0f);
  return 1;
}

// The player's input: without a player (or its action map) no values.

// The state codes of "Left Click" and "Right Click".
void PushClickStates(lua_State* L, InputMap& map) {
  script::PushNumber(L, map.ActionState({ACTION_LEFT_CLICK}));
  script::PushNumber(L, map.ActionState({ACTION_RIGHT_CLICK}));
}

int GetCursorUpdate(lua_State* L) {
  InputMap* map = script::PlayerInputMap(L);
  if (!map) return 0;
  script::PushNumber(L, map->GetActionValue(ACTION_CURSOR_RIGHT, true) - map->GetActionValue(ACTION_CURSOR_LEFT, true));
  script::PushNumber(L, map->GetActionValue(ACTION_CURSOR_DOWN, true) - map->GetActionValue(ACTION_CURSOR_UP, true));
  PushClickStates(L, *map);
  return 4;
}

// Relative to the window's frame, less 12 for its title bar; 0, 0 when the
// cursor can't be read.
int GetWindowsCursor(lua_State* L) {
  InputMap* map = script::PlayerInputMap(L);
  if (!map) return 0;
  int x = 0, y = 0;
  platform::app::App* app = platform::app::App::Current();
  if (app && app->CursorFromWindowFrame(x, y)) y -= 12;
  script::PushNumber(L, x);
  script::PushNumber(L, y);
  PushClickStates(L, *map);
  return 4;
}

int GetAttackUpdate(lua_State* L) {
  InputMap* map = script::PlayerInputMap(L);
  if (!map) return 0;
  script::PushNumber(L, map->ActionState({ACTION_LOW_BEAT}));
  script::PushNumber(L, map->ActionState({ACTION_USE_SPELL}));
  return 2;
}

int GetBeatUpdate(lua_State* L) {
  InputMap* map = script::PlayerInputMap(L);
  if (!map) return 0;
  for (int32_t action : {ACTION_LOW_BEAT, ACTION_MID_BEAT, ACTION_HIGH_BEAT}) {
    script::PushNumber(L, map->ActionState({action}));
  }
  return 3;
}

int GetPausePress(lua_State* L) {
  InputMap* map = script::PlayerInputMap(L);
  script::PushBool(L, map && (map->QueryAction(ACTION_PAUSE, QUERY_PRESSED) ||
                              map->QueryAction(ACTION_PAUSE_2, QUERY_PRESSED)));
  return 1;
}

// 0 and 1 the keyboard layouts, 2 and 3 the pad layout; other values nothing.
int SetInputDefault(lua_State* L) {
  InputMap* map = script::PlayerInputMap(L);
  if (!map) return 0;
  int32_t layout = script::ArgInt(L, 1);
  if (layout == 0 || layout == 1) map->SetKeyboardDefaults(layout == 1);
  if (layout == 2 || layout == 3) map->SetPadDefaults();
  return 0;
}

int GetScriptExtension(lua_State* L) {
  script::PushString(L, kScriptExtension);
  return 1;
}

// The game loop ends the run at the end of this frame; the script goes on
// until its next wait.
int Quit(lua_State*) {
  g_QuitRequested = true;
  return 0;
}

const luaL_Reg kFunctions[] = {
    {"waitSeconds", WaitSeconds},
    {"waitFrames", WaitFrames},
    {"waitForPulse", WaitForPulse},
    {"getTimeElapsed", GetTimeElapsed},
    {"getActualTimeElapsed", GetActualTimeElapsed},
    {"getViewportDim", QorScriptGetViewportDim},
    {"getCursorUpdate", GetCursorUpdate},
    {"getWindowsCursor", GetWindowsCursor},
    {"getAttackUpdate", GetAttackUpdate},
    {"getBeatUpdate", GetBeatUpdate},
    {"getPausePress", GetPausePress},
    {"setInputDefault", SetInputDefault},
    {"getScriptExtension", GetScriptExtension},
    {"quit", Quit},
    {nullptr, nullptr},
};

}  // namespace

const luaL_Reg* QorScriptFunctions() { return kFunctions; }

// The viewport of the framework's device; no values without one.
int QorScriptGetViewportDim(lua_State* L) {
  platform::app::App* app = platform::app::App::Current();
  platform::gfx::Device* device = app ? app->GetDevice() : nullptr;
  if (!device) return 0;
  const platform::math::Viewport& viewport = device->GetViewport();
  script::PushNumber(L, static_cast<uint32_t>(viewport.width));
  script::PushNumber(L, static_cast<uint32_t>(viewport.height));
  return 2;
}
