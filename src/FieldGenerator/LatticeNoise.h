#pragma once

#include <cstdint>

// Integer lattice noise: a value in (-1, 1] that depends only on (x, y).
// The hash wraps in 32 bits, as the terrain and hallway shapes rely on.
float LatticeNoise(int32_t x, int32_t y);
