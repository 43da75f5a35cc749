#include "platform/audio/AudioOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using platform::audio::AudioOutput;

namespace {

// A closed output's device is only paused and kept until the next open;
// either way no callback may come after Close, and the next output opens.
TEST(AudioOutput, NoCallbackAfterCloseAndTheNextOpenPlays) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    auto calls = std::make_shared<std::atomic<int>>(0);
    AudioOutput output;
    output.Open(48000, 256, [calls](float* out, uint32_t frames) {
      std::fill(out, out + 2 * frames, 0.0f);
      ++*calls;
    });
    if (output.Description().rfind("sdl:", 0) != 0) GTEST_SKIP() << "no SDL audio device: " << output.Description();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (calls->load() < 3 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(calls->load(), 3);
    output.Close();
    const int atClose = calls->load();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // several buffers' time
    EXPECT_EQ(calls->load(), atClose);
    EXPECT_EQ(output.Description(), "");
  }
}

}  // namespace
