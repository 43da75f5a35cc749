#pragma once

#include "platform/input/InputStates.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::input {

// A joystick as the backend knows it; stable while the backend is open.
using JoystickId = int32_t;

// Where the input manager gets its device states. Two backends exist:
// sdl/SdlInputBackend (keyboard, mouse, joysticks and game controllers through
// SDL2) and scripted/ScriptedInputBackend (states fed by tests or by an input
// script). All calls come on the main thread.
//
// Reads fill the whole state or fail; a failed read leaves the state as it was.
class InputBackend {
 public:
  virtual ~InputBackend() = default;

  // False when no input can be had at all; nothing else is then called.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // Once per frame before the devices are read.
  virtual void BeginFrame() {}

  virtual bool AcquireKeyboard() = 0;
  virtual bool ReadKeyboard(KeyboardState& out) = 0;
  virtual void ReleaseKeyboard() = 0;

  // Movement accumulates from one read to the next.
  virtual bool AcquireMouse() = 0;
  virtual bool ReadMouse(MouseState& out) = 0;
  virtual void ReleaseMouse() = 0;

  // The joysticks attached now that are not game pads, in a stable order.
  virtual std::vector<JoystickId> EnumerateJoysticks() = 0;
  // Opens the joystick with its axes scaled to -1000..1000; false when any
  // step fails.
  virtual bool AcquireJoystick(JoystickId id) = 0;
  virtual bool ReadJoystick(JoystickId id, JoystickState& out) = 0;
  virtual void ReleaseJoystick(JoystickId id) = 0;

  // Pad user index 0..3; false while no pad is connected there.
  virtual bool ReadPad(uint32_t index, PadState& out) = 0;
  virtual void SetPadVibration(uint32_t index, const PadVibration& vibration) = 0;
};

// The backend the game uses: SDL2.
std::unique_ptr<InputBackend> MakeSdlInputBackend();

}  // namespace platform::input
