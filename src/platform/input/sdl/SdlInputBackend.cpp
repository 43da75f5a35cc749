/*
 * Reads keyboard, mouse, joysticks and game controllers through SDL and converts them to the state
 * layouts the game uses. Open starts the SDL subsystems, registers an event listener and opens the
 * pads; the other calls depend on it, and Close undoes it. Mouse movement arrives through the
 * listener and is summed in m_motion until the next read, while everything else is polled at the
 * time of the read. A device SDL knows as a game controller is offered only as a pad; the others
 * are joysticks, listed by id and opened when acquired.
 */
#include "platform/input/sdl/SdlInputBackend.h"

#include "platform/app/SdlEvents.h"
#include "platform/app/AppMessage.h"
#include "platform/input/sdl/SdlKeyCodes.h"

#include <algorithm>

namespace platform::input {
namespace {

// SDL counts the starts of each subsystem, so Open and Close must pass the same set.
constexpr Uint32 kSubsystems = SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;

// SDL's -32768..32767 to -1000..1000.
int32_t ScaleAxis(Sint16 value) {
  // The product is formed in 32 bits, where 32767 * 1000 still fits. 16384 gives 500, and -32768
  // gives -1000 because the division truncates toward zero.
  int32_t scaled = static_cast<int32_t>(value) * kJoystickAxisRange / SDL_JOYSTICK_AXIS_MAX;
  return std::clamp(scaled, -kJoystickAxisRange, kJoystickAxisRange);
}

// SDL reports a hat as direction bits. The centred position and combinations that aren't one of
// the eight directions, such as up with down, both end in the default.
uint32_t HatAngle(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return kHatCentred;
  }
}

uint8_t ButtonByte(bool down) { return down ? kDownBit : 0; }

// SDL's y grows downward; the pad's grows upward.
int16_t StickUp(Sint16 value) { return static_cast<int16_t>(std::min(-static_cast<int32_t>(value), 32767)); }

// SDL triggers run 0..32767.
uint8_t TriggerByte(Sint16 value) { return static_cast<uint8_t>(std::clamp<int32_t>(value, 0, 32767) >> 7); }

constexpr std::pair<SDL_GameControllerButton, uint16_t> kPadButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_DPAD_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_DPAD_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_DPAD_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_DPAD_RIGHT},
    {SDL_CONTROLLER_BUTTON_START, PAD_START},
    {SDL_CONTROLLER_BUTTON_BACK, PAD_BACK},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, PAD_LEFT_THUMB},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PAD_RIGHT_THUMB},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_LEFT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_RIGHT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_A, PAD_A},
    {SDL_CONTROLLER_BUTTON_B, PAD_B},
    {SDL_CONTROLLER_BUTTON_X, PAD_X},
    {SDL_CONTROLLER_BUTTON_Y, PAD_Y},
};

