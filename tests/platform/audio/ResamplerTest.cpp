#include "platform/audio/Resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using platform::audio::Resampler;

namespace {

// Stereo frames: a sine on the left, a slower one on the right.
std::vector<float> TwoSines(uint32_t frames, int rate, double leftHz = 1000.0, double rightHz = 250.0) {
  std::vector<float> samples;
  for (uint32_t i = 0; i < frames; ++i) {
    samples.push_back(static_cast<float>(0.8 * std::sin(2.0 * M_PI * leftHz * i / rate)));
    samples.push_back(static_cast<float>(0.5 * std::sin(2.0 * M_PI * rightHz * i / rate)));
  }
  return samples;
}

void Put(Resampler& resampler, const float* frames, uint32_t count) {
  std::memcpy(resampler.Append(count), frames, count * 2 * sizeof(float));
}

// Converts `input` with the pieces in and out cut as given (sizes repeat).
std::vector<float> Convert(int inRate, int outRate, const std::vector<float>& input,
                           const std::vector<uint32_t>& inPieces, const std::vector<uint32_t>& outPieces) {
  Resampler resampler(inRate, outRate);
  std::vector<float> output;
  auto drain = [&](size_t& turn) {
    for (;;) {
      const uint32_t want = outPieces[turn++ % outPieces.size()];
      std::vector<float> piece(want * 2);
      const uint32_t got = resampler.Get(piece.data(), want);
      output.insert(output.end(), piece.begin(), piece.begin() + got * 2);
      if (got < want) return;
    }
  };
  size_t inTurn = 0, outTurn = 0;
  const uint32_t frames = static_cast<uint32_t>(input.size() / 2);
  for (uint32_t done = 0; done < frames;) {
    const uint32_t n = std::min(inPieces[inTurn++ % inPieces.size()], frames - done);
    Put(resampler, input.data() + done * 2, n);
    done += n;
    drain(outTurn);
  }
  resampler.Finish();
  drain(outTurn);
  return output;
}

std::vector<float> ConvertWhole(int inRate, int outRate, const std::vector<float>& input) {
  return Convert(inRate, outRate, input, {static_cast<uint32_t>(input.size() / 2) + 1}, {1u << 20});
}

}  // namespace

// The output depends only on the input: however it is cut going in and
// coming out, every sample is the same (bit for bit).
TEST(ResamplerTest, OutputDoesNotDependOnTheCut) {
  struct Case {
    int inRate, outRate;
  } cases[] = {{22050, 48000}, {44100, 48000}, {11025, 48000}, {44101, 48000}, {96000, 48000}, {48000, 22050}};
  const std::vector<uint32_t> cuts[] = {{1}, {3, 700, 2}, {4096}, {9999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.inRate) + " to " + std::to_string(c.outRate));
    const std::vector<float> input = TwoSines(9000, c.inRate);
    const std::vector<float> whole = ConvertWhole(c.inRate, c.outRate, input);
    for (const std::vector<uint32_t>& in : cuts) {
      for (const std::vector<uint32_t>& out : cuts) {
        const std::vector<float> cut = Convert(c.inRate, c.outRate, input, in, out);
        ASSERT_EQ(cut.size(), whole.size());
        ASSERT_EQ(0, std::memcmp(cut.data(), whole.data(), whole.size() * sizeof(float)));
      }
    }
  }
}

// The output lasts the input's length at the new rate, rounded to a frame.
TEST(ResamplerTest, LengthIsTheInputsAtTheNewRate) {
  struct Case {
    int inRate, outRate;
    uint32_t in, out;
  } cases[] = {{22050, 48000, 44100, 96000}, {22050, 48000, 1, 2}, {22050, 48000, 0, 0},
               {44100, 48000, 441, 480},     {48000, 48000, 5, 5},  {48000, 22050, 480, 221}};
  for (const Case& c : cases) {
    const std::vector<float> out = ConvertWhole(c.inRate, c.outRate, std::vector<float>(c.in * 2, 0.25f));
    EXPECT_EQ(out.size() / 2, c.out) << c.inRate << " to " << c.outRate << ", " << c.in << " frames";
  }
}

TEST(ResamplerTest, SameRateCopiesEveryFrame) {
  const std::vector<float> input = TwoSines(1000, 48000);
  EXPECT_EQ(ConvertWhole(48000, 48000, input), input);
}

// A constant stays constant (the weights add up to one), and a sine comes
// out as the same sine at the new rate, close enough for the ear.
TEST(ResamplerTest, KeepsLevelsAndSines) {
  const std::vector<float> level = ConvertWhole(22050, 48000, std::vector<float>(2000 * 2, 0.5f));
  for (size_t i = 8; i + 8 < level.size(); ++i) ASSERT_NEAR(level[i], 0.5f, 1e-6f) << i;

  const std::vector<float> sines = ConvertWhole(22050, 48000, TwoSines(22050, 22050));
  const std::vector<float> ideal = TwoSines(48000, 48000);
  ASSERT_EQ(sines.size(), ideal.size());
  float worst = 0.0f;
  for (size_t i = 16; i + 16 < sines.size(); ++i) worst = std::max(worst, std::abs(sines[i] - ideal[i]));
  EXPECT_LT(worst, 0.005f);
}

// The sound starts at its first frame, and its end is read against silence.
TEST(ResamplerTest, EdgesMeetSilence) {
  const std::vector<float> out = ConvertWhole(24000, 48000, {0.5f, 0.5f});
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], 0.5f);        // on the source frame
  EXPECT_GT(out[2], 0.0f);        // half-way to the silence after it
  EXPECT_LT(out[2], 0.5f);
}
