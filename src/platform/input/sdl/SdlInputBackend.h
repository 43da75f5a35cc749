#pragma once

#include "platform/input/InputBackend.h"

#include <SDL.h>

#include <array>
#include <map>

namespace platform::input {

// Keyboard, mouse, joysticks and game controllers through SDL2.
//
// The keyboard is SDL's key state under the old key codes; the mouse is the
// motion and wheel of the window's events since the last read with SDL's
// button state. A device that SDL can open as a game controller is a pad:
// up to four of them, taken when the backend opens, in device order; pads
// attached later are not seen. Every other joystick is offered as one.
// Joystick input counts while the window is in the background.
class SdlInputBackend : public InputBackend {
 public:
  // How long one vibration command lasts unless renewed; the input manager
  // renews it every frame, so a game that stops updating stops the motors.
  static constexpr uint32_t kVibrationHoldMs = 500;

  SdlInputBackend() = default;
  ~SdlInputBackend() override;

  bool Open() override;
  void Close() override;
  void BeginFrame() override;

  bool AcquireKeyboard() override;
  bool ReadKeyboard(KeyboardState& out) override;
  void ReleaseKeyboard() override { m_keyboardAcquired = false; }

  bool AcquireMouse() override;
  bool ReadMouse(MouseState& out) override;
  void ReleaseMouse() override;

  std::vector<JoystickId> EnumerateJoysticks() override;
  bool AcquireJoystick(JoystickId id) override;
  bool ReadJoystick(JoystickId id, JoystickState& out) override;
  void ReleaseJoystick(JoystickId id) override;

  bool ReadPad(uint32_t index, PadState& out) override;
  void SetPadVibration(uint32_t index, const PadVibration& vibration) override;

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    PadState last;
  };

  void OpenPads();
  void OnEvent(const SDL_Event& event);

  bool m_open = false;
  bool m_keyboardAcquired = false;
  bool m_mouseAcquired = false;
  int m_listener = 0;
  MouseState m_motion;  // movement since the last read
  std::array<Pad, kMaxPads> m_pads{};
  std::map<JoystickId, SDL_Joystick*> m_joysticks;
};

}  // namespace platform::input
