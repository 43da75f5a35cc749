#pragma once

#include <cstdint>

// MT19937. The state is kept in reverse order (mt[i] at 623 - i) and drawn
// from the top down, so the output equals the reference generator's.
class MersenneTwister {
 public:
  static constexpr int kStateSize = 624;

  MersenneTwister();  // seeds from "/dev/urandom", or the clock without it

  void SeedFromEntropy(const char* path);
  void InitGenrand(uint32_t seed);  // the 2002 initialisation
  void Seed(uint32_t seed);         // the 1998 initialisation; 0 means 4357
  void Reload();
  uint32_t NextUInt();
  double NextReal();  // [0, 1)

 private:
  uint32_t& Word(int i) { return m_state[kStateSize - 1 - i]; }
  void FinishSeeding();

  uint32_t m_state[kStateSize] = {};
  int32_t m_index = 0;
  bool m_initialised = false;
};

// The program-wide generator.
extern MersenneTwister g_Random;
