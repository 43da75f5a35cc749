#pragma once

#include <cstdint>

namespace platform::sys {

// A seed from the system: 4 bytes of the entropy file at path (normally
// "/dev/urandom") as one little-endian number; without the file, or with
// fewer than 4 bytes in it, the wall clock (whole seconds since 1970 x 1000
// plus the millisecond, in wrapping 32-bit arithmetic).
uint32_t EntropySeed(const char* path);

}  // namespace platform::sys
