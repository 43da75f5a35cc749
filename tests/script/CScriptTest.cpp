#include "ScriptFixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace qortest {
namespace {

class CScriptTest : public ScriptTest {
 protected:
  CScript* StartWait(const char* kind, double arg = 0.0) {
    SetGlobal("WAIT_KIND", kind);
    SetGlobal("WAIT_ARG", arg);
    return Start("Wait");
  }
  // The frame (1-based) in which the line appears among the next `frames`
  // frames; 0 when it doesn't.
  int FrameOf(const std::string& line, int frames, float elapsed) {
    for (int frame = 1; frame <= frames; ++frame) {
      Frame(elapsed);
      std::vector<std::string> lines = TakeLines();
      if (std::find(lines.begin(), lines.end(), line) != lines.end()) return frame;
    }
    return 0;
  }
};

struct TimingCase {
  const char* kind;
  double arg;
  float elapsed;
  int resumesInFrame;  // 0: never
};

TEST_F(CScriptTest, TimingTable) {
  const TimingCase cases[] = {
      {"frames", 1, 0.1f, 1},      {"frames", 3, 0.1f, 3},       {"frames", 2.9, 0.1f, 2},
      {"frames", 0, 0.1f, 0},      {"frames", -1, 0.1f, 0},      {"frames", 1e12, 0.1f, 0},
      {"seconds", 0.5, 0.2f, 3},   {"seconds", 0.2, 0.2f, 1},    {"seconds", 0, 0.2f, 0},
      {"seconds", -1, 0.2f, 0},
  };
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.arg));
    TearDown();
    SetUp();
    CScript* script = StartWait(c.kind, c.arg);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(FrameOf(std::string("resumed ") + c.kind + " 1", 8, c.elapsed), c.resumesInFrame);
    if (c.resumesInFrame) {
      EXPECT_EQ(script->GetWaitMode(), WAIT_NONE);
      EXPECT_EQ(script->GetSecondsLeft(), 0.0f);
    }
  }
}

TEST_F(CScriptTest, WaitFieldsFollowTheWaits) {
  CScript* frames = StartWait("frames", 2.9);
  EXPECT_EQ(frames->GetWaitMode(), WAIT_FRAMES);
  EXPECT_EQ(frames->GetFramesLeft(), 2);
  CScript* seconds = StartWait("seconds", 0.75);
  EXPECT_EQ(seconds->GetWaitMode(), WAIT_SECONDS);
  EXPECT_FLOAT_EQ(seconds->GetSecondsLeft(), 0.75f);
  CScript* pulse = StartWait("pulse");
  EXPECT_EQ(pulse->GetWaitMode(), WAIT_PULSE);
  EXPECT_TRUE(pulse->IsPulsePending());
}

TEST_F(CScriptTest, PausedTimerFreezesSecondWaitsButNotFrameWaits) {
  StartWait("seconds", 0.3);
  StartWait("frames", 2);
  Eval("QorUtils.pauseTimer()");
  Frame(0.2f);
  Frame(0.2f);
  EXPECT_THAT(TakeLines(), ElementsAre("resumed frames 2"));
  for (int i = 0; i < 5; ++i) Frame(0.2f);
  EXPECT_THAT(TakeLines(), IsEmpty());
  Eval("QorUtils.unpauseTimer()");
  Frame(0.2f);
  EXPECT_THAT(TakeLines(), IsEmpty());
  Frame(0.2f);
  EXPECT_THAT(TakeLines(), ElementsAre("resumed seconds 1"));
}

TEST_F(CScriptTest, PulseWaitersResumeInListOrderOnABeat) {
  StartWait("pulse");
  StartWait("pulse");
  Frame(0.1f);
  PostEvent(SONG_EVENT_BAR, 0);  // only beats reach the scripts
  Frame(0.1f);
  EXPECT_THAT(TakeLines(), IsEmpty());
  PostEvent(SONG_EVENT_BEAT, 0);
  Frame(0.1f);
  EXPECT_THAT(TakeLines(), ElementsAre("resumed pulse 1", "resumed pulse 2"));
}

using LineMatchers = std::vector<::testing::Matcher<std::string>>;

// A run-time error line; the message carries the chunk's source position,
// so only its end is fixed.
::testing::Matcher<std::string> RunError(const std::string& ending) {
  return ::testing::AllOf(::testing::StartsWith("Error running script - "), ::testing::EndsWith(ending));
}

struct SliceCase {
  const char* script;
  LineMatchers linesAtStart;
  LineMatchers linesLater;  // over the frames and beats after the start
};

