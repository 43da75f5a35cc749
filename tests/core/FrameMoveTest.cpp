/*
 * Runs single frames over modules that log the time they receive, then compares the log with the
 * expected order and values. Input, script and physics get game time, which is 0 while paused;
 * audio, the song tick and graphics get real time. Beats are pumped between audio and physics.
 * With the multi-processor flag set the frame does not call the song tick, so only beats already
 * in the queue are delivered.
 */
#include "core/FrameMove.h"

#include "Components/AbstractModule.h"
#include "core/TimeManager.h"
#include "support/ComponentFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

// Stream output drops trailing zeros, so values appear as "0.5" or "0".
std::string Entry(const std::string& who, float value) {
  std::ostringstream out;
  out << who << ":" << value;
  return out.str();
}

// Holds the log by reference, so the log must outlive the module.
class LoggingModule : public AbstractModule {
 public:
  LoggingModule(int32_t number, std::string name, std::vector<std::string>& log)
      : AbstractModule(number), m_name(std::move(name)), m_log(log) {}
  void Update(float dt) override { m_log.push_back(Entry(m_name, dt)); }

 private:
  std::string m_name;
  std::vector<std::string>& m_log;
};

// Stands in for managers that are not modules (their numbers are free slots).
class FrameMoveTest : public qortest::ComponentManagerTest {
 protected:
  void SetUp() override {
    qortest::ComponentManagerTest::SetUp();
    UseProbes({CT_GRAPHICS});
    ClearSongEvents();
    input = std::make_unique<LoggingModule>(MODULE_INPUT, "input", log);
    script = std::make_unique<LoggingModule>(MODULE_SCRIPT, "script", log);
    audio = std::make_unique<LoggingModule>(MODULE_AUDIO, "audio", log);
    physics = std::make_unique<LoggingModule>(MODULE_PHYSICS, "physics", log);
    graphics = std::make_unique<LoggingModule>(MODULE_GRAPHICS, "graphics", log);
  }
  void TearDown() override {
    ClearSongEvents();
    qortest::ComponentManagerTest::TearDown();
  }

  // The result borrows raw pointers and captures the fixture, so it must not be used after the
  // test ends.
  FrameParticipants Frame() {
    FrameParticipants frame;
    frame.timer = &timer;
    frame.components = manager();
    frame.input = input.get();
    frame.script = script.get();
    frame.audio = audio.get();
    frame.physics = physics.get();
    frame.graphics = graphics.get();
    frame.songTick = [this](float dt) {
      log.push_back(Entry("song", dt));
      // Posted during the tick, this beat is delivered later in the same frame, which puts the
      // beat entries right after "song".
      PostEvent(SONG_EVENT_BEAT, 0);
    };
    // The script and input beat targets stay unset and are skipped, so a beat adds two entries.
    frame.beats.countdown = [] { return 0.25f; };
    frame.beats.graphics = [this](float v) { log.push_back(Entry("beat-graphics", v)); };
    frame.beats.physics = [this](float v) { log.push_back(Entry("beat-physics", v)); };
    return frame;
  }

  TimeManager timer;
  std::unique_ptr<LoggingModule> input, script, audio, physics, graphics;
};

}  // namespace

TEST_F(FrameMoveTest, RoutesGameAndRealTimeInOrder) {
  struct Case {
    bool paused;
    bool multiProcessor;
    std::vector<std::string> expected;
  } cases[] = {
      {false, false,
       {"~4", "input:0.5", "script:0.5", "audio:0.5", "song:0.5", "beat-graphics:0.25", "beat-physics:0.25",
        "physics:0.5", "graphics:0.5"}},
      {true, false,
       {"~4", "input:0", "script:0", "audio:0.5", "song:0.5", "beat-graphics:0.25", "beat-physics:0.25",
        "physics:0", "graphics:0.5"}},
      {false, true, {"~4", "input:0.5", "script:0.5", "audio:0.5", "physics:0.5", "graphics:0.5"}},
      {true, true, {"~4", "input:0", "script:0", "audio:0.5", "physics:0", "graphics:0.5"}},
  };
  for (const Case& c : cases) {
    // Log and timer are shared by the rows, so each row starts with an empty log and sets the
    // pause state itself. The "~4" opening each expected log comes from the component destroyed
    // just before the frame.
    log.clear();
    c.paused ? timer.Pause() : timer.Unpause();
    // A component destroyed last frame goes before anything else runs.
    manager()->DestroyComponent(manager()->CreateComponent(CT_GRAPHICS, nullptr));
    RunFrameMove(Frame(), 0.5f, c.multiProcessor);
    EXPECT_EQ(log, c.expected) << "paused " << c.paused << " multi " << c.multiProcessor;
  }
}

TEST_F(FrameMoveTest, BeatsPostedByTheSongThreadArePumpedAfterAudio) {
  PostEvent(SONG_EVENT_BEAT, 1);  // as the song thread would, between frames
  FrameParticipants frame = Frame();
  // Null participants are skipped. The song tick is still set, but the flag keeps it from running,
  // so only the one beat posted above appears.
  frame.components = nullptr;
  frame.input = frame.script = frame.graphics = nullptr;
  RunFrameMove(frame, 0.125f, true);
  EXPECT_EQ(log, (std::vector<std::string>{"audio:0.125", "beat-graphics:0.25", "beat-physics:0.25", "physics:0.125"}));
}
