/*
 * Builds the table by which the game loop starts, resets and stops the managers. Building it
 * creates no manager: the work sits in functions that run later and look their manager up at that
 * time, so no row holds a pointer that could go stale. Shut-down runs in the reverse of table
 * order except for the last two rows, where ScriptManager (step 2) stops before TimeManager (step
 * 3). Some rows leave hooks empty, and calling an empty std::function throws, so a caller has to
 * test a hook first.
 */
#include "core/Subsystem.h"

#include "Factory/ComponentManager.h"
#include "Factory/StandardComponentFactory.h"
#include "audio/AudioManager.h"
#include "audio/SongManager.h"
#include "core/TimeManager.h"
#include "graphics/GraphicsManager.h"
#include "input/InputManager.h"
#include "physics/PhysicsManager.h"
#include "script/ScriptManager.h"
#include "script/ScriptModules.h"
#include "world/FCOWManager.h"

#include <memory>

namespace {

using Result = Subsystem::InitResult;

// False when the manager does not exist, so a shutdown hook guarded by this can use GetInstance
// without a null test.
template <typename Manager>
bool IsInitialized() {
  Manager* manager = Manager::GetInstance();
  return manager && manager->IsInitialized();
}

// Stands in for IsInitialized in a row whose init does nothing beyond creating the manager.
template <typename Manager>
bool Exists() {
  return Manager::GetInstance() != nullptr;
}

// Creates the manager and runs its init unless it is initialised already.
template <typename Manager, typename InitFn>
Result CreateAndInit(InitFn init) {
  Manager* manager = Manager::CreateInstance();
  // A repeated start ends here, so init does not run twice on a manager that is already up. After
  // a failure the manager still exists, and destroy has to free it.
  if (manager->IsInitialized()) return Result::AlreadyInitialized;
  return init(*manager) ? Result::Initialized : Result::Failed;
}

// Reports Initialized even when the instance existed before, since there is no further state to
// ask about.
template <typename Manager>
Result CreateOnly() {
  Manager::CreateInstance();
  return Result::Initialized;
}

// Null until the first device reset has made the graphics manager. Call it when an init runs, not
// while the table is built, or the device may not be there yet.
platform::gfx::Device* GraphicsDevice() {
  GraphicsManager* graphics = GraphicsManager::GetInstance();
  return graphics ? &graphics->GetDevice() : nullptr;
}

}  // namespace

