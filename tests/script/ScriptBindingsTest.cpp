/*
 * Checks how values cross between C++ and Lua: argument readers and push functions on a bare
 * state, then the bound module functions run from Lua code. The bare-state tests place values at
 * known stack indexes and read them back, so the order of the pushes decides which index a check
 * uses. Handle tests add a component manager and follow one handle through creation, destruction,
 * flush and reuse of its address or id. The module tests take the full script host from
 * ScriptFixture.h, where Eval returns results as text and TakeLines returns and clears the console
 * lines.
 */
#include "ScriptFixture.h"

#include "Components/CAllegiance.h"
#include "script/Bindings.h"

#include <gmock/gmock.h>
#include <sanitizer/asan_interface.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <new>
#include <stdexcept>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace qortest {
namespace {

// The argument readers on a bare state: each value is pushed alone and read
// at index 1, and index 2 is a missing argument.
class BindingKitTest : public ::testing::Test {
 protected:
  // luaL_newstate opens no standard libraries, so these tests work through the C API and run no
  // Lua code that needs a library function.
  void SetUp() override { L = luaL_newstate(); }
  void TearDown() override { lua_close(L); }
  lua_State* L = nullptr;
};

struct IntCase {
  const char* name;
  void (*push)(lua_State*);
  int32_t expected;
};

// Casting an out-of-range double or a NaN to an integer is undefined in C++, so the reader has to
// settle those cases itself: 1e300 ends at INT32_MAX and NaN at 0. Strings go by Lua's own number
// conversion, which accepts the spaces around " 12 ", while a boolean counts as no number and
// gives 0 instead of 1.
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
    // Empties the stack so that the next case's value lands at index 1 again.
    lua_settop(L, 0);
  }
  EXPECT_EQ(script::ArgInt(L, 2), 0);
  EXPECT_EQ(script::ArgNumber(L, 2), 0.0);
}

TEST_F(BindingKitTest, FloatsBeyondTheirRangeBecomeInfinities) {
  lua_pushnumber(L, 1e300);
  lua_pushnumber(L, -1e300);
  lua_pushnumber(L, 0.5);
  // 1e300 fits a double but no float, so the reader keeps the sign and gives an infinity. 0.5 has
  // an exact form in both types, which allows the exact comparison.
  EXPECT_EQ(script::ArgFloat(L, 1), HUGE_VALF);
  EXPECT_EQ(script::ArgFloat(L, 2), -HUGE_VALF);
  EXPECT_EQ(script::ArgFloat(L, 3), 0.5f);
}

TEST_F(BindingKitTest, StringsAndBooleans) {
  lua_pushlstring(L, "a\0b", 3);
  lua_pushnumber(L, 12);
  lua_newtable(L);
  lua_pushboolean(L, 0);
  lua_pushnumber(L, 0);
  // The explicit length 3 matters on both sides: a string built from a plain C pointer would end
  // at the zero byte and hold just "a".
  EXPECT_EQ(script::ArgString(L, 1), std::string("a\0b", 3));
  // lua_tolstring rewrites a number in its stack slot as a string, so the type check that follows
  // would fail if the reader called it directly on the argument.
  EXPECT_EQ(script::ArgString(L, 2), "12");
  EXPECT_EQ(lua_type(L, 2), LUA_TNUMBER);  // read without changing the argument
  EXPECT_EQ(script::ArgString(L, 3), "");
  EXPECT_EQ(script::ArgString(L, 9), "");
  EXPECT_FALSE(script::ArgBool(L, 4));
  EXPECT_TRUE(script::ArgBool(L, 5));  // 0 is true in Lua
  EXPECT_FALSE(script::ArgBool(L, 9));
}

// A vector takes three stack slots, and the reader is given the index of the first one. The
// components are exact in binary, so the way through Lua's doubles loses nothing.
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
    // Drops any manager set up before, so that handles and ids in the test come from a new one.
    ComponentManager::DeleteInstance();
    ComponentManager::CreateInstance()->Init(std::make_unique<StandardComponentFactory>());
  }
  void TearDown() override {
    // Components go before their manager, and the Lua state goes last. Handles still on its stack
    // are light user data, which have no finalizers, so closing the state touches no component.
    components()->DestroyAll();
    ComponentManager::DeleteInstance();
    BindingKitTest::TearDown();
  }
  // Looks the instance up on each call because a test may replace the manager midway; a stored
  // pointer would then dangle.
  static ComponentManager* components() { return ComponentManager::GetInstance(); }
};

