#include "ScriptFixture.h"

#include "Components/CAllegiance.h"
#include "script/Bindings.h"

#include <gmock/gmock.h>

#include <climits>
#include <cmath>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace qortest {
namespace {

// The argument readers on a bare state: each value is pushed alone and read
// at index 1, and index 2 is a missing argument.
class BindingKitTest : public ::testing::Test {
 protected:
  void SetUp() override { L = luaL_newstate(); }
  void TearDown() override { lua_close(L); }
  lua_State* L = nullptr;
};

struct IntCase {
  const char* name;
  void (*push)(lua_State*);
  int32_t expected;
};

TEST_F(BindingKitTest, IntegersTruncateTowardZeroAndClamp) {
  const IntCase cases[] = {
      {"2.9", [](lua_State* s) { lua_pushnumber(s, 2.9); }, 2},
      {"-2.9", [](lua_State* s) { lua_pushnumber(s, -2.9); }, -2},
      {"huge", [](lua_State* s) { lua_pushnumber(s, 1e300); }, INT32_MAX},
      {"-huge", [](lua_State* s) { lua_pushnumber(s, -1e300); }, INT32_MIN},
      {"inf", [](lua_State* s) { lua_pushnumber(s, HUGE_VAL); }, INT32_MAX},
      {"nan", [](lua_State* s) { lua_pushnumber(s, std::nan("")); }, 0},
      {"numeric string", [](lua_State* s) { lua_pushstring(s, " 12 "); }, 12},
      {"other string", [](lua_State* s) { lua_pushstring(s, "twelve"); }, 0},
      {"nil", [](lua_State* s) { lua_pushnil(s); }, 0},
      {"boolean", [](lua_State* s) { lua_pushboolean(s, 1); }, 0},
  };
  for (const IntCase& c : cases) {
    c.push(L);
    EXPECT_EQ(script::ArgInt(L, 1), c.expected) << c.name;
    lua_settop(L, 0);
  }
  EXPECT_EQ(script::ArgInt(L, 2), 0);
  EXPECT_EQ(script::ArgNumber(L, 2), 0.0);
}

TEST_F(BindingKitTest, FloatsBeyondTheirRangeBecomeInfinities) {
  lua_pushnumber(L, 1e300);
  lua_pushnumber(L, -1e300);
  lua_pushnumber(L, 0.5);
  EXPECT_EQ(script::ArgFloat(L, 1), HUGE_VALF);
  EXPECT_EQ(script::ArgFloat(L, 2), -HUGE_VALF);
  EXPECT_EQ(script::ArgFloat(L, 3), 0.5f);
}

TEST_F(BindingKitTest, StringsBooleansAndPointers) {
  lua_pushlstring(L, "a\0b", 3);
  lua_pushnumber(L, 12);
  lua_newtable(L);
  lua_pushboolean(L, 0);
  lua_pushnumber(L, 0);
  int local = 0;
  lua_pushlightuserdata(L, &local);
  lua_newuserdata(L, 8);
  EXPECT_EQ(script::ArgString(L, 1), std::string("a\0b", 3));
  EXPECT_EQ(script::ArgString(L, 2), "12");
  EXPECT_EQ(lua_type(L, 2), LUA_TNUMBER);  // read without changing the argument
  EXPECT_EQ(script::ArgString(L, 3), "");
  EXPECT_EQ(script::ArgString(L, 9), "");
  EXPECT_FALSE(script::ArgBool(L, 4));
  EXPECT_TRUE(script::ArgBool(L, 5));  // 0 is true in Lua
  EXPECT_FALSE(script::ArgBool(L, 9));
  EXPECT_EQ(script::ArgPointer(L, 6), &local);
  EXPECT_EQ(script::ArgPointer(L, 7), nullptr);  // full user data is no engine object
  EXPECT_EQ(script::ArgPointer(L, 9), nullptr);
}

TEST_F(BindingKitTest, VectorsTravelAsThreeNumbers) {
  script::PushVec3(L, {1.5f, -2.0f, 3.0f});
  ASSERT_EQ(lua_gettop(L), 3);
  platform::math::Vec3 v = script::ArgVec3(L, 1);
  EXPECT_EQ(v, platform::math::Vec3(1.5f, -2.0f, 3.0f));
}

class LiveObjectTest : public BindingKitTest {
 protected:
  void SetUp() override {
    BindingKitTest::SetUp();
    ComponentManager::DeleteInstance();
    components()->Init(std::make_unique<StandardComponentFactory>());
  }
  void TearDown() override {
    components()->DestroyAll();
    ComponentManager::DeleteInstance();
    BindingKitTest::TearDown();
  }
  static ComponentManager* components() { return ComponentManager::GetInstance(); }
};

TEST_F(LiveObjectTest, ObjectsAreCheckedAgainstTheLiveSet) {
  auto* composite = static_cast<Composite*>(components()->CreateComponent(CT_COMPOSITE, nullptr));
  Component* allegiance = components()->CreateComponent(CT_ALLEGIANCE, composite);
  composite->AddComponent(allegiance);
  int foreign = 0;
  script::PushComponent(L, composite);
  script::PushComponent(L, allegiance);
  lua_pushlightuserdata(L, &foreign);
  script::PushComponent(L, nullptr);

  EXPECT_EQ(lua_touserdata(L, 1), static_cast<Component*>(composite));
  EXPECT_TRUE(lua_isnil(L, 4));
  EXPECT_EQ(script::ArgComposite(L, 1), composite);
  EXPECT_EQ(script::ArgComposite(L, 2), nullptr);  // alive, but not a composite
  EXPECT_EQ(script::ArgComponent<CAllegiance>(L, 2, CT_ALLEGIANCE), allegiance);
  EXPECT_EQ(script::ArgComponent<CScript>(L, 2, CT_ALLEGIANCE), nullptr);  // not of that class
  EXPECT_EQ(script::ArgComposite(L, 3), nullptr);  // not a component at all
  EXPECT_EQ(script::ArgComposite(L, 4), nullptr);

  lua_pushvalue(L, 1);
  lua_setglobal(L, "Player");
  EXPECT_EQ(script::GlobalComposite(L, "Player"), composite);
  EXPECT_EQ(script::GlobalComposite(L, "Nobody"), nullptr);

  // Usable until the next flush, unknown after it.
  components()->DestroyComponent(composite);
  EXPECT_EQ(script::ArgComposite(L, 1), composite);
  components()->FlushPendingDeletes();
  EXPECT_EQ(script::ArgComposite(L, 1), nullptr);
  EXPECT_EQ(script::ArgComponent<CAllegiance>(L, 2, CT_ALLEGIANCE), nullptr);
  EXPECT_EQ(script::GlobalComposite(L, "Player"), nullptr);
}

using ModuleFunctionsTest = ScriptTest;

TEST_F(ModuleFunctionsTest, DebugPrintAndItsFilter) {
  Eval("QorDebug.print('plain') QorDebug.print(12.5) QorDebug.print() QorDebug.print(nil) "
       "QorDebug.print({}) QorDebug.print(true)");
  EXPECT_THAT(TakeLines(), ElementsAre("plain", "12.5"));

  Eval("QorDebug.setDebugFilter(true) QorDebug.print('hidden') QorDebug.print('forced', true) "
       "QorDebug.setDebugFilter(0) QorDebug.setDebugFilter('false') QorDebug.print('still hidden')");
  EXPECT_THAT(TakeLines(), ElementsAre("forced"));
  EXPECT_TRUE(IsDebugFilterSet());
  Eval("QorDebug.setDebugFilter(false) QorDebug.print('shown')");
  EXPECT_THAT(TakeLines(), ElementsAre("shown"));

  EXPECT_THAT(Eval("QorDebug.warningLog('w') QorDebug.successLog('s') QorDebug.errorLog('e') "
                   "QorDebug.examine(QorDebug) return 'quiet'"),
              ElementsAre("quiet"));
  EXPECT_THAT(TakeLines(), IsEmpty());
}

TEST_F(ModuleFunctionsTest, ScriptTimesExtensionAndQuit) {
  TimeManager* timer = TimeManager::GetInstance();
  timer->SetElapsed(0.25f);
  EXPECT_THAT(Eval("return QorScript.getTimeElapsed(), QorScript.getActualTimeElapsed()"), ElementsAre("0.25", "0.25"));
  Eval("QorUtils.pauseTimer()");
  EXPECT_TRUE(timer->IsPaused());
  EXPECT_THAT(Eval("return QorScript.getTimeElapsed(), QorScript.getActualTimeElapsed()"), ElementsAre("0", "0.25"));
  Eval("QorUtils.unpauseTimer()");
  EXPECT_FALSE(timer->IsPaused());

  EXPECT_THAT(Eval("return QorScript.getScriptExtension()"), ElementsAre(".o"));
  EXPECT_FALSE(g_QuitRequested);
  EXPECT_THAT(Eval("QorScript.quit() return 'goes on'"), ElementsAre("goes on"));
  EXPECT_TRUE(g_QuitRequested);
}

TEST_F(ModuleFunctionsTest, UtilsBatteryFpsVectorsAndXml) {
  const int32_t battery = g_BatteryPercent;
  const float fps = g_FramesPerSecond;
  g_BatteryPercent = -1;
  g_FramesPerSecond = 59.9f;
  EXPECT_THAT(Eval("return QorUtils.getBatteryPower(), QorUtils.getFPS()"), ElementsAre("-1", "59"));
  g_BatteryPercent = 42;
  EXPECT_THAT(Eval("return QorUtils.getBatteryPower()"), ElementsAre("42"));
  g_BatteryPercent = battery;
  g_FramesPerSecond = fps;

  EXPECT_THAT(Eval("local x, y, z = QorUtils.normalize(3, 0, 4) "
                   "return math.abs(x - 0.6) < 1e-6, y, math.abs(z - 0.8) < 1e-6"),
              ElementsAre("true", "0", "true"));
  EXPECT_THAT(Eval("return QorUtils.normalize(0, 0, 0)"), ElementsAre("0", "0", "0"));
  EXPECT_THAT(Eval("return QorUtils.normalize()"), ElementsAre("0", "0", "0"));

  EXPECT_THAT(Eval("return QorUtils.addXML('Assets\\\\Scripts\\\\Duplicate.xml'), QorUtils.addXML('missing.xml'), "
                   "QorUtils.addXML()"),
              ElementsAre("true", "false", "false"));
}

}  // namespace
}  // namespace qortest
