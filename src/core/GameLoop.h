#pragma once

#include "core/DebugConsole.h"
#include "core/FrameMove.h"
#include "core/Subsystem.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::gfx {
class Device;
}
namespace platform::app {
struct AppMessage;
}

// The application object: starts and stops the managers from its table of
// subsystems, and fixes the orders of start-up, of every frame and of
// shut-down.
class GameLoop {
 public:
  // What the game loop asks of the window framework.
  struct FrameworkHooks {
    std::function<void(int exitCode)> postQuit;
    std::function<void(bool hideInFullScreen, bool clipInFullScreen)> setCursorSettings;
  };

  explicit GameLoop(FrameworkHooks hooks = {}, std::vector<Subsystem> subsystems = GameSubsystems());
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
  void Start(const Subsystem& subsystem);
  void Stop(const Subsystem& subsystem);
  void RegisterConsoleCommands();
  void DumpComponents();
  void CallScriptGlobal(const char* name, const std::vector<std::string>& args, const char* failureLine);

  FrameworkHooks m_hooks;
  std::unique_ptr<DebugConsole> m_console;
  std::vector<Subsystem> m_subsystems;
  bool m_multiProcessor = false;
  bool m_shutDown = false;
};

// The one game loop, while it exists.
extern GameLoop* g_GameLoop;
