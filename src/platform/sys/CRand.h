#pragma once

#include <cstdint>

namespace platform::sys {

// The C library's rand and srand as the game relies on them: a linear
// congruential generator, state = state * 214013 + 2531011 (32-bit wrapping),
// result (state >> 16) & 0x7fff, start state 1. Never glibc's rand.
constexpr int kCRandMax = 0x7fff;
int CRand();
void CSRand(uint32_t seed);

}  // namespace platform::sys
