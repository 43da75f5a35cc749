/*
 * Drives a GameLoop through start, frames, messages, device loss and reset, and shut-down, on a
 * null graphics device and a fake console drawing side. The fixture builds each loop from a table
 * of Subsystem rows: either rows of the game's own table, or fakes whose callbacks append to one
 * shared log. The tests then compare that log, the console's lines and the managers' singletons
 * with what they expect. The graphics tests reset the device before Init, because the first reset
 * is what creates the GraphicsManager.
 */
#include "core/GameLoop.h"

#include "Factory/ComponentManager.h"
#include "audio/AudioManager.h"
#include "audio/SongManager.h"
#include "core/BeatEventQueue.h"
#include "core/ProgramState.h"
#include "core/BeatEventQueue.h"
#include "core/TimeManager.h"
#include "graphics/CGraphics.h"
#include "graphics/GraphicsManager.h"
#include "input/InputManager.h"
#include "platform/app/AppMessage.h"
#include "physics/PhysicsManager.h"
#include "world/FCOWManager.h"
#include "platform/gfx/null/NullDevice.h"
#include "platform/input/scripted/ScriptedInputBackend.h"
#include "script/ScriptManager.h"
#include "support/GameProcess.h"
#include "support/TestPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Result = Subsystem::InitResult;

// The console's drawing side, logging its device hooks.
class FakeConsoleGui : public ConsoleGui {
 public:
  // Holds a reference to the fixture's log, so that log has to outlive the loop whose console owns
  // this object.
  explicit FakeConsoleGui(std::vector<std::string>& log) : m_log(log) {}
  bool SetFont(int, const std::string&, int, int) override { return true; }
  bool SetControlTexture(const std::string&) override { return true; }
  // Hands back resetResult, so a test can make the console's reset fail; 0 stands for success.
  int OnResetDevice() override {
    m_log.push_back("console reset");
    return resetResult;
  }
  void OnLostDevice() override { m_log.push_back("console lost"); }
  // The hook runs while the loop is still inside its own Render, which lets a test look at the
  // device at the very moment the console draws.
  void Render(const DebugConsole&, float) override {
    m_log.push_back("console render");
    if (onRender) onRender();
  }
  int resetResult = 0;
  std::function<void()> onRender;

 private:
  std::vector<std::string>& m_log;
};

// The lines a console shows, without the "> " each output line carries.
std::vector<std::string> Lines(const DebugConsole& console) {
  std::vector<std::string> lines;
  for (const std::string& line : console.GetOutput()) {
    // A line made up of prompt characters, spaces and newlines alone is dropped. From the others
    // the first two characters are cut whatever they are: "> Timer initialized" becomes "Timer
    // initialized".
    if (line.find_first_not_of("> \n") != std::string::npos) lines.push_back(line.substr(2));
  }
  return lines;
}

// The fake rows write to the log and the init flags through a captured this. Both are fixture
// members, so they outlive the loops, which are locals of the test bodies.
class GameLoopTest : public ::testing::Test {
 protected:
  // Both values are global to the process, so they are put back after each test, even one that an
  // ASSERT ended early; otherwise a quit request would leak into the next test.
  void TearDown() override {
    g_QuitRequested = false;
    SetProgramProcessorCount(0);
  }

  // A loop whose console has a drawing side, so that it initialises.
  std::unique_ptr<GameLoop> MakeLoop(std::vector<Subsystem> table, GameLoop::FrameworkHooks hooks = {}) {
    auto loop = std::make_unique<GameLoop>(std::move(hooks), std::move(table));
    auto gui = std::make_unique<FakeConsoleGui>(log);
    // The raw pointer has to be taken before the move below, which leaves gui empty.
    consoleGui = gui.get();
    loop->Console().SetGui(std::move(gui));
    return loop;
  }

