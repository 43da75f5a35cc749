/*
 * Checks a player that queues the instances of one cue, with the oldest in front. SetCue picks the
 * cue and empties the queue, each Play adds an instance at the back, and state and volume concern
 * the front one alone. Stopped instances leave from the front, during Update or before the next
 * Play. The tests read the queue directly and ask the manager about each handle, because the
 * player's own state says nothing about the instances behind the first.
 */
#include "audio/CCuePlayer.h"

#include "audio/AudioManager.h"
#include "AudioManagerFixture.h"

#include <gtest/gtest.h>

using audiotest::AudioManagerTest;
using platform::audio::CueHandle;
using platform::audio::kCueStatePaused;
using platform::audio::kCueStatePlaying;
using platform::audio::kCueStateStopped;

namespace {

class CCuePlayerTest : public AudioManagerTest {
 protected:
  void SetUp() override {
    AudioManagerTest::SetUp();
    LoadTestBanks();
    CCuePlayerArgList record;
    // This name does not select a cue: WithoutACue finds the player with none set, so each test
    // that plays calls SetCue itself.
    record.cueName = "Short";
    player = static_cast<CCuePlayer*>(components()->CreateComponent(&record));
    ASSERT_NE(nullptr, player);
  }
  CCuePlayer* player = nullptr;
};

}  // namespace

// With no cue, Play and SetVolume fail, but Stop succeeds because there is nothing to do. The
// state is then 0, which differs from stopped.
TEST_F(CCuePlayerTest, WithoutACue) {
  EXPECT_EQ(CT_CUEPLAYER, player->GetType());
  EXPECT_EQ(kCuePlayerErrFail, player->Play());
  EXPECT_EQ(kCuePlayerErrFail, player->SetVolume(0.5f));
  EXPECT_EQ(kCuePlayerOk, player->Stop());
  EXPECT_EQ(0u, player->GetState());
  EXPECT_EQ(kCuePlayerErrCueNotFound, player->SetCue("Nope"));
  EXPECT_FALSE(player->IsCueSet());
  EXPECT_EQ(kCuePlayerErrFail, player->Play());
}

TEST_F(CCuePlayerTest, StateIsTheOldestInstancesAlsoAfterItStopped) {
  ASSERT_EQ(kCuePlayerOk, player->SetCue("Long"));
  for (int i = 0; i < 3; ++i) ASSERT_EQ(kCuePlayerOk, player->Play());
  EXPECT_EQ(3u, player->GetInstances().size());
  Render();
  EXPECT_EQ(kCueStatePlaying, player->GetState());
  // Stopped through the manager and not followed by Update, so the instance stays in front and
  // keeps answering for the player while the newest still plays.
  manager()->Stop(player->GetInstances().front(), true);
  Render();
  EXPECT_EQ(kCueStateStopped, player->GetState());
  EXPECT_EQ(kCueStatePlaying, manager()->GetState(player->GetInstances().back()));
  bool playing = true;
  EXPECT_TRUE(player->Control(CUEPLAYER_IS_PLAYING, 0.0f, &playing));
  EXPECT_FALSE(playing);
}

// Release works from the front and halts at the first instance that is not stopped. With cues 1
// and 2 stopped, all three stay queued behind cue 0; once that stops too, one Update clears them
// all.
TEST_F(CCuePlayerTest, UpdateReleasesOnlyStoppedInstancesAtTheFront) {
  player->Update(0.016f);  // empty queue
  ASSERT_EQ(kCuePlayerOk, player->SetCue("Long"));
  for (int i = 0; i < 3; ++i) ASSERT_EQ(kCuePlayerOk, player->Play());
  // Copied because the queue is empty by the time the handles are checked for the last time.
  std::vector<CueHandle> cues(player->GetInstances().begin(), player->GetInstances().end());
  manager()->Stop(cues[1], true);
  manager()->Stop(cues[2], true);
  player->Update(0.016f);
  EXPECT_EQ(3u, player->GetInstances().size());  // the oldest still plays
  // A stopped cue and a destroyed one both report the stopped state, so a variable lookup tells
  // them apart: it finds an index only on a live cue.
  EXPECT_NE(platform::audio::kInvalidIndex, manager()->GetVariableIndex(cues[1], "Volume"));
  manager()->Stop(cues[0], true);
  player->Update(0.016f);
  EXPECT_TRUE(player->GetInstances().empty());
  // Released means destroyed: a stopped live cue would still know "Volume".
  for (CueHandle cue : cues) EXPECT_EQ(platform::audio::kInvalidIndex, manager()->GetVariableIndex(cue, "Volume"));
}

