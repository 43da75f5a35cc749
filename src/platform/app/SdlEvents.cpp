/*
 * Translates SDL input events into the window messages Windows would send, and passes raw SDL
 * events to registered listeners. EventTranslator::Translate picks the case by event type; keys go
 * through a virtual key lookup, and typed text through a UTF-8 decoder into Windows-1252 bytes.
 * The translator keeps the held buttons and the last key event's modifiers between calls, so
 * events have to reach it in the order they happened. The listeners sit in a separate table shared
 * by the whole process.
 */
#include "platform/app/SdlEvents.h"

#include "platform/app/VirtualKeys.h"

#include <map>
#include <utility>

namespace platform::app {
namespace {

// Keys other than letters and digits, by their position.
int32_t VirtualKeyFromScancode(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return 'A' + (s - SDL_SCANCODE_A);
  // SDL numbers the 0 key after 9, so it cannot join this range and has its own entry in the
  // table.
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return '1' + (s - SDL_SCANCODE_1);
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return VK_F1 + (s - SDL_SCANCODE_F1);
  // SDL's scancodes for F13 to F24 do not follow F12, while the virtual keys do, so F13 becomes
  // VK_F1 + 12.
  if (s >= SDL_SCANCODE_F13 && s <= SDL_SCANCODE_F24) return VK_F1 + 12 + (s - SDL_SCANCODE_F13);
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9) return VK_NUMPAD0 + 1 + (s - SDL_SCANCODE_KP_1);
  // Left and right Shift, Control and Alt share one virtual key each, and so do both Enter keys; a
  // message cannot tell the two sides apart.
  static const std::pair<SDL_Scancode, int32_t> kTable[] = {
      {SDL_SCANCODE_0, '0'},
      {SDL_SCANCODE_RETURN, VK_RETURN},         {SDL_SCANCODE_KP_ENTER, VK_RETURN},
      {SDL_SCANCODE_ESCAPE, VK_ESCAPE},         {SDL_SCANCODE_BACKSPACE, VK_BACK},
      {SDL_SCANCODE_TAB, VK_TAB},               {SDL_SCANCODE_SPACE, VK_SPACE},
      {SDL_SCANCODE_PAGEUP, VK_PRIOR},          {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
      {SDL_SCANCODE_HOME, VK_HOME},             {SDL_SCANCODE_END, VK_END},
      {SDL_SCANCODE_LEFT, VK_LEFT},             {SDL_SCANCODE_RIGHT, VK_RIGHT},
      {SDL_SCANCODE_UP, VK_UP},                 {SDL_SCANCODE_DOWN, VK_DOWN},
      {SDL_SCANCODE_INSERT, VK_INSERT},         {SDL_SCANCODE_DELETE, VK_DELETE},
      {SDL_SCANCODE_PAUSE, VK_PAUSE},           {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
      {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT},  {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
      {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},     {SDL_SCANCODE_CLEAR, VK_CLEAR},
      {SDL_SCANCODE_LSHIFT, VK_SHIFT},          {SDL_SCANCODE_RSHIFT, VK_SHIFT},
      {SDL_SCANCODE_LCTRL, VK_CONTROL},         {SDL_SCANCODE_RCTRL, VK_CONTROL},
      {SDL_SCANCODE_LALT, VK_MENU},             {SDL_SCANCODE_RALT, VK_MENU},
      {SDL_SCANCODE_LGUI, VK_LWIN},             {SDL_SCANCODE_RGUI, VK_RWIN},
      {SDL_SCANCODE_APPLICATION, VK_APPS},      {SDL_SCANCODE_KP_0, VK_NUMPAD0},
      {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},  {SDL_SCANCODE_KP_PLUS, VK_ADD},
      {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},     {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
      {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},      {SDL_SCANCODE_GRAVE, VK_OEM_3},
      {SDL_SCANCODE_MINUS, VK_OEM_MINUS},       {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
      {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},     {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
      {SDL_SCANCODE_BACKSLASH, VK_OEM_5},       {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
      {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},      {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
      {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},     {SDL_SCANCODE_SLASH, VK_OEM_2},
      {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
  };
  for (const auto& [scancode, vk] : kTable) {
    if (scancode == s) return vk;
  }
  return VK_NONE;
}

// Unicode code points of Windows-1252's bytes 0x80..0x9F (0: unused byte).
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// -1 when the code point has no Windows-1252 byte.
int Windows1252Byte(uint32_t codePoint) {
  // In these two ranges the Windows-1252 byte equals the code point; the gap from 0x80 to 0x9F
  // needs the table.
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<int>(codePoint);
  for (int i = 0; i < 32; ++i) {
    // The euro sign 0x20AC is entry 0 and becomes byte 0x80; 0x2122 is entry 25 and becomes 0x99.
    if (kCp1252High[i] != 0 && kCp1252High[i] == codePoint) return 0x80 + i;
  }
  return -1;
}

// The next code point of UTF-8 text at pos, or -1 for a malformed sequence
// (pos then moves past its first byte).
int64_t NextCodePoint(std::string_view text, size_t& pos) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  // The caller must make sure pos is inside the text; the loop in Windows1252FromUtf8 does so.
  uint8_t lead = byte(pos++);
  if (lead < 0x80) return lead;
  // Counts the continuation bytes that follow the lead: 0xC3 has 1, 0xE2 has 2, 0xF0 has 3. A
  // stray continuation byte, 0xC0 and 0xC1 give -1.
  int extra = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
  if (extra < 0 || lead >= 0xF8) return -1;
  // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 continuation bytes.
  // For E2 82 AC this leaves 2, and the loop below makes it 0x82 and then 0x20AC.
  uint32_t cp = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    // The byte that breaks the sequence is not consumed, so the next call reads it as a lead byte
    // and a valid character after a truncated one survives.
    if (pos >= text.size() || (byte(pos) & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (byte(pos++) & 0x3F);
  }
  constexpr uint32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};  // shorter forms are overlong
  if (cp < kSmallest[extra] || cp > 0x10FFFF) return -1;
  return cp;
}

// Buttons without a counterpart give None, for which Translate sends no message.
MouseButton ButtonFromSdl(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    case SDL_BUTTON_X1: return MouseButton::X1;
    case SDL_BUTTON_X2: return MouseButton::X2;
    default: return MouseButton::None;
  }
}

uint32_t HeldBit(MouseButton button) {
  switch (button) {
    case MouseButton::Left: return kHeldLeft;
    case MouseButton::Right: return kHeldRight;
    case MouseButton::Middle: return kHeldMiddle;
    case MouseButton::X1: return kHeldX1;
    case MouseButton::X2: return kHeldX2;
    case MouseButton::None: break;
  }
  return 0;
}

// Control characters that Windows sends for keys as well as the key messages.
int ControlCharacter(int32_t vk, bool control) {
  switch (vk) {
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    default: break;
  }
  // Control with a letter gives its place in the alphabet: Ctrl+C is 'C' - 'A' + 1 = 3.
  if (control && vk >= 'A' && vk <= 'Z') return vk - 'A' + 1;
  return -1;
}

// The map is built on first use, so a listener can be added even while other files' static objects
// are being constructed.
std::map<int, SdlEventListener>& Listeners() {
  static std::map<int, SdlEventListener> listeners;
  return listeners;
}

}  // namespace

// On a French layout the key in the Q position has the keycode of "a" and gives 'A'. The unshifted
// top row there has symbols as keycodes, so its digits are found by position instead.
int32_t VirtualKeyFromSdl(SDL_Keycode keycode, SDL_Scancode scancode) {
  if (keycode >= SDLK_a && keycode <= SDLK_z) return 'A' + (keycode - SDLK_a);
  if (keycode >= SDLK_0 && keycode <= SDLK_9 && scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
    return '0' + (keycode - SDLK_0);
  }
  return VirtualKeyFromScancode(scancode);
}

std::vector<uint8_t> Windows1252FromUtf8(std::string_view utf8) {
  std::vector<uint8_t> out;
  size_t pos = 0;
  while (pos < utf8.size()) {
    int64_t cp = NextCodePoint(utf8, pos);
    // Malformed sequences and characters without a byte both end up as -1 and are skipped, so the
    // result can be shorter than the text or empty.
    int b = cp < 0 ? -1 : Windows1252Byte(static_cast<uint32_t>(cp));
    if (b >= 0) out.push_back(static_cast<uint8_t>(b));
  }
  return out;
}

void EventTranslator::Key(const SDL_KeyboardEvent& key, bool down, std::vector<AppMessage>& out) const {
  int32_t vk = VirtualKeyFromSdl(key.keysym.sym, key.keysym.scancode);
  if (vk == VK_NONE) return;
  AppMessage m;
  m.altDown = (key.keysym.mod & KMOD_ALT) != 0;
  m.shiftDown = (key.keysym.mod & KMOD_SHIFT) != 0;
  m.controlDown = (key.keysym.mod & KMOD_CTRL) != 0;
  // VK_MENU is tested by itself, so pressing or releasing Alt counts as a system key whatever the
  // modifier bits say. F10 is a system key on Windows even without Alt.
  bool system = m.altDown || vk == VK_MENU || vk == VK_F10;
  m.type = down ? (system ? MessageType::SysKeyDown : MessageType::KeyDown)
                : (system ? MessageType::SysKeyUp : MessageType::KeyUp);
  m.key = vk;
  m.repeat = key.repeat != 0;
  out.push_back(m);
  // Typed text comes from text input; the keys without text get their
  // character here. With Alt held Windows sends no character at all.
  int c = down && !m.altDown ? ControlCharacter(vk, m.controlDown) : -1;
  if (c >= 0) {
    // The character follows its key message and copies its key, modifiers and repeat flag.
    AppMessage ch = m;
    ch.type = MessageType::Char;
    ch.character = static_cast<uint8_t>(c);
    out.push_back(ch);
  }
}

// SDL's mouse events carry no modifiers, so these come from m_mods, as the last key event left
// them. Alt is reported only through altDown and has no bit in buttons.
AppMessage EventTranslator::Mouse(MessageType type, int32_t x, int32_t y) const {
  AppMessage m;
  m.type = type;
  m.x = x;
  m.y = y;
  m.shiftDown = (m_mods & KMOD_SHIFT) != 0;
  m.controlDown = (m_mods & KMOD_CTRL) != 0;
  m.altDown = (m_mods & KMOD_ALT) != 0;
  m.buttons = m_heldButtons | (m.shiftDown ? kHeldShift : 0u) | (m.controlDown ? kHeldControl : 0u);
  return m;
}

std::vector<AppMessage> EventTranslator::Translate(const SDL_Event& event) {
  std::vector<AppMessage> out;
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Stored for later mouse messages; Key reads the modifiers from the event itself.
      m_mods = static_cast<SDL_Keymod>(event.key.keysym.mod);
      Key(event.key, event.type == SDL_KEYDOWN, out);
      break;
    case SDL_TEXTINPUT:
      // One event can hold several characters, and each resulting byte becomes its own message.
      // Modifiers stay at their defaults here.
      for (uint8_t c : Windows1252FromUtf8(event.text.text)) {
        AppMessage m;
        m.type = MessageType::Char;
        m.character = c;
        out.push_back(m);
      }
      break;
    case SDL_MOUSEMOTION:
      // Windows asks for the cursor before it reports a move, so the messages keep that order.
      out.push_back(Mouse(MessageType::SetCursor, event.motion.x, event.motion.y));
      out.push_back(Mouse(MessageType::MouseMove, event.motion.x, event.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      bool down = event.type == SDL_MOUSEBUTTONDOWN;
      MouseButton button = ButtonFromSdl(event.button.button);
      if (button == MouseButton::None) break;
      // The held set changes before Mouse reads it: a press message includes its own button, and a
      // release message no longer does. Pressing right while left is held reports both.
      m_heldButtons = down ? (m_heldButtons | HeldBit(button)) : (m_heldButtons & ~HeldBit(button));
      AppMessage m = Mouse(down ? MessageType::MouseButtonDown : MessageType::MouseButtonUp, event.button.x,
                           event.button.y);
      m.button = button;
      m.clicks = event.button.clicks > 0 ? event.button.clicks : 1;
      out.push_back(m);
      break;
    }
    case SDL_MOUSEWHEEL: {
      int x = 0, y = 0;
      // The wheel message takes its position from SDL's current mouse state.
      SDL_GetMouseState(&x, &y);
      AppMessage m = Mouse(MessageType::MouseWheel, x, y);
      // With a flipped direction SDL reports the opposite sign; a y of -1 then counts as one notch
      // up.
      int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      m.wheelDelta = notches * kWheelDelta;
      // Purely horizontal scrolling has a y of 0 and sends nothing.
      if (m.wheelDelta != 0) out.push_back(m);
      break;
    }
    default:
      break;
  }
  return out;
}

int AddSdlEventListener(SdlEventListener listener) {
  static int nextId = 1;
  // Ids count up from 1, and removing a listener does not free its id for reuse.
  int id = nextId++;
  Listeners()[id] = std::move(listener);
  return id;
}

void RemoveSdlEventListener(int id) { Listeners().erase(id); }

void NotifySdlEventListeners(const SDL_Event& event) {
  if (Listeners().empty()) return;
  // A copy, so that a listener may add or remove listeners.
  std::map<int, SdlEventListener> listeners = Listeners();
  // Listeners run in ascending id order. One that is removed during this round is still called
  // from the copy, and one that is added first sees the next event.
  for (auto& [id, listener] : listeners) listener(event);
}

}  // namespace platform::app
