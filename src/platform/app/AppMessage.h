#pragma once

#include <cstdint>

namespace platform::app {

enum class MessageType : int32_t {
  Activate,         // the window gained (active) or lost the focus
  Char,             // one typed character (character)
  KeyDown,          // key pressed (key, repeat); with Alt held it is SysKeyDown
  KeyUp,
  SysKeyDown,       // a key pressed while Alt is held, and F10
  SysKeyUp,
  MouseMove,        // x, y, buttons
  MouseButtonDown,  // button, clicks, x, y, buttons
  MouseButtonUp,
  MouseWheel,       // wheelDelta, x, y, buttons
  SetCursor,        // the pointer is over the window (sent before each MouseMove)
};

enum class MouseButton : int32_t { None, Left, Right, Middle, X1, X2 };

// Held buttons and modifiers of mouse messages (the bits of `buttons`).
constexpr uint32_t kHeldLeft = 0x01;
constexpr uint32_t kHeldRight = 0x02;
constexpr uint32_t kHeldShift = 0x04;
constexpr uint32_t kHeldControl = 0x08;
constexpr uint32_t kHeldMiddle = 0x10;
constexpr uint32_t kHeldX1 = 0x20;
constexpr uint32_t kHeldX2 = 0x40;

// Wheel movement of one notch.
constexpr int32_t kWheelDelta = 120;

// One window message as the application's message callback sees it.
struct AppMessage {
  MessageType type = MessageType::MouseMove;
  // Activate: true when the window became active.
  bool active = false;
  // Char: the character as a Windows-1252 byte. Typed text arrives this way;
  // so do Backspace (8), Tab (9), Enter (13), Escape (27) and Ctrl+A..Ctrl+Z
  // (1..26). Characters without a Windows-1252 byte are not sent.
  uint8_t character = 0;
  // Key messages: a VirtualKey code; repeat is true for auto-repeated presses.
  int32_t key = 0;
  bool repeat = false;
  // Modifier keys held when the message was made.
  bool altDown = false;
  bool shiftDown = false;
  bool controlDown = false;
  // Mouse messages: position in back-buffer pixels from the top-left corner.
  int32_t x = 0;
  int32_t y = 0;
  MouseButton button = MouseButton::None;
  int32_t clicks = 1;       // 2 for a double click
  int32_t wheelDelta = 0;   // kWheelDelta per notch, positive away from the user
  uint32_t buttons = 0;     // kHeld* bits
};

}  // namespace platform::app