// Leaves packet at 0; ReadPad fills it in, since that takes the previous state.
PadState ReadController(SDL_GameController* controller) {
  PadState s;
  for (const auto& [button, mask] : kPadButtons) {
    if (SDL_GameControllerGetButton(controller, button)) s.buttons |= mask;
  }
  // TriggerByte drops seven bits to get from 15 to 8: 32767 gives 255 and 16384 gives 128.
  // Negative values become 0.
  s.leftTrigger = TriggerByte(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
  s.rightTrigger = TriggerByte(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
  s.leftX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
  // Flipping -32768 gives 32768, one more than int16_t holds, so StickUp caps it at 32767.
  s.leftY = StickUp(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
  s.rightX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
  s.rightY = StickUp(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
  return s;
}

}  // namespace

std::unique_ptr<InputBackend> MakeSdlInputBackend() { return std::make_unique<SdlInputBackend>(); }

// The listener captures this, so it has to be removed before the object is gone.
SdlInputBackend::~SdlInputBackend() { Close(); }

bool SdlInputBackend::Open() {
  // A second start would raise SDL's count again and add another listener, while Close undoes only
  // one of each.
  if (m_open) return true;
  // Joysticks and pads are read in the background too.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // On failure m_open stays false, so Close has nothing to undo.
  if (SDL_InitSubSystem(kSubsystems) != 0) return false;
  m_open = true;
  m_listener = app::AddSdlEventListener([this](const SDL_Event& event) { OnEvent(event); });
  OpenPads();
  return true;
}

void SdlInputBackend::OpenPads() {
  uint32_t next = 0;
  // A slot is used up only when the controller opens, so the pads have no gaps: if device 0 is a
  // plain joystick and 1 and 2 are controllers, they become pads 0 and 1. Slots are filled only
  // here, once per successful start.
  for (int device = 0; device < SDL_NumJoysticks() && next < kMaxPads; ++device) {
    if (!SDL_IsGameController(device)) continue;
    SDL_GameController* controller = SDL_GameControllerOpen(device);
    if (controller) m_pads[next++].controller = controller;
  }
}

void SdlInputBackend::Close() {
  // Lets the destructor run after an explicit Close without releasing anything twice.
  if (!m_open) return;
  // The order matters: the listener goes first so that no event reaches a backend being taken
  // down, and the devices are closed while their subsystems still run.
  app::RemoveSdlEventListener(m_listener);
  for (auto& [id, joystick] : m_joysticks) SDL_JoystickClose(joystick);
  m_joysticks.clear();
  for (Pad& pad : m_pads) {
    if (pad.controller) {
      // Stops the motors, which needs the controller still open.
      SDL_GameControllerRumble(pad.controller, 0, 0, 0);
      SDL_GameControllerClose(pad.controller);
    }
    // Also forgets the last state, so packet numbers start from 0 after another Open.
    pad = Pad{};
  }
  m_keyboardAcquired = m_mouseAcquired = false;
  SDL_QuitSubSystem(kSubsystems);
  m_open = false;
}

// The window's event loop updates the devices too; this keeps them current
// when no event loop runs.
void SdlInputBackend::BeginFrame() {
  if (m_open) SDL_JoystickUpdate();
}

// ---- keyboard

bool SdlInputBackend::AcquireKeyboard() {
  m_keyboardAcquired = m_open;
  return m_keyboardAcquired;
}

bool SdlInputBackend::ReadKeyboard(KeyboardState& out) {
  if (!m_keyboardAcquired) return false;
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  // Starts with all keys up, because the loop below only ever sets keys. Should two scancodes map
  // to one code, holding either keeps it down.
  out = KeyboardState{};
  for (int scancode = 0; keys && scancode < count; ++scancode) {
    KeyCode code = KeyCodeFromScancode(static_cast<SDL_Scancode>(scancode));
    if (code != KEY_NONE && keys[scancode]) out.keys[code] = kDownBit;
  }
  return true;
}

// ---- mouse

bool SdlInputBackend::AcquireMouse() {
  m_mouseAcquired = m_open;
  // Discards earlier movement, so the first read after acquiring covers only what happened since.
  m_motion = MouseState{};
  return m_mouseAcquired;
}

void SdlInputBackend::ReleaseMouse() {
  m_mouseAcquired = false;
  m_motion = MouseState{};
}

void SdlInputBackend::OnEvent(const SDL_Event& event) {
  // Movement made while the mouse is released is not collected.
  if (!m_mouseAcquired) return;
  if (event.type == SDL_MOUSEMOTION) {
    m_motion.x += event.motion.xrel;
    m_motion.y += event.motion.yrel;
  } else if (event.type == SDL_MOUSEWHEEL) {
    // With a flipped wheel SDL reports the opposite sign, so it is turned back: a flipped y of -1
    // counts as one notch up, adding kWheelDelta.
    int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
    m_motion.wheel += notches * app::kWheelDelta;
  }
}

bool SdlInputBackend::ReadMouse(MouseState& out) {
  if (!m_mouseAcquired) return false;
  Uint32 held = SDL_GetMouseState(nullptr, nullptr);
  out = m_motion;
  // The listener collects movement only, so the buttons come from SDL's current mask. Each test
  // yields a nonzero number for a held button, which converts to true.
  out.buttons = {ButtonByte(held & SDL_BUTTON_LMASK), ButtonByte(held & SDL_BUTTON_RMASK),
                 ButtonByte(held & SDL_BUTTON_MMASK), ButtonByte(held & SDL_BUTTON_X1MASK)};
  // Hands each movement out once; without this the next read would report it again.
  m_motion = MouseState{};
  return true;
}

// ---- joysticks

std::vector<JoystickId> SdlInputBackend::EnumerateJoysticks() {
  std::vector<JoystickId> ids;
  if (!m_open) return ids;
  for (int device = 0; device < SDL_NumJoysticks(); ++device) {
    if (SDL_IsGameController(device)) continue;  // a pad, never a joystick
    // Device indices shift as devices come and go, while an instance id stays with its device, so
    // ids are what callers get. A negative id means SDL couldn't supply one.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
    if (id >= 0) ids.push_back(id);
  }
  return ids;
}

bool SdlInputBackend::AcquireJoystick(JoystickId id) {
  // A joystick already held is refused, which keeps one open handle per id for ReleaseJoystick to
  // close.
  if (!m_open || m_joysticks.count(id)) return false;
  for (int device = 0; device < SDL_NumJoysticks(); ++device) {
    // SDL opens by index, so the id is looked up in the current list. A joystick unplugged since
    // it was listed isn't found, and the call returns false.
    if (SDL_JoystickGetDeviceInstanceID(device) != id) continue;
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    if (!joystick) return false;
    m_joysticks[id] = joystick;
    return true;
  }
  return false;
}

bool SdlInputBackend::ReadJoystick(JoystickId id, JoystickState& out) {
  auto found = m_joysticks.find(id);
  // An unplugged joystick fails to read, but its handle stays in the map until ReleaseJoystick or
  // Close.
  if (found == m_joysticks.end() || !SDL_JoystickGetAttached(found->second)) return false;
  SDL_Joystick* joystick = found->second;
  JoystickState s;
  // Both sides limit the loop: a device with 12 axes has its first 8 read, and one with 2 leaves
  // the other axes at 0. Hats and buttons work alike, with missing ones centred and up.
  int axes = std::min<int>(SDL_JoystickNumAxes(joystick), static_cast<int>(s.axes.size()));
  for (int i = 0; i < axes; ++i) s.axes[i] = ScaleAxis(SDL_JoystickGetAxis(joystick, i));
  int hats = std::min<int>(SDL_JoystickNumHats(joystick), static_cast<int>(s.hats.size()));
  for (int i = 0; i < hats; ++i) s.hats[i] = HatAngle(SDL_JoystickGetHat(joystick, i));
  int buttons = std::min<int>(SDL_JoystickNumButtons(joystick), static_cast<int>(s.buttons.size()));
  for (int i = 0; i < buttons; ++i) s.buttons[i] = ButtonByte(SDL_JoystickGetButton(joystick, i));
  out = s;
  return true;
}

void SdlInputBackend::ReleaseJoystick(JoystickId id) {
  auto found = m_joysticks.find(id);
  if (found == m_joysticks.end()) return;
  // Closed before the erase, which makes the iterator invalid.
  SDL_JoystickClose(found->second);
  m_joysticks.erase(found);
}

// ---- pads

bool SdlInputBackend::ReadPad(uint32_t index, PadState& out) {
  if (index >= kMaxPads) return false;
  Pad& pad = m_pads[index];
  // A pad that was unplugged keeps its slot, so the other pads' numbers don't change.
  if (!pad.controller || !SDL_GameControllerGetAttached(pad.controller)) return false;
  PadState s = ReadController(pad.controller);
  s.packet = NextPacketNumber(pad.last, s);
  pad.last = s;
  out = s;
  return true;
}

void SdlInputBackend::SetPadVibration(uint32_t index, const PadVibration& vibration) {
  if (index >= kMaxPads || !m_pads[index].controller) return;
  // SDL ends the rumble by itself after kVibrationHoldMs, so a longer vibration has to be sent
  // again before then. A new call replaces the running effect, and zero speeds stop it.
  SDL_GameControllerRumble(m_pads[index].controller, vibration.left, vibration.right, kVibrationHoldMs);
}

}  // namespace platform::input
