/*
 * Drives the managers through a table of subsystems: start-up walks it in table order, shut-down
 * by shutdownStep, and device reset and loss call the entries that have a hook. Each frame looks
 * the managers up afresh and hands them to RunFrameMove as pointers and callbacks, so a missing
 * one is skipped. The loop owns the console, which outlasts the managers and so can still print
 * their shut-down lines.
 */
#include "core/GameLoop.h"

#include "Factory/ComponentManager.h"
#include "audio/AudioManager.h"
#include "audio/SongManager.h"
#include "core/ProgramState.h"
#include "core/TimeManager.h"
#include "core/XmlCache.h"
#include "graphics/ConsoleGui.h"
#include "graphics/GraphicsManager.h"
#include "input/InputManager.h"
#include "physics/PhysicsManager.h"
#include "platform/app/AppMessage.h"
#include "platform/gfx/Device.h"
#include "script/ScriptManager.h"

#include <algorithm>

GameLoop* g_GameLoop = nullptr;

namespace {

// Called on both creation and reset, so a device that was reset starts from the same states as a
// new one.
void ApplyStartupStates(platform::gfx::Device& device) {
  device.SetFillMode(platform::gfx::FillMode::Wireframe);
  device.SetCullMode(platform::gfx::CullMode::None);
}

}  // namespace

GameLoop::GameLoop(FrameworkHooks hooks, std::vector<Subsystem> subsystems)
    : m_hooks(std::move(hooks)), m_console(std::make_unique<DebugConsole>()), m_subsystems(std::move(subsystems)) {
  // Only a raw pointer is published; m_console keeps ownership.
  g_DebugConsole = m_console.get();
}

GameLoop::~GameLoop() {
  // Each global is cleared only if it still points here, so destroying one loop leaves another's
  // pointers alone. This runs before the members are freed, so the console's pointer goes before
  // the console does.
  if (g_DebugConsole == m_console.get()) g_DebugConsole = nullptr;
  if (g_GameLoop == this) g_GameLoop = nullptr;
}

void GameLoop::Init() {
  // Zero means success. After a failure only this command and the greeting are left out; start-up
  // goes on and the other commands are still registered.
  if (m_console->Init() == 0) {
    m_console->Register("fullscreen", [this](const std::vector<std::string>&) {
      if (m_hooks.setCursorSettings) m_hooks.setCursorSettings(true, false);
    });
    m_console->Print("Debug console initialized");
  }
  m_multiProcessor = ProgramProcessorCount() > 1;
  LoadAggregateFile("Assets/qordata.dat");
  for (const Subsystem& subsystem : m_subsystems) Start(subsystem);
  RegisterConsoleCommands();
}

// A failed start stops nothing: the game goes on without that manager's work.
void GameLoop::Start(const Subsystem& subsystem) {
  using Result = Subsystem::InitResult;
  // An entry without an init function counts as initialized, so its line can still be printed and
  // its started hook still runs.
  const Result result = subsystem.init ? subsystem.init() : Result::Initialized;
  // A manager that was already up gets no line and no second call of its started hook.
  if (result == Result::AlreadyInitialized) return;
  const bool failed = result == Result::Failed;
  const bool printed = subsystem.initLines == Subsystem::InitLines::Result ||
                       (subsystem.initLines == Subsystem::InitLines::FailureOnly && failed);
  if (printed) m_console->Print(subsystem.name + (failed ? " failed to initialize" : " initialized"));
  if (result == Result::Initialized && subsystem.started) subsystem.started();
}

