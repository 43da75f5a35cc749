/*
 * Steps one wrapping state shared by all callers; from 1, the first result is 41.
 */
#include "platform/sys/CRand.h"

namespace platform::sys {
namespace {
uint32_t g_state = 1;
}

int CRand() {
  g_state = g_state * 214013u + 2531011u;
  return static_cast<int>((g_state >> 16) & 0x7fffu);
}

void CSRand(uint32_t seed) { g_state = seed; }

}  // namespace platform::sys