  // A manager standing in for a real one: it logs what the loop asks of it.
  Subsystem Fake(std::string name, int shutdownStep, Result initResult) {
    Subsystem row;
    row.name = name;
    row.shutdownStep = shutdownStep;
    // The callbacks capture the name and the result by value, because the row is stored in the
    // loop's table and called long after this function has returned.
    row.init = [this, name, initResult] {
      log.push_back("init " + name);
      // AlreadyInitialized counts as initialised too; Failed alone leaves the flag false. A row
      // with a false flag is expected to get destroy without shutdown.
      initialised[name] = initResult != Result::Failed;
      return initResult;
    };
    row.started = [this, name] { log.push_back("started " + name); };
    // For a row whose init never ran, operator[] adds an entry holding false, so the answer is
    // "not initialised" and not an error.
    row.isInitialized = [this, name] { return initialised[name]; };
    row.shutdown = [this, name] { log.push_back("shutdown " + name); };
    row.destroy = [this, name] { log.push_back("destroy " + name); };
    return row;
  }

  std::vector<std::string> log;
  std::map<std::string, bool> initialised;
  // Borrowed from the loop made last, whose console owns the object; it is valid only while that
  // console keeps it.
  FakeConsoleGui* consoleGui = nullptr;
};

// The game's own table, in a folder without assets: the managers come up in
// their order, shut down in theirs with their lines, and are gone after.
TEST_F(GameLoopTest, GameManagersStartAndStopInTheirOrderWithTheirLines) {
  const std::filesystem::path previous = std::filesystem::current_path();
  // Asset paths such as 'Assets/Qorvane.xgs' are relative, so the working directory decides what
  // the managers find. The previous one is put back at the end.
  std::filesystem::current_path(qortest::TestData("core/e2e/empty"));
  SetProgramProcessorCount(1);
  {
    // The loop lives in an inner block, so the null checks after it see the state once both
    // Shutdown and the loop's destructor have run.
    std::unique_ptr<GameLoop> loop = MakeLoop(GameSubsystems());
    // No device was reset before this Init, so there is no GraphicsManager yet and its row has to
    // report a failure.
    loop->Init();
    EXPECT_NE(ComponentManager::GetInstance(), nullptr);
    // The pointer is tested before it is used, so a missing manager fails the expectation instead
    // of crashing the test.
    EXPECT_TRUE(inputSystem::InputManager::GetInstance() && inputSystem::InputManager::GetInstance()->IsInitialized());
    EXPECT_TRUE(AudioManager::GetInstance() && AudioManager::GetInstance()->IsInitialized());
    EXPECT_NE(SongManager::GetInstance(), nullptr);
    EXPECT_TRUE(ScriptManager::GetInstance() && ScriptManager::GetInstance()->IsInitialized());
    EXPECT_NE(TimeManager::GetInstance(), nullptr);
    PhysicsManager* physics = PhysicsManager::GetInstance();
    ASSERT_TRUE(physics && physics->IsInitialized());
    // While the physics manager runs, it has to be the module found for CT_NEWTONIAN; after
    // shut-down the same lookup must give null, not a dangling pointer.
    EXPECT_EQ(FindModuleForType(CT_NEWTONIAN), physics);
    EXPECT_TRUE(FCOWManager::GetInstance() && FCOWManager::GetInstance()->IsInitialized());
    EXPECT_TRUE(loop->Console().HasEntry("dump"));
    // A beat restarts the physics pulse ramp before the physics update of
    // the same frame advances it (period 1 s: 2 x 0.016).
    PostEvent(SONG_EVENT_BEAT, 0);
    platform::gfx::NullDevice device;
    loop->Update(device, 0.0, 0.016f);
    EXPECT_FLOAT_EQ(physics->GetPulsePhase(), 0.032f);
    loop->Shutdown();
    // The order of the shut-down lines is not the table order: ScriptManager goes first and
    // ComponentManager last. GraphicsManager failed to start, yet it still gets its "successfully
    // destroyed" line, without a "Shutting down" line before it. SongManager prints nothing at
    // either end.
    EXPECT_THAT(Lines(loop->Console()),
                ElementsAre("Debug console initialized", "GraphicsManager failed to initialize",
                            "InputManager initialized",
                            "AudioManager: cannot read global settings 'Assets/Qorvane.xgs'; using the built-in settings",
                            "PhysicsManager initialized", "FCOWManager initialized", "ScriptManager initialized",
                            "Shutting down ScriptManager...", "ScriptManager successfully destroyed",
                            "TimeManager successfully destroyed", "Shutting down FCOWManager...",
                            "FCOWManager successfully destroyed", "Shutting down PhysicsManager...",
                            "PhysicsManager successfully destroyed", "Shutting down AudioManager...",
                            "AudioManager successfully destroyed", "Shutting down InputManager...",
                            "InputManager successfully destroyed", "GraphicsManager successfully destroyed",
                            "Shutting down ComponentManager...", "ComponentManager successfully destroyed"));
  }
  // Shut-down has to clear the instance pointers as well as delete the objects; a stale pointer
  // would show up here as non-null.
  EXPECT_EQ(ComponentManager::GetInstance(), nullptr);
  EXPECT_EQ(inputSystem::InputManager::GetInstance(), nullptr);
  EXPECT_EQ(AudioManager::GetInstance(), nullptr);
  EXPECT_EQ(SongManager::GetInstance(), nullptr);
  EXPECT_EQ(ScriptManager::GetInstance(), nullptr);
  EXPECT_EQ(TimeManager::GetInstance(), nullptr);
  EXPECT_EQ(PhysicsManager::GetInstance(), nullptr);
  EXPECT_EQ(FCOWManager::GetInstance(), nullptr);
  EXPECT_EQ(FindModuleForType(CT_NEWTONIAN), nullptr);
  std::filesystem::current_path(previous);
}

