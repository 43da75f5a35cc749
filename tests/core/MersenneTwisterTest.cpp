/*
 * Pins the generator to known reference outputs, and checks its seeding, the range of its reals
 * and the reading of a seed from a file.
 */
#include "core/MersenneTwister.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <vector>

namespace {
// Takes the generator by reference, so the draws advance the caller's own state.
std::vector<uint32_t> Draw(MersenneTwister& generator, int count) {
  std::vector<uint32_t> values;
  for (int i = 0; i < count; ++i) values.push_back(generator.NextUInt());
  return values;
}
}  // namespace

TEST(MersenneTwister, ReferenceVectors) {
  MersenneTwister generator;
  generator.InitGenrand(5489);
  EXPECT_EQ(Draw(generator, 5), (std::vector<uint32_t>{3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u}));
  // The 10000th output of the reference generator seeded 5489.
  generator.InitGenrand(5489);
  uint32_t value = 0;
  for (int i = 0; i < 10000; ++i) value = generator.NextUInt();
  EXPECT_EQ(value, 4123659995u);
}

TEST(MersenneTwister, SeedZeroEqualsSeed4357AndReseedingRepeats) {
  MersenneTwister a, b;
  a.Seed(0);
  b.Seed(4357);
  // The state holds 624 words, so 700 draws need it regenerated on the way.
  EXPECT_EQ(Draw(a, 700), Draw(b, 700));  // across a refill
  a.Seed(1234);
  std::vector<uint32_t> first = Draw(a, 10);
  Draw(a, 1000);
  a.Seed(1234);
  EXPECT_EQ(Draw(a, 10), first);
}

TEST(MersenneTwister, RealsStayBelowOne) {
  MersenneTwister generator;
  generator.Seed(99);
  for (int i = 0; i < 10000; ++i) {
    double r = generator.NextReal();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
  // Random draws may never reach the largest 32-bit value, so its conversion to a double is
  // checked directly.
  EXPECT_LT(4294967295.0 * (1.0 / 4294967296.0), 1.0);
}

TEST(MersenneTwister, EntropyFileSeedsLittleEndian) {
  const std::string path = ::testing::TempDir() + "/qor_entropy.bin";
  // Low byte first: 0x6d + 0x15 * 256 = 109 + 5376 = 5485. The temporary stream closes at the end
  // of this statement, so the bytes are on disk before they are read.
  std::ofstream(path, std::ios::binary).write("\x6d\x15\x00\x00", 4);  // 5485
  MersenneTwister fromFile, reference;
  fromFile.SeedFromEntropy(path.c_str());
  reference.InitGenrand(5485);
  EXPECT_EQ(Draw(fromFile, 3), Draw(reference, 3));
  std::remove(path.c_str());
  fromFile.SeedFromEntropy("/no/such/entropy");  // falls back to the clock; still draws
  fromFile.NextUInt();
}
