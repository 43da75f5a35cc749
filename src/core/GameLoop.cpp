#include "core/GameLoop.h"

#include "Factory/ComponentManager.h"
#include "audio/AudioManager.h"
#include "audio/SongManager.h"
#include "script/ScriptManager.h"
#include "script/ScriptModules.h"
#include "Factory/StandardComponentFactory.h"
#include "core/ProgramState.h"
#include "core/TimeManager.h"
#include "graphics/ConsoleGui.h"
#include "core/XmlCache.h"
#include "platform/app/AppMessage.h"
#include "platform/gfx/Device.h"

GameLoop* g_GameLoop = nullptr;

namespace {

void ApplyStartupStates(platform::gfx::Device& device) {
  device.SetFillMode(platform::gfx::FillMode::Wireframe);
  device.SetCullMode(platform::gfx::CullMode::None);
}

}  // namespace

GameLoop::GameLoop(FrameworkHooks hooks) : m_hooks(std::move(hooks)), m_console(std::make_unique<DebugConsole>()) {
  g_DebugConsole = m_console.get();
}

GameLoop::~GameLoop() {
  if (g_DebugConsole == m_console.get()) g_DebugConsole = nullptr;
  if (g_GameLoop == this) g_GameLoop = nullptr;
}

void GameLoop::Init() {
  if (m_console->Init() == 0) {
    m_console->Register("fullscreen", [this](const std::vector<std::string>&) {
      if (m_hooks.setCursorSettings) m_hooks.setCursorSettings(true, false);
    });
    m_console->Print("Debug console initialized");
  }
  m_multiProcessor = ProgramProcessorCount() > 1;
  LoadAggregateFile("Assets/qordata.dat");

  m_componentManager = ComponentManager::GetInstance();
  m_componentManager->Init(std::make_unique<StandardComponentFactory>());

  InitAudio();
  InitScripts();
  m_timeManager = TimeManager::GetInstance();
  RegisterConsoleCommands();
}

void GameLoop::InitAudio() {
  m_audioManager = AudioManager::GetInstance();
  if (m_audioManager->IsInitialized()) return;
  m_audioManager->Init("Assets/Qorvane.xgs");
  m_songManager = SongManager::GetInstance();
}

void GameLoop::InitScripts() {
  m_scriptManager = ScriptManager::GetInstance();
  if (m_scriptManager->IsInitialized()) return;
  if (m_scriptManager->Init() != 0) {
    m_console->Print("ScriptManager failed to initialize");
    return;
  }
  m_console->Print("ScriptManager initialized");
  RegisterScriptModules();
  m_scriptManager->LoadStartupScripts("Assets\\Scripts\\ScriptConfig.xml");
}

void GameLoop::RegisterConsoleCommands() {
  m_console->Register("dump", [this](const std::vector<std::string>&) { DumpComponents(); });
  m_console->Register("jump", [this](const std::vector<std::string>& words) {
    if (words.size() < 2) {
      m_console->Print("Usage: jump <room>");
      return;
    }
    CallScriptGlobal("JumpToRoom", {words[1]}, "Error trying to jump to a room");
  });
  m_console->Register("nuke", [this](const std::vector<std::string>&) {
    CallScriptGlobal("NukeRoom", {}, "Error trying to nuke room");
  });
  m_console->Register("dumpStates", [this](const std::vector<std::string>&) {
    CallScriptGlobal("dumpStates", {}, "Error trying to dump state stack");
  });
}

// Without a Lua state the command does nothing.
void GameLoop::CallScriptGlobal(const char* name, const std::vector<std::string>& args, const char* failureLine) {
  if (!m_scriptManager || !m_scriptManager->GetLuaState()) return;
  std::string error;
  if (m_scriptManager->CallGlobal(name, args, error)) return;
  m_console->Print(failureLine);
  m_console->Print(error);
}

void GameLoop::DumpComponents() {
  if (!m_componentManager) return;
  for (const std::string& line : m_componentManager->Dump()) m_console->Print(line);
}

