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
  kPadDpadUp = 0x0001,
  kPadDpadDown = 0x0002,
  kPadDpadLeft = 0x0004,
  kPadDpadRight = 0x0008,
  kPadStart = 0x0010,
  kPadBack = 0x0020,
  kPadLeftThumb = 0x0040,
  kPadRightThumb = 0x0080,
  kPadLeftShoulder = 0x0100,
  kPadRightShoulder = 0x0200,
  kPadA = 0x1000,
  kPadB = 0x2000,
  kPadX = 0x4000,
  kPadY = 0x8000,
};

// The pad's buttons in the order the game numbers them (codes 0 to 13).
constexpr uint16_t kPadButtonMasks[14] = {
    kPadDpadUp,     kPadDpadDown,     kPadDpadLeft,       kPadDpadRight,      kPadStart,
    kPadBack,       kPadLeftThumb,    kPadRightThumb,     kPadLeftShoulder,   kPadRightShoulder,
    kPadA,          kPadB,            kPadX,              kPadY,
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
