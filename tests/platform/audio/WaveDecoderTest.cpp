#include "platform/audio/WaveDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "AudioTestFiles.h"

using namespace platform::audio;

namespace {

constexpr int kMixRate = 48000;

// `frames` frames of `channels` channels, each channel a sine of its own
// pitch at 70 % of full scale.
std::vector<double> Tone(int frames, int channels, int rate) {
  std::vector<double> samples;
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) samples.push_back(0.7 * std::sin(2.0 * M_PI * (300.0 + 110.0 * c) * i / rate));
  }
  return samples;
}

std::string PcmWav(const std::vector<double>& tone, int channels, int rate, int bits) {
  std::vector<int32_t> samples;
  const double scale = bits == 8 ? 127.0 : bits == 16 ? 32767.0 : 2147483647.0;
  for (double s : tone) samples.push_back(static_cast<int32_t>(std::lround(s * scale)));
  return audiotest::WavBytes(samples, channels, rate, bits);
}

std::string FloatWav(const std::vector<double>& tone, int channels, int rate) {
  return audiotest::FloatWavBytes(std::vector<float>(tone.begin(), tone.end()), channels, rate);
}

PcmBuffer Decoded(const std::string& path) {
  PcmBuffer pcm;
  std::string reason;
  EXPECT_EQ(kOk, DecodeWaveFile(path, kMixRate, &pcm, &reason)) << reason;
  return pcm;
}

// The whole stream, read in pieces of the given sizes in turn.
std::vector<float> Streamed(const std::string& path, const std::vector<uint32_t>& pieces) {
  std::unique_ptr<WaveStream> stream;
  std::string reason;
  EXPECT_EQ(kOk, WaveStream::Open(path, kMixRate, nullptr, &stream, &reason)) << reason;
  std::vector<float> samples;
  if (!stream) return samples;
  for (size_t turn = 0;; ++turn) {
    const uint32_t want = pieces[turn % pieces.size()];
    std::vector<float> piece(static_cast<size_t>(want) * kMixChannels);
    const uint32_t got = stream->Read(piece.data(), want);
    samples.insert(samples.end(), piece.begin(), piece.begin() + static_cast<long>(got) * kMixChannels);
    if (got < want) return samples;
  }
}

}  // namespace

// Streamed and in-memory decoding give the same samples, bit for bit, for
// every shape a bank may hold: rates that need resampling or not, mono,
// stereo and more channels, integer and float samples.
TEST(WaveDecoderTest, StreamedAndInMemoryDecodesAreSampleIdentical) {
  struct Case {
    const char* what;
    int bits;  // 0: float
    int channels, rate, frames;
  } cases[] = {
      {"16-bit mono at 22050 Hz (the demo waves)", 16, 1, 22050, 30000},
      {"16-bit stereo at 44100 Hz", 16, 2, 44100, 5000},
      {"8-bit mono at 11025 Hz", 8, 1, 11025, 3000},
      {"32-bit stereo at 32000 Hz", 32, 2, 32000, 4000},
      {"float mono at 22050 Hz", 0, 1, 22050, 3000},
      {"16-bit six channels at 22050 Hz", 16, 6, 22050, 3000},
      {"16-bit mono at the mix rate", 16, 1, 48000, 2000},
      {"16-bit mono at an odd rate", 16, 1, 44101, 3000},
  };
  qortest::ScratchFolder files;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<double> tone = Tone(c.frames, c.channels, c.rate);
    const std::string path =
        files.Write("tone.wav", c.bits ? PcmWav(tone, c.channels, c.rate, c.bits) : FloatWav(tone, c.channels, c.rate));
    const PcmBuffer whole = Decoded(path);
    const uint64_t expectedFrames = (static_cast<uint64_t>(c.frames) * kMixRate + c.rate / 2) / c.rate;
    EXPECT_EQ(whole.Frames(), expectedFrames);
    for (const std::vector<uint32_t>& pieces : {std::vector<uint32_t>{512}, {1, 4095, 300}}) {
      const std::vector<float> streamed = Streamed(path, pieces);
      ASSERT_EQ(streamed.size(), whole.samples.size());
      ASSERT_EQ(0, std::memcmp(streamed.data(), whole.samples.data(), streamed.size() * sizeof(float)));
    }
  }
}

// A NaN or an infinity in a float wave becomes silence when it is decoded,
// in memory and streamed, and its neighbours keep their values.
TEST(WaveDecoderTest, NonFiniteSamplesBecomeSilence) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> samples(64, 0.25f);
  samples[10] = nan;
  samples[11] = -inf;
  samples[40] = inf;
  qortest::ScratchFolder files;
  const std::string path = files.Write("nan.wav", audiotest::FloatWavBytes(samples, 1, kMixRate));
  const std::vector<float> decoded[] = {Decoded(path).samples, Streamed(path, {7})};
  for (const std::vector<float>& stereo : decoded) {
    ASSERT_EQ(stereo.size(), samples.size() * 2);
    for (size_t i = 0; i < stereo.size(); ++i) {
      const bool bad = i / 2 == 10 || i / 2 == 11 || i / 2 == 40;
      ASSERT_EQ(stereo[i], bad ? 0.0f : 0.25f) << i;
    }
  }
}
