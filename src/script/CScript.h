#pragma once

#include "Components/ArgList.h"
#include "Components/Component.h"

#include <lua5.1/lua.hpp>

#include <cstdint>
#include <string>

class ScriptManager;

// The record a script component is made from: the chunk to run.
class CScriptArgList : public ArgList {
 public:
  CScriptArgList() = default;
  CScriptArgList(Composite* owner, uint32_t id, std::string path) : ArgList(owner, id), path(std::move(path)) {}
  ComponentType GetType() const override { return CT_SCRIPT; }

  std::string path;
};

enum ScriptWaitMode : int32_t { WAIT_NONE = 0, WAIT_FRAMES = 1, WAIT_SECONDS = 2, WAIT_PULSE = 3 };

// One running game script: a Lua thread of the script manager's state that
// runs in slices. A slice ends at a QorScript wait, and the component resumes
// the thread when the wait is over (frames, seconds of game time, or a beat).
// A script that ends, fails or yields any other way stays idle for good.
class CScript : public Component {
 public:
  CScript(Composite* owner, uint32_t id) : Component(owner, id) {}
  // A script freed while still registered (destroyed through the component
  // manager alone) takes itself off its manager's list.
  ~CScript() override;

  // Loads the record's chunk into a new thread and runs its first slice.
  // 0 when the chunk loaded, 1 otherwise (or when already started).
  int Init(const ArgList* record) override;
  ComponentType GetType() const override { return CT_SCRIPT; }
  void Update(float dt) override;
  void OnBeat(float value) override;

  // The live, registered script whose thread is `thread`, found through the
  // registry entry its Init made; null for any other thread.
  static CScript* ForThread(lua_State* thread);

  // The QorScript waits: arm the wait, then yield this script's thread.
  // Called from a binding running on that thread; returns what the binding
  // must return.
  int WaitFrames(lua_State* thread, int32_t frames);
  int WaitSeconds(lua_State* thread, float seconds);
  int WaitForPulse(lua_State* thread);

  // Kept by the script manager.
  void Attach(ScriptManager* manager);
  void Detach();  // forgets the manager and the thread (the state is going)
  bool IsRegistered() const { return m_registered; }
  ScriptManager* GetManager() const { return m_manager; }
  lua_State* GetThread() const { return m_thread; }
  int GetThreadRef() const { return m_threadRef; }

  ScriptWaitMode GetWaitMode() const { return m_waitMode; }
  int32_t GetFramesLeft() const { return m_framesLeft; }
  float GetSecondsLeft() const { return m_secondsLeft; }
  bool IsPulsePending() const { return m_pulse; }
  const std::string& GetPath() const { return m_path; }

 private:
  int YieldForWait(lua_State* thread);
  void Resume();
  bool CanResume() const;
  void EndSlice(int status);
  void ReportUnyieldedWait();
  // The message, led by the script's path unless it names the script.
  static std::string NamingScript(const std::string& path, const std::string& message);

  ScriptManager* m_manager = nullptr;
  lua_State* m_thread = nullptr;
  int m_threadRef = LUA_NOREF;
  bool m_registered = false;
  ScriptWaitMode m_waitMode = WAIT_NONE;
  std::string m_path;
  int32_t m_framesLeft = 0;
  float m_secondsLeft = 0.0f;
  bool m_pulse = false;
  bool m_started = false;     // the first resume has happened
  bool m_waitYielding = false;  // a wait asked to yield and hasn't yet
  bool m_yieldedInWait = false;  // this slice is ending in a wait's yield
};
