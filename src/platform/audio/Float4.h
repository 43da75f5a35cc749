#pragma once

// Four floats in one register, for the mixer's and the resampler's inner
// loops (GCC and Clang vector extensions; each lane is computed exactly as
// the same float expression would be on its own).

#include <cstring>

namespace platform::audio {

typedef float Float4 __attribute__((vector_size(16)));
typedef float Float2 __attribute__((vector_size(8)));

inline Float4 Load4(const float* at) {
  Float4 v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

inline void Store4(float* at, Float4 v) { std::memcpy(at, &v, sizeof v); }

inline void Store2(float* at, Float2 v) { std::memcpy(at, &v, sizeof v); }

}  // namespace platform::audio
