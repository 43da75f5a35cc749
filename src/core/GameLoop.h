#pragma once

#include "core/DebugConsole.h"
#include "core/FrameMove.h"

#include <functional>
#include <memory>

class AudioManager;
class ComponentManager;
class ScriptManager;
class SongManager;
class TimeManager;
namespace platform::gfx {
class Device;
}
namespace platform::app {
struct AppMessage;
}

// The application object: owns the references to the managers and fixes the
// orders of start-up, of every frame and of shut-down.
class GameLoop {
 public:
  // What the game loop asks of the window framework.
  struct FrameworkHooks {
    std::function<void(int exitCode)> postQuit;
    std::function<void(bool hideInFullScreen, bool clipInFullScreen)> setCursorSettings;
  };

  explicit GameLoop(FrameworkHooks hooks = {});
  virtual ~GameLoop();
  GameLoop(const GameLoop&) = delete;
  GameLoop& operator=(const GameLoop&) = delete;

  virtual void Init();
  virtual void Render(platform::gfx::Device& device, double time, float elapsed);
  virtual void Update(platform::gfx::Device& device, double time, float elapsed);
  virtual void Shutdown();
  virtual int OnCreateDevice(platform::gfx::Device& device);
  virtual int OnResetDevice(platform::gfx::Device& device, int width, int height);
  virtual void OnLostDevice();
  virtual void OnDestroyDevice();
  // Window messages; the framework's own handling always goes on.
  virtual void MsgProc(const platform::app::AppMessage& message);

  DebugConsole& Console() { return *m_console; }
  bool IsMultiProcessor() const { return m_multiProcessor; }
  bool IsShutDown() const { return m_shutDown; }

 private:
  FrameParticipants BuildFrameParticipants();
  void InitAudio();
  void InitScripts();
  void RegisterConsoleCommands();
  void DumpComponents();
  void CallScriptGlobal(const char* name, const std::vector<std::string>& args, const char* failureLine);
  void ShutdownScripts();
  void ShutdownSongs();
  void ShutdownAudio();
  void ShutdownComponents();

  FrameworkHooks m_hooks;
  std::unique_ptr<DebugConsole> m_console;
  ComponentManager* m_componentManager = nullptr;
  AudioManager* m_audioManager = nullptr;
  SongManager* m_songManager = nullptr;
  ScriptManager* m_scriptManager = nullptr;
  TimeManager* m_timeManager = nullptr;
  bool m_multiProcessor = false;
  bool m_shutDown = false;
};

// The one game loop, while it exists.
extern GameLoop* g_GameLoop;
