/*
 * Checks how SDL events become the application's own messages, using events filled in by hand so
 * that no window is needed. EventTranslator may turn one event into several messages and remembers
 * the held mouse buttons between events, so the order of calls on one translator matters. Key
 * codes and text go through VirtualKeyFromSdl and Windows1252FromUtf8, which are also tested
 * directly. The listeners are a separate path that passes on the raw events.
 */
#include "platform/app/SdlEvents.h"
#include "platform/app/VirtualKeys.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace platform::app;

SDL_Event KeyEvent(bool down, SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod = KMOD_NONE, bool repeat = false) {
  // SDL_Event is a union; zeroing it gives the fields that a test doesn't set a known value.
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event TextEvent(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The event is zeroed, so copying at most one byte less than the buffer holds leaves a closing
  // null even when the text is cut.
  std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
  return e;
}

TEST(SdlEventsTest, KeysMapToVirtualKeys) {
  struct Case {
    SDL_Keycode sym;
    SDL_Scancode scancode;
    int32_t vk;
  };
  // A modifier maps to a code without a side: left Shift gives VK_SHIFT and right Ctrl gives
  // VK_CONTROL. Both Enter keys give VK_RETURN, so a virtual key can't be traced back to one
  // physical key.
  const Case cases[] = {
      {SDLK_RETURN, SDL_SCANCODE_RETURN, VK_RETURN},      {SDLK_TAB, SDL_SCANCODE_TAB, VK_TAB},
      {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, VK_PRIOR},       {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, VK_NEXT},
      {SDLK_UP, SDL_SCANCODE_UP, VK_UP},                  {SDLK_DOWN, SDL_SCANCODE_DOWN, VK_DOWN},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, VK_LEFT},            {SDLK_RIGHT, SDL_SCANCODE_RIGHT, VK_RIGHT},
      {SDLK_a, SDL_SCANCODE_A, 'A'},                      {SDLK_z, SDL_SCANCODE_Z, 'Z'},
      {SDLK_q, SDL_SCANCODE_A, 'Q'},  // AZERTY: letters follow the layout
      {SDLK_0, SDL_SCANCODE_0, '0'},                      {SDLK_7, SDL_SCANCODE_7, '7'},
      {SDLK_AMPERSAND, SDL_SCANCODE_1, '1'},  // AZERTY digits row: by position
      {SDLK_F1, SDL_SCANCODE_F1, VK_F1},                  {SDLK_F12, SDL_SCANCODE_F12, VK_F12},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, VK_ESCAPE},      {SDLK_SPACE, SDL_SCANCODE_SPACE, VK_SPACE},
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, VK_SHIFT},       {SDLK_RCTRL, SDL_SCANCODE_RCTRL, VK_CONTROL},
      {SDLK_LALT, SDL_SCANCODE_LALT, VK_MENU},            {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, VK_OEM_3},
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, VK_BACK},  {SDLK_KP_4, SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, VK_RETURN},  {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, VK_NONE},
  };
  for (const Case& c : cases) EXPECT_EQ(c.vk, VirtualKeyFromSdl(c.sym, c.scancode)) << SDL_GetKeyName(c.sym);
}

TEST(SdlEventsTest, KeyDownUpAndRepeat) {
  EventTranslator t;
  std::vector<AppMessage> down = t.Translate(KeyEvent(true, SDLK_UP, SDL_SCANCODE_UP, KMOD_LSHIFT, true));
  // An arrow key has no character, so nothing follows the KeyDown.
  ASSERT_EQ(1u, down.size());
  EXPECT_EQ(MessageType::KeyDown, down[0].type);
  EXPECT_EQ(VK_UP, down[0].key);
  EXPECT_TRUE(down[0].repeat);
  EXPECT_TRUE(down[0].shiftDown);
  std::vector<AppMessage> up = t.Translate(KeyEvent(false, SDLK_UP, SDL_SCANCODE_UP));
  ASSERT_EQ(1u, up.size());
  EXPECT_EQ(MessageType::KeyUp, up[0].type);
}

TEST(SdlEventsTest, KeysWithoutTextSendTheirControlCharacters) {
  struct Case {
    SDL_Keycode sym;
    SDL_Scancode scancode;
    uint16_t mod;
    int character;  // -1: none
  };
  // With Ctrl a letter gives its place in the alphabet: C is 3 and V is 22. SDL sends no text
  // input for these keys, so the translator has to make the Char message itself.
  const Case cases[] = {
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, 8},
      {SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE, 9},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, 13},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, 27},
      {SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, 3},
      {SDLK_v, SDL_SCANCODE_V, KMOD_RCTRL, 22},
      {SDLK_c, SDL_SCANCODE_C, KMOD_NONE, -1},  // its text comes from text input
      {SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, -1},
  };
  for (const Case& c : cases) {
    EventTranslator t;
    std::vector<AppMessage> out = t.Translate(KeyEvent(true, c.sym, c.scancode, c.mod));
    // A Char here as well would enter the letter twice, once for the key and once for the text
    // input that follows it.
    if (c.character < 0) {
      EXPECT_EQ(1u, out.size()) << SDL_GetKeyName(c.sym);
      continue;
    }
    ASSERT_EQ(2u, out.size()) << SDL_GetKeyName(c.sym);
    // The character comes after its KeyDown, the order in which Windows programs expect the two.
    EXPECT_EQ(MessageType::Char, out[1].type);
    EXPECT_EQ(c.character, out[1].character);
  }
}

