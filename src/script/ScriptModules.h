#pragma once

#include "platform/math/Types.h"

#include <lua5.1/lua.hpp>

#include <cstdint>
#include <vector>

class CNewtonian;
class PhysicsManager;

// The function tables of the ten script modules, each ended by a null pair.
const luaL_Reg* QorDebugFunctions();
const luaL_Reg* QorScriptFunctions();
const luaL_Reg* QorEnemyFunctions();
const luaL_Reg* QorPlayerFunctions();
const luaL_Reg* QorWorldFunctions();
const luaL_Reg* QorPrettiesFunctions();
const luaL_Reg* QorGfxFunctions();
const luaL_Reg* QorAudioFunctions();
const luaL_Reg* QorPhysicsFunctions();
const luaL_Reg* QorUtilsFunctions();

// QorScript.getViewportDim, which QorGfx also offers as getResolution.
int QorScriptGetViewportDim(lua_State* L);

struct ScriptModule {
  const char* name;
  const luaL_Reg* (*functions)();
};

// The modules in the order they are registered.
inline constexpr ScriptModule kScriptModules[] = {
    {"QorDebug", QorDebugFunctions},     {"QorScript", QorScriptFunctions}, {"QorEnemy", QorEnemyFunctions},
    {"QorPlayer", QorPlayerFunctions},   {"QorWorld", QorWorldFunctions},   {"QorPretties", QorPrettiesFunctions},
    {"QorGfx", QorGfxFunctions},         {"QorAudio", QorAudioFunctions},   {"QorPhysics", QorPhysicsFunctions},
    {"QorUtils", QorUtilsFunctions},
};

// Registers every module with the script manager as a global table.
void RegisterScriptModules();

// QorGfx.destroySprite, also QorGfx.destroyText and QorPretties.destroyModel:
// one function that destroys the game object a script holds.
int QorGfxDestroyObject(lua_State* L);

// The process-wide debug filter of QorDebug.print: while set, only forced
// lines are printed.
bool IsDebugFilterSet();
void SetDebugFilter(bool on);

// A line that QorDebug hands to the graphics manager's debug lines.
struct DebugLine {
  platform::math::Vec3 from{0.0f};
  platform::math::Vec3 to{0.0f};
  uint32_t color = 0;  // packed ARGB
};

// QorDebug.drawPlayerRoomLines: the walls, posts and portals of every
// physics room that lists the body.
std::vector<DebugLine> PlayerRoomLines(const PhysicsManager& physics, const CNewtonian& body);
