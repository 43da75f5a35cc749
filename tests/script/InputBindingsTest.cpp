// The input bindings of QorScript and QorUtils, on the scripted input backend
// with the player's action map.
#include "ScriptFixture.h"

#include "input/InputManager.h"
#include "input/InputMap.h"
#include "platform/input/KeyCodes.h"
#include "platform/input/scripted/ScriptedInputBackend.h"
#include "script/Bindings.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace qortest {
namespace {

namespace keys = platform::input;
using inputSystem::InputMap;

// Puts an input manager on a scripted backend beside the script host. Tests set keys or mouse on
// the backend, poll with InputFrame, then read the outcome through Eval. There is no player until
// a test calls MakePlayer, and map stays null until then.
class InputBindingsTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    auto owned = std::make_unique<platform::input::ScriptedInputBackend>();
    // Taken before the move below hands ownership to the manager; the pointer must not be used
    // once TearDown has deleted the manager.
    backend = owned.get();
    backend->SetPadConnected(0, true);
    input = inputSystem::InputManager::CreateInstance();
    input->SetBackend(std::move(owned));
    ASSERT_EQ(input->Init(), 0);
  }

  void TearDown() override {
    // Undoes SetUp in reverse, so the input manager goes while the script host is still up.
    inputSystem::InputManager::DeleteInstance();
    ScriptTest::TearDown();
  }

  // The Lua global Player: a Composite with an action map, as the player
  // bindings build it.
  void MakePlayer() {
    ComponentManager* components = ComponentManager::GetInstance();
    auto* player = static_cast<Composite*>(components->CreateComponent(CT_COMPOSITE, nullptr));
    inputSystem::InputMapArgList record(player, 0, input);
    map = static_cast<InputMap*>(input->CreateComponent(&record));
    ASSERT_NE(map, nullptr);
    // The bindings reach the map through the Player composite. Without this step they would answer
    // as if there were no player.
    player->AddComponent(map);
    // lua_setglobal pops the pushed component, which leaves the Lua stack as it was.
    script::PushComponent(L(), player);
    lua_setglobal(L(), "Player");
  }

  // Each poll moves the action states on: a key that just went down reads 1, one still down at the
  // next poll 2, one just released 3, and an idle one 0. Tests therefore depend on how many polls
  // lie between a key change and the query.
  void InputFrame() { input->Update(1.0f / 60.0f); }

  platform::input::ScriptedInputBackend* backend = nullptr;
  inputSystem::InputManager* input = nullptr;
  InputMap* map = nullptr;
};

TEST_F(InputBindingsTest, WithoutAPlayer) {
  struct Case {
    const char* call;
    std::vector<std::string> results;
  };
  const Case cases[] = {
      {"QorScript.getPausePress()", {"false"}},
      {"QorScript.getBeatUpdate()", {}},
      {"QorScript.getAttackUpdate()", {}},
      {"QorScript.getCursorUpdate()", {}},
      {"QorScript.getWindowsCursor()", {}},
      {"QorScript.setInputDefault(1)", {}},
      {"QorUtils.remapControl(0)", {"false"}},
      {"QorUtils.getConfirmKey()", {"false"}},
  };
  // Player is an ordinary Lua global that a script can set to anything, so missing, plain and
  // non-component values must all read as no player.
  for (const char* player : {"nil", "42", "{}", "QorScript"}) {
    Eval(std::string("Player = ") + player);
    // Eval gives the results as strings, so an empty list means the call returned no values, which
    // differs from returning false.
    for (const Case& c : cases) EXPECT_EQ(Eval(std::string("return ") + c.call), c.results) << player << ": " << c.call;
  }
}

// A player whose composite has no action map reads like no player.
TEST_F(InputBindingsTest, APlayerWithoutAnActionMap) {
  // The composite is a genuine component, so what is tested here is the missing map and not the
  // type of Player.
  auto* player = static_cast<Composite*>(ComponentManager::GetInstance()->CreateComponent(CT_COMPOSITE, nullptr));
  script::PushComponent(L(), player);
  lua_setglobal(L(), "Player");
  EXPECT_THAT(Eval("return QorScript.getPausePress()"), ElementsAre("false"));
  EXPECT_THAT(Eval("return QorScript.getBeatUpdate()"), IsEmpty());
  EXPECT_THAT(Eval("return QorUtils.getConfirmKey()"), ElementsAre("false"));
}

