#include "ScriptFixture.h"

#include "audio/AudioManager.h"
#include "audio/SongManager.h"

#include <gmock/gmock.h>

#include <fstream>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace qortest {
namespace {

class ScriptManagerTest : public ScriptTest {
 public:
  using ScriptTest::Eval;
};

struct ConfigCase {
  const char* file;
  bool result;
  size_t scripts;
  std::vector<std::string> linesAtStart;
  std::vector<std::string> linesAfterAFrame;
};

TEST_F(ScriptManagerTest, StartupListTable) {
  const ConfigCase cases[] = {
      {"NoSuchConfig.xml", true, 0, {}, {}},
      {"LowerCaseType.xml",
       false,
       0,
       {"Script list Assets\\Scripts\\LowerCaseType.xml is not of type \"SCRIPT\"; no script started"},
       {}},
      {"NoType.xml",
       false,
       0,
       {"Script list Assets\\Scripts\\NoType.xml is not of type \"SCRIPT\"; no script started"},
       {}},
      // Each start runs to its first wait before the next is created.
      {"Duplicate.xml", true, 2, {"start 1", "start 2"}, {"frame 1", "frame 2"}},
      // The empty name fails to load; its component stays, the list goes on.
      {"EmptyEntry.xml",
       true,
       2,
       {"Error opening script - cannot open Assets\\Scripts\\.o: No such file or directory", "start 1"},
       {"frame 1"}},
  };
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.file);
    TearDown();
    SetUp();
    EXPECT_EQ(manager->LoadStartupScripts(std::string("Assets\\Scripts\\") + c.file), c.result);
    EXPECT_EQ(manager->GetScripts().size(), c.scripts);
    EXPECT_EQ(TakeLines(), c.linesAtStart);
    Frame(0.1f);
    EXPECT_EQ(TakeLines(), c.linesAfterAFrame);
  }
}

TEST_F(ScriptManagerTest, DuplicateEntriesGetTheirOwnThreads) {
  ASSERT_TRUE(manager->LoadStartupScripts("Assets\\Scripts\\Duplicate.xml"));
  const auto& scripts = manager->GetScripts();
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_NE(scripts[0]->GetThread(), scripts[1]->GetThread());
  EXPECT_NE(scripts[0]->GetID(), scripts[1]->GetID());
  EXPECT_EQ(scripts[0]->GetPath(), "Assets\\Scripts\\Counter.o");
}

// Threads and module tables are held by registry references: the main stack
// stays empty however many scripts run, and a full collection keeps every
// waiting thread.
TEST_F(ScriptManagerTest, ManyScriptsLeaveTheMainStackEmpty) {
  EXPECT_EQ(lua_gettop(L()), 0);
  SetGlobal("WAIT_KIND", "frames");
  SetGlobal("WAIT_ARG", 1);
  constexpr int kScripts = 200;
  for (int i = 0; i < kScripts; ++i) ASSERT_NE(Start("Wait"), nullptr);
  EXPECT_EQ(lua_gettop(L()), 0);
  lua_gc(L(), LUA_GCCOLLECT, 0);
  Frame(0.1f);
  for (CScript* script : manager->GetScripts()) ASSERT_EQ(script->GetWaitMode(), WAIT_NONE);
  EXPECT_EQ(TakeLines().back(), "resumed frames 200");
}

TEST_F(ScriptManagerTest, RegistersTheTenModulesAsGlobalTables) {
  for (const ScriptModule& module : kScriptModules) {
    EXPECT_THAT(Eval(std::string("return type(") + module.name + "), package.loaded." + module.name + " == " +
                     module.name),
                ElementsAre("table", "true"))
        << module.name;
  }
  EXPECT_THAT(Eval("return type(QorScript.waitFrames), type(QorDebug.print), type(QorUtils.normalize)"),
              ElementsAre("function", "function", "function"));
  EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ScriptManagerTest, RegisteredTypeAndLifecycle) {
  EXPECT_EQ(FindModuleForType(CT_SCRIPT), manager);
  EXPECT_EQ(manager->Init(), 1);  // already initialised
  manager->Shutdown();
  TakeLines();
  EXPECT_FALSE(manager->IsInitialized());
  EXPECT_EQ(manager->GetLuaState(), nullptr);
  EXPECT_EQ(FindModuleForType(CT_SCRIPT), nullptr);
  // Without a state nothing is made, registered or stepped.
  EXPECT_EQ(Start("Counter"), nullptr);
  manager->RegisterModule("QorDebug", QorDebugFunctions());
  manager->Update(1.0f);
  manager->OnBeat(1.0f);
  EXPECT_THAT(TakeLines(), IsEmpty());
}

