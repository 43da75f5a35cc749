/*
 * Fills the Lua state from kScriptModules; ScriptManager::Init must succeed first, because
 * RegisterModule silently returns without a state.
 */
#include "script/ScriptModules.h"

#include "script/ScriptManager.h"

void RegisterScriptModules() {
  ScriptManager* manager = ScriptManager::GetInstance();
  if (!manager) return;
  for (const ScriptModule& module : kScriptModules) manager->RegisterModule(module.name, module.functions());
}
