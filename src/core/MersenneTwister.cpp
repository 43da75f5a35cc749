/*
 * Generates random numbers in blocks of 624 words. Each way of seeding fills the whole state and
 * ends in FinishSeeding, which twists the first block; NextUInt then hands out one word per call
 * and has Reload twist the next block when none are left. The state belongs to the object, but the
 * scale used by NextReal is shared by all generators.
 */
#include "core/MersenneTwister.h"

#include "platform/sys/Entropy.h"

namespace {

constexpr int kShift = 397;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7fffffffu;
constexpr uint32_t kMatrix = 0x9908b0dfu;

double g_realScale = 0.0;

uint32_t Twist(uint32_t upper, uint32_t lower, uint32_t shifted) {
  uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
  return shifted ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
}

}  // namespace

MersenneTwister g_Random;

MersenneTwister::MersenneTwister() { SeedFromEntropy("/dev/urandom"); }

void MersenneTwister::SeedFromEntropy(const char* path) { InitGenrand(platform::sys::EntropySeed(path)); }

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
  // Thirty-two halvings give 2^-32, so the largest draw, 4294967295, still maps to just below 1.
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
  // From k = 227 on, k + 397 would pass the end, so the index wraps: word 227 uses word 0, already
  // twisted in this pass.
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