TEST_F(ScriptManagerTest, CreatesOnlyFromScriptRecordsAndRegistersOnce) {
  ArgList plain(nullptr, 0);
  EXPECT_EQ(manager->CreateComponent(&plain), nullptr);
  EXPECT_EQ(manager->CreateComponent(nullptr), nullptr);
  EXPECT_EQ(manager->CreateComponent(CT_SCRIPT, nullptr, std::string("Counter")), nullptr);

  CScriptArgList record(nullptr, 0, "Assets\\Scripts\\Counter.o");
  auto* script = static_cast<CScript*>(manager->CreateComponent(&record));
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(manager->AddScript(script), nullptr);  // already registered
  EXPECT_EQ(manager->GetScripts().size(), 1u);
  EXPECT_EQ(script->Init(&record), 0);
  EXPECT_EQ(script->Init(&record), 1);  // once only
  EXPECT_EQ(TakeLines(), std::vector<std::string>{"start 1"});
}

TEST_F(ScriptManagerTest, DestroyingAScriptTakesItOffTheListAndOutOfTheRegistry) {
  CScript* script = Start("Counter");
  ASSERT_NE(script, nullptr);
  const ComponentHandle handle = script->GetHandle();
  EXPECT_EQ(CScript::ForThread(script->GetThread()), script);
  lua_rawgeti(L(), LUA_REGISTRYINDEX, script->GetThreadRef());  // the thread, kept here
  ASSERT_TRUE(lua_isthread(L(), -1));
  manager->DestroyComponent(script);
  EXPECT_THAT(manager->GetScripts(), IsEmpty());
  EXPECT_FALSE(script->IsRegistered());
  lua_rawget(L(), LUA_REGISTRYINDEX);
  EXPECT_TRUE(lua_isnil(L(), -1));  // its registry entry is gone
  lua_pop(L(), 1);
  Frame(0.1f);  // flushes the component; the script is never resumed
  EXPECT_EQ(TakeLines(), std::vector<std::string>{"start 1"});
  EXPECT_FALSE(ComponentManager::GetInstance()->IsAlive(handle));
}

// Freed behind the script manager's back, a script leaves its list: the
// next frames step only the others.
TEST_F(ScriptManagerTest, ScriptFreedByTheComponentManagerAloneLeavesTheList) {
  SetGlobal("WAIT_KIND", "frames");
  SetGlobal("WAIT_ARG", 2);
  CScript* doomed = Start("Wait");
  Start("Wait");
  ComponentManager::GetInstance()->DestroyComponent(doomed);
  Frame(0.1f);
  ASSERT_EQ(manager->GetScripts().size(), 1u);
  EXPECT_NE(manager->GetScripts()[0], doomed);
  Frame(0.1f);
  EXPECT_THAT(TakeLines(), ElementsAre("resumed frames 2"));
}

TEST_F(ScriptManagerTest, ShutdownRunsTheShutdownScriptWhoseWaitsReturnAtOnce) {
  SetGlobal("WAIT_KIND", "pulse");
  const ComponentHandle waiting = Start("Wait")->GetHandle();
  const ComponentHandle finished = Start("NoWait")->GetHandle();
  TakeLines();
  manager->Shutdown();
  EXPECT_THAT(TakeLines(), ElementsAre("shutdown begins", "shutdown ends"));
  EXPECT_EQ(manager->GetLuaState(), nullptr);
  EXPECT_THAT(manager->GetScripts(), IsEmpty());
  ComponentManager* components = ComponentManager::GetInstance();
  EXPECT_EQ(components->GetLiveCount(), 0u);
  components->FlushPendingDeletes();
  EXPECT_FALSE(components->IsAlive(waiting));
  EXPECT_FALSE(components->IsAlive(finished));
}

TEST_F(ScriptManagerTest, MissingShutdownScriptIsSilent) {
  ScratchFolder empty;
  Start("Counter");
  TakeLines();
  EnterAssetRoot(empty.Path());
  manager->Shutdown();
  EXPECT_THAT(TakeLines(), IsEmpty());
  EXPECT_EQ(manager->GetLuaState(), nullptr);
  EXPECT_EQ(ComponentManager::GetInstance()->GetLiveCount(), 0u);
}

TEST_F(ScriptManagerTest, FailingShutdownScriptIsReportedAndShutdownCompletes) {
  const std::pair<const char*, const char*> cases[] = {
      {"QorDebug.print('unfinished'", "Error running shutdown script - "},
      {"error('shutdown failed')", "shutdown failed"},
  };
  for (const auto& [source, expected] : cases) {
    SCOPED_TRACE(source);
    TearDown();
    SetUp();
    ScratchFolder root;
    root.Write("Assets/Scripts/Shutdown.o", source);
    EnterAssetRoot(root.Path());
    manager->Shutdown();
    std::vector<std::string> lines = TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], StartsWith("Error running shutdown script - "));
    EXPECT_THAT(lines[0], HasSubstr(expected));
    EXPECT_EQ(manager->GetLuaState(), nullptr);
  }
}