TEST_F(LiveObjectTest, ComponentsTravelAsHandles) {
  // Stack layout for the checks below: 1 and 3 hold the composite, 2 the allegiance, 4 nil for the
  // null pointer and 5 a table. Index 9 lies above the top.
  auto* composite = static_cast<Composite*>(components()->CreateComponent(CT_COMPOSITE, nullptr));
  Component* allegiance = components()->CreateComponent(CT_ALLEGIANCE, composite);
  composite->AddComponent(allegiance);
  script::PushComponent(L, composite);
  script::PushComponent(L, allegiance);
  script::PushComponent(L, composite);
  script::PushComponent(L, nullptr);
  lua_newtable(L);

  // Light user data that is true, equal for one object, and not an address.
  EXPECT_EQ(lua_type(L, 1), LUA_TLIGHTUSERDATA);
  EXPECT_TRUE(lua_toboolean(L, 1));
  EXPECT_NE(lua_topointer(L, 1), static_cast<const void*>(composite));
  EXPECT_TRUE(lua_rawequal(L, 1, 3));
  EXPECT_FALSE(lua_rawequal(L, 1, 2));
  EXPECT_TRUE(lua_isnil(L, 4));

  EXPECT_EQ(script::ArgComposite(L, 1), composite);
  EXPECT_EQ(script::ArgComposite(L, 2), nullptr);  // alive, but not a composite
  // The type tag and the C++ class both have to fit. The next check passes the right tag with the
  // wrong class and gets null, so the tag alone is not enough for a cast.
  EXPECT_EQ(script::ArgComponent<CAllegiance>(L, 2, CT_ALLEGIANCE), allegiance);
  EXPECT_EQ(script::ArgComponent<CScript>(L, 2, CT_ALLEGIANCE), nullptr);  // not of that class
  EXPECT_EQ(script::ArgComposite(L, 4), nullptr);
  EXPECT_EQ(script::ArgComposite(L, 5), nullptr);  // no light user data at all
  EXPECT_EQ(script::ArgComposite(L, 9), nullptr);  // missing

  // lua_setglobal pops its value, so a copy is pushed to keep the handle at index 1 for the later
  // checks.
  lua_pushvalue(L, 1);
  lua_setglobal(L, "Player");
  EXPECT_EQ(script::GlobalComposite(L, "Player"), composite);
  EXPECT_EQ(script::GlobalComposite(L, "Nobody"), nullptr);

  // Usable until the next flush, unknown after it.
  components()->DestroyComponent(composite);
  EXPECT_EQ(script::ArgComposite(L, 1), composite);
  components()->FlushPendingDeletes();
  EXPECT_EQ(script::ArgComposite(L, 1), nullptr);
  // The allegiance was not destroyed by a call of its own; it went with the composite that it had
  // been added to.
  EXPECT_EQ(script::ArgComponent<CAllegiance>(L, 2, CT_ALLEGIANCE), nullptr);
  EXPECT_EQ(script::GlobalComposite(L, "Player"), nullptr);
}

// A composite that lives in one slot, so that the next one made takes the
// address of the last one freed under any allocator (AddressSanitizer's
// never hands a freed block out again soon). The empty slot is poisoned:
// AddressSanitizer flags any read of the freed composite before the reuse.
class SlotComposite : public Composite {
 public:
  using Composite::Composite;
  // Refuses a second composite while the slot is taken, since two would overlap, and a class too
  // large for the slot. The region is unpoisoned before it is returned because the constructor
  // writes to it next.
  static void* operator new(size_t size) {
    if (size > sizeof(s_slot) || s_taken) throw std::bad_alloc();
    s_taken = true;
    ASAN_UNPOISON_MEMORY_REGION(s_slot, sizeof(s_slot));
    return s_slot;
  }
  // Runs after the destructor, so poisoning the whole slot here cannot disturb the composite's own
  // clean-up.
  static void operator delete(void* slot) {
    ASAN_POISON_MEMORY_REGION(slot, sizeof(s_slot));
    s_taken = false;
  }

 private:
  // Memory from operator new must suit any type of ordinary alignment, which a plain byte array
  // does not promise.
  alignas(std::max_align_t) static inline unsigned char s_slot[512];
  static inline bool s_taken = false;
};

