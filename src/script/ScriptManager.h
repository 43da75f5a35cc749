#pragma once

#include "Components/AbstractModule.h"
#include "core/Singleton.h"

#include <lua5.1/lua.hpp>

#include <string>
#include <vector>

class CScript;

// The extension of compiled scripts, appended to every script name.
inline constexpr const char* kScriptExtension = ".o";

// The script module: owns the game's one Lua state, holds the script modules
// as global tables, starts the start-up scripts as script components and
// steps them every frame and every beat. Threads and module tables are held
// by registry references, never left on the main stack. Every call into Lua
// on the main state runs in protected mode, so an error there (out of
// memory, a raising __gc metamethod) fails one step, never the game. Main
// thread only.
class ScriptManager : public AbstractModule, public Singleton<ScriptManager> {
 public:
  ~ScriptManager() override;

  bool IsInitialized() const { return m_initialized; }
  // 0 on success; 1 when already initialised or no Lua state can be made.
  int Init();
  // The functions (ended by a null pair) become the global table `name`.
  void RegisterModule(std::string name, const luaL_Reg* functions);
  // Starts every script the list names, in its order. True also when the file
  // is missing; false when its root isn't of type "SCRIPT".
  bool LoadStartupScripts(std::string configFile);
  // Makes a script component for the chunk at path and runs its first slice.
  // The component, also when its chunk fails to load; null when none is made.
  CScript* StartScript(const std::string& path);
  lua_State* GetLuaState() const { return m_state; }

  void Update(float dt) override;
  // Once per beat, with the time to the next beat in milliseconds.
  void OnBeat(float value);

  Component* CreateComponent(ArgList* record) override;
  Component* CreateComponent(ComponentType, Composite*, const TiXmlElement*) override {
    return CreateComponentUnsupported();
  }
  Component* CreateComponent(ComponentType, Composite*, std::string) override { return CreateComponentUnsupported(); }
  void DestroyComponent(Component* component) override;
  CScript* AddScript(CScript* script);
  void RemoveScript(CScript* script);
  const std::vector<CScript*>& GetScripts() const { return m_scripts; }

  // Runs the shut-down script, closes the state and destroys every script.
  void Shutdown();

  // Calls the Lua global `name` in protected mode with the strings as
  // arguments and no results. False with the Lua error message on failure;
  // false with an empty message when there is no state. The stack is left as
  // it was.
  bool CallGlobal(const std::string& name, const std::vector<std::string>& stringArgs, std::string& errorMessage);

  // A new thread for a script: held by a registry reference, with a
  // registry entry mapping the thread to the script's handle. Null without a
  // state, and null with the reason when Lua raised an error meanwhile.
  lua_State* CreateScriptThread(CScript* script, int* threadRef, std::string& error);

 private:
  friend class Singleton<ScriptManager>;
  ScriptManager() : AbstractModule(MODULE_SCRIPT) {}
  void ReleaseScriptThread(CScript* script);
  void ReleaseThread(int threadRef);
  void RunShutdownScript();
  void CloseState();

  bool m_initialized = false;
  lua_State* m_state = nullptr;
  std::vector<CScript*> m_scripts;
  std::vector<int> m_moduleRefs;
};