// Volumes are collected from oldest to newest, so only the first is 0.25 and the later two keep 1.
TEST_F(CCuePlayerTest, VolumeReachesOnlyTheOldestInstance) {
  ASSERT_EQ(kCuePlayerOk, player->SetCue("Long"));
  for (int i = 0; i < 3; ++i) ASSERT_EQ(kCuePlayerOk, player->Play());
  EXPECT_EQ(kCuePlayerOk, player->SetVolume(0.25f));
  std::vector<float> volumes;
  for (CueHandle cue : player->GetInstances()) volumes.push_back(CueVolume(cue));
  EXPECT_EQ((std::vector<float>{0.25f, 1.0f, 1.0f}), volumes);
}

TEST_F(CCuePlayerTest, StoppedInstanceIsReleasedBeforeTheNextPlay) {
  ASSERT_EQ(kCuePlayerOk, player->SetCue("Short"));
  ASSERT_EQ(kCuePlayerOk, player->Play());
  CueHandle first = player->GetInstances().front();
  Render();  // the short cue ends
  ASSERT_EQ(kCueStateStopped, manager()->GetState(first));
  ASSERT_EQ(kCuePlayerOk, player->Play());
  ASSERT_EQ(1u, player->GetInstances().size());
  // A new handle shows that the ended instance was replaced, not started again.
  EXPECT_NE(first, player->GetInstances().front());
  // The volume now reaches the instance that plays, not the long-stopped one.
  EXPECT_EQ(kCuePlayerOk, player->SetVolume(0.5f));
  EXPECT_FLOAT_EQ(0.5f, CueVolume(player->GetInstances().front()));
}

class CuePlayerFewInstancesTest : public CCuePlayerTest {
 protected:
  // With a limit of 3, twenty plays can all succeed only if ended instances are given back along
  // the way.
  int MaxCueInstances() const override { return 3; }
};

TEST_F(CuePlayerFewInstancesTest, RepeatedPlaysDoNotPileUp) {
  ASSERT_EQ(kCuePlayerOk, player->SetCue("Short"));
  for (int round = 0; round < 20; ++round) {
    ASSERT_EQ(kCuePlayerOk, player->Play()) << "round " << round;
    Render();
  }
  // The last instance has ended as well, but no Play or Update has come after it to release it.
  EXPECT_EQ(1u, player->GetInstances().size());
}

