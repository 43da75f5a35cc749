#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::input {

// What one input-script line changes.
enum class InputTarget : int32_t {
  Key,          // code: key code 0..255; value 0 up, 1 down
  MouseX,       // value: movement in counts during that frame
  MouseY,
  MouseWheel,   // value: wheel movement (120 per notch) during that frame
  MouseButton,  // code 0..3; value 0 or 1
  PadButton,    // code 0..13 in the action map's order (D-pad up, down, left, right, Start, Back,
                // left thumb, right thumb, left shoulder, right shoulder, A, B, X, Y); value 0 or 1
  PadTrigger,   // code 0 left, 1 right; value 0..255
  PadStick,     // code 0 left x, 1 left y, 2 right x, 3 right y; value -32768..32767, y up
  JoyButton,    // code 0..31; value 0 or 1
  JoyAxis,      // code 0..7 (x, y, z, rx, ry, rz, slider 1, slider 2); value -1000..1000
  JoyHat,       // code 0..3; value 0..35999 hundredths of a degree, -1 centred
};

struct InputEvent {
  uint32_t frame = 0;   // 1 is the first frame the input manager polls
  InputTarget target = InputTarget::Key;
  uint32_t device = 0;  // pad 0..3 or joystick 0..7
  uint32_t code = 0;
  int32_t value = 0;
};

// A timeline of input, one event per line:
//
//     FRAME DEVICE CODE VALUE
//
// DEVICE is "key", "mouse", "pad0".."pad3" or "joy0".."joy7". CODE is a key
// code for "key"; "x", "y", "wheel" or "button0".."button3" for the mouse;
// "button0".."button13", "lt", "rt", "lx", "ly", "rx" or "ry" for a pad;
// "button0".."button31", "axis0".."axis7" or "hat0".."hat3" for a joystick.
// '#' starts a comment; blank lines are skipped. A state holds until a later
// line changes it; mouse movement counts for its frame only. Every pad and
// joystick that a line names is plugged in from the start.
struct InputScript {
  std::vector<InputEvent> events;  // in frame order; lines of one frame in file order
  std::vector<std::string> errors;  // one per bad line: "input script line N: reason"
};

InputScript ParseInputScript(std::string_view text);

// Reads and parses a file; false (with the reason in error) when it can't be read.
bool LoadInputScript(const std::string& path, InputScript& out, std::string& error);

}  // namespace platform::input