class SlotCompositeFactory : public StandardComponentFactory {
 public:
  std::unique_ptr<Component> Create(const ArgList* record, ComponentType type) override {
    // Composites made from a record go into the slot, so one can be alive at a time. Other
    // components come from the standard factory and leave the slot free.
    if (record && type == CT_COMPOSITE) return std::unique_ptr<Component>(new SlotComposite(record->owner, record->id));
    return StandardComponentFactory::Create(record, type);
  }
  using StandardComponentFactory::Create;
};

// Compares the address without reading through it, as its first owner is gone. A component made
// elsewhere is destroyed and flushed before the next try; after 1000 tries the result is null.
Component* MakeUntilAddressReused(ComponentManager* components, const void* address) {
  for (int tries = 0; tries < 1000; ++tries) {
    Component* made = components->CreateComponent(CT_COMPOSITE, nullptr);
    if (made == address) return made;
    components->DestroyComponent(made);
    components->FlushPendingDeletes();
  }
  return nullptr;
}

TEST_F(LiveObjectTest, FreedComponentsHandleNeverMatchesItsSuccessor) {
  ComponentManager::DeleteInstance();
  ComponentManager::CreateInstance()->Init(std::make_unique<SlotCompositeFactory>());
  Component* old = components()->CreateComponent(CT_COMPOSITE, nullptr);
  const void* address = old;
  script::PushComponent(L, old);
  components()->DestroyComponent(old);
  components()->FlushPendingDeletes();
  EXPECT_EQ(script::ArgComposite(L, 1), nullptr);  // reads nothing of the freed one

  Component* successor = MakeUntilAddressReused(components(), address);
  ASSERT_NE(successor, nullptr) << "no component reused the address";
  script::PushComponent(L, successor);
  // Both handles now refer to the same address, yet the old one stays dead, so an address match
  // alone must not bring a handle back to life.
  EXPECT_EQ(script::ArgComposite(L, 1), nullptr);
  EXPECT_EQ(script::ArgComposite(L, 2), successor);
  EXPECT_FALSE(lua_rawequal(L, 1, 2));

  // Nor across managers, whose ids both start at 0.
  const uint32_t lastId = successor->GetID();
  components()->DestroyAll();
  ComponentManager::DeleteInstance();
  ComponentManager::CreateInstance()->Init(std::make_unique<StandardComponentFactory>());
  Component* sameId = nullptr;
  // Makes lastId + 1 components, so the last one gets the same id: with lastId 1 the loop makes
  // ids 0 and 1.
  for (uint32_t id = 0; id <= lastId; ++id) sameId = components()->CreateComponent(CT_ALLEGIANCE, nullptr);
  ASSERT_EQ(sameId->GetID(), lastId);
  // The new manager does hold an allegiance under this id, so a handle that carried no more than
  // the id would wrongly find it.
  EXPECT_EQ(script::ArgComponent<CAllegiance>(L, 2, CT_ALLEGIANCE), nullptr);
  EXPECT_EQ(script::ArgComposite(L, 2), nullptr);
}

// Two empty types that differ in nothing but their class, so a lookup that mixes them up can be
// told apart.
struct Tree : script::ScriptObject {};
struct Flower : script::ScriptObject {};

// Engine objects that are no components get handles of their own kind,
// valid exactly while they live.
TEST_F(LiveObjectTest, ScriptObjectsTravelAsHandles) {
  // The tree is on the heap so that reset() can end its life while its handles are still on the
  // Lua stack.
  auto tree = std::make_unique<Tree>();
  Flower flower;
  Component* composite = components()->CreateComponent(CT_COMPOSITE, nullptr);
  script::PushObject(L, tree.get());
  script::PushObject(L, &flower);
  script::PushObject(L, tree.get());
  script::PushObject(L, nullptr);
  script::PushComponent(L, composite);

  EXPECT_EQ(lua_type(L, 1), LUA_TLIGHTUSERDATA);
  EXPECT_NE(lua_topointer(L, 1), static_cast<const void*>(tree.get()));
  EXPECT_TRUE(lua_rawequal(L, 1, 3));
  EXPECT_FALSE(lua_rawequal(L, 1, 2));
  EXPECT_TRUE(lua_isnil(L, 4));
  EXPECT_EQ(script::ArgObject<Tree>(L, 1), tree.get());
  EXPECT_EQ(script::ArgObject<Flower>(L, 1), nullptr);  // another kind
  EXPECT_EQ(script::ArgObject<Flower>(L, 2), &flower);
  EXPECT_EQ(script::ArgComposite(L, 1), nullptr);  // no component
  EXPECT_EQ(script::ArgObject<Tree>(L, 5), nullptr);  // no script object
  EXPECT_EQ(script::ArgComposite(L, 5), composite);

  tree.reset();
  EXPECT_EQ(script::ArgObject<Tree>(L, 1), nullptr);
  // Asks without naming a kind, so null here means that the object is gone and not that its type
  // failed to match.
  EXPECT_EQ(script::ArgScriptObject(L, 1), nullptr);
}

