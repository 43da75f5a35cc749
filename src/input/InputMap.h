#pragma once

#include "Components/Component.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

namespace inputSystem {

class InputManager;
class XInputDevice;
class JoyDevice;

// The record of an action map: owner, id, then the input manager it reads.
class InputMapArgList : public ArgList {
 public:
  InputMapArgList() = default;
  InputMapArgList(Composite* owner, uint32_t id, InputManager* manager) : ArgList(owner, id), inputManager(manager) {}
  ComponentType GetType() const override { return CT_INPUTMAP; }

  InputManager* inputManager = nullptr;
};

// Action slots, as the bindings ask for them; 18 and 19 are the confirm keys.
enum InputAction : int32_t {
  ACTION_UP = 0,
  ACTION_DOWN = 1,
  ACTION_LEFT = 2,
  ACTION_RIGHT = 3,
  ACTION_LOW_BEAT = 4,
  ACTION_MID_BEAT = 5,
  ACTION_HIGH_BEAT = 6,
  ACTION_PAUSE = 7,
  ACTION_USE_SPELL = 8,
  ACTION_CURSOR_UP = 9,
  ACTION_CURSOR_DOWN = 10,
  ACTION_CURSOR_LEFT = 11,
  ACTION_CURSOR_RIGHT = 12,
  ACTION_LEFT_CLICK = 13,
  ACTION_RIGHT_CLICK = 14,
  ACTION_CURSOR_FORWARD = 15,
  ACTION_CURSOR_BACK = 16,
  ACTION_CAMERA_TOGGLE = 17,
  ACTION_CONFIRM_1 = 18,
  ACTION_CONFIRM_2 = 19,
  ACTION_PAUSE_2 = 20,
};

// Device types of a binding: pads 0..3 are 2..5, joysticks 0..7 are 6..13.
enum InputDeviceType : int32_t {
  INPUT_KEYBOARD = 0,
  INPUT_MOUSE = 1,
  INPUT_PAD_0 = 2,
  INPUT_JOYSTICK_0 = 6,
  INPUT_DEVICE_END = 14,
};

// What QueryAction asks; any other mode asks for up at both polls.
enum InputQueryMode : int32_t { QUERY_PRESSED = 0, QUERY_HELD = 1, QUERY_RELEASED = 2 };

// The action state codes scripts get.
enum ActionStateCode : int32_t {
  ACTION_STATE_UP = 0,
  ACTION_STATE_PRESSED = 1,
  ACTION_STATE_HELD = 2,
  ACTION_STATE_RELEASED = 3,
};

// The action map (component type 6): binds each of 24 action slots to one
// input, a device type and a code on that device, and turns the input
// manager's last two polls into pressed, held and released, and into analog
// values 0..1.
//
// Device types: 0 keyboard (key codes 0..255); 1 mouse (0..3 buttons, 4 move
// up, 5 down, 6 left, 7 right, 8 wheel up, 9 wheel down); 2..5 pads 0..3
// (0..13 buttons, 14 and 15 triggers, 16..19 left stick up, down, left,
// right, 20..23 the right stick's); 6..13 joysticks 0..7 (0..31 buttons,
// 32..47 axes, two per axis, negative then positive, 48..63 hats, four per
// hat: up, right, down, left).
class InputMap : public Component {
 public:
  static constexpr int32_t kActionCount = 24;
  // Thresholds: joystick axis (of -1000..1000), thumb stick, trigger, mouse
  // counts per poll; and the analog dead zone.
  static constexpr int32_t kJoystickAxisThreshold = 250;
  static constexpr int32_t kThumbThreshold = 8191;
  static constexpr int32_t kTriggerThreshold = 63;
  static constexpr int32_t kMouseThreshold = 3;
  static constexpr float kDeadZone = 0.25f;

  struct Binding {
    int32_t deviceType = 0;
    int32_t code = 0;
    bool operator==(const Binding&) const = default;
  };

  InputMap(Composite* owner, uint32_t id);

  // Takes the input manager from an InputMapArgList; 50 for another record.
  int Init(const ArgList* record) override;
  ComponentType GetType() const override { return CT_INPUTMAP; }
  void Update(float) override {}
  void OnBeat(float) override {}

  // Mode 0 pressed (up at the previous poll, down now), 1 held, 2 released;
  // any other mode: up at both polls. False for an action outside 0..23 and
  // for an input whose device can't be used.
  bool QueryAction(int32_t action, int32_t mode);
  // 1 when one of the actions was just pressed, else 2 when one is held,
  // else 3 when one was just released, else 0 (asked in that order, each
  // mode over the actions in the order given).
  int32_t ActionState(std::initializer_list<int32_t> actions);
  // The input's value in 0..1 now (above 1 only when allowed); 0 when the
  // device can't be used.
  float GetActionValue(int32_t action, bool allowAboveOne);
  // One step of rebinding: binds the action to the first input pressed this
  // frame. True when the capture ended (bound, or Escape, Enter or Space
  // pressed, which leave the binding); false while nothing was pressed, and
  // for an action outside 0..23, which changes nothing.
  bool CaptureBinding(int32_t action);

  // Layout A (false) or B (true), and the pad layout.
  void SetKeyboardDefaults(bool layoutB);
  void SetPadDefaults();

  // "name:  - input\n" for each action from first up to, not including,
  // first + count and at most slot 20.
  std::string DescribeBindings(int32_t first, int32_t count) const;
  // "<name>: Press a key, esc to cancel"; "" for an action outside 0..23.
  std::string DescribeRemapPrompt(int32_t action) const;

  // The binding of a slot; a binding of device type -1 for a slot outside 0..23.
  Binding GetBinding(int32_t action) const;
  void SetBinding(int32_t action, Binding binding);
  InputManager* GetInputManager() const;

 private:
  // Whether the input is down at the previous (or current) poll; nullopt when
  // its device can't be used.
  std::optional<bool> IsDown(const Binding& binding, bool previous);
  std::optional<float> Value(const Binding& binding);
  const XInputDevice* SelectPad(uint32_t index);
  const JoyDevice* SelectJoystick(uint32_t index);
  std::optional<Binding> FirstPressed();
  bool Pressed(const Binding& binding);
  static std::string InputName(const Binding& binding);

  InputManager* m_inputManager = nullptr;
  std::array<int32_t, kActionCount> m_deviceTypes{};
  std::array<int32_t, kActionCount> m_codes{};
  uint32_t m_selectedJoystick = 0;
  uint32_t m_selectedPad = 0;
};

}  // namespace inputSystem
