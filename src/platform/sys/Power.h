#pragma once

#include <cstdint>

namespace platform::sys {

// Power source codes, as the game reads them.
constexpr int32_t kPowerBattery = 0;
constexpr int32_t kPowerMains = 1;
constexpr int32_t kPowerUnknown = 255;

struct PowerStatus {
  int32_t source = kPowerUnknown;
  int32_t batteryPercent = -1;  // only meaningful on battery; -1 when unknown
};

PowerStatus ReadPowerStatus();

}  // namespace platform::sys
