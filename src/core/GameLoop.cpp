#include "core/GameLoop.h"

#include "Factory/ComponentManager.h"
#include "Factory/StandardComponentFactory.h"
#include "core/ProgramState.h"
#include "core/TimeManager.h"
#include "core/XmlCache.h"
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

  m_timeManager = TimeManager::GetInstance();
  RegisterConsoleCommands();
}

void GameLoop::RegisterConsoleCommands() {
  m_console->Register("dump", [this](const std::vector<std::string>&) { DumpComponents(); });
}

void GameLoop::DumpComponents() {
  if (!m_componentManager) return;
  for (const std::string& line : m_componentManager->Dump()) m_console->Print(line);
}

FrameParticipants GameLoop::BuildFrameParticipants() {
  FrameParticipants frame;
  frame.timer = m_timeManager;
  frame.components = m_componentManager;
  return frame;
}

void GameLoop::Update(platform::gfx::Device&, double, float elapsed) {
  RunFrameMove(BuildFrameParticipants(), elapsed, m_multiProcessor);
  if (g_QuitRequested.load() && m_hooks.postQuit) m_hooks.postQuit(0);
}

void GameLoop::Render(platform::gfx::Device&, double, float elapsed) { m_console->Render(elapsed); }

void GameLoop::Shutdown() {
  FreeXmlDocuments();

  TimeManager::DeleteInstance();
  m_timeManager = nullptr;
  m_console->Print("TimeManager successfully destroyed");

  if (m_componentManager) {
    if (m_componentManager->IsInitialized()) {
      m_console->Print("Shutting down ComponentManager...");
      m_componentManager->DestroyAll();
    }
    ComponentManager::DeleteInstance();
    m_componentManager = nullptr;
  }
  m_console->Print("ComponentManager successfully destroyed");
  m_shutDown = true;
}

int GameLoop::OnCreateDevice(platform::gfx::Device& device) {
  ApplyStartupStates(device);
  return m_console->OnCreateDevice();
}

int GameLoop::OnResetDevice(platform::gfx::Device& device, int, int) {
  ApplyStartupStates(device);
  return m_console->OnResetDevice();
}

void GameLoop::OnLostDevice() { m_console->OnLostDevice(); }

void GameLoop::OnDestroyDevice() { m_console->OnDestroyDevice(); }