// Rows start in table order and stop by their shut-down step. A manager whose
// init fails says so, is not started, and gets only its second shut-down
// line; one already initialised prints nothing at start.
TEST_F(GameLoopTest, RowsFollowTheirOrdersAndLineRules) {
  // The second argument is the shut-down step. Broken has 1 and goes first, Quiet and Timer share
  // 2 and keep their table order, then come First with 3 and Songs with 4.
  std::vector<Subsystem> table = {Fake("First", 3, Result::Initialized), Fake("Broken", 1, Result::Failed),
                                  Fake("Quiet", 2, Result::AlreadyInitialized), Fake("Timer", 2, Result::Initialized),
                                  Fake("Songs", 4, Result::Initialized)};
  for (Subsystem& row : table) row.initLines = Subsystem::InitLines::Result;
  // Index 3 is Timer, which loses its "Shutting down" line; index 4 is Songs, which loses both
  // lines. The setting changes only what is printed: the log still expects shutdown and destroy
  // for both.
  table[3].shutdownLines = Subsystem::ShutdownLines::DestroyedOnly;
  table[4].shutdownLines = Subsystem::ShutdownLines::None;
  std::unique_ptr<GameLoop> loop = MakeLoop(std::move(table));
  loop->Init();
  loop->Shutdown();
  // "started" follows only an init that returned Initialized, so Quiet, which was already up, does
  // not get it although it is shut down like the rest.
  EXPECT_THAT(log, ElementsAreArray({"init First", "started First", "init Broken", "init Quiet", "init Timer",
                                     "started Timer", "init Songs", "started Songs", "destroy Broken",
                                     "shutdown Quiet", "destroy Quiet", "shutdown Timer", "destroy Timer",
                                     "shutdown First", "destroy First", "shutdown Songs", "destroy Songs"}));
  EXPECT_THAT(Lines(loop->Console()),
              ElementsAre("Debug console initialized", "First initialized", "Broken failed to initialize",
                          "Timer initialized", "Songs initialized", "Broken successfully destroyed",
                          "Shutting down Quiet...", "Quiet successfully destroyed", "Timer successfully destroyed",
                          "Shutting down First...", "First successfully destroyed"));
}

