#pragma once

#include "Components/ArgList.h"
#include "Components/Component.h"
#include "platform/audio/AudioEngine.h"

#include <cstdint>
#include <deque>
#include <string>

// The record of a cue player; the cue is set afterwards with SetCue.
class CCuePlayerArgList : public ArgList {
 public:
  ComponentType GetType() const override { return CT_CUEPLAYER; }
  std::string cueName;
};

// Results of the cue player's operations.
constexpr int32_t kCuePlayerOk = 0;
constexpr int32_t kCuePlayerErrFail = static_cast<int32_t>(0x80004005u);        // no cue set
constexpr int32_t kCuePlayerErrCueNotFound = static_cast<int32_t>(0x8AC70013u); // no sound bank has the cue
constexpr int32_t kCuePlayerErrNoInstance = static_cast<int32_t>(0x8AC7000Cu);  // the bank gave no instance

// The operations of QorAudio.controlCuePlayer.
enum CuePlayerOperation : int32_t {
  CUEPLAYER_PLAY = 0,
  CUEPLAYER_STOP = 1,
  CUEPLAYER_PAUSE = 2,
  CUEPLAYER_RESUME = 3,
  CUEPLAYER_DESTROY = 4,
  CUEPLAYER_IS_PLAYING = 5,
  CUEPLAYER_SET_VOLUME = 6,
};

// Plays one cue, chosen by name, as often as asked, and keeps the instances
// it started (oldest first) so that they can be stopped, paused, resumed or
// given a volume. It belongs to no composite and no module, so nothing
// updates it: each Play first releases the stopped instances at the front.
class CCuePlayer : public Component {
 public:
  using CueHandle = platform::audio::CueHandle;

  CCuePlayer(Composite* owner, uint32_t id) : Component(owner, id) {}
  ~CCuePlayer() override;

  ComponentType GetType() const override { return CT_CUEPLAYER; }
  // Releases the stopped instances at the front of the queue.
  void Update(float dt) override;
  void OnBeat(float) override {}

  // Releases every instance, then finds the cue in the first sound bank
  // that has it: kCuePlayerOk or kCuePlayerErrCueNotFound.
  int32_t SetCue(const std::string& cueName);
  // Starts a new instance; earlier ones keep playing.
  int32_t Play();
  int32_t Stop();
  int32_t Pause(bool pause);
  // The oldest instance's state; 0 without an instance.
  uint32_t GetState();
  // Sets "Volume" on the oldest instance only; 0 without an instance.
  int32_t SetVolume(float volume);

  // One QorAudio.controlCuePlayer operation. True when it gives a value
  // (operation 5: *isPlaying). Operation 4 destroys the player; other
  // values do nothing.
  bool Control(int32_t operation, float volume, bool* isPlaying);

  bool IsCueSet() const { return m_cueSet; }
  uint16_t GetCueIndex() const { return m_cueIndex; }
  const std::deque<CueHandle>& GetInstances() const { return m_instances; }

 private:
  void ReleaseInstances();
  void ReleaseStoppedFront();
  template <typename Fn>
  void ForEachInstance(Fn fn);

  uint16_t m_cueIndex = platform::audio::kInvalidIndex;
  std::deque<CueHandle> m_instances;
  bool m_cueSet = false;
  uint32_t m_soundBank = 0;  // index in the audio manager's sound banks
};
