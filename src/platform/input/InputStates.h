#pragma once

#include <array>
#include <cstdint>

// Device states as the game reads them: the byte layouts and ranges of the
// Windows input kits, so that every threshold keeps its meaning.
namespace platform::input {

constexpr uint32_t kMaxJoysticks = 8;
constexpr uint32_t kMaxPads = 4;

// A key, mouse or joystick button byte: bit 7 set while down.
constexpr uint8_t kDownBit = 0x80;

// 256 key bytes indexed by the old key codes (KeyCodes.h).
struct KeyboardState {
  std::array<uint8_t, 256> keys{};
};

// Movement since the last read, then four buttons (left, right, middle, X1).
struct MouseState {
  int32_t x = 0;
  int32_t y = 0;
  int32_t wheel = 0;  // 120 per notch, positive away from the user
  std::array<uint8_t, 4> buttons{};
};
static_assert(sizeof(MouseState) == 16);

// Joystick axes are scaled to -1000..1000.
constexpr int32_t kJoystickAxisRange = 1000;
// A hat reads hundredths of a degree clockwise from up, or this when centred.
constexpr uint32_t kHatCentred = 0xFFFFFFFFu;

struct JoystickState {
  // x, y, z, rx, ry, rz, slider 1, slider 2
  std::array<int32_t, 8> axes{};
  std::array<uint32_t, 4> hats{kHatCentred, kHatCentred, kHatCentred, kHatCentred};
  std::array<uint8_t, 32> buttons{};
};
static_assert(sizeof(JoystickState) == 80);

// Bit masks of the pad's button word.
enum PadButton : uint16_t {
  PAD_DPAD_UP = 0x0001,
  PAD_DPAD_DOWN = 0x0002,
  PAD_DPAD_LEFT = 0x0004,
  PAD_DPAD_RIGHT = 0x0008,
  PAD_START = 0x0010,
  PAD_BACK = 0x0020,
  PAD_LEFT_THUMB = 0x0040,
  PAD_RIGHT_THUMB = 0x0080,
  PAD_LEFT_SHOULDER = 0x0100,
  PAD_RIGHT_SHOULDER = 0x0200,
  PAD_A = 0x1000,
  PAD_B = 0x2000,
  PAD_X = 0x4000,
  PAD_Y = 0x8000,
};

// The pad's buttons in the order the game numbers them (codes 0 to 13).
constexpr uint16_t kPadButtonMasks[14] = {
    PAD_DPAD_UP,     PAD_DPAD_DOWN,     PAD_DPAD_LEFT,       PAD_DPAD_RIGHT,      PAD_START,
    PAD_BACK,       PAD_LEFT_THUMB,    PAD_RIGHT_THUMB,     PAD_LEFT_SHOULDER,   PAD_RIGHT_SHOULDER,
    PAD_A,          PAD_B,            PAD_X,              PAD_Y,
};

// A game pad: the packet number changes whenever the state does; triggers
// 0..255; sticks -32768..32767 with y up.
struct PadState {
  uint32_t packet = 0;
  uint16_t buttons = 0;
  uint8_t leftTrigger = 0;
  uint8_t rightTrigger = 0;
  int16_t leftX = 0;
  int16_t leftY = 0;
  int16_t rightX = 0;
  int16_t rightY = 0;
};

// The packet number a read gets: the previous one, plus one when the inputs changed.
inline uint32_t NextPacketNumber(const PadState& previous, const PadState& now) {
  bool same = previous.buttons == now.buttons && previous.leftTrigger == now.leftTrigger &&
              previous.rightTrigger == now.rightTrigger && previous.leftX == now.leftX &&
              previous.leftY == now.leftY && previous.rightX == now.rightX && previous.rightY == now.rightY;
  return previous.packet + (same ? 0 : 1);
}

// The pad's two motors: left low-frequency (heavy), right high-frequency (light).
struct PadVibration {
  uint16_t left = 0;
  uint16_t right = 0;
  bool operator==(const PadVibration&) const = default;
};

}  // namespace platform::input