// With an input script the input manager plays it: its bad lines come
// first; the window's activation and typed characters reach the manager, and
// a beat makes the pad throb from the next frame on.
TEST_F(GameLoopTest, TheInputManagerTakesMessagesFramesAndBeats) {
  using platform::app::AppMessage;
  using platform::app::MessageType;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(qortest::TestData("core/e2e/empty"));
  SetProgramProcessorCount(1);
  std::unique_ptr<GameLoop> loop =
      MakeLoop(GameSubsystems(GameOptions{qortest::TestData("core/data/PadInput.txt")}));
  loop->Init();
  inputSystem::InputManager* input = inputSystem::InputManager::GetInstance();
  ASSERT_TRUE(input && input->IsInitialized());
  // The cast gives null for any other kind of backend, so the check after it proves that the
  // script path in the options selected the scripted one.
  auto* backend = dynamic_cast<platform::input::ScriptedInputBackend*>(input->GetBackend());
  ASSERT_NE(backend, nullptr);
  EXPECT_TRUE(qortest::ContainsInOrder(Lines(loop->Console()),
                                       {"input script line 3: unknown code \"jump\" for pad0; skipped",
                                        "InputManager initialized"}));

  // The first message leaves active at its default, and the manager has to become inactive; the
  // second sets it to true and has to bring the manager back.
  AppMessage activation;
  activation.type = MessageType::Activate;
  loop->MsgProc(activation);
  EXPECT_FALSE(input->IsActive());
  activation.active = true;
  loop->MsgProc(activation);
  EXPECT_TRUE(input->IsActive());

  std::string field;
  input->ApplyTypedText(field);
  AppMessage typed;
  typed.type = MessageType::Char;
  typed.character = 'q';
  loop->MsgProc(typed);
  // The character reaches the field only through this call, so the field must now hold exactly
  // what MsgProc was given.
  input->ApplyTypedText(field);
  EXPECT_EQ(field, "q");

  platform::gfx::NullDevice device;
  loop->Update(device, 0.0, 0.016f);
  // The pressed button comes from the script as this first frame plays it. No beat has been posted
  // yet, so the vibration must still equal an empty PadVibration.
  EXPECT_EQ(input->Pad(0)->Current().buttons, platform::input::PAD_A);
  EXPECT_EQ(backend->LastVibration(0), platform::input::PadVibration{});
  PostEvent(SONG_EVENT_BEAT, 0);
  loop->Update(device, 0.0, 0.016f);  // no song: the rumble fades at 10 per second
  EXPECT_FLOAT_EQ(input->LightLevel(), 0.85f);
  loop->Update(device, 0.0, 0.016f);
  EXPECT_GT(backend->LastVibration(0).right, 0);
  EXPECT_GT(backend->LastVibration(0).left, 0);
  loop->Shutdown();
  std::filesystem::current_path(previous);
}

// The table is empty, so only the console and the quit hook take part. A quit request has to stop
// messages at once, while frames go on and repeat the request to the framework.
TEST_F(GameLoopTest, MessagesAreIgnoredOnceQuitIsAsked) {
  int quits = 0;
  // A call with exit code 0 adds 1 and any other code adds 100, so a final count of 2 proves two
  // calls, both with code 0. The second hook stays null.
  std::unique_ptr<GameLoop> loop = MakeLoop({}, {[&quits](int code) { quits += code == 0 ? 1 : 100; }, nullptr});
  loop->Init();
  platform::app::AppMessage tilde;
  tilde.type = platform::app::MessageType::Char;
  tilde.character = '~';
  platform::gfx::NullDevice device;
  // The first tilde opens the console, so a second one that got through would close it again and
  // fail the later check.
  loop->MsgProc(tilde);
  EXPECT_TRUE(loop->Console().IsVisible());
  loop->Update(device, 0.0, 0.016f);
  EXPECT_EQ(quits, 0);

  g_QuitRequested = true;
  loop->MsgProc(tilde);
  EXPECT_TRUE(loop->Console().IsVisible());  // the toggle never arrived
  loop->Update(device, 0.0, 0.016f);
  loop->Update(device, 0.0, 0.016f);
  EXPECT_EQ(quits, 2);  // every frame asks again until the loop ends
  loop->Shutdown();
}

