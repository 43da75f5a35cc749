/*
 * Builds a 32-bit seed from four bytes of a file, or from the wall clock when they can't be had.
 */
#include "platform/sys/Entropy.h"

#include <chrono>
#include <cstdio>

namespace platform::sys {
namespace {

uint32_t ClockSeed() {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  uint32_t seconds = static_cast<uint32_t>(ms / 1000);
  // The wrapping sum equals the low 32 bits of the whole millisecond count.
  return seconds * 1000u + static_cast<uint32_t>(ms % 1000);
}

}  // namespace

uint32_t EntropySeed(const char* path) {
  unsigned char bytes[4] = {};
  size_t got = 0;
  if (std::FILE* file = path ? std::fopen(path, "rb") : nullptr) {
    while (got < sizeof(bytes)) {
      size_t n = std::fread(bytes + got, 1, sizeof(bytes) - got, file);
      if (n == 0) break;
      got += n;
    }
    std::fclose(file);
  }
  // A short read is dropped entirely, so the seed never mixes file bytes with zero filling.
  if (got != sizeof(bytes)) return ClockSeed();
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

}  // namespace platform::sys