// Protected calls give Lua errors and exceptions back as a failure with
// the reason, and leave the stack as they found it.
TEST_F(BindingKitTest, ProtectedCallsCatchLuaErrorsAndExceptions) {
  // A marker below the calls: each failure must leave it as the sole value on the stack.
  lua_pushnumber(L, 7);
  std::string error = "stale";
  int made = 0;
  EXPECT_TRUE(script::RunProtected(L, [&](lua_State* s) {
    lua_newtable(s);
    made = lua_gettop(s);
  }, error));
  // In the caller's frame the new table would have been at index 2, above the 7.
  EXPECT_EQ(made, 1);  // a frame of its own
  // luaL_error puts a source position before its message when the caller is a Lua function. These
  // bodies are C++ code, so the reason is the bare text "raised".
  const std::pair<void (*)(lua_State*), const char*> failures[] = {
      {[](lua_State* s) { luaL_error(s, "raised"); }, "raised"},
      {[](lua_State* s) {
         lua_newtable(s);
         lua_error(s);
       },
       "(error object is a table value)"},
      {[](lua_State* s) {
         lua_pushnumber(s, 2.5);
         lua_error(s);
       },
       "2.5"},
      {[](lua_State*) { throw std::runtime_error("thrown"); }, "thrown"},
      {[](lua_State*) { throw 42; }, "unknown exception"},
  };
  for (const auto& [body, reason] : failures) {
    EXPECT_FALSE(script::RunProtected(L, body, error));
    EXPECT_EQ(error, reason);
    EXPECT_EQ(lua_gettop(L), 1);
  }
  EXPECT_EQ(lua_tonumber(L, 1), 7);
}

using ModuleFunctionsTest = ScriptTest;