// Lost reaches the console first, then the managers; reset reaches the
// managers (with the new size) before the console, whose failure is the result.
TEST_F(GameLoopTest, LostThenResetReachConsoleAndManagersInOrder) {
  Subsystem graphics = Fake("Graphics", 9, Result::Initialized);
  // Only this row has lost and reset hooks. The "Other" row leaves them unset, so the loop has to
  // skip it and not call an empty function.
  graphics.lost = [this] { log.push_back("graphics lost"); };
  graphics.reset = [this](platform::gfx::Device&, int width, int height) {
    log.push_back("graphics reset " + std::to_string(width) + "x" + std::to_string(height));
  };
  std::unique_ptr<GameLoop> loop = MakeLoop({graphics, Fake("Other", 1, Result::Initialized)});
  platform::gfx::NullDevice device;
  log.clear();
  // Init is never called in this test, so both device calls have to work on rows that have not
  // been started.
  loop->OnLostDevice();
  EXPECT_EQ(loop->OnResetDevice(device, 800, 600), 0);
  EXPECT_THAT(log, ElementsAre("console lost", "graphics lost", "graphics reset 800x600", "console reset"));
  // Neither the fake row nor the fake console touches the device, so wireframe and no culling can
  // only have been set by the loop itself.
  EXPECT_EQ(device.GetRenderStates().fillMode, platform::gfx::FillMode::Wireframe);
  EXPECT_EQ(device.GetRenderStates().cullMode, platform::gfx::CullMode::None);
  // The managers' reset hooks return nothing, so the console's -1 has to pass through unchanged as
  // the loop's result.
  consoleGui->resetResult = -1;
  EXPECT_EQ(loop->OnResetDevice(device, 800, 600), -1);
}

// The graphics manager comes with the first device reset, starts in its row
// on the game's assets, and then follows the frame, the beats, the device and
// the debug camera's messages until shut-down deletes it.
TEST_F(GameLoopTest, TheGraphicsManagerFollowsTheLoop) {
  // Takes just two rows of the game's own table, in their table order, so no other manager plays a
  // part in these frames.
  std::vector<Subsystem> rows;
  for (const Subsystem& row : GameSubsystems()) {
    if (row.name == "ComponentManager" || row.name == "GraphicsManager") rows.push_back(row);
  }
  std::unique_ptr<GameLoop> loop = MakeLoop(rows);
  platform::gfx::NullDevice device;
  // This has to come before Init: the reset creates the manager, and its row in Init then starts
  // it. Without it the row would report a failure.
  EXPECT_EQ(loop->OnResetDevice(device, 640, 480), 0);
  GraphicsManager* graphics = GraphicsManager::GetInstance();
  ASSERT_NE(graphics, nullptr);
  loop->Init();
  EXPECT_TRUE(graphics->IsInitialized());
  EXPECT_EQ(FindModuleForType(CT_GRAPHICS), graphics);

  loop->Update(device, 0.0, 0.25f);
  // The clock adds up the frames' elapsed seconds: one frame of 0.25 s after the start gives 0.25.
  EXPECT_DOUBLE_EQ(graphics->GetClock(), 0.25);
  CGraphicsArgList record(nullptr, 0, "cube", GRAPHICS_STATIC_MESH, 0, 1, "default");
  auto* mesh = static_cast<CGraphics*>(graphics->CreateComponent(&record));
  ASSERT_NE(mesh, nullptr);
  // The scale becomes the seconds passed in plus 2, so a call with 0 s still leaves a visible
  // mark: the scale of 2 checked below.
  mesh->SetBeatFunction([](float seconds, Component* c, ComponentHookData*) {
    static_cast<CGraphics*>(c)->SetScale(platform::math::Vec3(seconds + 2.0f));
  });
  PostEvent(SONG_EVENT_BEAT, 1);
  loop->Update(device, 0.0, 0.016f);
  EXPECT_EQ(mesh->GetScale(), platform::math::Vec3(2.0f));  // no song: 0 s to the next beat

  loop->OnLostDevice();
  EXPECT_EQ(graphics->GetSprite(), nullptr);
  loop->OnResetDevice(device, 800, 600);
  // A later reset must keep the same manager and only rebuild what the loss dropped, here the
  // sprite. A new manager would leave the test's pointer, and the mesh it created, behind.
  EXPECT_EQ(GraphicsManager::GetInstance(), graphics);
  EXPECT_NE(graphics->GetSprite(), nullptr);

  platform::app::AppMessage forward;
  forward.type = platform::app::MessageType::KeyDown;
  forward.key = 'W';
  loop->MsgProc(forward);  // the game camera is active: not passed on
  loop->Update(device, 0.0, 0.1f);
  EXPECT_EQ(graphics->GetCamera().GetDebugCamera().GetEyePt(), platform::math::Vec3(0.0f));
  graphics->GetCamera().ToggleDebugCamera();
  // Read after the toggle, so a move made by the toggle itself is not taken for the effect of the
  // key.
  const platform::math::Vec3 start = graphics->GetCamera().GetDebugCamera().GetEyePt();
  // The same message as before; only the active camera has changed, so a moved eye point shows
  // that the loop now passes it on.
  loop->MsgProc(forward);
  loop->Update(device, 0.0, 0.1f);
  EXPECT_NE(graphics->GetCamera().GetDebugCamera().GetEyePt(), start);

  loop->Shutdown();
  EXPECT_EQ(GraphicsManager::GetInstance(), nullptr);
  EXPECT_EQ(FindModuleForType(CT_GRAPHICS), nullptr);
  std::vector<std::string> lines = Lines(loop->Console());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "GraphicsManager successfully destroyed"), lines.end());
  // The manager did start in this test, so the missing "Shutting down" line is its row's own rule
  // and not the mark of a failed start.
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "Shutting down GraphicsManager..."), lines.end());
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "GraphicsManager failed to initialize"), lines.end());
  // Before shut-down a reset creates a missing manager. Afterwards it must not, since nothing
  // would be left to shut the new one down.
  loop->OnLostDevice();
  loop->OnResetDevice(device, 640, 480);  // after shut-down only the console hears it
  EXPECT_EQ(GraphicsManager::GetInstance(), nullptr);
}

