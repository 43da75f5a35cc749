/*
 * Serves input states from memory in place of real devices. The setters and the script's events
 * write to the same held states, BeginFrame applies the events that have come due, and the reads
 * copy the states out. Keyboard, mouse and joysticks must be acquired after Open before they can
 * be read, while a pad only has to be connected. Failures asked for in advance make the matching
 * step return false, and vibration sent to connected pads is recorded for later queries.
 */
#include "platform/input/scripted/ScriptedInputBackend.h"

#include <algorithm>

namespace platform::input {
namespace {

uint8_t ButtonByte(bool down) { return down ? kDownBit : 0; }

bool IsPadEvent(InputTarget target) {
  return target == InputTarget::PadButton || target == InputTarget::PadTrigger || target == InputTarget::PadStick;
}

bool IsJoystickEvent(InputTarget target) {
  return target == InputTarget::JoyButton || target == InputTarget::JoyAxis || target == InputTarget::JoyHat;
}

}  // namespace

// Reads m_script, since the parameter has been moved from. Joystick ids are positions in
// m_joysticks, so the gaps are filled: a script that names only "joy2" attaches joysticks 0, 1 and
// 2.
ScriptedInputBackend::ScriptedInputBackend(InputScript script) : m_script(std::move(script)) {
  for (const InputEvent& event : m_script.events) {
    if (IsPadEvent(event.target)) SetPadConnected(event.device, true);
    while (IsJoystickEvent(event.target) && m_joysticks.size() <= event.device) AttachJoystick();
  }
}

// ---- set-up

void ScriptedInputBackend::SetKeyboardFails(bool acquireFails, bool readFails) {
  m_keyboard.acquireFails = acquireFails;
  m_keyboard.readFails = readFails;
}

void ScriptedInputBackend::SetMouseFails(bool acquireFails, bool readFails) {
  m_mouse.acquireFails = acquireFails;
  m_mouse.readFails = readFails;
}

// Nothing is ever removed from m_joysticks, so an id stays valid. The push_back may move the
// elements, though, so a pointer from Joystick() must not be kept across this call.
JoystickId ScriptedInputBackend::AttachJoystick(bool acquireFails) {
  AttachedJoystick joystick;
  joystick.access.acquireFails = acquireFails;
  m_joysticks.push_back(joystick);
  return static_cast<JoystickId>(m_joysticks.size() - 1);
}

// Changes the flag alone: the pad's state, last read and vibration record survive a disconnect.
void ScriptedInputBackend::SetPadConnected(uint32_t index, bool connected) {
  if (index < kMaxPads) m_pads[index].connected = connected;
}

// ---- states

void ScriptedInputBackend::SetKey(uint8_t code, bool down) { m_keys.keys[code] = ButtonByte(down); }

// Adds to the movement not yet read, so several calls or script lines before one ReadMouse are
// summed.
void ScriptedInputBackend::MoveMouse(int32_t dx, int32_t dy, int32_t wheel) {
  m_mouseState.x += dx;
  m_mouseState.y += dy;
  m_mouseState.wheel += wheel;
}

void ScriptedInputBackend::SetMouseButton(uint32_t button, bool down) {
  if (button < m_mouseState.buttons.size()) m_mouseState.buttons[button] = ButtonByte(down);
}

JoystickState* ScriptedInputBackend::Joystick(size_t number) {
  return number < m_joysticks.size() ? &m_joysticks[number].state : nullptr;
}

PadState* ScriptedInputBackend::Pad(uint32_t index) { return index < kMaxPads ? &m_pads[index].state : nullptr; }

bool ScriptedInputBackend::IsJoystickAcquired(size_t number) const {
  return number < m_joysticks.size() && m_joysticks[number].access.acquired;
}

const std::vector<PadVibration>& ScriptedInputBackend::Vibrations(uint32_t index) const {
  // Static, so that the reference returned for a bad index stays valid after the call.
  static const std::vector<PadVibration> kNone;
  return index < kMaxPads ? m_pads[index].vibrations : kNone;
}

size_t ScriptedInputBackend::VibrationSends(uint32_t index) const {
  return index < kMaxPads ? m_pads[index].vibrationSends : 0;
}

PadVibration ScriptedInputBackend::LastVibration(uint32_t index) const {
  const std::vector<PadVibration>& all = Vibrations(index);
  return all.empty() ? PadVibration{} : all.back();
}

// ---- the script

void ScriptedInputBackend::BeginFrame() {
  // Counted up first, so the first call plays frame 1.
  ++m_frame;
  // m_nextEvent only moves forward, which relies on the events being sorted by frame. With events
  // at frames 1, 1 and 3, the first call applies two, the second none and the third the last.
  while (m_nextEvent < m_script.events.size() && m_script.events[m_nextEvent].frame <= m_frame) {
    Apply(m_script.events[m_nextEvent++]);
  }
}

void ScriptedInputBackend::Apply(const InputEvent& e) {
  bool down = e.value != 0;
  // Both pointers are looked up whatever the target, and one that doesn't apply may be null. The
  // one a case uses exists for parsed scripts: the constructor attached each joystick named, and
  // the parser limits pad numbers to 0..3.
  JoystickState* joystick = Joystick(e.device);
  PadState* pad = Pad(e.device);
  switch (e.target) {
    case InputTarget::Key: SetKey(static_cast<uint8_t>(e.code), down); break;
    case InputTarget::MouseX: MoveMouse(e.value, 0); break;
    case InputTarget::MouseY: MoveMouse(0, e.value); break;
    case InputTarget::MouseWheel: MoveMouse(0, 0, e.value); break;
    case InputTarget::MouseButton: SetMouseButton(e.code, down); break;
    case InputTarget::PadButton: {
      uint16_t mask = kPadButtonMasks[e.code];
      // Touches one bit and leaves the other buttons alone: releasing 0x1000 in 0x1001 leaves
      // 0x0001. The cast is needed because the bit operations work in int.
      pad->buttons = static_cast<uint16_t>(down ? (pad->buttons | mask) : (pad->buttons & ~mask));
      break;
    }
    case InputTarget::PadTrigger:
      (e.code == 0 ? pad->leftTrigger : pad->rightTrigger) = static_cast<uint8_t>(e.value);
      break;
    case InputTarget::PadStick: {
      // Indexed by the event's code, so the order must match the codes PadCode gives "lx", "ly",
      // "rx" and "ry".
      int16_t* sticks[] = {&pad->leftX, &pad->leftY, &pad->rightX, &pad->rightY};
      *sticks[e.code] = static_cast<int16_t>(e.value);
      break;
    }
    case InputTarget::JoyButton: joystick->buttons[e.code] = ButtonByte(down); break;
    case InputTarget::JoyAxis: joystick->axes[e.code] = e.value; break;
    case InputTarget::JoyHat:
      // The script writes -1 for centred, whereas the state uses an unsigned marker.
      joystick->hats[e.code] = e.value < 0 ? kHatCentred : static_cast<uint32_t>(e.value);
      break;
  }
}

// ---- InputBackend

bool ScriptedInputBackend::Open() {
  m_open = !m_openFails;
  return m_open;
}

// Device states, frame counter and script position are kept, so after another Open the script
// carries on where it was. Devices have to be acquired again.
void ScriptedInputBackend::Close() {
  m_keyboard.acquired = m_mouse.acquired = false;
  for (AttachedJoystick& joystick : m_joysticks) joystick.access.acquired = false;
  m_open = false;
}

// Failing also clears an earlier acquisition, so a device can't stay readable after a refused
// attempt.
bool ScriptedInputBackend::Acquire(Access& access) const {
  access.acquired = m_open && !access.acquireFails;
  return access.acquired;
}

bool ScriptedInputBackend::AcquireKeyboard() { return Acquire(m_keyboard); }

bool ScriptedInputBackend::ReadKeyboard(KeyboardState& out) {
  if (!Readable(m_keyboard)) return false;
  out = m_keys;
  return true;
}

bool ScriptedInputBackend::AcquireMouse() { return Acquire(m_mouse); }

bool ScriptedInputBackend::ReadMouse(MouseState& out) {
  if (!Readable(m_mouse)) return false;
  out = m_mouseState;
  // Only movement is used up by a read; the buttons hold. A failed read returns earlier and leaves
  // the movement for the next one.
  m_mouseState.x = m_mouseState.y = m_mouseState.wheel = 0;
  return true;
}

std::vector<JoystickId> ScriptedInputBackend::EnumerateJoysticks() {
  std::vector<JoystickId> ids;
  // With m_open in the loop condition, a closed backend lists no joysticks.
  for (size_t i = 0; m_open && i < m_joysticks.size(); ++i) ids.push_back(static_cast<JoystickId>(i));
  return ids;
}

bool ScriptedInputBackend::AcquireJoystick(JoystickId id) {
  if (id < 0 || static_cast<size_t>(id) >= m_joysticks.size()) return false;
  return Acquire(m_joysticks[id].access);
}

bool ScriptedInputBackend::ReadJoystick(JoystickId id, JoystickState& out) {
  if (id < 0 || static_cast<size_t>(id) >= m_joysticks.size() || !Readable(m_joysticks[id].access)) return false;
  out = m_joysticks[id].state;
  return true;
}

void ScriptedInputBackend::ReleaseJoystick(JoystickId id) {
  if (id >= 0 && static_cast<size_t>(id) < m_joysticks.size()) m_joysticks[id].access.acquired = false;
}

bool ScriptedInputBackend::ReadPad(uint32_t index, PadState& out) {
  if (!m_open || index >= kMaxPads || !m_pads[index].connected) return false;
  ConnectedPad& pad = m_pads[index];
  PadState s = pad.state;
  // Compared with the last read rather than the last change, so several changes between two reads
  // raise the number by one. An untouched pad first reads packet 0; pressing a button makes it 1,
  // and holding it keeps 1.
  s.packet = NextPacketNumber(pad.lastRead, s);
  pad.lastRead = s;
  out = s;
  return true;
}

void ScriptedInputBackend::SetPadVibration(uint32_t index, const PadVibration& vibration) {
  if (index >= kMaxPads || !m_pads[index].connected) return;
  ConnectedPad& pad = m_pads[index];
  // Each send counts, but repeated speeds are stored once: sending (0,0), (5,5), (5,5) gives three
  // sends and two entries. The first send is stored even when it is zero.
  ++pad.vibrationSends;
  if (pad.vibrations.empty() || !(pad.vibrations.back() == vibration)) pad.vibrations.push_back(vibration);
}

}  // namespace platform::input
