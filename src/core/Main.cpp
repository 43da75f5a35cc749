// The program's entry point: the game loop on the window framework.
#include "core/GameCallbacks.h"
#include "core/GameLoop.h"
#include "core/PowerPoll.h"
#include "core/ProgramState.h"
#include "platform/app/App.h"
#include "platform/app/CommandLine.h"
#include "platform/sys/MessageBox.h"

namespace {

const char* const kDeviceRefusedText =
    "We're sorry, but Qorvane requires a graphics card that supports shader model 2.0 or higher.";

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