// A script that doesn't compile, one that fails at run time and a truncated
// chunk each print a line; the scripts around them run on.
TEST_F(ScriptManagerTest, BadScriptsAreReportedAndTheOthersRun) {
  ScratchFolder root;
  const std::string counter = CompiledTestScript("Counter");
  ASSERT_GT(counter.size(), 16u);
  root.Write("Assets/Scripts/Counter.o", counter);
  root.Write("Assets/Scripts/RuntimeError.o", CompiledTestScript("RuntimeError"));
  root.Write("Assets/Scripts/SyntaxError.o", "QorDebug.print('unfinished'");
  root.Write("Assets/Scripts/Truncated.o", counter.substr(0, counter.size() / 2));
  root.Write("Assets/Scripts/Config.xml",
             "<scripts type=\"SCRIPT\"><script>Counter</script><script>SyntaxError</script>"
             "<script>RuntimeError</script><script>Truncated</script><script>Counter</script></scripts>");
  EnterAssetRoot(root.Path());

  EXPECT_TRUE(manager->LoadStartupScripts("Assets\\Scripts\\Config.xml"));
  std::vector<std::string> lines = TakeLines();
  ASSERT_EQ(lines.size(), 6u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "start 1");
  EXPECT_THAT(lines[1], StartsWith("Error opening script - Assets\\Scripts\\SyntaxError.o:1:"));
  EXPECT_EQ(lines[2], "about to fail");
  EXPECT_THAT(lines[3], StartsWith("Error running script - "));
  EXPECT_THAT(lines[3], HasSubstr("boom"));
  EXPECT_THAT(lines[3], HasSubstr("Assets\\Scripts\\RuntimeError.o"));  // named, whatever its chunk calls itself
  EXPECT_THAT(lines[4], StartsWith("Error opening script - Assets\\Scripts\\Truncated.o"));
  EXPECT_EQ(lines[5], "start 2");
  EXPECT_EQ(manager->GetScripts().size(), 5u);

  for (int frame = 0; frame < 3; ++frame) Frame(0.1f);
  EXPECT_THAT(TakeLines(), ElementsAre("frame 1", "frame 2"));
}

// A script that is not a regular file, or larger than the cap, is refused
// before it is read.
TEST_F(ScriptManagerTest, EndlessAndHugeScriptsAreRefused) {
  ScratchFolder root;
  {
    std::ofstream huge(root.Path("Huge.o"), std::ios::binary);
    huge.seekp(64 << 20);
    huge << "--";
  }
  manager->StartScript("/dev/zero");
  manager->StartScript(root.Path("Huge.o"));
  EXPECT_THAT(TakeLines(), ElementsAre("Error opening script - cannot open /dev/zero: not a regular file",
                                       "Error opening script - cannot open " + root.Path("Huge.o") +
                                           ": larger than 64 MB"));
}

// A first line starting with '#' is skipped, before source text (whose line
// numbers stay) and before a precompiled chunk alike.
TEST_F(ScriptManagerTest, ExecutableFirstLineIsSkipped) {
  ScratchFolder root;
  root.Write("Assets/Scripts/Source.o", "#!/usr/bin/lua\nQorDebug.print('from source')\nerror('on line three')");
  root.Write("Assets/Scripts/Compiled.o", "#!/usr/bin/lua\n" + CompiledTestScript("Counter"));
  root.Write("Assets/Scripts/OnlyThatLine.o", "# nothing else");
  EnterAssetRoot(root.Path());
  for (const char* name : {"Source", "Compiled", "OnlyThatLine"}) Start(name);
  std::vector<std::string> lines = TakeLines();
  ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "from source");
  EXPECT_THAT(lines[1], HasSubstr("Source.o:3: on line three"));
  EXPECT_EQ(lines[2], "start 1");
}

TEST_F(ScriptManagerTest, CallGlobalPassesStringsAndReportsErrors) {
  Eval("function Record(a, b) QorDebug.print('called with ' .. tostring(a) .. ' ' .. tostring(b)) end "
       "function Fail() error('nothing here', 0) end");
  std::string error = "stale";
  EXPECT_TRUE(manager->CallGlobal("Record", {"3", "x"}, error));
  EXPECT_EQ(error, "");
  EXPECT_FALSE(manager->CallGlobal("Fail", {}, error));
  EXPECT_EQ(error, "nothing here");
  EXPECT_FALSE(manager->CallGlobal("NoSuchGlobal", {"1"}, error));
  EXPECT_THAT(error, HasSubstr("attempt to call a nil value"));
  EXPECT_EQ(TakeLines(), std::vector<std::string>{"called with 3 x"});
}

