#include "script/ScriptManager.h"

#include "Factory/ComponentManager.h"
#include "core/DebugConsole.h"
#include "core/XmlCache.h"
#include "script/CScript.h"
#include "script/LuaChunks.h"

#include <tinyxml.h>

#include <algorithm>

namespace {

ScriptManager* g_scriptManager = nullptr;

const char* const kScriptFolder = "Assets\\Scripts\\";
const char* const kShutdownScript = "Assets\\Scripts\\Shutdown";

}  // namespace

ScriptManager* ScriptManager::GetInstance() {
  if (!g_scriptManager) g_scriptManager = new ScriptManager();
  return g_scriptManager;
}

void ScriptManager::DeleteInstance() {
  delete g_scriptManager;
  g_scriptManager = nullptr;
}

// Normally Shutdown has closed the state already; a manager deleted without
// it still closes its state. The components stay with the component manager.
ScriptManager::~ScriptManager() { CloseState(); }

int ScriptManager::Init() {
  if (m_initialized) return 1;
  RegisterModuleForType(CT_SCRIPT, this);
  m_initialized = true;
  m_state = luaL_newstate();
  if (!m_state) {
    m_initialized = false;
    return 1;
  }
  luaL_openlibs(m_state);
  return 0;
}

void ScriptManager::RegisterModule(std::string name, const luaL_Reg* functions) {
  if (!m_initialized || !m_state || !functions) return;
  luaL_register(m_state, name.c_str(), functions);
  // The table is also a global and in package.loaded; the reference keeps the
  // main stack from growing with every module.
  m_moduleRefs.push_back(luaL_ref(m_state, LUA_REGISTRYINDEX));
}

bool ScriptManager::LoadStartupScripts(std::string configFile) {
  TiXmlElement* root = nullptr;
  if (GetXmlRoot(configFile, &root) != XML_OK || !root) return true;
  const char* type = root->Attribute("type");
  if (!type || std::string(type) != "SCRIPT") return false;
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
  ComponentManager* components = ComponentManager::GetInstance();
  Component* component = components->CreateComponent(record);
  if (!component) return nullptr;
  if (!AddScript(dynamic_cast<CScript*>(component))) {
    components->DestroyComponent(component);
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
  ComponentManager::GetInstance()->DestroyComponent(component);
}

lua_State* ScriptManager::CreateScriptThread(CScript* script, int* threadRef) {
  if (!m_state) return nullptr;
  lua_State* thread = lua_newthread(m_state);
  *threadRef = luaL_ref(m_state, LUA_REGISTRYINDEX);
  lua_pushlightuserdata(m_state, thread);
  lua_pushlightuserdata(m_state, static_cast<Component*>(script));
  lua_rawset(m_state, LUA_GLOBALSINDEX);
  return thread;
}

void ScriptManager::ReleaseScriptThread(CScript* script) {
  if (!m_state || !script->GetThread()) return;
  lua_pushlightuserdata(m_state, script->GetThread());
  lua_pushnil(m_state);
  lua_rawset(m_state, LUA_GLOBALSINDEX);
  luaL_unref(m_state, LUA_REGISTRYINDEX, script->GetThreadRef());
}

void ScriptManager::Shutdown() {
  if (!m_initialized) return;
  RunShutdownScript();
  CloseState();
  ComponentManager* components = ComponentManager::GetInstance();
  while (!m_scripts.empty()) {
    CScript* script = m_scripts.front();
    m_scripts.erase(m_scripts.begin());
    components->DestroyComponent(script);
  }
  m_initialized = false;
  UnregisterModuleForType(CT_SCRIPT);
}

// The shut-down script runs on a thread of its own that belongs to no script
// component, so its waits return at once and it runs to its end in one call.
// A missing file is normal; a failing one is reported.
void ScriptManager::RunShutdownScript() {
  const int top = lua_gettop(m_state);
  lua_State* thread = lua_newthread(m_state);
  std::string error;
  ChunkLoad load = LoadChunk(thread, kShutdownScript + std::string(kScriptExtension), error);
  if (load == ChunkLoad::Loaded && lua_pcall(thread, 0, LUA_MULTRET, 0) != 0) {
    error = ErrorText(thread, -1);
    load = ChunkLoad::Failed;
  }
  if (load == ChunkLoad::Failed) ConsolePrint("Error running shutdown script - " + error);
  lua_settop(m_state, top);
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
  const int top = lua_gettop(m_state);
  if (stringArgs.size() > LUAI_MAXCSTACK || !lua_checkstack(m_state, static_cast<int>(stringArgs.size()) + 1)) {
    errorMessage = "too many arguments for " + name;
    return false;
  }
  // A raw read: a metamethod on the globals table must not raise an error
  // outside the protected call.
  lua_pushlstring(m_state, name.data(), name.size());
  lua_rawget(m_state, LUA_GLOBALSINDEX);
  for (const std::string& arg : stringArgs) lua_pushlstring(m_state, arg.data(), arg.size());
  const bool ok = lua_pcall(m_state, static_cast<int>(stringArgs.size()), 0, 0) == 0;
  if (!ok) errorMessage = ErrorText(m_state, -1);
  lua_settop(m_state, top);
  return ok;
}