std::vector<Subsystem> GameSubsystems(const GameOptions& options) {
  return {
      {.name = "ComponentManager",
       .shutdownStep = 10,
       .init = [] {
         // The factory is handed over here, before the rows below start. This row does not test
         // for an earlier init, so each call runs Init again with a new factory.
         ComponentManager::CreateInstance()->Init(std::make_unique<StandardComponentFactory>());
         return Result::Initialized;
       },
       .isInitialized = IsInitialized<ComponentManager>,
       .shutdown = [] { ComponentManager::GetInstance()->DestroyAll(); },
       .destroy = ComponentManager::DeleteInstance},
      // Made with the device at its first reset, which comes before start-up.
      // Its init names each step that fails and goes on; only its second
      // shut-down line.
      {.name = "GraphicsManager",
       .shutdownStep = 9,
       .initLines = Subsystem::InitLines::FailureOnly,
       .shutdownLines = Subsystem::ShutdownLines::DestroyedOnly,
       .init = [] {
         GraphicsManager* graphics = GraphicsManager::GetInstance();
         // This row does not create the manager, because that takes a device and init receives
         // none. Without an earlier reset the start therefore fails here.
         if (!graphics) return Result::Failed;
         if (graphics->IsInitialized()) return Result::AlreadyInitialized;
         return graphics->Init() == 0 ? Result::Initialized : Result::Failed;
       },
       .destroy = GraphicsManager::DeleteInstance,
       .lost = [] {
         // A device can be lost before the manager is made or after it is deleted; then there is
         // nothing to release.
         if (GraphicsManager* graphics = GraphicsManager::GetInstance()) graphics->OnLostDevice();
       },
       .reset = [](platform::gfx::Device& device, int, int) {
         // The first reset creates the manager and later ones find it again, so OnResetDevice runs
         // in both cases.
         GraphicsManager::CreateInstance(device)->OnResetDevice();
       }},
      {.name = "InputManager",
       .shutdownStep = 8,
       .initLines = Subsystem::InitLines::Result,
       .init = [script = options.inputScript] {
         // The script name is captured by value because the options may be gone when init runs.
         // The inner lambda can take it by reference, as it is used before this call returns.
         return CreateAndInit<inputSystem::InputManager>([&script](inputSystem::InputManager& input) {
           // The script is set before Init, and only when the manager is not yet initialised.
           if (!script.empty()) input.UseInputScript(script);
           return input.Init() == 0;
         });
       },
       .isInitialized = IsInitialized<inputSystem::InputManager>,
       .shutdown = [] { inputSystem::InputManager::GetInstance()->Shutdown(); },
       .destroy = inputSystem::InputManager::DeleteInstance},
      {.name = "AudioManager",
       .shutdownStep = 7,
       .init = [] { return CreateAndInit<AudioManager>([](AudioManager& audio) {
                      // Init gives a platform result code, which Succeeded turns into the bool
                      // CreateAndInit expects.
                      return platform::audio::Succeeded(audio.Init("Assets/Qorvane.xgs"));
                    }); },
       .isInitialized = IsInitialized<AudioManager>,
       .shutdown = [] { AudioManager::GetInstance()->Shutdown(true); },
       .destroy = AudioManager::DeleteInstance},
      // The song thread stops before the songs are freed.
      {.name = "SongManager",
       .shutdownStep = 6,
       .shutdownLines = Subsystem::ShutdownLines::None,
       .init = CreateOnly<SongManager>,
       .isInitialized = Exists<SongManager>,
       .shutdown = [] { SongManager::GetInstance()->Shutdown(); },
       .destroy = SongManager::DeleteInstance},
      {.name = "PhysicsManager",
       .shutdownStep = 5,
       .initLines = Subsystem::InitLines::Result,
       .init = [] { return CreateAndInit<PhysicsManager>([](PhysicsManager& physics) { return physics.Init(); }); },
       .isInitialized = IsInitialized<PhysicsManager>,
       .shutdown = [] { PhysicsManager::GetInstance()->Shutdown(); },
       .destroy = PhysicsManager::DeleteInstance},
      // Its generators make meshes on the graphics manager's device (none
      // without one: the worlds then have no meshes).
      {.name = "FCOWManager",
       .shutdownStep = 4,
       .initLines = Subsystem::InitLines::Result,
       .init = [] { return CreateAndInit<FCOWManager>([](FCOWManager& worlds) { return worlds.Init(GraphicsDevice()); }); },
       .isInitialized = IsInitialized<FCOWManager>,
       .shutdown = [] { FCOWManager::GetInstance()->Shutdown(); },
       .destroy = FCOWManager::DeleteInstance},
      // Runs the shut-down script and closes the Lua state when it stops.
      {.name = "ScriptManager",
       .shutdownStep = 2,
       .initLines = Subsystem::InitLines::Result,
       .init = [] { return CreateAndInit<ScriptManager>([](ScriptManager& scripts) { return scripts.Init() == 0; }); },
       .started = [] {
         // The modules are registered before the start-up scripts load, so that those scripts can
         // use them. Both steps need the manager that init has just brought up.
         RegisterScriptModules();
         ScriptManager::GetInstance()->LoadStartupScripts("Assets\\Scripts\\ScriptConfig.xml");
       },
       .isInitialized = IsInitialized<ScriptManager>,
       .shutdown = [] { ScriptManager::GetInstance()->Shutdown(); },
       .destroy = ScriptManager::DeleteInstance},
      {.name = "TimeManager",
       .shutdownStep = 3,
       .shutdownLines = Subsystem::ShutdownLines::DestroyedOnly,
       .init = CreateOnly<TimeManager>,
       .destroy = TimeManager::DeleteInstance},
  };
}
