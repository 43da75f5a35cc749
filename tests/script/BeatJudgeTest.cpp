// The game's beat judgement (Assets/Scripts/BeatJudge.lua, as the build
// compiled it) on a silent test song: kicks on every beat on step channel 0,
// snares on beats 2 and 4 on channel 1, hats on the off-beats on channel 2.
#include "AudioScriptFixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace qortest {
namespace {

// The audio script host (no banks) with the judgement loaded.
class BeatJudgeTest : public AudioScriptTest {
 protected:
  void SetUp() override {
    AudioScriptTest::SetUp();
    ASSERT_THAT(Eval("dofile('" + GameDir() + "/Assets/Scripts/BeatJudge.o') return type(BeatJudge)"),
                ElementsAre("table"));
  }

  void PlaySong(const std::string& file) {
    SetGlobal("songFile", file.c_str());
    ASSERT_THAT(Eval("song = QorAudio.loadSong(songFile, 0) QorAudio.playLayers(song) return song"),
                ElementsAre("0"));
    m_clock = 0.0;
  }

  // The song's clock to `seconds` after its start; its first beat, and the
  // first step, come at 0.5 s.
  void TickTo(double seconds) {
    songs()->Tick(static_cast<float>(seconds - m_clock));
    m_clock = seconds;
  }

 private:
  double m_clock = 0.0;
};

// A run of presses through the first two bars, in order: each used-up step
// is gone for the presses after it.
TEST_F(BeatJudgeTest, PressesAreJudgedAgainstTheirChannelsSteps) {
  PlaySong("Assets/Songs/BeatJudge.xml");
  struct Press {
    double at;
    const char* action;
    const char* verdict;
  };
  const Press presses[] = {
      {0.51, "LOW", "hit"},     // the kick at 0.5, 10 ms late
      {0.51, "LOW", "miss"},    // that kick is used up; the next is half a beat or more away
      {0.51, "MID", "miss"},    // the first snare is at 1.0
      {0.51, "HIGH", "miss"},   // the hat at 0.75 is 240 ms away
      {0.65, "HIGH", "early"},  // ... now 100 ms
      {0.76, "HIGH", "miss"},   // it was used up early
      {0.97, "LOW", "hit"},     // the kick at 1.0, 30 ms early
      {1.12, "MID", "late"},    // the snare at 1.0, 120 ms late
      {1.35, "HIGH", "late"},   // the hat at 1.25, 100 ms late
      {1.70, "LOW", "miss"},    // 200 ms after the kick at 1.5
      {1.94, "MID", "hit"},     // 60 ms before the snare at 2.0
  };
  for (const Press& press : presses) {
    TickTo(press.at);
    EXPECT_THAT(Eval(std::string("return (BeatJudge.judge(BeatJudge.") + press.action + "))"),
                ElementsAre(press.verdict))
        << press.action << " at " << press.at;
  }
}

// The offset is signed seconds from the step: negative before it, positive
// after it; a miss far from every step has none.
TEST_F(BeatJudgeTest, TheOffsetSaysHowEarlyOrLate) {
  PlaySong("Assets/Songs/BeatJudge.xml");
  TickTo(0.52);
  EXPECT_THAT(Eval("local v, o = BeatJudge.judge(BeatJudge.LOW) return v, math.abs(o - 0.02) < 0.002"),
              ElementsAre("hit", "true"));
  TickTo(0.63);
  EXPECT_THAT(Eval("local v, o = BeatJudge.judge(BeatJudge.HIGH) return v, math.abs(o + 0.12) < 0.002"),
              ElementsAre("early", "true"));
  EXPECT_THAT(Eval("return BeatJudge.judge(BeatJudge.MID)"), ElementsAre("miss", "nil"));
}

// Without a current song the proximity query gives 0, "on a step": the
// judgement must not take that for a hit.
TEST_F(BeatJudgeTest, WithoutAPlayingSongEveryPressMisses) {
  EXPECT_THAT(Eval("return BeatJudge.judge(BeatJudge.LOW)"), ElementsAre("miss", "nil"));
  SetGlobal("songFile", "Assets/Songs/BeatJudge.xml");
  ASSERT_THAT(Eval("return QorAudio.loadSong(songFile, 0)"), ElementsAre("0"));  // loaded, never played
  songs()->Tick(0.51f);
  EXPECT_THAT(Eval("return (BeatJudge.judge(BeatJudge.LOW)), BeatJudge.judge(BeatJudge.HIGH)"),
              ElementsAre("miss", "miss", "nil"));
}

// Without the audio manager (its start failed) the audio module answers
// nothing at all: still a miss, and no script error.
TEST_F(BeatJudgeTest, WithoutAudioEveryPressMisses) {
  PlaySong("Assets/Songs/BeatJudge.xml");
  TickTo(0.51);
  audio()->Shutdown(true);
  AudioManager::DeleteInstance();
  EXPECT_THAT(Eval("return BeatJudge.judge(BeatJudge.LOW)"), ElementsAre("miss", "nil"));
}

// judgePresses takes the three action states of QorScript.getBeatUpdate and
// judges only the actions just pressed (state 1), on the game's level song.
TEST_F(BeatJudgeTest, OnlyActionsJustPressedAreJudged) {
  PlaySong(GameDir() + "/Assets/Songs/Level.xml");
  TickTo(0.51);
  EXPECT_THAT(Eval("return BeatJudge.judgePresses(1, 2, 3)"), ElementsAre("hit", "nil", "nil"));
  EXPECT_THAT(Eval("return BeatJudge.judgePresses(0, 1, 1)"), ElementsAre("nil", "miss", "miss"));
  TickTo(0.74);
  EXPECT_THAT(Eval("return BeatJudge.judgePresses(1, 1, 1)"), ElementsAre("miss", "miss", "hit"));
}

}  // namespace
}  // namespace qortest