TEST_F(InputBindingsTest, ActionStates) {
  MakePlayer();
  // J is down in both polls and ends as 2, K only in the second and ends as 1, and L is released
  // in the second and ends as 3. The binding returns them in the order low, mid, high.
  backend->SetKey(keys::KEY_J, true);  // Low Beat
  backend->SetKey(keys::KEY_L, true);  // High Beat
  InputFrame();
  backend->SetKey(keys::KEY_K, true);  // Mid Beat
  backend->SetKey(keys::KEY_L, false);
  InputFrame();
  EXPECT_THAT(Eval("return QorScript.getBeatUpdate()"), ElementsAre("2", "1", "3"));
  EXPECT_THAT(Eval("return QorScript.getAttackUpdate()"), ElementsAre("2", "0"));
  backend->SetKey(keys::KEY_ESCAPE, true);
  InputFrame();
  EXPECT_THAT(Eval("return QorScript.getPausePress()"), ElementsAre("true"));
  InputFrame();
  EXPECT_THAT(Eval("return QorScript.getPausePress()"), ElementsAre("false"));  // held is no press
}

TEST_F(InputBindingsTest, PauseFromTheSecondPauseSlot) {
  MakePlayer();
  map->SetPadDefaults();  // Pause on the pad's Start; slot 20 stays Escape
  // The pad's Start is never pressed, so a true result can come only from the second slot.
  backend->SetKey(keys::KEY_ESCAPE, true);
  InputFrame();
  EXPECT_THAT(Eval("return QorScript.getPausePress()"), ElementsAre("true"));
}

TEST_F(InputBindingsTest, ConfirmKeyWithEnterHeldAndSpaceJustPressed) {
  MakePlayer();
  backend->SetKey(keys::KEY_ENTER, true);
  InputFrame();
  backend->SetKey(keys::KEY_SPACE, true);
  InputFrame();
  // Enter is at state 2 and Space at 1 here, and the fresh press wins over the held key. One poll
  // later both are held and the result is 2.
  EXPECT_THAT(Eval("return QorUtils.getConfirmKey()"), ElementsAre("1"));
  InputFrame();
  EXPECT_THAT(Eval("return QorUtils.getConfirmKey()"), ElementsAre("2"));
}

TEST_F(InputBindingsTest, CursorUpdate) {
  MakePlayer();
  backend->SetMouseButton(0, true);
  // Mouse counts are scaled by 0.05, so 30 gives 1.5 and -10 gives -0.5, with negative y pointing
  // up.
  backend->MoveMouse(30, -10);
  InputFrame();
  // 30 counts right are 1.5, above 1; 10 up are 0.5 up.
  EXPECT_THAT(Eval("return QorScript.getCursorUpdate()"), ElementsAre("1.5", "-0.5", "1", "0"));
  // The button is still down in this second poll, so its state goes from 1 to 2.
  InputFrame();
  // Without a window the cursor reads 0, 0.
  EXPECT_THAT(Eval("return QorScript.getWindowsCursor()"), ElementsAre("0", "0", "2", "0"));
}

TEST_F(InputBindingsTest, SetInputDefault) {
  MakePlayer();
  struct Case {
    const char* argument;
    InputMap::Binding up;
  };
  // Fractions are cut off, so 1.9 selects layout 1, and a string that is no number reads as 0.
  // Numbers other than 0 and 1 select the pad. The cases share one map, so each starts from the
  // layout the previous one left.
  const Case cases[] = {
      {"1", {inputSystem::INPUT_KEYBOARD, keys::KEY_I}},   {"0", {inputSystem::INPUT_KEYBOARD, keys::KEY_W}},
      {"2", {inputSystem::INPUT_PAD_0, 16}},               {"1.9", {inputSystem::INPUT_KEYBOARD, keys::KEY_I}},
      {"3", {inputSystem::INPUT_PAD_0, 16}},               {"4", {inputSystem::INPUT_PAD_0, 16}},
      {"-1", {inputSystem::INPUT_PAD_0, 16}},              {"'x'", {inputSystem::INPUT_KEYBOARD, keys::KEY_W}},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(Eval(std::string("return QorScript.setInputDefault(") + c.argument + ")"), IsEmpty());
    // Up has a different binding in each layout, so this one slot tells which was set.
    EXPECT_EQ(map->GetBinding(inputSystem::ACTION_UP), c.up) << c.argument;
  }
}

