// The program's entry point: the game loop on the window framework.
#include "core/GameLoop.h"
#include "core/PowerPoll.h"
#include "core/ProgramState.h"
#include "platform/app/App.h"
#include "platform/app/CommandLine.h"
#include "platform/sys/MessageBox.h"

namespace {

const char* const kDeviceRefusedText =
    "We're sorry, but Qorvane requires a graphics card that supports shader model 2.0 or higher.";

// Forwards the framework's callbacks to the game loop.
class GameCallbacks : public platform::app::AppCallbacks {
 public:
  GameCallbacks(GameLoop& loop, platform::app::App& app) : m_loop(loop), m_app(app) {}

  int OnDeviceCreated(platform::gfx::Device& device, int, int) override { return m_loop.OnCreateDevice(device); }
  int OnDeviceReset(platform::gfx::Device& device, int width, int height) override {
    return m_loop.OnResetDevice(device, width, height);
  }
  void OnDeviceLost() override { m_loop.OnLostDevice(); }
  void OnDeviceDestroyed() override { m_loop.OnDestroyDevice(); }
  void OnFrameMove(platform::gfx::Device& device, double time, float elapsed) override {
    g_FramesPerSecond.store(m_app.Fps());
    m_loop.Update(device, time, elapsed);
  }
  void OnFrameRender(platform::gfx::Device& device, double time, float elapsed) override {
    m_loop.Render(device, time, elapsed);
  }
  bool OnMessage(const platform::app::AppMessage& message) override {
    // The game draws its own cursor over the window.
    if (message.type == platform::app::MessageType::SetCursor) m_app.ShowCursor(false);
    m_loop.MsgProc(message);
    return false;
  }

 private:
  GameLoop& m_loop;
  platform::app::App& m_app;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace platform;
  app::CommandLineOptions options = app::ParseCommandLine(argc, argv);
  app::ApplyProcessOptions(options);
  app::AppSettings settings;
  app::ApplyCommandLine(options, settings);

  app::App framework;
  auto loop = std::make_unique<GameLoop>(
      GameLoop::FrameworkHooks{[&framework](int code) { framework.PostQuit(code); },
                               [&framework](bool hide, bool clip) { framework.SetCursorSettings(!hide, clip); }},
      GameSubsystems(GameOptions{options.inputScript.value_or("")}));
  g_GameLoop = loop.get();
  loop->Console().SetEchoToStdout(app::AutomationMode());

  PowerPoll power;
  power.Start();

  GameCallbacks callbacks(*loop, framework);
  framework.SetCursorSettings(false, true);
  app::CreateStatus status = framework.Create(settings, &callbacks);
  if (status != app::CreateStatus::Ok) {
    if (status == app::CreateStatus::DeviceNotAcceptable) sys::ShowMessageBox("Qorvane", kDeviceRefusedText);
    power.Stop();
    return 1;
  }

  // The main thread is not pinned to a processor: threads started later
  // (the song thread) would inherit that mask.
  loop->Init();
  int exitCode = framework.Run();
  loop->Shutdown();
  power.Stop();
  // The last lost and destroyed calls reach only the console.
  framework.Shutdown();
  loop.reset();
  return exitCode;
}