FrameParticipants GameLoop::BuildFrameParticipants() {
  FrameParticipants frame;
  frame.timer = m_timeManager;
  frame.components = m_componentManager;
  frame.script = m_scriptManager;
  frame.audio = m_audioManager;
  if (SongManager* songs = m_songManager) {
    frame.songTick = [songs](float realDt) { songs->Tick(realDt); };
    frame.beats.countdown = [songs] { return songs->GetBeatState(-1).beatCountdown; };
  }
  if (ScriptManager* scripts = m_scriptManager) {
    frame.beats.script = [scripts](float milliseconds) { scripts->OnBeat(milliseconds); };
  }
  return frame;
}

void GameLoop::Update(platform::gfx::Device&, double, float elapsed) {
  // The frame ticks the song only while no song thread does, so it is
  // never ticked twice and never not at all.
  bool songThreadTicks = m_songManager ? m_songManager->IsThreaded() : m_multiProcessor;
  RunFrameMove(BuildFrameParticipants(), elapsed, songThreadTicks);
  if (g_QuitRequested.load() && m_hooks.postQuit) m_hooks.postQuit(0);
}

void GameLoop::Render(platform::gfx::Device&, double, float elapsed) { m_console->Render(elapsed); }

void GameLoop::Shutdown() {
  FreeXmlDocuments();
  ShutdownScripts();

  TimeManager::DeleteInstance();
  m_timeManager = nullptr;
  m_console->Print("TimeManager successfully destroyed");

  ShutdownSongs();
  ShutdownAudio();
  ShutdownComponents();
  m_shutDown = true;
}

void GameLoop::ShutdownScripts() {
  if (m_scriptManager && m_scriptManager->IsInitialized()) {
    m_console->Print("Shutting down ScriptManager...");
    m_scriptManager->Shutdown();
  }
  ScriptManager::DeleteInstance();
  m_scriptManager = nullptr;
  m_console->Print("ScriptManager successfully destroyed");
}

// The song thread stops before the songs are freed; no console line.
void GameLoop::ShutdownSongs() {
  if (!m_songManager) return;
  m_songManager->Shutdown();
  SongManager::DeleteInstance();
  m_songManager = nullptr;
}

void GameLoop::ShutdownAudio() {
  if (m_audioManager && m_audioManager->IsInitialized()) {
    m_console->Print("Shutting down AudioManager...");
    m_audioManager->Shutdown(true);
  }
  AudioManager::DeleteInstance();
  m_audioManager = nullptr;
  m_console->Print("AudioManager successfully destroyed");
}

void GameLoop::ShutdownComponents() {
  if (m_componentManager && m_componentManager->IsInitialized()) {
    m_console->Print("Shutting down ComponentManager...");
    m_componentManager->DestroyAll();
  }
  ComponentManager::DeleteInstance();
  m_componentManager = nullptr;
  m_console->Print("ComponentManager successfully destroyed");
}

int GameLoop::OnCreateDevice(platform::gfx::Device& device) {
  ApplyStartupStates(device);
  // The console draws with the device's fonts and its control texture.
  if (!m_console->GetGui()) m_console->SetGui(MakeConsoleGui(device));
  return m_console->OnCreateDevice();
}

int GameLoop::OnResetDevice(platform::gfx::Device& device, int, int) {
  ApplyStartupStates(device);
  return m_console->OnResetDevice();
}

void GameLoop::OnLostDevice() { m_console->OnLostDevice(); }

void GameLoop::OnDestroyDevice() { m_console->OnDestroyDevice(); }

void GameLoop::MsgProc(const platform::app::AppMessage& message) {
  using platform::app::MessageType;
  if (g_QuitRequested.load()) return;
  switch (message.type) {
    case MessageType::Char: m_console->OnChar(message.character); break;
    case MessageType::KeyDown: m_console->OnKeyDown(message.key); break;
    case MessageType::MouseButtonDown: m_console->OnMouseDown(message.x, message.y); break;
    default: break;
  }
}
