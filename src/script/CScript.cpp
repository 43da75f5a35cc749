#include "script/CScript.h"

#include "core/DebugConsole.h"
#include "script/Bindings.h"
#include "script/LuaChunks.h"
#include "script/ScriptManager.h"

namespace {

const char* const kRunErrorPrefix = "Error running script - ";

}  // namespace

CScript::~CScript() {
  if (m_manager) m_manager->RemoveScript(this);
}

int CScript::Init(const ArgList* record) {
  const auto* scriptRecord = dynamic_cast<const CScriptArgList*>(record);
  if (m_thread || !m_manager || !scriptRecord) return 1;
  std::string error;
  m_thread = m_manager->CreateScriptThread(this, &m_threadRef, error);
  if (!m_thread) {
    if (!error.empty()) ConsolePrint("Error starting script - " + NamingScript(scriptRecord->path, error));
    return 1;
  }
  if (LoadChunk(m_thread, scriptRecord->path, error) != ChunkLoad::Loaded) {
    ConsolePrint("Error opening script - " + NamingScript(scriptRecord->path, error));
    return 1;
  }
  m_path = scriptRecord->path;
  Resume();
  return 0;
}

void CScript::Update(float dt) {
  if (m_waitMode == WAIT_SECONDS && m_secondsLeft > 0.0f) {
    m_secondsLeft -= dt;
    if (m_secondsLeft <= 0.0f) {
      m_secondsLeft = 0.0f;
      Resume();
    }
  } else if (m_waitMode == WAIT_FRAMES && m_framesLeft > 0) {
    if (--m_framesLeft == 0) Resume();
  }
}

void CScript::OnBeat(float) {
  if (m_waitMode == WAIT_PULSE && m_pulse) {
    m_pulse = false;
    Resume();
  }
}

// The entry sits in the registry, keyed by the thread itself, out of the
// scripts' reach (their globals and environments don't lead there). It is
// still trusted only when it names a live script that runs this thread.
CScript* CScript::ForThread(lua_State* thread) {
  lua_pushthread(thread);
  lua_rawget(thread, LUA_REGISTRYINDEX);
  CScript* found = script::ArgComponent<CScript>(thread, -1, CT_SCRIPT);
  lua_pop(thread, 1);
  return found && found->m_registered && found->m_thread == thread ? found : nullptr;
}

int CScript::WaitFrames(lua_State* thread, int32_t frames) {
  m_framesLeft = frames;
  m_waitMode = WAIT_FRAMES;
  return YieldForWait(thread);
}

int CScript::WaitSeconds(lua_State* thread, float seconds) {
  m_secondsLeft = seconds;
  m_waitMode = WAIT_SECONDS;
  return YieldForWait(thread);
}

int CScript::WaitForPulse(lua_State* thread) {
  m_waitMode = WAIT_PULSE;
  m_pulse = true;
  return YieldForWait(thread);
}

// Inside a pcall, a metamethod or an iterator Lua can't yield: lua_yield
// raises "attempt to yield across metamethod/C-call boundary" in the script
// instead. When the script catches that error the wait is left armed without
// a yield; such a wait is reported here or when the slice ends, and never
// resumes anything. A wait yields no values: whoever resumed the thread
// (another script's coroutine.resume, too) receives none.
int CScript::YieldForWait(lua_State* thread) {
  ReportUnyieldedWait();
  m_waitYielding = true;
  const int result = lua_yield(thread, 0);
  // Past lua_yield the yield is certain: the slice ends in this wait.
  m_waitYielding = false;
  m_yieldedInWait = true;
  return result;
}

void CScript::ReportUnyieldedWait() {
  if (!m_waitYielding) return;
  m_waitYielding = false;
  ConsolePrint(kRunErrorPrefix + m_path + ": attempt to yield across metamethod/C-call boundary");
}

std::string CScript::NamingScript(const std::string& path, const std::string& message) {
  return message.find(path) == std::string::npos ? path + ": " + message : message;
}

void CScript::Attach(ScriptManager* manager) {
  m_manager = manager;
  m_registered = true;
}

void CScript::Detach() {
  m_manager = nullptr;
  m_registered = false;
  m_thread = nullptr;
  m_threadRef = LUA_NOREF;
  m_waitMode = WAIT_NONE;
}

// Only a thread suspended in a yield, or loaded and not yet started, can be
// resumed: resuming a finished or failed thread would run whatever its stack
// holds.
bool CScript::CanResume() const {
  if (!m_thread) return false;
  int status = lua_status(m_thread);
  if (status == LUA_YIELD) return true;
  return !m_started && status == 0 && lua_gettop(m_thread) == 1 && lua_isfunction(m_thread, 1);
}

void CScript::Resume() {
  m_waitMode = WAIT_NONE;
  if (!CanResume()) return;
  m_started = true;
  m_waitYielding = false;
  m_yieldedInWait = false;
  EndSlice(lua_resume(m_thread, 0));
}

// A slice that ends in a wait leaves the mode the wait armed. Any other end
// (the chunk returned, raised an error or yielded by itself) leaves the
// script idle for good. Error lines name the script when the message
// doesn't (a C function's error, an error object that is no string).
void CScript::EndSlice(int status) {
  if (status == LUA_YIELD && m_yieldedInWait) {
    m_waitYielding = false;
  } else {
    if (status == 0 || status == LUA_YIELD) {
      ReportUnyieldedWait();
    } else {
      ConsolePrint(kRunErrorPrefix + NamingScript(m_path, ErrorText(m_thread, -1)));
    }
    m_waitYielding = false;
    m_waitMode = WAIT_NONE;
    m_pulse = false;
  }
  lua_settop(m_thread, 0);
}
