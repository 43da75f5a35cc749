#pragma once

#include "platform/math/Types.h"

#include <cstdint>

namespace platform::math {

// One colour channel 0..1 as a byte: 255 at 1 or more, 0 at 0 or less,
// otherwise the whole part of value * 255 + 0.5.
uint8_t ColorChannelToByte(float value);
// Colour (r, g, b, a) packed as 0xAARRGGBB.
uint32_t ColorToArgb(const Vec4& rgba);
// 0xAARRGGBB to (r, g, b, a), each 0..1.
Vec4 ColorFromArgb(uint32_t argb);

}  // namespace platform::math
