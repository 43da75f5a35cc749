#include "script/ScriptModules.h"

#include "script/ScriptManager.h"

namespace {

// Modules whose bindings the engine doesn't have yet are empty tables, so
// scripts can already test for them.
const luaL_Reg kNoFunctions[] = {{nullptr, nullptr}};

}  // namespace

const luaL_Reg* QorEnemyFunctions() { return kNoFunctions; }

void RegisterScriptModules() {
  ScriptManager* manager = ScriptManager::GetInstance();
  if (!manager) return;
  for (const ScriptModule& module : kScriptModules) manager->RegisterModule(module.name, module.functions());
}
