#include "FieldGenerator/LatticeNoise.h"

float LatticeNoise(int32_t x, int32_t y) {
  // Unsigned arithmetic wraps where the signed form would overflow; the bits
  // are the same.
  uint32_t n = static_cast<uint32_t>(x) + 57u * static_cast<uint32_t>(y);
  n = (n << 13) ^ n;
  const uint32_t m = (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7fffffffu;
  return static_cast<float>(1.0 - static_cast<double>(m) / 1073741824.0);
}
