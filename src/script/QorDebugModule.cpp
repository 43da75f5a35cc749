#include "core/DebugConsole.h"
#include "script/Bindings.h"
#include "script/ScriptModules.h"

// QorDebug: console output and debugging aids.
namespace {

bool g_debugFilter = false;

// Prints a string or a number as one console line; while the debug filter is
// set, only when the second argument is true.
int Print(lua_State* L) {
  std::string text;
  if (!script::ValueText(L, 1, text)) return 0;
  if (g_debugFilter && !script::ArgBool(L, 2)) return 0;
  ConsolePrint(text);
  return 0;
}

int SetDebugFilterBinding(lua_State* L) {
  if (lua_type(L, 1) == LUA_TBOOLEAN) g_debugFilter = script::ArgBool(L, 1);
  return 0;
}

// warningLog, successLog, errorLog and examine are accepted and ignored.
int Ignore(lua_State*) { return 0; }

const luaL_Reg kFunctions[] = {
    {"print", Print},
    {"setDebugFilter", SetDebugFilterBinding},
    {"warningLog", Ignore},
    {"successLog", Ignore},
    {"errorLog", Ignore},
    {"examine", Ignore},
    {nullptr, nullptr},
};

}  // namespace

const luaL_Reg* QorDebugFunctions() { return kFunctions; }

bool IsDebugFilterSet() { return g_debugFilter; }
void SetDebugFilter(bool on) { g_debugFilter = on; }
