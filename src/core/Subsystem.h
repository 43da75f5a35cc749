#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::gfx {
class Device;
}

// One row of the game loop's start-up and shut-down table: a manager, how it
// starts and stops, and the console lines it prints, all made from its name:
//   "<name> initialized" / "<name> failed to initialize" after its init (or
//   only the second, for a manager that names its own failures);
//   "Shutting down <name>..." before its shut-down, only when it is initialised;
//   "<name> successfully destroyed" once it is deleted, always.
// Rows start in table order and shut down by ascending shutdownStep.
struct Subsystem {
  enum class InitResult { AlreadyInitialized, Initialized, Failed };
  enum class InitLines { None, Result, FailureOnly };
  enum class ShutdownLines { None, DestroyedOnly, Both };

  std::string name;
  int shutdownStep = 0;
  InitLines initLines = InitLines::None;
  ShutdownLines shutdownLines = ShutdownLines::Both;

  // Creates the manager and initialises it when it is not yet initialised.
  std::function<InitResult()> init{};
  // After the init line, only when init initialised it.
  std::function<void()> started{};
  // The manager exists and is initialised: its shut-down operation runs then.
  std::function<bool()> isInitialized{};
  std::function<void()> shutdown{};
  // Deletes the manager; nothing when there is none.
  std::function<void()> destroy{};
  // Device hooks; empty for managers that hold no device objects.
  std::function<void()> lost{};
  std::function<void(platform::gfx::Device& device, int width, int height)> reset{};
};

// What the command line asks of the managers.
struct GameOptions {
  // Non-empty: the input comes from this input script (automation runs).
  std::string inputScript;
};

// The game's managers in start-up order.
std::vector<Subsystem> GameSubsystems(const GameOptions& options = {});