TEST_F(ModuleFunctionsTest, DebugPrintAndItsFilter) {
  // Strings and numbers give a line; no argument, nil, a table and a boolean give none, and none
  // of them stops the chunk.
  Eval("QorDebug.print('plain') QorDebug.print(12.5) QorDebug.print() QorDebug.print(nil) "
       "QorDebug.print({}) QorDebug.print(true)");
  EXPECT_THAT(TakeLines(), ElementsAre("plain", "12.5"));

  // In Lua both 0 and the string 'false' are true values, so neither switches the filter off; the
  // boolean false does.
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

int ThrowBadAlloc(lua_State*) { throw std::bad_alloc(); }
// Leaves two values on the stack when it throws; the guard has to discard them for the script to
// see no results.
int PushThenThrow(lua_State* L) {
  script::PushNumber(L, 1);
  script::PushString(L, "partial");
  throw std::runtime_error("half done");
}
// An int is not a std::exception and has no what(), so the guard can report no more than "unknown
// exception".
int ThrowNothingKnown(lua_State*) { throw 7; }
int CallBack(lua_State* L) {
  lua_getglobal(L, "Inner");
  lua_call(L, 0, 1);
  return 1;
}

// An exception leaving a binding gives no values and a console line naming
// the binding; the script goes on. One nested in a Lua call back stops at
// the inner binding's guard.
TEST_F(ModuleFunctionsTest, ExceptionsStopAtTheBindingsBoundary) {
  const luaL_Reg functions[] = {{"badAlloc", ThrowBadAlloc},
                                {"partial", PushThenThrow},
                                {"unknown", ThrowNothingKnown},
                                {"callBack", CallBack},
                                {nullptr, nullptr}};
  manager->RegisterModule("Throwing", functions);
  // select('#', ...) counts results, which tells no value at all from a single nil.
  EXPECT_THAT(Eval("return select('#', Throwing.badAlloc()), select('#', Throwing.partial()), "
                   "select('#', Throwing.unknown()), 'went on'"),
              ElementsAre("0", "0", "0", "went on"));
  EXPECT_THAT(TakeLines(), ElementsAre("Error in Throwing.badAlloc - std::bad_alloc",
                                       "Error in Throwing.partial - half done",
                                       "Error in Throwing.unknown - unknown exception"));
  // The call goes from callBack through Inner to badAlloc. The exception ends at badAlloc, so
  // Inner still returns its text and the one console line names badAlloc, not callBack.
  EXPECT_THAT(Eval("function Inner() Throwing.badAlloc() return 'inner done' end return Throwing.callBack()"),
              ElementsAre("inner done"));
  EXPECT_THAT(TakeLines(), ElementsAre("Error in Throwing.badAlloc - std::bad_alloc"));
  EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ModuleFunctionsTest, ScriptTimesExtensionAndQuit) {
  TimeManager* timer = TimeManager::GetInstance();
  timer->SetElapsed(0.25f);
  EXPECT_THAT(Eval("return QorScript.getTimeElapsed(), QorScript.getActualTimeElapsed()"), ElementsAre("0.25", "0.25"));
  Eval("QorUtils.pauseTimer()");
  EXPECT_TRUE(timer->IsPaused());
  // Pausing zeroes the script time but leaves the actual time at the value that was set.
  EXPECT_THAT(Eval("return QorScript.getTimeElapsed(), QorScript.getActualTimeElapsed()"), ElementsAre("0", "0.25"));
  Eval("QorUtils.unpauseTimer()");
  EXPECT_FALSE(timer->IsPaused());

  EXPECT_THAT(Eval("return QorScript.getScriptExtension()"), ElementsAre(".o"));
  EXPECT_FALSE(g_QuitRequested);
  // quit() sets a flag and returns, so the rest of the chunk still runs.
  EXPECT_THAT(Eval("QorScript.quit() return 'goes on'"), ElementsAre("goes on"));
  EXPECT_TRUE(g_QuitRequested);
}

TEST_F(ModuleFunctionsTest, UtilsBatteryFpsVectorsAndXml) {
  // The fixture's TearDown does not reset these two globals, so the test saves them and puts them
  // back itself.
  const int32_t battery = g_BatteryPercent;
  const float fps = g_FramesPerSecond;
  g_BatteryPercent = -1;
  g_FramesPerSecond = 59.9f;
  // A battery value of -1 reaches the script unchanged, and 59.9 frames per second is cut to 59,
  // not rounded to 60.
  EXPECT_THAT(Eval("return QorUtils.getBatteryPower(), QorUtils.getFPS()"), ElementsAre("-1", "59"));
  g_BatteryPercent = 42;
  EXPECT_THAT(Eval("return QorUtils.getBatteryPower()"), ElementsAre("42"));
  g_BatteryPercent = battery;
  g_FramesPerSecond = fps;

  // The length of (3, 0, 4) is 5, giving 0.6, 0 and 0.8. A float 0.6 widened to Lua's double
  // differs slightly from the literal 0.6, hence the tolerance.
  EXPECT_THAT(Eval("local x, y, z = QorUtils.normalize(3, 0, 4) "
                   "return math.abs(x - 0.6) < 1e-6, y, math.abs(z - 0.8) < 1e-6"),
              ElementsAre("true", "0", "true"));
  // A zero vector has no direction; it comes back as zeros where dividing by its length would give
  // NaN. Missing arguments read as 0 and end the same way.
  EXPECT_THAT(Eval("return QorUtils.normalize(0, 0, 0)"), ElementsAre("0", "0", "0"));
  EXPECT_THAT(Eval("return QorUtils.normalize()"), ElementsAre("0", "0", "0"));

  // Four backslashes in the C++ literal become two in the Lua source and one in the path.
  EXPECT_THAT(Eval("return QorUtils.addXML('Assets\\\\Scripts\\\\Duplicate.xml'), QorUtils.addXML('missing.xml'), "
                   "QorUtils.addXML()"),
              ElementsAre("true", "false", "false"));
  // This device delivers zero bytes without end, so a loader that reads up to the end of the file
  // would not return.
  EXPECT_THAT(Eval("return QorUtils.addXML('/dev/zero')"), ElementsAre("false"));
}

}  // namespace
}  // namespace qortest