// The frame render draws the graphics manager's frame, then the console over it.
TEST_F(GameLoopTest, TheConsoleDrawsOverTheFrame) {
  std::vector<Subsystem> rows;
  for (const Subsystem& row : GameSubsystems()) {
    if (row.name == "ComponentManager" || row.name == "GraphicsManager") rows.push_back(row);
  }
  std::unique_ptr<GameLoop> loop = MakeLoop(rows);
  platform::gfx::NullDevice device;
  loop->OnResetDevice(device, 640, 480);
  loop->Init();
  // The console has to be open, or the frame below would have no console to draw.
  loop->Console().OnChar('`');  // shown
  loop->Update(device, 0.0, 0.5f);
  size_t callsBeforeConsole = 0;
  // Notes how many device calls had been made when the console began to draw; calls with a lower
  // index came before it. The hook refers to a local variable, so it must not run after the test
  // body ends.
  consoleGui->onRender = [&] { callsBeforeConsole = device.Calls().size(); };
  // Drops the calls made by the reset, Init and Update, so that the indices count from this Render
  // alone.
  device.ClearCalls();
  loop->Render(device, 0.0, 0.5f);
  ASSERT_GT(callsBeforeConsole, 0u);
  size_t lastCombine = 0;
  for (size_t i = 0; i < device.Calls().size(); ++i) {
    // Stores the index plus one, so that 0 can mean "none found". If the last combine call has
    // index 6, lastCombine is 7, and the console passes if it began after 7 or more calls.
    if (device.Calls()[i].label.find(":combine:") != std::string::npos) lastCombine = i + 1;
  }
  EXPECT_GT(lastCombine, 0u);
  EXPECT_LE(lastCombine, callsBeforeConsole);
  EXPECT_EQ(std::count(log.begin(), log.end(), "console render"), 1);
  loop->Shutdown();
}

// A row that names its own failures gets only the failure line.
TEST_F(GameLoopTest, FailureOnlyRowsPrintOnlyTheirFailure) {
  std::vector<Subsystem> table = {Fake("Good", 1, Result::Initialized), Fake("Bad", 2, Result::Failed)};
  for (Subsystem& row : table) row.initLines = Subsystem::InitLines::FailureOnly;
  std::unique_ptr<GameLoop> loop = MakeLoop(std::move(table));
  loop->Init();
  EXPECT_THAT(Lines(loop->Console()), ElementsAre("Debug console initialized", "Bad failed to initialize"));
  // The line rule changes only the text: Good still runs init and started in silence, and Bad
  // stops after its init.
  EXPECT_THAT(log, ElementsAre("init Good", "started Good", "init Bad"));
  loop->Shutdown();
}

}  // namespace
