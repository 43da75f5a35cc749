/*
 * Feeds script text to ParseInputScript, which turns lines of frame, device, code and value into
 * InputEvents and bad lines into messages, so a script with mistakes still yields its good events.
 * The tests pin down the device and code names, the value limits, the exact wording of the errors
 * and the order of the events. LoadInputScript is checked for a file that isn't there.
 */
#include "platform/input/InputScript.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::input;

TEST(InputScriptTest, ReadsEveryKindOfLine) {
  struct Case {
    const char* line;
    InputTarget target;
    uint32_t device, code;
    int32_t value;
  };
  // The number in a device or button name ends up in device or code, so pad3 button13 gives 3 and
  // 13. Named inputs map to fixed codes (rt is 1, ly is 1), while the mouse axes and wheel leave
  // code at 0. Several rows sit on the highest or lowest value allowed. The last row mixes a tab,
  // extra spaces and a trailing comment.
  const Case cases[] = {
      {"1 key 17 1", InputTarget::Key, 0, 17, 1},
      {"2 mouse x -4", InputTarget::MouseX, 0, 0, -4},
      {"2 mouse y 5", InputTarget::MouseY, 0, 0, 5},
      {"3 mouse wheel 120", InputTarget::MouseWheel, 0, 0, 120},
      {"3 mouse button3 1", InputTarget::MouseButton, 0, 3, 1},
      {"4 pad3 button13 1", InputTarget::PadButton, 3, 13, 1},
      {"4 pad0 rt 255", InputTarget::PadTrigger, 0, 1, 255},
      {"4 pad1 ly -32768", InputTarget::PadStick, 1, 1, -32768},
      {"5 joy7 button31 0", InputTarget::JoyButton, 7, 31, 0},
      {"5 joy0 axis7 -1000", InputTarget::JoyAxis, 0, 7, -1000},
      {"6 joy2 hat3 -1", InputTarget::JoyHat, 2, 3, -1},
      {"  7\tjoy2   hat0 4500   # up-right", InputTarget::JoyHat, 2, 0, 4500},
  };
  for (const Case& c : cases) {
    InputScript script = ParseInputScript(c.line);
    ASSERT_EQ(script.events.size(), 1u) << c.line;
    EXPECT_TRUE(script.errors.empty()) << c.line;
    const InputEvent& e = script.events[0];
    EXPECT_EQ(e.target, c.target) << c.line;
    EXPECT_EQ(e.device, c.device) << c.line;
    EXPECT_EQ(e.code, c.code) << c.line;
    EXPECT_EQ(e.value, c.value) << c.line;
  }
}

TEST(InputScriptTest, BadLinesAreNamedAndSkipped) {
  struct Case {
    const char* line;
    const char* error;
  };
  // Several rows lie just past what the table above accepts: pad4 after pad3, joy8 after joy7,
  // button14 after button13, axis8 after axis7. Numbers must be whole and fit their range, so 1.5
  // and a frame of 99999999999 are refused, not cut down.
  const Case cases[] = {
      {"1 key 17", "input script line 1: expected FRAME DEVICE CODE VALUE; skipped"},
      {"1 key 17 1 2", "input script line 1: expected FRAME DEVICE CODE VALUE; skipped"},
      {"0 key 17 1", "input script line 1: frame must be a whole number from 1; skipped"},
      {"x key 17 1", "input script line 1: frame must be a whole number from 1; skipped"},
      {"99999999999 key 17 1", "input script line 1: frame must be a whole number from 1; skipped"},
      {"1 keyboard 17 1", "input script line 1: unknown device \"keyboard\"; skipped"},
      {"1 pad4 button0 1", "input script line 1: unknown device \"pad4\"; skipped"},
      {"1 joy8 button0 1", "input script line 1: unknown device \"joy8\"; skipped"},
      {"1 key 256 1", "input script line 1: unknown code \"256\" for key; skipped"},
      {"1 key -1 1", "input script line 1: unknown code \"-1\" for key; skipped"},
      {"1 pad0 button14 1", "input script line 1: unknown code \"button14\" for pad0; skipped"},
      {"1 joy0 axis8 1", "input script line 1: unknown code \"axis8\" for joy0; skipped"},
      {"1 mouse z 1", "input script line 1: unknown code \"z\" for mouse; skipped"},
      {"1 key 17 2", "input script line 1: value must be a whole number from 0 to 1; skipped"},
      {"1 key 17 1.5", "input script line 1: value must be a whole number from 0 to 1; skipped"},
      {"1 pad0 lt 256", "input script line 1: value must be a whole number from 0 to 255; skipped"},
      {"1 joy0 hat0 36000", "input script line 1: value must be a whole number from -1 to 35999; skipped"},
      {"1 joy0 axis0 -1001", "input script line 1: value must be a whole number from -1000 to 1000; skipped"},
  };
  for (const Case& c : cases) {
    InputScript script = ParseInputScript(c.line);
    EXPECT_TRUE(script.events.empty()) << c.line;
    ASSERT_EQ(script.errors.size(), 1u) << c.line;
    EXPECT_EQ(script.errors[0], c.error);
  }
}

TEST(InputScriptTest, CommentsBlankLinesAndOrder) {
  InputScript script = ParseInputScript(
      "# a walk\n"
      "\n"
      "5 key 17 0\r\n"
      "2 key 17 1\n"
      "bad\n"
      "5 key 30 1");
  ASSERT_EQ(script.events.size(), 3u);
  EXPECT_EQ(script.events[0].frame, 2u);
  EXPECT_EQ(script.events[1].code, 17u);  // frame 5, in file order
  EXPECT_EQ(script.events[2].code, 30u);
  ASSERT_EQ(script.errors.size(), 1u);
  EXPECT_EQ(script.errors[0], "input script line 5: expected FRAME DEVICE CODE VALUE; skipped");
}

TEST(InputScriptTest, AMissingFileIsReported) {
  InputScript script;
  std::string error;
  EXPECT_FALSE(LoadInputScript("no/such/input.txt", script, error));
  EXPECT_EQ(error, "input script \"no/such/input.txt\" cannot be read");
}

}  // namespace