TEST(SdlEventsTest, AltMakesSystemKeysAndNoCharacter) {
  EventTranslator t;
  std::vector<AppMessage> out = t.Translate(KeyEvent(true, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT));
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ(MessageType::SysKeyDown, out[0].type);
  EXPECT_EQ(VK_RETURN, out[0].key);
  EXPECT_TRUE(out[0].altDown);
  // F10 is a system key even without Alt, as on Windows. The release of Alt itself is one too,
  // although its event no longer carries the Alt modifier.
  EXPECT_EQ(MessageType::SysKeyDown, t.Translate(KeyEvent(true, SDLK_F10, SDL_SCANCODE_F10))[0].type);
  EXPECT_EQ(MessageType::SysKeyUp, t.Translate(KeyEvent(false, SDLK_LALT, SDL_SCANCODE_LALT))[0].type);
}

TEST(SdlEventsTest, TextBecomesWindows1252Characters) {
  EventTranslator t;
  // One text event gives one message for each character that Windows-1252 can hold. The é keeps
  // its code point 0xE9, the € moves from U+20AC to 0x80, and 中 has no place in that code page and
  // is dropped, so six characters give five messages.
  std::vector<AppMessage> out = t.Translate(TextEvent("a`~\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD"));  // a ` ~ é € 中
  std::vector<int> chars;
  for (const AppMessage& m : out) {
    EXPECT_EQ(MessageType::Char, m.type);
    chars.push_back(m.character);
  }
  EXPECT_EQ((std::vector<int>{'a', '`', '~', 0xE9, 0x80}), chars);
}

TEST(SdlEventsTest, MalformedUtf8IsDropped) {
  struct Case {
    const char* text;
    std::vector<uint8_t> bytes;
  };
  // Only the bad bytes go: the x after a stray continuation byte is kept. F4 90 80 80 would decode
  // to 0x110000, one past the last code point. The last row is well formed and shows that a valid
  // two-byte sequence still gets through.
  const Case cases[] = {
      {"\xC3", {}},                 // cut short
      {"\x80x", {'x'}},             // stray continuation
      {"\xC0\xAF", {}},             // overlong '/'
      {"\xE0\x80\xAF", {}},         // overlong '/'
      {"\xF4\x90\x80\x80", {}},     // past U+10FFFF
      {"\xC5\xA0", {0x8A}},         // Š
  };
  for (const Case& c : cases) EXPECT_EQ(c.bytes, Windows1252FromUtf8(c.text));
}

TEST(SdlEventsTest, MouseMessagesCarryPositionButtonsAndWheel) {
  EventTranslator t;
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.clicks = 2;
  press.button.x = 10;
  press.button.y = 20;
  std::vector<AppMessage> down = t.Translate(press);
  ASSERT_EQ(1u, down.size());
  EXPECT_EQ(MessageType::MouseButtonDown, down[0].type);
  EXPECT_EQ(MouseButton::Left, down[0].button);
  EXPECT_EQ(2, down[0].clicks);
  EXPECT_EQ(kHeldLeft, down[0].buttons);

  // The event's own button state stays zero, so the held button reported below must come from the
  // translator's memory of the press.
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 15;
  move.motion.y = 25;
  std::vector<AppMessage> moved = t.Translate(move);
  // SetCursor comes first, so the cursor can be chosen before the move is handled.
  ASSERT_EQ(2u, moved.size());
  EXPECT_EQ(MessageType::SetCursor, moved[0].type);
  EXPECT_EQ(MessageType::MouseMove, moved[1].type);
  EXPECT_EQ(15, moved[1].x);
  EXPECT_EQ(25, moved[1].y);
  EXPECT_EQ(kHeldLeft, moved[1].buttons) << "the button is still held";

  press.type = SDL_MOUSEBUTTONUP;
  // The message gives the buttons as they are after the event, so the released button is no longer
  // in the mask.
  EXPECT_EQ(0u, t.Translate(press)[0].buttons);

  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -2;
  std::vector<AppMessage> wheeled = t.Translate(wheel);
  ASSERT_EQ(1u, wheeled.size());
  EXPECT_EQ(-2 * kWheelDelta, wheeled[0].wheelDelta);
  // SDL marks a wheel whose direction is reversed and leaves y as reported. The translator has to
  // negate it, so y = -2 becomes two steps forward.
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  EXPECT_EQ(2 * kWheelDelta, t.Translate(wheel)[0].wheelDelta);
}

TEST(SdlEventsTest, ListenersSeeEventsUntilRemoved) {
  int seen = 0;
  // The listener holds a reference to the local counter and the registration is not tied to this
  // test, so it must be removed before the test returns.
  int id = AddSdlEventListener([&](const SDL_Event&) { ++seen; });
  SDL_Event e{};
  NotifySdlEventListeners(e);
  RemoveSdlEventListener(id);
  NotifySdlEventListeners(e);
  EXPECT_EQ(1, seen);
}

}  // namespace
