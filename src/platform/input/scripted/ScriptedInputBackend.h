#pragma once

#include "platform/input/InputBackend.h"
#include "platform/input/InputScript.h"

#include <array>
#include <cstddef>
#include <vector>

namespace platform::input {

// Device states set by hand or played from an input script, frame by frame.
// The fixture of the tests above the platform layer, and the game's input
// under "-inputscript". Pads are connected and joysticks attached by the
// calls below (or by the script) before the input manager starts; failures
// of any step can be asked for. The motor speeds sent are recorded per pad.
class ScriptedInputBackend : public InputBackend {
 public:
  ScriptedInputBackend() = default;
  // Plugs in every pad and joystick the script names.
  explicit ScriptedInputBackend(InputScript script);

  // ---- devices and failures
  void SetOpenFails(bool fails) { m_openFails = fails; }
  void SetKeyboardFails(bool acquireFails, bool readFails = false);
  void SetMouseFails(bool acquireFails, bool readFails = false);
  // A new attached joystick; its id is its number, from 0.
  JoystickId AttachJoystick(bool acquireFails = false);
  size_t AttachedJoystickCount() const { return m_joysticks.size(); }
  void SetPadConnected(uint32_t index, bool connected);

  // ---- states (they hold until changed)
  void SetKey(uint8_t code, bool down);
  // Movement for the next mouse read only.
  void MoveMouse(int32_t dx, int32_t dy, int32_t wheel = 0);
  void SetMouseButton(uint32_t button, bool down);
  // Null for a joystick or pad that doesn't exist.
  JoystickState* Joystick(size_t number);
  PadState* Pad(uint32_t index);

  // ---- the script's clock: frame 1 is the first BeginFrame
  uint32_t Frame() const { return m_frame; }

  // ---- what the game did
  bool IsOpen() const { return m_open; }
  bool IsJoystickAcquired(size_t number) const;
  // The motor speeds sent to a pad, each change once; and how many sends there were.
  const std::vector<PadVibration>& Vibrations(uint32_t index) const;
  size_t VibrationSends(uint32_t index) const;
  PadVibration LastVibration(uint32_t index) const;

  // ---- InputBackend
  bool Open() override;
  void Close() override;
  void BeginFrame() override;
  bool AcquireKeyboard() override;
  bool ReadKeyboard(KeyboardState& out) override;
  void ReleaseKeyboard() override { m_keyboard.acquired = false; }
  bool AcquireMouse() override;
  bool ReadMouse(MouseState& out) override;
  void ReleaseMouse() override { m_mouse.acquired = false; }
  std::vector<JoystickId> EnumerateJoysticks() override;
  bool AcquireJoystick(JoystickId id) override;
  bool ReadJoystick(JoystickId id, JoystickState& out) override;
  void ReleaseJoystick(JoystickId id) override;
  bool ReadPad(uint32_t index, PadState& out) override;
  void SetPadVibration(uint32_t index, const PadVibration& vibration) override;

 private:
  struct Access {
    bool acquireFails = false;
    bool readFails = false;
    bool acquired = false;
  };
  struct AttachedJoystick {
    Access access;
    JoystickState state;
  };
  struct ConnectedPad {
    bool connected = false;
    PadState state;
    PadState lastRead;
    std::vector<PadVibration> vibrations;
    size_t vibrationSends = 0;
  };

  bool Acquire(Access& access) const;
  bool Readable(const Access& access) const { return m_open && access.acquired && !access.readFails; }
  void Apply(const InputEvent& event);

  bool m_open = false;
  bool m_openFails = false;
  Access m_keyboard;
  KeyboardState m_keys;
  Access m_mouse;
  MouseState m_mouseState;
  std::vector<AttachedJoystick> m_joysticks;
  std::array<ConnectedPad, kMaxPads> m_pads{};
  InputScript m_script;
  size_t m_nextEvent = 0;
  uint32_t m_frame = 0;
};

}  // namespace platform::input