// The commands look up their managers when they run, not here, so it doesn't matter which managers
// exist at registration.
void GameLoop::RegisterConsoleCommands() {
  m_console->Register("dump", [this](const std::vector<std::string>&) { DumpComponents(); });
  m_console->Register("jump", [this](const std::vector<std::string>& words) {
    // The room is words[1], so two words are needed; further ones are ignored.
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
  ScriptManager* scripts = ScriptManager::GetInstance();
  if (!scripts || !scripts->GetLuaState()) return;
  std::string error;
  if (scripts->CallGlobal(name, args, error)) return;
  m_console->Print(failureLine);
  m_console->Print(error);
}

void GameLoop::DumpComponents() {
  ComponentManager* components = ComponentManager::GetInstance();
  if (!components) return;
  for (const std::string& line : components->Dump()) m_console->Print(line);
}

namespace {

// The managers that exist take part in the frame.
FrameParticipants CurrentFrameParticipants() {
  // The callbacks below capture raw manager pointers. That holds because the structure is built
  // for one frame move and dropped right after it.
  FrameParticipants frame;
  frame.timer = TimeManager::GetInstance();
  frame.components = ComponentManager::GetInstance();
  frame.input = inputSystem::InputManager::GetInstance();
  frame.script = ScriptManager::GetInstance();
  frame.audio = AudioManager::GetInstance();
  frame.graphics = GraphicsManager::GetInstance();
  if (SongManager* songs = SongManager::GetInstance()) {
    frame.songTick = [songs](float realDt) { songs->Tick(realDt); };
    // A callback rather than a value, so the countdown is read when the pump asks for it, after
    // any song tick made in the same frame.
    frame.beats.countdown = [songs] { return songs->GetBeatState(-1).beatCountdown; };
  }
  if (ScriptManager* scripts = ScriptManager::GetInstance()) {
    // Script and input take the beat in milliseconds, physics and graphics in seconds: half a
    // second is 500 for the first two and 0.5 for the others.
    frame.beats.script = [scripts](float milliseconds) { scripts->OnBeat(milliseconds); };
  }
  if (PhysicsManager* physics = PhysicsManager::GetInstance()) {
    frame.physics = physics;
    frame.beats.physics = [physics](float seconds) { physics->Pulse(seconds); };
  }
  if (GraphicsManager* graphics = GraphicsManager::GetInstance()) {
    frame.beats.graphics = [graphics](float seconds) { graphics->OnBeat(seconds); };
  }
  // The pads throb once per beat.
  if (inputSystem::InputManager* input = inputSystem::InputManager::GetInstance()) {
    frame.beats.input = [input](float milliseconds) { input->Rumble(milliseconds); };
  }
  return frame;
}

}  // namespace

void GameLoop::Update(platform::gfx::Device&, double, float elapsed) {
  // The frame ticks the song only while no song thread does, so it is
  // never ticked twice and never not at all.
  SongManager* songs = SongManager::GetInstance();
  // An existing song manager answers for itself, so with two processors but no song thread the
  // frame still ticks the song. Without a manager songTick is empty, and the processor flag
  // changes nothing.
  bool songThreadTicks = songs ? songs->IsThreaded() : m_multiProcessor;
  RunFrameMove(CurrentFrameParticipants(), elapsed, songThreadTicks);
  // Checked after the frame move, so the frame in which a script asks to quit is completed first.
  // The flag stays set, so each later update posts the quit again.
  if (g_QuitRequested.load() && m_hooks.postQuit) m_hooks.postQuit(0);
}

// The console draws over the frame.
void GameLoop::Render(platform::gfx::Device&, double time, float elapsed) {
  if (GraphicsManager* graphics = GraphicsManager::GetInstance()) graphics->Render(time, elapsed);
  m_console->Render(elapsed);
}

void GameLoop::Shutdown() {
  FreeXmlDocuments();
  // Pointers are sorted instead of the table itself, which keeps its start-up order for the device
  // hooks. The stable sort leaves equal steps in table order: steps 3, 1, 1 stop the second entry,
  // then the third, then the first.
  std::vector<const Subsystem*> order;
  for (const Subsystem& subsystem : m_subsystems) order.push_back(&subsystem);
  std::stable_sort(order.begin(), order.end(),
                   [](const Subsystem* a, const Subsystem* b) { return a->shutdownStep < b->shutdownStep; });
  for (const Subsystem* subsystem : order) Stop(*subsystem);
  m_shutDown = true;
}

void GameLoop::Stop(const Subsystem& subsystem) {
  using Lines = Subsystem::ShutdownLines;
  // An entry without isInitialized never has its shutdown called. Destroy lies outside this test,
  // so an instance whose start failed is still destroyed.
  if (subsystem.isInitialized && subsystem.isInitialized()) {
    if (subsystem.shutdownLines == Lines::Both) m_console->Print("Shutting down " + subsystem.name + "...");
    if (subsystem.shutdown) subsystem.shutdown();
  }
  if (subsystem.destroy) subsystem.destroy();
  if (subsystem.shutdownLines != Lines::None) m_console->Print(subsystem.name + " successfully destroyed");
}

int GameLoop::OnCreateDevice(platform::gfx::Device& device) {
  ApplyStartupStates(device);
  // The console draws with the device's fonts and its control texture.
  if (!m_console->GetGui()) m_console->SetGui(MakeConsoleGui(device));
  return m_console->OnCreateDevice();
}

// After shut-down the device hooks reach only the console.
int GameLoop::OnResetDevice(platform::gfx::Device& device, int width, int height) {
  ApplyStartupStates(device);
  for (const Subsystem& subsystem : m_subsystems) {
    if (subsystem.reset && !m_shutDown) subsystem.reset(device, width, height);
  }
  return m_console->OnResetDevice();
}

// The reverse of a reset as far as the console goes: it comes first here and last there. The
// subsystems go in table order both times.
void GameLoop::OnLostDevice() {
  m_console->OnLostDevice();
  for (const Subsystem& subsystem : m_subsystems) {
    if (subsystem.lost && !m_shutDown) subsystem.lost();
  }
}

void GameLoop::OnDestroyDevice() { m_console->OnDestroyDevice(); }

void GameLoop::MsgProc(const platform::app::AppMessage& message) {
  using platform::app::MessageType;
  // Once quitting, no message reaches the input manager, the console or the camera.
  if (g_QuitRequested.load()) return;
  if (inputSystem::InputManager* input = inputSystem::InputManager::GetInstance()) {
    if (message.type == MessageType::Activate) input->SetActive(message.active);
    // The console gets the same character below; neither one keeps it from the other.
    if (message.type == MessageType::Char) input->AddTypedChar(static_cast<char>(message.character));
  }
  switch (message.type) {
    case MessageType::Char: m_console->OnChar(message.character); break;
    case MessageType::KeyDown: m_console->OnKeyDown(message.key); break;
    case MessageType::MouseButtonDown: m_console->OnMouseDown(message.x, message.y); break;
    default: break;
  }
  // The camera passes them to the debug camera while that one is active.
  if (GraphicsManager* graphics = GraphicsManager::GetInstance()) graphics->GetCamera().HandleMessages(message);
}
