#include "script/ScriptManager.h"

#include "Factory/ComponentManager.h"
#include "core/DebugConsole.h"
#include "core/XmlCache.h"
#include "script/Bindings.h"
#include "script/CScript.h"
#include "script/LuaChunks.h"

#include <tinyxml.h>

#include <algorithm>

namespace {

const char* const kScriptFolder = "Assets\\Scripts\\";
const char* const kShutdownScript = "Assets\\Scripts\\Shutdown";

}  // namespace


// Normally Shutdown has closed the state already; a manager deleted without
// it still closes its state. The components stay with the component manager.
ScriptManager::~ScriptManager() { CloseState(); }

int ScriptManager::Init() {
  if (m_initialized) return 1;
  RegisterModuleTypes(this);
  m_initialized = true;
  m_state = luaL_newstate();
  std::string error;
  if (!m_state || !script::RunProtected(m_state, [](lua_State* L) { luaL_openlibs(L); }, error)) {
    if (m_state) lua_close(m_state);
    m_state = nullptr;
    m_initialized = false;
    return 1;
  }
  return 0;
}

// The table is also a global and in package.loaded; the reference keeps the
// main stack from growing with every module. Each function goes in behind
// the binding kit's exception guard.
void ScriptManager::RegisterModule(std::string name, const luaL_Reg* functions) {
  if (!m_initialized || !m_state || !functions) return;
  static const luaL_Reg kNone[] = {{nullptr, nullptr}};
  int ref = LUA_NOREF;
  std::string error;
  const bool registered = script::RunProtected(m_state, [&](lua_State* L) {
    luaL_register(L, name.c_str(), kNone);
    script::SetGuardedFunctions(L, name.c_str(), functions);
    ref = luaL_ref(L, LUA_REGISTRYINDEX);
  }, error);
  if (registered) {
    m_moduleRefs.push_back(ref);
  } else {
    ConsolePrint("Error registering script module " + name + " - " + error);
  }
}

bool ScriptManager::LoadStartupScripts(std::string configFile) {
  TiXmlElement* root = nullptr;
  if (GetXmlRoot(configFile, &root) != XML_OK || !root) return true;
  const char* type = root->Attribute("type");
  if (!type || std::string(type) != "SCRIPT") {
    ConsolePrint("Script list " + configFile + " is not of type \"SCRIPT\"; no script started");
    return false;
  }
  for (TiXmlElement* entry = root->FirstChildElement("script"); entry; entry = entry->NextSiblingElement("script")) {
    const char* text = entry->GetText();
    StartScript(kScriptFolder + std::string(text ? text : "") + kScriptExtension);
  }
  return true;
}

CScript* ScriptManager::StartScript(const std::string& path) {
  CScriptArgList record(nullptr, 0, path);
  Component* component = CreateComponent(&record);
  if (!component) return nullptr;
  component->Init(&record);
  return static_cast<CScript*>(component);
}

// A slice may destroy scripts (the list changes while it is walked), so each
// step walks a copy and skips the scripts taken off meanwhile. Those are
// still allocated: the component manager frees them only at the next flush.
void ScriptManager::Update(float dt) {
  if (!m_initialized) return;
  const std::vector<CScript*> scripts = m_scripts;
  for (CScript* script : scripts) {
    if (script->IsRegistered()) script->Update(dt);
  }
}

void ScriptManager::OnBeat(float value) {
  if (!m_state) return;
  const std::vector<CScript*> scripts = m_scripts;
  for (CScript* script : scripts) {
    if (script->IsRegistered()) script->OnBeat(value);
  }
}

Component* ScriptManager::CreateComponent(ArgList* record) {
  if (!record || record->GetType() != CT_SCRIPT) return nullptr;
  Component* component = CreateRegistered(record);
  if (!component) return nullptr;
  if (!AddScript(dynamic_cast<CScript*>(component))) {
    AbstractModule::DestroyComponent(component);
    return nullptr;
  }
  return component;
}

CScript* ScriptManager::AddScript(CScript* script) {
  if (!m_initialized || !script) return nullptr;
  if (std::find(m_scripts.begin(), m_scripts.end(), script) != m_scripts.end()) return nullptr;
  script->Attach(this);
  m_scripts.push_back(script);
  return script;
}

void ScriptManager::RemoveScript(CScript* script) {
  if (!m_initialized || !script) return;
  auto found = std::find(m_scripts.begin(), m_scripts.end(), script);
  if (found == m_scripts.end()) return;
  ReleaseScriptThread(script);
  script->Detach();
  m_scripts.erase(found);
}

