#include "core/MersenneTwister.h"

#include <chrono>
#include <cstdio>

namespace {

constexpr int kShift = 397;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7fffffffu;
constexpr uint32_t kMatrix = 0x9908b0dfu;

double g_realScale = 0.0;

uint32_t ClockSeed() {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  uint32_t seconds = static_cast<uint32_t>(ms / 1000);
  return seconds * 1000u + static_cast<uint32_t>(ms % 1000);
}

uint32_t Twist(uint32_t upper, uint32_t lower, uint32_t shifted) {
  uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
  return shifted ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
}

}  // namespace

MersenneTwister g_Random;

MersenneTwister::MersenneTwister() { SeedFromEntropy("/dev/urandom"); }

void MersenneTwister::SeedFromEntropy(const char* path) {
  unsigned char bytes[4] = {};
  size_t got = 0;
  if (std::FILE* file = std::fopen(path, "rb")) {
    while (got < sizeof(bytes)) {
      size_t n = std::fread(bytes + got, 1, sizeof(bytes) - got, file);
      if (n == 0) break;
      got += n;
    }
    std::fclose(file);
  }
  if (got == sizeof(bytes)) {
    InitGenrand(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
  } else {
    InitGenrand(ClockSeed());
  }
}

void MersenneTwister::InitGenrand(uint32_t seed) {
  Word(0) = seed;
  for (int i = 1; i < kStateSize; ++i) {
    uint32_t previous = Word(i - 1);
    Word(i) = 1812433253u * (previous ^ (previous >> 30)) + static_cast<uint32_t>(i);
  }
  FinishSeeding();
}

void MersenneTwister::Seed(uint32_t seed) {
  if (seed == 0) seed = 4357;
  Word(0) = seed;
  for (int i = 1; i < kStateSize; ++i) Word(i) = Word(i - 1) * 69069u;
  FinishSeeding();
}

void MersenneTwister::FinishSeeding() {
  m_index = kStateSize;
  double scale = 1.0;
  for (int i = 0; i < 32; ++i) scale *= 0.5;
  g_realScale = scale;
  m_initialised = true;
  Reload();
}

void MersenneTwister::Reload() {
  if (!m_initialised) {
    Seed(4357);
    return;
  }
  int k = 0;
  for (; k < kStateSize - kShift; ++k) Word(k) = Twist(Word(k), Word(k + 1), Word(k + kShift));
  for (; k < kStateSize - 1; ++k) Word(k) = Twist(Word(k), Word(k + 1), Word(k + kShift - kStateSize));
  Word(kStateSize - 1) = Twist(Word(kStateSize - 1), Word(0), Word(kShift - 1));
  m_index = kStateSize;
}

uint32_t MersenneTwister::NextUInt() {
  if (m_index < 1) Reload();
  --m_index;
  uint32_t y = m_state[m_index];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

double MersenneTwister::NextReal() { return static_cast<double>(NextUInt()) * g_realScale; }
