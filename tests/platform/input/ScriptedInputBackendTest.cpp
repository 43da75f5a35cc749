/*
 * Drives ScriptedInputBackend without hardware: a parsed script or direct setters supply the
 * input, and the calls run in the order open, acquire, begin a frame, read. BeginFrame moves the
 * script on by one frame, and reads then show the state of that frame. Further tests switch on
 * failures and inspect the recorded vibrations.
 */
#include "platform/input/scripted/ScriptedInputBackend.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::input;

TEST(ScriptedInputBackendTest, PlaysTheScriptFrameByFrame) {
  ScriptedInputBackend backend(ParseInputScript(
      "1 key 17 1\n"
      "1 mouse x 4\n"
      "2 mouse x 2\n"
      "3 key 17 0\n"
      "3 pad1 button10 1\n"
      "3 pad1 ly 32767\n"
      "4 joy1 hat0 9000\n"));
  ASSERT_TRUE(backend.Open());
  ASSERT_TRUE(backend.AcquireKeyboard());
  ASSERT_TRUE(backend.AcquireMouse());
  EXPECT_EQ(backend.AttachedJoystickCount(), 2u);  // joy0 comes with joy1
  PadState pad;
  EXPECT_TRUE(backend.ReadPad(1, pad));            // named, so connected from the start
  EXPECT_FALSE(backend.ReadPad(0, pad));

  KeyboardState keys;
  MouseState mouse;
  struct Expect {
    uint8_t w;
    int32_t mouseX;
    uint16_t padButtons;
  };
  // Key 17 has no event at frame 2 but stays down until its release at frame 3. Mouse motion
  // belongs to its own frame, so it goes 4, 2, 0 instead of adding up.
  const Expect frames[] = {{kDownBit, 4, 0}, {kDownBit, 2, 0}, {0, 0, PAD_A}};
  for (const Expect& e : frames) {
    backend.BeginFrame();
    ASSERT_TRUE(backend.ReadKeyboard(keys));
    ASSERT_TRUE(backend.ReadMouse(mouse));
    ASSERT_TRUE(backend.ReadPad(1, pad));
    EXPECT_EQ(keys.keys[17], e.w) << "frame " << backend.Frame();
    EXPECT_EQ(mouse.x, e.mouseX) << "frame " << backend.Frame();
    EXPECT_EQ(pad.buttons, e.padButtons) << "frame " << backend.Frame();
  }
  EXPECT_EQ(pad.leftY, 32767);
  EXPECT_EQ(pad.packet, 1u);  // the state changed once, at frame 3

  backend.BeginFrame();
  JoystickState joystick;
  ASSERT_TRUE(backend.AcquireJoystick(1));
  ASSERT_TRUE(backend.ReadJoystick(1, joystick));
  EXPECT_EQ(joystick.hats[0], 9000u);
  EXPECT_EQ(joystick.hats[1], kHatCentred);
}

TEST(ScriptedInputBackendTest, FailuresOnRequest) {
  ScriptedInputBackend backend;
  backend.SetOpenFails(true);
  EXPECT_FALSE(backend.Open());
  // Acquiring needs an open backend, so the keyboard is refused although no keyboard failure was
  // asked for.
  EXPECT_FALSE(backend.AcquireKeyboard());
  backend.SetOpenFails(false);
  ASSERT_TRUE(backend.Open());
  backend.SetMouseFails(true);
  EXPECT_FALSE(backend.AcquireMouse());
  JoystickId broken = backend.AttachJoystick(true);
  EXPECT_FALSE(backend.AcquireJoystick(broken));
  EXPECT_FALSE(backend.AcquireJoystick(7));
  // The first flag is for acquiring, the second for reading: the keyboard is acquired and then
  // fails to read.
  backend.SetKeyboardFails(false, true);
  KeyboardState keys;
  EXPECT_TRUE(backend.AcquireKeyboard());
  EXPECT_FALSE(backend.ReadKeyboard(keys));
}

TEST(ScriptedInputBackendTest, RecordsEachChangeOfTheMotors) {
  ScriptedInputBackend backend;
  backend.SetPadConnected(0, true);
  ASSERT_TRUE(backend.Open());
  backend.SetPadVibration(0, {1, 2});
  backend.SetPadVibration(0, {1, 2});
  backend.SetPadVibration(0, {0, 0});
  backend.SetPadVibration(3, {5, 5});  // not connected
  EXPECT_EQ(backend.Vibrations(0), (std::vector<PadVibration>{{1, 2}, {0, 0}}));
  // All three calls for the connected pad count as sends, but the repeat of {1, 2} adds no entry
  // to the list.
  EXPECT_EQ(backend.VibrationSends(0), 3u);
  EXPECT_TRUE(backend.Vibrations(3).empty());
  EXPECT_EQ(backend.LastVibration(9), PadVibration{});
}

}  // namespace