TEST_F(ScriptManagerTest, CallGlobalKeepsTheStackLevel) {
  // A globals table that raises on every read must not escape the
  // protected call either.
  Eval("setmetatable(_G, {__index = function(_, name) error('undefined ' .. name) end})");
  std::string error;
  for (int i = 0; i < 500; ++i) {
    ASSERT_FALSE(manager->CallGlobal("Missing", {"a", "b", "c"}, error));
    ASSERT_EQ(lua_gettop(L()), 0);
  }
}

// Leaves `count` finalizers pending that raise and wake the collector again,
// so that each next allocation check (wherever it is) runs one of them.
void ArmRaisingFinalizers(ScriptManagerTest& test, int count) {
  test.Eval("collectgarbage('stop') "
            "local template = newproxy(true) "
            "getmetatable(template).__gc = function() collectgarbage('restart') error('finalizer raised', 0) end "
            "for i = 1, " + std::to_string(count) + " do newproxy(template) end "
            "template = nil "
            "collectgarbage('restart') "
            "repeat until not pcall(function() local t = {} for i = 1, 100 do t[i] = {} end end)");
}

// Errors raised inside the engine's own calls into Lua fail that one call
// with its line; the scripts, the console calls and shut-down go on.
TEST_F(ScriptManagerTest, LuaErrorsOutsideScriptsFailOneStepEach) {
  Eval("function Record(text) QorDebug.print('recorded ' .. text) end");
  SetGlobal("WAIT_KIND", "frames");
  SetGlobal("WAIT_ARG", 1);
  ASSERT_NE(Start("Wait"), nullptr);
  ArmRaisingFinalizers(*this, 50);

  std::string error;
  EXPECT_FALSE(manager->CallGlobal("Record", {"x"}, error));
  EXPECT_EQ(error, "finalizer raised");
  CScript* failed = Start("Counter");
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->GetThread(), nullptr);
  manager->RegisterModule("Late", QorDebugFunctions());
  EXPECT_THAT(TakeLines(), ElementsAre("Error starting script - Assets\\Scripts\\Counter.o: finalizer raised",
                                       "Error registering script module Late - finalizer raised"));

  // Each error ran one finalizer; once they are gone, all works again (the
  // scripts share one start counter).
  for (int i = 0; i < 100 && !Eval("collectgarbage('collect')").empty(); ++i) {
  }
  EXPECT_TRUE(manager->CallGlobal("Record", {"y"}, error)) << error;
  Start("Counter");
  Frame(0.1f);
  EXPECT_THAT(TakeLines(), ElementsAre("recorded y", "start 2", "resumed frames 1", "frame 2"));

  ArmRaisingFinalizers(*this, 50);
  manager->Shutdown();
  EXPECT_THAT(TakeLines(), ElementsAre("Error running shutdown script - finalizer raised"));
  EXPECT_EQ(manager->GetLuaState(), nullptr);
  EXPECT_THAT(manager->GetScripts(), IsEmpty());
}

TEST_F(ScriptManagerTest, CallGlobalWithoutAStateFailsQuietly) {
  manager->Shutdown();
  std::string error = "stale";
  EXPECT_FALSE(manager->CallGlobal("JumpToRoom", {"1"}, error));
  EXPECT_EQ(error, "");
}

// The game's own start-up list defines the globals the console commands call.
// As in the game, the song and audio managers exist; the audio manager is
// not initialised here, so the game finds no music and plays on in silence.
// Outside a level the commands say so.
TEST_F(ScriptManagerTest, GameScriptsBootAndAnswerTheConsoleCommands) {
  EnterAssetRoot(GameDir());
  AudioManager::CreateInstance();
  SongManagerOptions noSongThread;
  noSongThread.processorCount = 1;
  SongManager::CreateInstance(noSongThread);
  EXPECT_TRUE(manager->LoadStartupScripts("Assets\\Scripts\\ScriptConfig.xml"));
  std::vector<std::string> boot = TakeLines();
  ASSERT_FALSE(boot.empty());
  EXPECT_EQ(boot.front(), "Qorvane scripts running");
  std::string error;
  EXPECT_TRUE(manager->CallGlobal("JumpToRoom", {"4"}, error)) << error;
  EXPECT_TRUE(manager->CallGlobal("NukeRoom", {}, error)) << error;
  EXPECT_TRUE(manager->CallGlobal("dumpStates", {}, error)) << error;
  std::vector<std::string> lines = TakeLines();
  EXPECT_THAT(lines, ElementsAre("JumpToRoom: not in a level", "NukeRoom: not in a level", StartsWith("dumpStates: ")));
  manager->Shutdown();
  EXPECT_EQ(TakeLines().size(), 1u);
  SongManager::DeleteInstance();
  AudioManager::DeleteInstance();
}

}  // namespace
}  // namespace qortest
