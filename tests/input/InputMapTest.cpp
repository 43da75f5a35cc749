/*
 * Checks how an action map turns polled device state into digital queries, analog values, new
 * bindings and readable texts. A binding pairs a device number with a code on that device:
 * keyboard 0, mouse 1, pads from 2, joysticks from 6. Tests change the scripted backend, call
 * Frame() so the manager polls it, and then ask the map. Pressed and released are edges between
 * the last two polls, so a fresh press needs an earlier poll with the input at rest.
 */
#include "input/InputFixture.h"

#include "platform/input/KeyCodes.h"

#include <algorithm>
#include <climits>

namespace inputtest {
namespace {

using inputSystem::InputMap;
using Binding = InputMap::Binding;
namespace keys = platform::input;

class InputMapTest : public InputFixture {
 protected:
  void SetUp() override {
    // The base SetUp creates the component manager, which has to exist before Start builds the
    // map. The pad is connected inside the callback because one that is absent at Init is never
    // read.
    InputFixture::SetUp();
    Start([](ScriptedInputBackend& b) {
      b.SetPadConnected(0, true);
      b.AttachJoystick();
      b.AttachJoystick();
    });
  }

  bool Query(int32_t action, int32_t mode) { return map->QueryAction(action, mode); }
  float Value(int32_t action, bool allowAboveOne = false) { return map->GetActionValue(action, allowAboveOne); }
  // Gives a writable reference to the backend's own state; the map sees a change after the next
  // Frame().
  platform::input::PadState& Pad() { return *backend->Pad(0); }
  platform::input::JoystickState& Joystick(size_t n) { return *backend->Joystick(n); }
};

// ---- defaults

TEST_F(InputMapTest, LayoutsBindEverySlot) {
  // Layout B swaps the two letter groups of layout A: W S A D and I K J L trade places between
  // slots 0 to 3 and slots 8, 5, 4 and 6. Rows whose three columns agree must come through the
  // switches unchanged.
  struct Row {
    int32_t slot;
    Binding layoutA, layoutB, pad;
  };
  const Row rows[] = {
      {0, {0, keys::KEY_W}, {0, keys::KEY_I}, {2, 16}},     {1, {0, keys::KEY_S}, {0, keys::KEY_K}, {2, 17}},
      {2, {0, keys::KEY_A}, {0, keys::KEY_J}, {2, 18}},     {3, {0, keys::KEY_D}, {0, keys::KEY_L}, {2, 19}},
      {4, {0, keys::KEY_J}, {0, keys::KEY_A}, {2, 8}},      {5, {0, keys::KEY_K}, {0, keys::KEY_S}, {2, 10}},
      {6, {0, keys::KEY_L}, {0, keys::KEY_D}, {2, 9}},      {7, {0, 1}, {0, 1}, {2, 4}},
      {8, {0, keys::KEY_I}, {0, keys::KEY_W}, {2, 13}},     {9, {1, 4}, {1, 4}, {1, 4}},
      {12, {1, 7}, {1, 7}, {1, 7}},                         {13, {1, 0}, {1, 0}, {1, 0}},
      {14, {1, 1}, {1, 1}, {1, 1}},                         {15, {1, 8}, {1, 8}, {2, 20}},
      {16, {1, 9}, {1, 9}, {2, 21}},                        {17, {0, 2}, {0, 2}, {0, 2}},
      {18, {0, 28}, {0, 28}, {0, 28}},                      {19, {0, 57}, {0, 57}, {0, 57}},
      {20, {0, 1}, {0, 1}, {0, 1}},                         {23, {0, 25}, {0, 25}, {0, 25}},
  };
  // A pass goes through A, B, pad and back to A, and that last step sets up the first check of the
  // next row. Just the first row sees the bindings as construction left them.
  for (const Row& row : rows) {
    EXPECT_EQ(map->GetBinding(row.slot), row.layoutA) << "construction, slot " << row.slot;
    map->SetKeyboardDefaults(true);
    EXPECT_EQ(map->GetBinding(row.slot), row.layoutB) << "layout B, slot " << row.slot;
    map->SetPadDefaults();
    EXPECT_EQ(map->GetBinding(row.slot), row.pad) << "pad layout, slot " << row.slot;
    map->SetKeyboardDefaults(false);
    EXPECT_EQ(map->GetBinding(row.slot), row.layoutA) << "layout A, slot " << row.slot;
  }
}

// ---- digital tests

TEST_F(InputMapTest, AKeyIsPressedThenHeldThenReleased) {
  backend->SetKey(keys::KEY_W, true);
  Frame();
  EXPECT_TRUE(Query(inputSystem::ACTION_UP, inputSystem::QUERY_PRESSED));
  EXPECT_FALSE(Query(inputSystem::ACTION_UP, inputSystem::QUERY_HELD));
  Frame();
  EXPECT_TRUE(Query(inputSystem::ACTION_UP, inputSystem::QUERY_HELD));
  EXPECT_FALSE(Query(inputSystem::ACTION_UP, inputSystem::QUERY_PRESSED));
  backend->SetKey(keys::KEY_W, false);
  Frame();
  EXPECT_TRUE(Query(inputSystem::ACTION_UP, inputSystem::QUERY_RELEASED));
  Frame();
  EXPECT_TRUE(Query(inputSystem::ACTION_UP, 7));  // up at both polls
  EXPECT_FALSE(Query(inputSystem::ACTION_UP, inputSystem::QUERY_RELEASED));
}

// A pressed action outranks a held one, whatever the order of the slots.
TEST_F(InputMapTest, ActionStates) {
  const int32_t confirm[] = {inputSystem::ACTION_CONFIRM_1, inputSystem::ACTION_CONFIRM_2};
  // The strongest state among the listed slots wins, in the order pressed, held, released, up.
  auto state = [&] { return map->ActionState({confirm[0], confirm[1]}); };
  EXPECT_EQ(state(), inputSystem::ACTION_STATE_UP);
  backend->SetKey(keys::KEY_ENTER, true);
  Frame();
  EXPECT_EQ(state(), inputSystem::ACTION_STATE_PRESSED);
  Frame();
  EXPECT_EQ(state(), inputSystem::ACTION_STATE_HELD);
  backend->SetKey(keys::KEY_SPACE, true);
  Frame();
  EXPECT_EQ(state(), inputSystem::ACTION_STATE_PRESSED);  // 18 held, 19 just pressed
  backend->SetKey(keys::KEY_ENTER, false);
  Frame();
  EXPECT_EQ(state(), inputSystem::ACTION_STATE_HELD);  // 18 released, 19 held
  backend->SetKey(keys::KEY_SPACE, false);
  Frame();
  // Slot 18 has been up for two polls and 19 was just let go, so released has to outrank up.
  EXPECT_EQ(state(), inputSystem::ACTION_STATE_RELEASED);
}

TEST_F(InputMapTest, MouseMovementNeedsMoreThanThreeCounts) {
  // The value is the movement divided by 20 and capped at 1, with negative y meaning up. It
  // ignores the press threshold: 3 counts give 0.15 although the action does not count as pressed.
  struct Case {
    int32_t dx, dy, wheel;
    int32_t action;
    bool pressed;
    float value;
  };
  const Case cases[] = {
      {0, -3, 0, inputSystem::ACTION_CURSOR_UP, false, 0.15f},
      {0, -4, 0, inputSystem::ACTION_CURSOR_UP, true, 0.2f},
      {0, 4, 0, inputSystem::ACTION_CURSOR_DOWN, true, 0.2f},
      {-5, 0, 0, inputSystem::ACTION_CURSOR_LEFT, true, 0.25f},
      {10, 0, 0, inputSystem::ACTION_CURSOR_RIGHT, true, 0.5f},
      {0, 0, 120, inputSystem::ACTION_CURSOR_FORWARD, true, 1.0f},  // 6 before the cap
      {0, 0, -120, inputSystem::ACTION_CURSOR_BACK, true, 1.0f},
      {0, 4, 0, inputSystem::ACTION_CURSOR_UP, false, 0.0f},  // the other way
  };
  for (const Case& c : cases) {
    backend->MoveMouse(c.dx, c.dy, c.wheel);
    Frame();
    EXPECT_EQ(Query(c.action, inputSystem::QUERY_PRESSED), c.pressed) << c.dx << "," << c.dy << "," << c.wheel;
    EXPECT_FLOAT_EQ(Value(c.action), c.value) << c.dx << "," << c.dy << "," << c.wheel;
    // A moved mouse reports its counts for one poll. This empty poll puts the action back to up,
    // so that the next case can be a new press.
    Frame();  // still again
  }
  // With allowAboveOne the cap is lifted, and 120 / 20 comes through as 6.
  backend->MoveMouse(0, 0, 120);
  Frame();
  EXPECT_FLOAT_EQ(Value(inputSystem::ACTION_CURSOR_FORWARD, true), 6.0f);
}

TEST_F(InputMapTest, MouseButtons) {
  // Backend button 1 is mouse code 1, which the default layout gives to the right click. A button
  // has no partial value, so it reads as 1.
  backend->SetMouseButton(1, true);
  Frame();
  EXPECT_TRUE(Query(inputSystem::ACTION_RIGHT_CLICK, inputSystem::QUERY_PRESSED));
  EXPECT_FALSE(Query(inputSystem::ACTION_LEFT_CLICK, inputSystem::QUERY_PRESSED));
  EXPECT_EQ(Value(inputSystem::ACTION_RIGHT_CLICK), 1.0f);
}

TEST_F(InputMapTest, PadSticksTriggersAndButtons) {
  map->SetPadDefaults();
  // Stick values are the deflection divided by 32767. A deflection of 8000 is neither pressed nor
  // given a value, while 9000 is both. In the cross value case x is far out, so the small y of
  // 3277 keeps its value of about 0.1 but still does not count as pressed. Full down must be
  // capped, since 32768 / 32767 exceeds 1 by more than the tolerance.
  struct Case {
    const char* name;
    int16_t lx, ly;
    int32_t action;
    bool pressed;
    float value;
  };
  const Case cases[] = {
      {"full up", 0, 32767, inputSystem::ACTION_UP, true, 1.0f},
      {"8000 is below the threshold and the dead zone", 0, 8000, inputSystem::ACTION_UP, false, 0.0f},
      {"the cross value keeps a small deflection", 29490, 3277, inputSystem::ACTION_UP, false, 3277 / 32767.0f},
      {"full down", 0, -32768, inputSystem::ACTION_DOWN, true, 1.0f},
      {"left", -20000, 0, inputSystem::ACTION_LEFT, true, 20000 / 32767.0f},
      {"right", 9000, 0, inputSystem::ACTION_RIGHT, true, 9000 / 32767.0f},
  };
  for (const Case& c : cases) {
    // A poll with the pad at rest comes first, because PRESSED needs the action up at the poll
    // before.
    Pad() = {};
    Frame();
    Pad().leftX = c.lx;
    Pad().leftY = c.ly;
    Frame();
    EXPECT_EQ(Query(c.action, inputSystem::QUERY_PRESSED), c.pressed) << c.name;
    EXPECT_NEAR(Value(c.action), c.value, 1e-6f) << c.name;
  }
}

TEST_F(InputMapTest, PadButtonsAndTriggers) {
  map->SetPadDefaults();
  // The pad layout has a button in this slot, so the trigger needs a binding of its own.
  map->SetBinding(inputSystem::ACTION_LOW_BEAT, {inputSystem::INPUT_PAD_0, 14});  // left trigger
  Pad().buttons = platform::input::PAD_A | platform::input::PAD_START;
  // 64 is enough to count as pressed and 63 is not. The value drops out at the same point: 64 /
  // 255 is about 0.25, and 63 gives 0.
  Pad().leftTrigger = 64;
  Frame();
  EXPECT_TRUE(Query(inputSystem::ACTION_MID_BEAT, inputSystem::QUERY_PRESSED));
  EXPECT_TRUE(Query(inputSystem::ACTION_PAUSE, inputSystem::QUERY_PRESSED));
  EXPECT_FALSE(Query(inputSystem::ACTION_USE_SPELL, inputSystem::QUERY_PRESSED));
  EXPECT_TRUE(Query(inputSystem::ACTION_LOW_BEAT, inputSystem::QUERY_PRESSED));
  EXPECT_FLOAT_EQ(Value(inputSystem::ACTION_LOW_BEAT), 64 / 255.0f);
  Pad().leftTrigger = 63;
  Frame();
  EXPECT_TRUE(Query(inputSystem::ACTION_LOW_BEAT, inputSystem::QUERY_RELEASED));
  EXPECT_FLOAT_EQ(Value(inputSystem::ACTION_LOW_BEAT), 0.0f);  // below the dead zone, and no cross value
}

// Up-right counts for both neighbours; a centred hat (above 35999) for none.
TEST_F(InputMapTest, JoystickHats) {
  // Angles are hundredths of a degree, clockwise from up. The value is 1 minus the distance to the
  // direction divided by 9000, so 4500 gives 0.5 both up and right. A direction counts as pressed
  // up to 4500 away, that limit included. Distance to up has to wrap around: 31500 is 4500 away
  // from it, and 35999 is 1 away.
  struct Case {
    uint32_t angle;
    bool up, right, down, left;
    float upValue, rightValue;
  };
  const Case cases[] = {
      {4500, true, true, false, false, 0.5f, 0.5f},
      {0, true, false, false, false, 1.0f, 0.0f},
      {9000, false, true, false, false, 0.0f, 1.0f},
      {31500, true, false, false, true, 0.5f, 0.0f},
      {35999, true, false, false, false, 1.0f - 1 / 9000.0f, 0.0f},
      {36000, false, false, false, false, 0.0f, 0.0f},
      {platform::input::kHatCentred, false, false, false, false, 0.0f, 0.0f},
  };
  // The slots serve as plain direction numbers here: slot 1 gets the hat's right, although the
  // default layouts use it for down. Codes 48 to 51 are the first hat's up, right, down and left.
  for (int32_t direction = 0; direction < 4; ++direction) {
    map->SetBinding(direction, {inputSystem::INPUT_JOYSTICK_0, 48 + direction});
  }
  for (const Case& c : cases) {
    // Centring the hat for one poll makes the angle that follows a new press.
    Joystick(0).hats[0] = platform::input::kHatCentred;
    Frame();
    Joystick(0).hats[0] = c.angle;
    Frame();
    bool expected[4] = {c.up, c.right, c.down, c.left};
    for (int32_t direction = 0; direction < 4; ++direction) {
      EXPECT_EQ(Query(direction, inputSystem::QUERY_PRESSED), expected[direction])
          << c.angle << " direction " << direction;
    }
    EXPECT_NEAR(Value(0), c.upValue, 1e-6f) << c.angle;
    EXPECT_NEAR(Value(1), c.rightValue, 1e-6f) << c.angle;
  }
}

// Only the first joystick gives analog values.
TEST_F(InputMapTest, JoystickAxes) {
  map->SetBinding(0, {inputSystem::INPUT_JOYSTICK_0, 33});      // joystick 0, x positive
  map->SetBinding(1, {inputSystem::INPUT_JOYSTICK_0 + 1, 33});  // joystick 1, x positive
  map->SetBinding(2, {inputSystem::INPUT_JOYSTICK_0, 34});      // joystick 0, y negative
  // Axis values are divided by 1000, so 600 reads as 0.6. As with the mouse, the value does not
  // wait for the press threshold: 250 gives 0.25 without being pressed.
  Joystick(0).axes[0] = 600;
  Joystick(1).axes[0] = 600;
  Joystick(0).axes[1] = -250;
  Frame();
  EXPECT_TRUE(Query(0, inputSystem::QUERY_PRESSED));
  EXPECT_FLOAT_EQ(Value(0), 0.6f);
  EXPECT_TRUE(Query(1, inputSystem::QUERY_PRESSED));
  EXPECT_EQ(Value(1), 0.0f);
  EXPECT_FALSE(Query(2, inputSystem::QUERY_PRESSED));  // not beyond 250
  EXPECT_FLOAT_EQ(Value(2), 0.25f);
}

TEST_F(InputMapTest, UnusableDevicesAreFalseAndZero) {
  map->SetBinding(0, {inputSystem::INPUT_PAD_0 + 1, 10});       // pad 1: not connected
  map->SetBinding(1, {inputSystem::INPUT_JOYSTICK_0 + 2, 0});   // joystick 2: not attached
  map->SetBinding(2, {inputSystem::INPUT_JOYSTICK_0 + 9, 0});   // beyond the joysticks
  map->SetBinding(3, {-1, 0});
  map->SetBinding(4, {inputSystem::INPUT_KEYBOARD, 300});
  // Modes 0 to 3 must all answer false: a device that cannot be read gives no state at all, not
  // even a released one.
  for (int32_t action = 0; action < 5; ++action) {
    for (int32_t mode = 0; mode < 4; ++mode) EXPECT_FALSE(Query(action, mode)) << action << " mode " << mode;
    EXPECT_EQ(Value(action), 0.0f) << action;
  }
  // There are 24 slots, so 24 is the first index past the end. The extreme values catch a range
  // check that does arithmetic on the index before comparing it.
  for (int32_t action : {-1, 24, INT_MAX, INT_MIN}) {
    EXPECT_FALSE(Query(action, inputSystem::QUERY_PRESSED));
    EXPECT_EQ(Value(action), 0.0f);
  }
}

TEST_F(InputMapTest, WithoutItsManagerTheMapReadsNothing) {
  backend->SetKey(keys::KEY_W, true);
  Frame();
  // The map outlives its manager here and must report null from now on, not the old pointer. The
  // fixture's own pointer is cleared too, which TearDown allows because it deletes the manager
  // through the class.
  inputSystem::InputManager::DeleteInstance();
  manager = nullptr;
  EXPECT_EQ(map->GetInputManager(), nullptr);
  EXPECT_FALSE(Query(inputSystem::ACTION_UP, inputSystem::QUERY_PRESSED));
  EXPECT_FALSE(map->CaptureBinding(0));
}

// ---- rebinding

TEST_F(InputMapTest, CaptureBindsTheFirstPressedInput) {
  // The ended flag is what CaptureBinding returns: true once the capture is over, whether it bound
  // something or was cancelled. A caller that needs to know which has to compare the binding.
  struct Case {
    const char* name;
    void (*press)(ScriptedInputBackend&);
    bool ended;
    Binding bound;
  };
  const Case cases[] = {
      {"nothing pressed", [](ScriptedInputBackend&) {}, false, {0, keys::KEY_W}},
      {"space cancels", [](ScriptedInputBackend& b) { b.SetKey(keys::KEY_SPACE, true); }, true, {0, keys::KEY_W}},
      {"escape cancels", [](ScriptedInputBackend& b) { b.SetKey(keys::KEY_ESCAPE, true); }, true, {0, keys::KEY_W}},
      {"enter cancels", [](ScriptedInputBackend& b) { b.SetKey(keys::KEY_ENTER, true); }, true, {0, keys::KEY_W}},
      {"a key", [](ScriptedInputBackend& b) { b.SetKey(keys::KEY_UP, true); }, true, {0, keys::KEY_UP}},
      {"the keyboard first",
       [](ScriptedInputBackend& b) {
         // Both are pressed in the same poll, and the key wins although the button was set first,
         // so the keyboard has to be searched before the mouse.
         b.SetMouseButton(2, true);
         b.SetKey(keys::KEY_Q, true);
       },
       true, {0, keys::KEY_Q}},
      {"a mouse button", [](ScriptedInputBackend& b) { b.SetMouseButton(2, true); }, true, {1, 2}},
      {"mouse movement is never taken", [](ScriptedInputBackend& b) { b.MoveMouse(0, -50); }, false, {0, keys::KEY_W}},
      {"a pad button", [](ScriptedInputBackend& b) { b.Pad(0)->buttons = platform::input::PAD_Y; }, true, {2, 13}},
      {"a pad stick", [](ScriptedInputBackend& b) { b.Pad(0)->rightX = -30000; }, true, {2, 22}},
      {"a joystick hat", [](ScriptedInputBackend& b) { b.Joystick(1)->hats[1] = 18000; }, true, {7, 54}},
  };
  // The hat case shows how codes are built: joystick 1 is device 7, and the second hat pointing
  // down is 48 + 1 * 4 + 2 = 54.
  for (const Case& c : cases) {
    // Puts W back in slot 0, so that a case which binds nothing can be told from one that does.
    map->SetKeyboardDefaults(false);
    c.press(*backend);
    Frame();
    EXPECT_EQ(map->CaptureBinding(inputSystem::ACTION_UP), c.ended) << c.name;
    EXPECT_EQ(map->GetBinding(inputSystem::ACTION_UP), c.bound) << c.name;
    // Let go of everything.
    for (int code = 0; code < 256; ++code) backend->SetKey(static_cast<uint8_t>(code), false);
    for (uint32_t button = 0; button < 4; ++button) backend->SetMouseButton(button, false);
    *backend->Pad(0) = {};
    *backend->Joystick(1) = {};
    // The release has to be polled as well, or the same input in a later case would count as held
    // and not be captured.
    Frame();
  }
}

TEST_F(InputMapTest, CaptureOutsideTheSlotsChangesNothing) {
  // Q is newly pressed and no default binding uses it, so a write to a wrong slot would show up in
  // the loop below.
  backend->SetKey(keys::KEY_Q, true);
  Frame();
  // A slot out of range gives false, the same answer as a capture still waiting for input.
  for (int32_t action : {-1, 24, INT_MAX, INT_MIN}) EXPECT_FALSE(map->CaptureBinding(action)) << action;
  for (int32_t action = 0; action < InputMap::kActionCount; ++action) {
    EXPECT_NE(map->GetBinding(action), (Binding{0, keys::KEY_Q})) << action;
  }
}

// ---- texts

TEST_F(InputMapTest, DescribeBindings) {
  // Hat codes are split by four: 49 is hat 0 right, 52 is hat 1 up, 63 is hat 3 left. The text
  // counts hats from 1 and leaves the number out for the first. The pad or joystick number is not
  // shown, so pad 1 reads just like pad 0.
  map->SetBinding(2, {inputSystem::INPUT_PAD_0, 3});
  map->SetBinding(3, {inputSystem::INPUT_PAD_0 + 1, 15});
  map->SetBinding(4, {inputSystem::INPUT_JOYSTICK_0, 5});
  map->SetBinding(5, {inputSystem::INPUT_JOYSTICK_0, 49});
  map->SetBinding(6, {inputSystem::INPUT_JOYSTICK_0 + 3, 52});
  map->SetBinding(7, {inputSystem::INPUT_JOYSTICK_0, 63});
  struct Case {
    int32_t first, count;
    std::string text;
  };
  // The range is clipped to the slots that have a line, 0 to 19: {18, 10} gives two lines, and
  // {-3, 4} reaches from -3 to 0 and gives one. Slots 18 and 19 have no name, so their lines begin
  // with the colon. The INT_MAX and INT_MIN rows need a clip that does not overflow when first and
  // count are added.
  const Case cases[] = {
      {18, 10, ":  - ENTER \n:  - SPACE\n"},
      {0, 2, "Up:  - W \nDown:  - S \n"},
      {2, 6,
       "Left:  - BUTTON 3\nRight:  - RIGHT TRIGGER\nLow Beat:  - BUTTON 5\nMid Beat:  - HAT RIGHT\n"
       "High Beat:  - HAT 2 UP\nPause:  - HAT 4 LEFT\n"},
      {9, 1, "Cursor Up:  - MOVE UP\n"},
      {-3, 4, "Up:  - W \n"},
      {5, -1, ""},
      {20, 4, ""},
      {INT_MAX, INT_MAX, ""},
      {INT_MIN, INT_MIN, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(map->DescribeBindings(c.first, c.count), c.text) << c.first << "+" << c.count;
  std::string all = map->DescribeBindings(0, INT_MAX);
  // Slots 20 to 23 hold bindings but get no line, which leaves 20 of the 24.
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 20);
}

TEST_F(InputMapTest, DescribeRemapPrompt) {
  EXPECT_EQ(map->DescribeRemapPrompt(inputSystem::ACTION_USE_SPELL), "Use Spell: Press a key, esc to cancel");
  // A valid slot without a name still gets its prompt, starting at the colon; an index outside the
  // slots gives an empty text.
  EXPECT_EQ(map->DescribeRemapPrompt(19), ": Press a key, esc to cancel");
  EXPECT_EQ(map->DescribeRemapPrompt(24), "");
  EXPECT_EQ(map->DescribeRemapPrompt(-1), "");
}

}  // namespace
}  // namespace inputtest
