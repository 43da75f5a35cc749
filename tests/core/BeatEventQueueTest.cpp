/*
 * Posts song events to a queue shared by the whole process and checks what one PumpEvents call
 * hands to a sink that logs it. The fixture clears the queue before and after each test, so no
 * event leaks into the next one. The targets are lambdas holding the sink's address, so the sink
 * must outlive every pump.
 */
#include "core/BeatEventQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every module call as "<module>:<value>".
struct BeatSink {
  std::vector<std::string> calls;
  float snapshot = 0.0f;
  int snapshots = 0;

  BeatTargets Targets() {
    BeatTargets targets;
    targets.countdown = [this] {
      ++snapshots;
      return snapshot;
    };
    targets.graphics = [this](float v) { Record("graphics", v); };
    targets.script = [this](float v) { Record("script", v); };
    targets.input = [this](float v) { Record("input", v); };
    targets.physics = [this](float v) { Record("physics", v); };
    return targets;
  }
  // std::to_string writes six decimals, so 0.5 is logged as "0.500000" and the expected strings
  // need that form.
  void Record(const char* module, float value) { calls.push_back(std::string(module) + ":" + std::to_string(value)); }
};

class BeatEventQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearSongEvents(); }
  void TearDown() override { ClearSongEvents(); }
  BeatSink sink;
};

}  // namespace

TEST_F(BeatEventQueueTest, EmptyQueueCallsNothing) {
  PumpEvents(sink.Targets());
  EXPECT_TRUE(sink.calls.empty());
  EXPECT_EQ(sink.snapshots, 0);
}

TEST_F(BeatEventQueueTest, BeatReachesFourModulesInOrderAndUnits) {
  // Graphics and physics get the snapshot as it is, script and input get it times 1000: 0.5
  // becomes 500. The posted value 7 shows up nowhere.
  sink.snapshot = 0.5f;
  PostEvent(SONG_EVENT_BEAT, 7);
  PumpEvents(sink.Targets());
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"graphics:0.500000", "script:500.000000", "input:500.000000",
                                                   "physics:0.500000"}));
}

TEST_F(BeatEventQueueTest, OtherKindsAreDroppedAndBeatsKeepPostingOrder) {
  PostEvent(SONG_EVENT_BAR, 1);
  PostEvent(SONG_EVENT_BEAT, 1);
  PostEvent(SONG_EVENT_PHASE, 0);
  PostEvent(SONG_EVENT_HALF_BAR, 0);
  PostEvent(SONG_EVENT_BEAT, 2);
  PostEvent(99, 0);
  PumpEvents(sink.Targets());
  EXPECT_EQ(sink.snapshots, 2);  // one snapshot per beat, taken when it is handled
  // Two beats times four modules; the other four events add no call.
  EXPECT_EQ(sink.calls.size(), 8u);
  EXPECT_EQ(PendingSongEventCount(), 0u);
}

TEST_F(BeatEventQueueTest, NoSongGivesZeroAndMissingModulesAreSkipped) {
  PostEvent(SONG_EVENT_BEAT, 0);
  BeatTargets targets = sink.Targets();
  targets.countdown = nullptr;
  targets.input = nullptr;
  PumpEvents(targets);
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"graphics:0.000000", "script:0.000000", "physics:0.000000"}));
}

TEST_F(BeatEventQueueTest, HandlersMayPostWithoutDeadlock) {
  PostEvent(SONG_EVENT_BEAT, 0);
  BeatTargets targets = sink.Targets();
  int posted = 0;
  targets.graphics = [&](float) {
    // The new beat is handled by the same PumpEvents call, so posted ends at 2. Without the
    // condition each handled beat would post another.
    if (posted++ == 0) PostEvent(SONG_EVENT_BEAT, 1);  // the lock is not held while handling
  };
  PumpEvents(targets);
  EXPECT_EQ(posted, 2);
}
