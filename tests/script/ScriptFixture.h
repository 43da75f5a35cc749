#pragma once

#include "Factory/ComponentManager.h"
#include "Factory/StandardComponentFactory.h"
#include "core/BeatEventQueue.h"
#include "core/DebugConsole.h"
#include "core/ProgramState.h"
#include "core/TimeManager.h"
#include "core/XmlCache.h"
#include "script/Bindings.h"
#include "script/CScript.h"
#include "script/ScriptManager.h"
#include "script/ScriptModules.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qortest {

// A test chunk compiled from tests/script/data/Assets/Scripts/.
inline std::string CompiledTestScript(const std::string& name) {
  return ReadTestFile(TestAssets("script/data/Assets/Scripts/" + name + ".o"));
}

// The script host as the game loop runs it, with tests/script/data, as the
// build assembled it, as the asset root: a console, a component manager, the
// frame timer and an initialised script manager with its modules registered.
class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previousDir = std::filesystem::current_path();
    EnterAssetRoot(TestAssets("script/data"));
    console = DebugConsole();
    g_DebugConsole = &console;
    ComponentManager::DeleteInstance();
    ComponentManager::CreateInstance()->Init(std::make_unique<StandardComponentFactory>());
    TimeManager::CreateInstance();
    manager = ScriptManager::CreateInstance();
    ASSERT_EQ(manager->Init(), 0);
    RegisterScriptModules();
  }

  void TearDown() override {
    ScriptManager::GetInstance()->Shutdown();
    ScriptManager::DeleteInstance();
    ComponentManager::GetInstance()->DestroyAll();
    ComponentManager::DeleteInstance();
    TimeManager::DeleteInstance();
    FreeXmlDocuments();
    ClearSongEvents();
    SetDebugFilter(false);
    g_QuitRequested = false;
    g_DebugConsole = nullptr;
    std::filesystem::current_path(m_previousDir);
  }

  static void EnterAssetRoot(const std::string& path) { std::filesystem::current_path(path); }

  // The console lines printed since the last call.
  std::vector<std::string> TakeLines() {
    std::vector<std::string> lines;
    for (const std::string& line : console.GetOutput()) lines.push_back(line.substr(2));  // drop "> "
    console = DebugConsole();
    return lines;
  }

  CScript* Start(const std::string& name) { return manager->StartScript("Assets\\Scripts\\" + name + ".o"); }

  // One frame move as the game loop makes it, as far as scripts take part.
  void Frame(float elapsed) {
    TimeManager* timer = TimeManager::GetInstance();
    timer->SetElapsed(elapsed);
    timer->Tick();
    ComponentManager::GetInstance()->FlushPendingDeletes();
    manager->Update(timer->GetElapsed());
    BeatTargets beats;
    beats.script = [this](float milliseconds) { manager->OnBeat(milliseconds); };
    PumpEvents(beats);
  }

  lua_State* L() const { return manager->GetLuaState(); }

  void SetGlobal(const char* name, double value) {
    lua_pushnumber(L(), value);
    lua_setglobal(L(), name);
  }
  void SetGlobal(const char* name, const char* value) {
    lua_pushstring(L(), value);
    lua_setglobal(L(), name);
  }
  void SetGlobalComponent(const char* name, Component* component) {
    script::PushComponent(L(), component);
    lua_setglobal(L(), name);
  }

  // The live component a Lua global names, or null.
  Component* Global(const char* name) {
    lua_getglobal(L(), name);
    Component* component = ComponentManager::GetInstance()->Find(script::ArgComponentHandle(L(), -1));
    lua_pop(L(), 1);
    return component;
  }
  template <typename T>
  T* PartOfGlobal(const char* name, ComponentType type) {
    auto* composite = dynamic_cast<Composite*>(Global(name));
    return composite ? dynamic_cast<T*>(composite->GetComponent(type)) : nullptr;
  }
  // Deletes the components destroyed since the last flush.
  static void Flush() { ComponentManager::GetInstance()->FlushPendingDeletes(); }

  // Runs Lua code on the main state; its results as text ("nil", "true",
  // numbers as Lua prints them). An error gives one "error: ..." entry.
  std::vector<std::string> Eval(const std::string& code) {
    const int top = lua_gettop(L());
    std::vector<std::string> results;
    if (luaL_loadstring(L(), code.c_str()) != 0 || lua_pcall(L(), 0, LUA_MULTRET, 0) != 0) {
      results.push_back(std::string("error: ") + lua_tostring(L(), -1));
    } else {
      for (int i = top + 1; i <= lua_gettop(L()); ++i) {
        lua_getglobal(L(), "tostring");
        lua_pushvalue(L(), i);
        lua_call(L(), 1, 1);
        results.push_back(lua_tostring(L(), -1));
        lua_pop(L(), 1);
      }
    }
    lua_settop(L(), top);
    return results;
  }

  DebugConsole console;
  ScriptManager* manager = nullptr;

 private:
  std::filesystem::path m_previousDir;
};

}  // namespace qortest