void ScriptManager::DestroyComponent(Component* component) {
  if (!component) return;
  if (component->GetType() == CT_SCRIPT) RemoveScript(dynamic_cast<CScript*>(component));
  AbstractModule::DestroyComponent(component);
}

// Making a thread can run a collection step, and with it a __gc metamethod
// that raises, or run out of memory: all of it runs in protected mode, and a
// failure gives null and the reason.
lua_State* ScriptManager::CreateScriptThread(CScript* script, int* threadRef, std::string& error) {
  error.clear();
  if (!m_state) return nullptr;
  lua_State* thread = nullptr;
  int ref = LUA_NOREF;
  const bool made = script::RunProtected(m_state, [&](lua_State* L) {
    lua_State* newThread = lua_newthread(L);
    lua_pushvalue(L, -1);
    ref = luaL_ref(L, LUA_REGISTRYINDEX);
    script::PushComponent(L, script);
    lua_rawset(L, LUA_REGISTRYINDEX);  // registry[thread] = the script's handle
    thread = newThread;
  }, error);
  if (!made) {
    ReleaseThread(ref);
    return nullptr;
  }
  *threadRef = ref;
  return thread;
}

void ScriptManager::ReleaseScriptThread(CScript* script) {
  if (script->GetThread()) ReleaseThread(script->GetThreadRef());
}

// Drops the thread's reference and its registry entry. The entry exists
// already, so clearing it needs no memory; the reference's slot may.
void ScriptManager::ReleaseThread(int threadRef) {
  if (!m_state || threadRef == LUA_NOREF || threadRef == LUA_REFNIL) return;
  std::string error;
  script::RunProtected(m_state, [&](lua_State* L) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, threadRef);
    if (lua_isthread(L, -1)) {
      lua_pushnil(L);
      lua_rawset(L, LUA_REGISTRYINDEX);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, threadRef);
  }, error);
}

void ScriptManager::Shutdown() {
  if (!m_initialized) return;
  RunShutdownScript();
  CloseState();
  while (!m_scripts.empty()) {
    CScript* script = m_scripts.front();
    m_scripts.erase(m_scripts.begin());
    AbstractModule::DestroyComponent(script);
  }
  m_initialized = false;
  UnregisterModuleTypes(this);
}

// The shut-down script runs on a thread of its own that belongs to no script
// component, so its waits return at once and it runs to its end in one call.
// A missing file is normal; a failing one is reported. The thread is made in
// protected mode and held by a reference until the state closes; loading and
// running the chunk are protected calls of their own.
void ScriptManager::RunShutdownScript() {
  lua_State* thread = nullptr;
  std::string error;
  const bool made = script::RunProtected(m_state, [&](lua_State* L) {
    lua_State* newThread = lua_newthread(L);
    luaL_ref(L, LUA_REGISTRYINDEX);
    thread = newThread;
  }, error);
  ChunkLoad load = made ? LoadChunk(thread, kShutdownScript + std::string(kScriptExtension), error) : ChunkLoad::Failed;
  if (load == ChunkLoad::Loaded && lua_pcall(thread, 0, LUA_MULTRET, 0) != 0) {
    error = ErrorText(thread, -1);
    load = ChunkLoad::Failed;
  }
  if (load == ChunkLoad::Failed) ConsolePrint("Error running shutdown script - " + error);
}

// The threads go with the state: the scripts forget theirs first.
void ScriptManager::CloseState() {
  if (!m_state) return;
  for (CScript* script : m_scripts) script->Detach();
  lua_close(m_state);
  m_state = nullptr;
  m_moduleRefs.clear();
}

bool ScriptManager::CallGlobal(const std::string& name, const std::vector<std::string>& stringArgs,
                               std::string& errorMessage) {
  errorMessage.clear();
  if (!m_state) return false;
  if (stringArgs.size() > LUAI_MAXCSTACK) {
    errorMessage = "too many arguments for " + name;
    return false;
  }
  // The pushes run in protected mode too: each may need memory or run a
  // collection step. A raw read keeps the globals' metamethods out.
  const int count = static_cast<int>(stringArgs.size());
  return script::RunProtected(m_state, [&](lua_State* L) {
    luaL_checkstack(L, count + 1, "too many arguments");
    lua_pushlstring(L, name.data(), name.size());
    lua_rawget(L, LUA_GLOBALSINDEX);
    for (const std::string& arg : stringArgs) lua_pushlstring(L, arg.data(), arg.size());
    lua_call(L, count, 0);
  }, errorMessage);
}
