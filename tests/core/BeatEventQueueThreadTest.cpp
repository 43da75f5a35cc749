/*
 * Checks across two threads that no posted beat is lost or handled twice, while bar events mixed
 * in reach no handler.
 */
#include "core/BeatEventQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// A producer thread posts beats while the main thread pumps.
TEST(BeatEventQueueThreads, ProducerAndPumpAgreeOnEveryBeat) {
  ClearSongEvents();
  constexpr int kBeats = 20000;
  std::atomic<bool> done{false};
  std::thread producer([&] {
    for (int i = 0; i < kBeats; ++i) {
      PostEvent(SONG_EVENT_BEAT, i);
      if (i % 7 == 0) PostEvent(SONG_EVENT_BAR, i);
    }
    // Set after the last post, so once the loop reads true and then finds nothing pending, no beat
    // can still arrive.
    done.store(true);
  });
  int handled = 0;
  BeatTargets targets;
  targets.countdown = [] { return 0.25f; };
  targets.script = [&](float ms) {
    EXPECT_EQ(ms, 250.0f);
    ++handled;
  };
  while (!done.load() || PendingSongEventCount() > 0) PumpEvents(targets);
  producer.join();
  EXPECT_EQ(handled, kBeats);
}
