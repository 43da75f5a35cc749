#include "platform/math/Color.h"

namespace platform::math {

uint8_t ColorChannelToByte(float value) {
  if (value >= 1.0f) return 255;
  if (!(value > 0.0f)) return 0;  // also NaN
  return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

uint32_t ColorToArgb(const Vec4& rgba) {
  return (uint32_t{ColorChannelToByte(rgba.a)} << 24) | (uint32_t{ColorChannelToByte(rgba.r)} << 16) |
         (uint32_t{ColorChannelToByte(rgba.g)} << 8) | uint32_t{ColorChannelToByte(rgba.b)};
}

Vec4 ColorFromArgb(uint32_t argb) {
  auto channel = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFF) / 255.0f; };
  return {channel(16), channel(8), channel(0), channel(24)};
}

}  // namespace platform::math
