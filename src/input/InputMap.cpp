/*
 * Turns bindings, each a device type and a code, into answers about the input manager's last two
 * polls. For a question about an action, its slot gives the binding, IsDown or Value picks the
 * device by type and checks the code, and small helpers turn the raw state into down or up, or
 * into a number. An empty optional marks an input that can't be read, which the public calls turn
 * into false or 0. Rebinding runs the same press test over the inputs of the devices until one
 * answers, then writes that input to the slot.
 */
#include "input/InputMap.h"

#include "input/InputManager.h"
#include "input/InputNames.h"
#include "platform/input/KeyCodes.h"

#include <algorithm>
#include <cstdlib>

namespace inputSystem {
namespace {

namespace keys = platform::input;
using Binding = InputMap::Binding;

// The First constants open a group of codes and the End constants lie one past its last code, as
// InRange expects. Codes below a device's first group are its buttons and index the button data
// directly.
constexpr int32_t kMouseMoveFirst = 4;
constexpr int32_t kMouseCodeEnd = 10;
constexpr int32_t kPadAnalogFirst = 14;
constexpr int32_t kPadCodeEnd = 24;
constexpr int32_t kJoyAxisFirst = 32;
constexpr int32_t kJoyHatFirst = 48;
constexpr int32_t kJoyCodeEnd = 64;
constexpr int32_t kJoyNamedEnd = 52;  // the name table covers the axes and the first hat
constexpr uint32_t kLastHatAngle = 35999;  // anything above is a centred hat

constexpr Binding Key(int32_t code) { return {INPUT_KEYBOARD, code}; }
constexpr Binding Mouse(int32_t code) { return {INPUT_MOUSE, code}; }
constexpr Binding Pad0(int32_t code) { return {INPUT_PAD_0, code}; }

// Slots 9 to 23, the same in both keyboard layouts.
constexpr Binding kSharedSlots[] = {
    Mouse(4), Mouse(5), Mouse(6), Mouse(7), Mouse(0), Mouse(1), Mouse(8), Mouse(9),
    Key(keys::KEY_1), Key(keys::KEY_ENTER), Key(keys::KEY_SPACE), Key(keys::KEY_ESCAPE),
    Key(keys::KEY_I), Key(keys::KEY_O), Key(keys::KEY_P),
};

// Slots 0 to 8 only; SetKeyboardDefaults appends kSharedSlots for the rest.
constexpr Binding kLayoutA[] = {
    Key(keys::KEY_W), Key(keys::KEY_S), Key(keys::KEY_A), Key(keys::KEY_D), Key(keys::KEY_J),
    Key(keys::KEY_K), Key(keys::KEY_L), Key(keys::KEY_ESCAPE), Key(keys::KEY_I),
};

// SetKeyboardDefaults counts by kLayoutA for both layouts, so this table must keep the same number
// of entries.
constexpr Binding kLayoutB[] = {
    Key(keys::KEY_I), Key(keys::KEY_K), Key(keys::KEY_J), Key(keys::KEY_L), Key(keys::KEY_A),
    Key(keys::KEY_S), Key(keys::KEY_D), Key(keys::KEY_ESCAPE), Key(keys::KEY_W),
};

// A full table of 24 slots, so nothing is taken from kSharedSlots. It mixes devices: slots 0 to 3
// are the left stick of pad 0 and 15 and 16 its right stick up and down, while 9 to 14 stay on the
// mouse and 17 to 23 on the keyboard.
constexpr Binding kPadLayout[] = {
    Pad0(16), Pad0(17), Pad0(18), Pad0(19), Pad0(8), Pad0(10), Pad0(9), Pad0(4), Pad0(13),
    Mouse(4), Mouse(5), Mouse(6), Mouse(7), Mouse(0), Mouse(1), Pad0(20), Pad0(21),
    Key(keys::KEY_1), Key(keys::KEY_ENTER), Key(keys::KEY_SPACE), Key(keys::KEY_ESCAPE),
    Key(keys::KEY_I), Key(keys::KEY_O), Key(keys::KEY_P),
};
// The tables are filled by position, so 9 + 15 entries must give exactly the 24 slots; an entry
// added or dropped would shift the later actions.
static_assert(std::size(kLayoutA) + std::size(kSharedSlots) == InputMap::kActionCount);
static_assert(std::size(kPadLayout) == InputMap::kActionCount);

bool InRange(int32_t value, int32_t first, int32_t end) { return value >= first && value < end; }
bool ValidAction(int32_t action) { return InRange(action, 0, InputMap::kActionCount); }
bool Down(uint8_t button) { return (button & platform::input::kDownBit) != 0; }

// Negative y is up and negative x is left. The comparison is strict: with the threshold of 3, a
// poll with y = -3 is no movement and y = -4 is up.
bool MouseMoved(const platform::input::MouseState& s, int32_t move) {
  constexpr int32_t t = InputMap::kMouseThreshold;
  switch (move) {
    case 0: return s.y < -t;
    case 1: return s.y > t;
    case 2: return s.x < -t;
    case 3: return s.x > t;
    case 4: return s.wheel > t;
    default: return s.wheel < -t;
  }
}

// Twenty counts in one poll make 1.0, so x = -10 gives 0.5 for left and -0.5 for right. Neither
// the sign nor the upper end is limited here; GetActionValue does that. There is no dead zone, so
// a single count gives 0.05 although MouseMoved ignores it.
float MouseMoveValue(const platform::input::MouseState& s, int32_t move) {
  switch (move) {
    case 0: return -s.y / 20.0f;
    case 1: return s.y / 20.0f;
    case 2: return -s.x / 20.0f;
    case 3: return s.x / 20.0f;
    case 4: return s.wheel / 20.0f;
    default: return -s.wheel / 20.0f;
  }
}

// A stick direction: the axis it reads, the sign, and the other axis of the stick.
struct StickDirection {
  // The raw reading; multiplied by sign it is positive when the stick points in the wanted
  // direction.
  int16_t axis;
  float sign;
  int16_t cross;
};

// Takes analog indexes 2 to 9, that is pad codes 16 to 23 less 14. Code 21 is index 7: from 6 up
// it is the right stick, and (7 - 2) % 4 = 1 is down, so it reads rightY with sign -1.
StickDirection PadStick(const platform::input::PadState& s, int32_t analog) {
  bool right = analog >= 6;
  int16_t x = right ? s.rightX : s.leftX;
  int16_t y = right ? s.rightY : s.leftY;
  switch ((analog - 2) % 4) {
    case 0: return {y, 1.0f, x};    // up
    case 1: return {y, -1.0f, x};   // down
    case 2: return {x, -1.0f, y};   // left
    default: return {x, 1.0f, y};   // right
  }
}

bool PadAnalogDown(const platform::input::PadState& s, int32_t analog) {
  if (analog < 2) return (analog == 0 ? s.leftTrigger : s.rightTrigger) > InputMap::kTriggerThreshold;
  StickDirection d = PadStick(s, analog);
  // The float sign makes the product a float, so negating the lowest 16-bit value, -32768, can't
  // overflow.
  return d.sign * d.axis > InputMap::kThumbThreshold;
}

float PadAnalogValue(const platform::input::PadState& s, int32_t analog) {
  if (analog < 2) {
    float value = (analog == 0 ? s.leftTrigger : s.rightTrigger) / 255.0f;
    // This agrees with the trigger threshold of 63: 63 / 255 is 0.247 and gives 0, 64 / 255 is
    // 0.251 and passes.
    return value >= InputMap::kDeadZone ? value : 0.0f;
  }
  StickDirection d = PadStick(s, analog);
  float value = d.sign * d.axis / 32767.0f;
  float cross = d.cross / 32767.0f;
  // The dead zone belongs to the stick, not to one axis: once the other axis is out of it, small
  // values pass too, which keeps slanted directions smooth. With leftY at 3000 and leftX at 20000,
  // up gives 0.09 instead of 0. The value can then be negative, which GetActionValue raises to 0.
  return value >= InputMap::kDeadZone || std::abs(cross) >= InputMap::kDeadZone ? value : 0.0f;
}

constexpr uint32_t kHatDirections[4] = {0, 9000, 18000, 27000};  // up, right, down, left

// Bounds inclusive, so the diagonals count for both neighbours; a centred
// hat matches nothing.
bool HatPoints(uint32_t angle, int32_t direction) {
  if (angle > kLastHatAngle) return false;
  // Up is the one direction whose range wraps past 0, so it needs two half ranges joined by "or".
  // An angle of 4500 matches both here and the range of right, 4500 to 13500.
  if (direction == 0) return angle >= 31500 || angle <= 4500;
  uint32_t centre = kHatDirections[direction];
  return angle >= centre - 4500 && angle <= centre + 4500;
}

// Falls linearly from 1 at the exact direction to 0 at 90 degrees away, in hundredths of a degree.
// A centred hat keeps the starting distance of 9000 and so gives 0.
float HatValue(uint32_t angle, int32_t direction) {
  int64_t distance = 9000;
  if (angle <= kLastHatAngle) {
    // The signed 64-bit type lets the difference go below zero before abs; in unsigned arithmetic
    // it would wrap.
    distance = std::abs(static_cast<int64_t>(angle) - kHatDirections[direction]);
    // Takes the shorter way round the circle: for up and an angle of 31500 the distance 31500
    // becomes 4500, and the value is 0.5.
    if (distance > 18000) distance = 36000 - distance;
    distance = std::min<int64_t>(distance, 9000);
  }
  float value = 1.0f - static_cast<float>(distance) / 9000.0f;
  return value >= InputMap::kDeadZone ? value : 0.0f;
}

// Expects a code from 32 to 63, which the callers check first. Two codes share an axis and four
// share a hat: 35 gives c = 3, the positive side of axis 1, and 53 gives h = 5, right on hat 1.
bool JoyAxisOrHatDown(const platform::input::JoystickState& s, int32_t code) {
  int32_t c = code - kJoyAxisFirst;
  if (code < kJoyHatFirst) {
    int32_t value = s.axes[c / 2];
    return c % 2 == 0 ? value < -InputMap::kJoystickAxisThreshold : value > InputMap::kJoystickAxisThreshold;
  }
  int32_t h = code - kJoyHatFirst;
  return HatPoints(s.hats[h / 4], h % 4);
}

float JoyAxisOrHatValue(const platform::input::JoystickState& s, int32_t code) {
  int32_t c = code - kJoyAxisFirst;
  if (code < kJoyHatFirst) {
    // Axes run from -1000 to 1000. No dead zone applies, so 100 gives 0.1 although
    // JoyAxisOrHatDown needs more than 250.
    float value = s.axes[c / 2] / 1000.0f;
    return c % 2 == 0 ? -value : value;
  }
  int32_t h = code - kJoyHatFirst;
  return HatValue(s.hats[h / 4], h % 4);
}

const char* const kHatDirectionNames[4] = {"UP", "RIGHT", "DOWN", "LEFT"};

}  // namespace

// A new map starts on keyboard layout A, but it answers false and 0 until Init has given it a
// manager.
InputMap::InputMap(Composite* owner, uint32_t id) : Component(owner, id) { SetKeyboardDefaults(false); }

int InputMap::Init(const ArgList* record) {
  const InputMapArgList* args = dynamic_cast<const InputMapArgList*>(record);
  // The cast also yields null for a null record, so that ends in 50 as well, and the manager held
  // before stays.
  if (!args) return 50;
  m_inputManager = args->inputManager;
  return 0;
}

InputManager* InputMap::GetInputManager() const {
  // The reference only counts while that manager is the one alive.
  return m_inputManager && m_inputManager == InputManager::GetInstance() ? m_inputManager : nullptr;
}

InputMap::Binding InputMap::GetBinding(int32_t action) const {
  if (!ValidAction(action)) return {-1, 0};
  return {m_deviceTypes[action], m_codes[action]};
}

// The binding is stored unchecked; IsDown and Value test its type and code on each read, so a bad
// one just gives no input. The same input may sit in several slots.
void InputMap::SetBinding(int32_t action, Binding binding) {
  if (!ValidAction(action)) return;
  m_deviceTypes[action] = binding.deviceType;
  m_codes[action] = binding.code;
}

// ---- layouts

void InputMap::SetKeyboardDefaults(bool layoutB) {
  const Binding* layout = layoutB ? kLayoutB : kLayoutA;
  int32_t slot = 0;
  for (size_t i = 0; i < std::size(kLayoutA); ++i) SetBinding(slot++, layout[i]);
  for (const Binding& binding : kSharedSlots) SetBinding(slot++, binding);
}

void InputMap::SetPadDefaults() {
  for (int32_t slot = 0; slot < kActionCount; ++slot) SetBinding(slot, kPadLayout[slot]);
}

// ---- device tests

const XInputDevice* InputMap::SelectPad(uint32_t index) {
  InputManager* manager = GetInputManager();
  const XInputDevice* pad = manager ? manager->Pad(index) : nullptr;
  // A pad that isn't acquired is treated like a missing one, and the remembered index then stays
  // as it was.
  if (!pad || !pad->IsAcquired()) return nullptr;
  m_selectedPad = index;
  return pad;
}

const JoyDevice* InputMap::SelectJoystick(uint32_t index) {
  InputManager* manager = GetInputManager();
  const JoyDevice* joystick = manager ? manager->Joystick(index) : nullptr;
  if (!joystick || !joystick->IsAcquired()) return nullptr;
  m_selectedJoystick = index;
  return joystick;
}

// Each branch checks the code before it is used as an index, so a binding of any content can be
// passed in. Type 3 with code 16, for example, is pad 1 and analog index 2, its left stick up.
std::optional<bool> InputMap::IsDown(const Binding& b, bool previous) {
  InputManager* manager = GetInputManager();
  if (!manager) return std::nullopt;
  const int32_t code = b.code;
  if (b.deviceType == INPUT_KEYBOARD) {
    const KeyboardDevice& keyboard = manager->Keyboard();
    if (!keyboard.IsAcquired() || !InRange(code, 0, 256)) return std::nullopt;
    return Down((previous ? keyboard.Previous() : keyboard.Current()).keys[code]);
  }
  if (b.deviceType == INPUT_MOUSE) {
    const MouseDevice& mouse = manager->Mouse();
    if (!mouse.IsAcquired() || !InRange(code, 0, kMouseCodeEnd)) return std::nullopt;
    const MouseState& s = previous ? mouse.Previous() : mouse.Current();
    return code < kMouseMoveFirst ? Down(s.buttons[code]) : MouseMoved(s, code - kMouseMoveFirst);
  }
  // The upper bound is the first joystick type, so this takes types 2 to 5 and the joysticks fall
  // through to their own branch.
  if (InRange(b.deviceType, INPUT_PAD_0, INPUT_JOYSTICK_0)) {
    const XInputDevice* pad = SelectPad(static_cast<uint32_t>(b.deviceType - INPUT_PAD_0));
    if (!pad || !InRange(code, 0, kPadCodeEnd)) return std::nullopt;
    const PadState& s = previous ? pad->Previous() : pad->Current();
    if (code < kPadAnalogFirst) return (s.buttons & platform::input::kPadButtonMasks[code]) != 0;
    return PadAnalogDown(s, code - kPadAnalogFirst);
  }
  if (InRange(b.deviceType, INPUT_JOYSTICK_0, INPUT_DEVICE_END)) {
    const JoyDevice* joystick = SelectJoystick(static_cast<uint32_t>(b.deviceType - INPUT_JOYSTICK_0));
    if (!joystick || !InRange(code, 0, kJoyCodeEnd)) return std::nullopt;
    const JoystickState& s = previous ? joystick->Previous() : joystick->Current();
    return code < kJoyAxisFirst ? Down(s.buttons[code]) : JoyAxisOrHatDown(s, code);
  }
  return std::nullopt;
}

bool InputMap::QueryAction(int32_t action, int32_t mode) {
  if (!ValidAction(action)) return false;
  Binding binding = GetBinding(action);
  std::optional<bool> before = IsDown(binding, true);
  std::optional<bool> now = IsDown(binding, false);
  // An input that can't be read fails in every mode, the up mode included, so a false answer for
  // held doesn't mean that the input is up.
  if (!before || !now) return false;
  switch (mode) {
    case QUERY_PRESSED: return !*before && *now;
    case QUERY_HELD: return *before && *now;
    case QUERY_RELEASED: return *before && !*now;
    default: return !*before && !*now;
  }
}

int32_t InputMap::ActionState(std::initializer_list<int32_t> actions) {
  constexpr std::pair<int32_t, int32_t> kModes[] = {
      {QUERY_PRESSED, ACTION_STATE_PRESSED}, {QUERY_HELD, ACTION_STATE_HELD}, {QUERY_RELEASED, ACTION_STATE_RELEASED}};
  // Modes form the outer loop, so a press of any listed action outranks a held one earlier in the
  // list: with the first held and the second just pressed, the result is ACTION_STATE_PRESSED.
  // Unreadable inputs end as ACTION_STATE_UP.
  for (const auto& [mode, state] : kModes) {
    for (int32_t action : actions) {
      if (QueryAction(action, mode)) return state;
    }
  }
  return ACTION_STATE_UP;
}

// ---- analog values

std::optional<float> InputMap::Value(const Binding& b) {
  InputManager* manager = GetInputManager();
  if (!manager) return std::nullopt;
  const int32_t code = b.code;
  // Buttons and keys have no analog reading, so IsDown decides and they give exactly 1 or 0.
  // Negative codes also come this way and are refused there, which leaves only codes of the analog
  // groups for the branches below.
  if (b.deviceType == INPUT_KEYBOARD || (b.deviceType == INPUT_MOUSE && code < kMouseMoveFirst) ||
      (InRange(b.deviceType, INPUT_PAD_0, INPUT_JOYSTICK_0) && code < kPadAnalogFirst) ||
      (b.deviceType == INPUT_JOYSTICK_0 && code < kJoyAxisFirst)) {
    std::optional<bool> down = IsDown(b, false);
    if (!down) return std::nullopt;
    return *down ? 1.0f : 0.0f;
  }
  if (b.deviceType == INPUT_MOUSE) {
    const MouseDevice& mouse = manager->Mouse();
    if (!mouse.IsAcquired() || !InRange(code, 0, kMouseCodeEnd)) return std::nullopt;
    return MouseMoveValue(mouse.Current(), code - kMouseMoveFirst);
  }
  if (InRange(b.deviceType, INPUT_PAD_0, INPUT_JOYSTICK_0)) {
    const XInputDevice* pad = SelectPad(static_cast<uint32_t>(b.deviceType - INPUT_PAD_0));
    if (!pad || !InRange(code, 0, kPadCodeEnd)) return std::nullopt;
    return PadAnalogValue(pad->Current(), code - kPadAnalogFirst);
  }
  // Of the joysticks only the first gives values.
  if (b.deviceType == INPUT_JOYSTICK_0) {
    const JoyDevice* joystick = SelectJoystick(0);
    if (!joystick || !InRange(code, 0, kJoyCodeEnd)) return std::nullopt;
    return JoyAxisOrHatValue(joystick->Current(), code);
  }
  // Joysticks 1 to 7 end here, so their actions have the value 0 even while QueryAction reports
  // them held.
  return std::nullopt;
}

// An unreadable input counts as 0. Negative values mean the opposite direction and become 0; 30
// mouse counts give 1.5, which is cut to 1 unless allowAboveOne is set.
float InputMap::GetActionValue(int32_t action, bool allowAboveOne) {
  if (!ValidAction(action)) return 0.0f;
  float value = Value(GetBinding(action)).value_or(0.0f);
  if (value > 1.0f && !allowAboveOne) return 1.0f;
  return value < 0.0f ? 0.0f : value;
}

// ---- rebinding

bool InputMap::Pressed(const Binding& binding) {
  // The same test as QUERY_PRESSED, but on a binding that need not be in a slot.
  std::optional<bool> before = IsDown(binding, true);
  std::optional<bool> now = IsDown(binding, false);
  return before && now && !*before && *now;
}

// The order settles ties: keyboard, mouse buttons, pads, then joysticks, with the lower code first
// on each device.
std::optional<InputMap::Binding> InputMap::FirstPressed() {
  InputManager* manager = GetInputManager();
  if (!manager) return std::nullopt;
  for (int32_t code = 0; code < 256; ++code) {
    if (Pressed(Key(code))) return Key(code);
  }
  // Stops before the movement and wheel codes, so moving the mouse during a capture binds nothing;
  // those codes can only come from SetBinding or the layouts.
  for (int32_t code = 0; code < kMouseMoveFirst; ++code) {
    if (Pressed(Mouse(code))) return Mouse(code);
  }
  for (uint32_t pad = 0; pad < InputManager::kMaxPads; ++pad) {
    // Skips an unusable pad at once instead of failing on each of its 24 codes.
    if (!SelectPad(pad)) continue;
    Binding b{INPUT_PAD_0 + static_cast<int32_t>(pad), 0};
    for (b.code = 0; b.code < kPadCodeEnd; ++b.code) {
      if (Pressed(b)) return b;
    }
  }
  for (uint32_t joystick = 0; joystick < InputManager::kMaxJoysticks; ++joystick) {
    if (!SelectJoystick(joystick)) continue;
    Binding b{INPUT_JOYSTICK_0 + static_cast<int32_t>(joystick), 0};
    for (b.code = 0; b.code < kJoyCodeEnd; ++b.code) {
      if (Pressed(b)) return b;
    }
  }
  return std::nullopt;
}

// Meant to be called again after each poll until it returns true, since a press shows for one poll
// only. An input already held when the capture starts has to be released and pressed again before
// it counts.
bool InputMap::CaptureBinding(int32_t action) {
  if (!ValidAction(action)) return false;
  std::optional<Binding> found = FirstPressed();
  if (!found) return false;
  // Only the keyboard can cancel, so these three keys can't be bound through a capture, though the
  // default layouts use them.
  bool cancels = found->deviceType == INPUT_KEYBOARD &&
                 (found->code == keys::KEY_ESCAPE || found->code == keys::KEY_ENTER || found->code == keys::KEY_SPACE);
  if (!cancels) SetBinding(action, *found);
  return true;
}

// ---- texts

std::string InputMap::InputName(const Binding& b) {
  // Follows the same code groups as IsDown. A pad code outside the analog group is named by its
  // number, even one that no pad has.
  const int32_t code = b.code;
  if (b.deviceType == INPUT_KEYBOARD) return std::string(KeyName(code));
  if (b.deviceType == INPUT_MOUSE) return std::string(MouseInputName(code));
  if (InRange(b.deviceType, INPUT_PAD_0, INPUT_JOYSTICK_0)) {
    if (InRange(code, kPadAnalogFirst, kPadCodeEnd)) return std::string(PadAnalogName(code));
    return "BUTTON " + std::to_string(code);
  }
  if (InRange(b.deviceType, INPUT_JOYSTICK_0, INPUT_DEVICE_END)) {
    if (InRange(code, 0, kJoyAxisFirst)) return "BUTTON " + std::to_string(code);
    if (InRange(code, kJoyAxisFirst, kJoyNamedEnd)) return std::string(JoystickAxisName(code));
    if (InRange(code, kJoyNamedEnd, kJoyCodeEnd)) {
      // The name table ends with the first hat, so later hats are built from their code: 53 gives
      // h = 5 and "HAT 2 RIGHT". Hats are counted from 1 in the text.
      int32_t h = code - kJoyHatFirst;
      return "HAT " + std::to_string(h / 4 + 1) + " " + kHatDirectionNames[h % 4];
    }
  }
  return "";
}

std::string InputMap::DescribeBindings(int32_t first, int32_t count) const {
  constexpr int64_t kDescribedEnd = 20;
  // The 64-bit sum keeps first + count from overflowing. A negative first still counts towards the
  // end: first -2 with count 5 describes slots 0 to 2.
  int64_t begin = std::max<int64_t>(first, 0);
  int64_t end = std::min<int64_t>(int64_t{first} + count, kDescribedEnd);
  std::string text;
  for (int64_t action = begin; action < end; ++action) {
    Binding binding = GetBinding(static_cast<int32_t>(action));
    // With the default mouse bindings, slot 13 gives "Left Click:  - LEFT BUTTON".
    text += std::string(ActionName(static_cast<int32_t>(action))) + ": " + " - " + InputName(binding) + "\n";
  }
  return text;
}

std::string InputMap::DescribeRemapPrompt(int32_t action) const {
  if (!ValidAction(action)) return "";
  return std::string(ActionName(action)) + ": Press a key, esc to cancel";
}

}  // namespace inputSystem
