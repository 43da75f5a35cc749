#include "core/ProgramState.h"
#include "core/TimeManager.h"
#include "script/Bindings.h"
#include "script/CScript.h"
#include "script/ScriptManager.h"
#include "script/ScriptModules.h"

// QorScript: a script's own control of its run.
namespace {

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
    {"getScriptExtension", GetScriptExtension},
    {"quit", Quit},
    {nullptr, nullptr},
};

}  // namespace

const luaL_Reg* QorScriptFunctions() { return kFunctions; }
