#pragma once

#include <cstdint>

namespace platform::sys {

// Seconds on a monotonic clock; only differences are meaningful.
double NowSeconds();
// Microseconds on the same clock.
int64_t NowMicroseconds();
void sleep_ms(unsigned milliseconds);

}  // namespace platform::sys