// However a slice ends, a thread that isn't suspended in a wait is never
// resumed again, and every failure prints one line.
TEST_F(CScriptTest, SliceEndsTable) {
  const std::string kBoundary = "attempt to yield across metamethod/C-call boundary";
  const SliceCase cases[] = {
      {"NoWait", {"ran to the end"}, {}},
      {"PlainYield", {}, {}},
      {"ErrorAfterWait", {}, {RunError("late failure")}},
      // Errors raised by C functions, and error objects that are no strings,
      // carry no position: the line names the script itself.
      {"WaitInMetamethod", {RunError(" - Assets\\Scripts\\WaitInMetamethod.o: " + kBoundary)}, {}},
      {"TableError", {RunError(" - Assets\\Scripts\\TableError.o: (error object is a table value)")}, {}},
      {"WaitInPcall", {"pcall: false " + kBoundary, RunError("WaitInPcall.o: " + kBoundary)}, {}},
      {"WaitInPcallThenYield", {RunError("WaitInPcallThenYield.o: " + kBoundary)}, {}},
      {"WaitInPcallThenWait", {RunError("WaitInPcallThenWait.o: " + kBoundary)}, {"resumed by the second wait"}},
  };
  for (const SliceCase& c : cases) {
    SCOPED_TRACE(c.script);
    TearDown();
    SetUp();
    CScript* script = Start(c.script);
    ASSERT_NE(script, nullptr);
    EXPECT_THAT(TakeLines(), ::testing::ElementsAreArray(c.linesAtStart));
    for (int i = 0; i < 4; ++i) {
      PostEvent(SONG_EVENT_BEAT, 0);
      Frame(0.5f);
    }
    EXPECT_THAT(TakeLines(), ::testing::ElementsAreArray(c.linesLater));
    EXPECT_EQ(script->GetWaitMode(), WAIT_NONE);
  }
}

// The map from threads to scripts is out of the scripts' reach: however a
// script rewrites its globals, its waits still wait.
TEST_F(CScriptTest, WaitsSurviveRewrittenGlobals) {
  for (const char* tamper : {"clear", "swap", "setfenv"}) {
    SCOPED_TRACE(tamper);
    TearDown();
    SetUp();
    SetGlobal("TAMPER", tamper);
    ASSERT_NE(Start("TamperedGlobals"), nullptr);
    EXPECT_THAT(TakeLines(), IsEmpty());
    EXPECT_EQ(FrameOf(std::string("waited after ") + tamper, 4, 0.1f), 2);
  }
}

// An entry that names another script (rewritten through the debug
// library's registry) is not trusted: the waits don't write through it.
TEST_F(CScriptTest, WaitsTrustOnlyTheirOwnScriptsEntry) {
  CScript* first = StartWait("frames", 5);
  CScript* second = StartWait("frames", 5);
  lua_rawgeti(L(), LUA_REGISTRYINDEX, first->GetThreadRef());
  lua_rawgeti(L(), LUA_REGISTRYINDEX, second->GetThreadRef());
  lua_rawget(L(), LUA_REGISTRYINDEX);
  lua_rawset(L(), LUA_REGISTRYINDEX);  // registry[first's thread] = second's handle
  EXPECT_EQ(CScript::ForThread(first->GetThread()), nullptr);
  EXPECT_EQ(CScript::ForThread(second->GetThread()), second);
  EXPECT_EQ(CScript::ForThread(L()), nullptr);
  EXPECT_EQ(lua_gettop(L()), 0);
}

// A script resuming another script's thread itself gets no value from that
// thread's wait (no private marker reaches Lua).
TEST_F(CScriptTest, AWaitYieldsNoValuesToAnotherScript) {
  CScript* waiter = Start("WaitWithThread");
  Start("ResumeOther");
  EXPECT_THAT(TakeLines(), ElementsAre("waiter resumed", "resume gave 1 values"));
  EXPECT_EQ(waiter->GetWaitMode(), WAIT_FRAMES);
  EXPECT_EQ(waiter->GetFramesLeft(), 1000);
}

TEST_F(CScriptTest, WaitsOutsideAScriptReturnAtOnce) {
  EXPECT_THAT(Eval("QorScript.waitFrames(1) QorScript.waitSeconds(1) QorScript.waitForPulse() return 'went on'"),
              ElementsAre("went on"));
  EXPECT_THAT(Eval("local co = coroutine.create(function() QorScript.waitFrames(1) return 'inner' end) "
                   "return coroutine.resume(co)"),
              ElementsAre("true", "inner"));
}

}  // namespace
}  // namespace qortest