TEST_F(CCuePlayerTest, OperationCodes) {
  ASSERT_EQ(kCuePlayerOk, player->SetCue("Loop"));
  // Steps run in order on one player, so each expected value builds on the steps before it.
  struct Step {
    int32_t operation;
    size_t instances;        // after the step
    uint32_t oldestState;    // after the step
    bool givesValue;
    bool isPlaying;
  };
  // Pausing adds the paused bit and keeps the playing bit, and IS_PLAYING only asks whether the
  // stopped bit is absent, so a paused cue counts as playing. Stopping leaves both instances
  // queued, since no Update or Play follows. The codes 7 and -1 are unknown and change nothing.
  const Step steps[] = {
      {CUEPLAYER_IS_PLAYING, 0, 0, true, true},  // no instance: state 0 has no stopped bit
      {CUEPLAYER_PLAY, 1, kCueStatePlaying, false, false},
      {CUEPLAYER_PLAY, 2, kCueStatePlaying, false, false},
      {CUEPLAYER_PAUSE, 2, kCueStatePlaying | kCueStatePaused, false, false},
      {CUEPLAYER_IS_PLAYING, 2, kCueStatePlaying | kCueStatePaused, true, true},
      {CUEPLAYER_RESUME, 2, kCueStatePlaying, false, false},
      {CUEPLAYER_SET_VOLUME, 2, kCueStatePlaying, false, false},
      {7, 2, kCueStatePlaying, false, false},
      {-1, 2, kCueStatePlaying, false, false},
      {CUEPLAYER_STOP, 2, kCueStateStopped, false, false},
      {CUEPLAYER_IS_PLAYING, 2, kCueStateStopped, true, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.operation);
    // Starts as the opposite of the expected answer, so a Control call that writes nothing fails
    // the check.
    bool playing = !step.isPlaying;
    EXPECT_EQ(step.givesValue, player->Control(step.operation, 0.5f, &playing));
    if (step.givesValue) {
      EXPECT_EQ(step.isPlaying, playing);
    }
    EXPECT_EQ(step.instances, player->GetInstances().size());
    EXPECT_EQ(step.oldestState, player->GetState());
  }
  EXPECT_FLOAT_EQ(0.5f, CueVolume(player->GetInstances().front()));
  EXPECT_FLOAT_EQ(1.0f, CueVolume(player->GetInstances().back()));

  // The id is read before the destroy step. The lookup then fails at once, although the object
  // itself is deleted only by the flush.
  uint32_t id = player->GetID();
  EXPECT_FALSE(player->Control(CUEPLAYER_DESTROY, 0.0f, nullptr));
  EXPECT_EQ(nullptr, components()->FindComponent(id));
  components()->FlushPendingDeletes();
}

// SetCue frees an instance even while it plays. A name that is not found also drops the earlier
// choice, so Play fails afterwards instead of starting Long.
TEST_F(CCuePlayerTest, SetCueAgainReleasesEveryInstance) {
  ASSERT_EQ(kCuePlayerOk, player->SetCue("Loop"));
  ASSERT_EQ(kCuePlayerOk, player->Play());
  CueHandle first = player->GetInstances().front();
  ASSERT_EQ(kCuePlayerOk, player->SetCue("Long"));
  EXPECT_TRUE(player->GetInstances().empty());
  EXPECT_EQ(kCueStateStopped, manager()->GetState(first));
  EXPECT_EQ(kCuePlayerErrCueNotFound, player->SetCue("Nope"));
  EXPECT_EQ(kCuePlayerErrFail, player->Play());
}

TEST_F(CCuePlayerTest, DestructionFreesInstancesWhileTheManagerLives) {
  ASSERT_EQ(kCuePlayerOk, player->SetCue("Loop"));
  ASSERT_EQ(kCuePlayerOk, player->Play());
  CueHandle cue = player->GetInstances().front();
  // No call here stops the cue, so the stopped state below can come only from the player's
  // destruction.
  components()->DestroyComponent(player);
  components()->FlushPendingDeletes();
  EXPECT_EQ(kCueStateStopped, manager()->GetState(cue));
}

// The player still holds a handle when the manager is gone. It then reports state 0 and finds no
// cue, and its destruction must not bring a new manager into being.
TEST_F(CCuePlayerTest, DestroyingThePlayerAfterTheManagerIsGoneLeavesItGone) {
  ASSERT_EQ(kCuePlayerOk, player->SetCue("Loop"));
  ASSERT_EQ(kCuePlayerOk, player->Play());
  manager()->Shutdown(true);
  AudioManager::DeleteInstance();
  EXPECT_EQ(0u, player->GetState());
  EXPECT_EQ(kCuePlayerErrCueNotFound, player->SetCue("Loop"));
  components()->DestroyComponent(player);
  components()->FlushPendingDeletes();
  EXPECT_EQ(nullptr, AudioManager::GetInstance());
}