TEST_F(InputBindingsTest, RemapControl) {
  MakePlayer();
  EXPECT_THAT(Eval("return QorUtils.remapControl(8)"), ElementsAre("false"));  // nothing pressed yet
  backend->SetKey(keys::KEY_Q, true);
  InputFrame();
  // The slot is cut to 8, the use-spell action, and takes the key that went down in the latest
  // poll.
  EXPECT_THAT(Eval("return QorUtils.remapControl(8.7)"), ElementsAre("true"));
  const InputMap::Binding q{inputSystem::INPUT_KEYBOARD, keys::KEY_Q};
  EXPECT_EQ(map->GetBinding(inputSystem::ACTION_USE_SPELL), q);
}

// Slots outside 0 to 23 and values of the wrong kind change nothing.
TEST_F(InputBindingsTest, BadArgumentsChangeNothing) {
  MakePlayer();
  // Q is freshly pressed, so a valid slot would be bound; the refusals below come from the slot
  // alone.
  backend->SetKey(keys::KEY_Q, true);
  InputFrame();
  std::vector<InputMap::Binding> before;
  for (int32_t slot = 0; slot < InputMap::kActionCount; ++slot) before.push_back(map->GetBinding(slot));
  // -1 and 24 lie just outside the range. The huge values and 1/0, which is infinity in Lua, must
  // not turn into a valid slot when converted to an integer.
  for (const char* slot : {"-1", "24", "1e9", "-1e9", "1/0"}) {
    EXPECT_THAT(Eval(std::string("return QorUtils.remapControl(") + slot + ")"), ElementsAre("false")) << slot;
  }
  // Each call runs without a Lua error (which Eval would return as a result).
  for (const char* call : {"QorScript.getViewportDim({})", "QorScript.getCursorUpdate('x', {})",
                           "QorScript.getWindowsCursor(print)", "QorScript.getAttackUpdate(nil, 3)",
                           "QorScript.getBeatUpdate(true)", "QorScript.getPausePress({1})",
                           "QorScript.setInputDefault({})", "QorScript.setInputDefault(QorScript)",
                           "QorUtils.getConfirmKey('a')", "QorGfx.getResolution(1, 2)"}) {
    // The calls have no return in front, so their own results are dropped and anything Eval gives
    // back would be an error.
    EXPECT_THAT(Eval(call), IsEmpty()) << call;
  }
  // Read as slot 0, a value of the wrong kind binds nothing while nothing is pressed.
  InputFrame();
  // Q is still down but now counts as held, and remapping takes only a key that was just pressed.
  EXPECT_THAT(Eval("return QorUtils.remapControl({})"), ElementsAre("false"));
  EXPECT_THAT(Eval("return QorUtils.remapControl('x')"), ElementsAre("false"));
  // This also covers the setInputDefault calls above, which must leave the map with the bindings
  // it started with.
  for (int32_t slot = 0; slot < InputMap::kActionCount; ++slot) EXPECT_EQ(map->GetBinding(slot), before[slot]) << slot;
  EXPECT_THAT(TakeLines(), IsEmpty());
}

// No framework window in a unit test: no values.
TEST_F(InputBindingsTest, ViewportWithoutAWindow) {
  // Unlike getWindowsCursor, which gives 0, 0 without a window, these return nothing, so a script
  // assigning the results gets nil.
  EXPECT_THAT(Eval("return QorScript.getViewportDim()"), IsEmpty());
  EXPECT_THAT(Eval("return QorGfx.getResolution()"), IsEmpty());
}

}  // namespace
}  // namespace qortest
