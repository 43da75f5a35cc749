/*
 * Implements the cue interface without any sound, so song tests can drive cues and read back what
 * was asked of them. An instance is prepared, then playing, then stopped, and stays in the live
 * map until Destroy. No time passes here: a playing cue ends through Stop or EndPlayingCues alone.
 * Public methods take the one mutex, and PrepareCue, PlayCue and Play share the Locked helpers,
 * because a std::mutex must not be locked twice by the same thread.
 */
#pragma once

// A cue service that keeps cue instances as plain records and counts what
// happens to each cue name: prepares, plays, stops, destroys. Thread-safe.

#include "audio/CueService.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace songtest {

class FakeCueService : public CueService {
 public:
  static constexpr uint32_t kBankCount = 4;  // banks 0-3 exist

  // A cue's index is its position in this list and is the same in each bank, so by default Bass is
  // 1 in banks 0 to 3.
  explicit FakeCueService(std::vector<std::string> cues = {"Drums", "Bass", "Lead", "Pad", "Tracker", "Click"})
      : m_cueNames(std::move(cues)) {}

  uint16_t GetCueIndex(const std::string& name, uint32_t soundBank) override {
    std::lock_guard<std::mutex> lock(m_lock);
    if (soundBank >= kBankCount) return platform::audio::kInvalidIndex;
    for (size_t i = 0; i < m_cueNames.size(); ++i) {
      if (m_cueNames[i] == name) return static_cast<uint16_t>(i);
    }
    return platform::audio::kInvalidIndex;
  }

  CueHandle PrepareCue(uint16_t cueIndex, uint32_t soundBank) override {
    // A copy is called, so another thread can replace the stored hook while this one is still
    // running.
    std::function<void()> hook;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      hook = m_prepareHook;
    }
    if (hook) hook();  // outside the lock, so the hook may wait for another thread
    std::lock_guard<std::mutex> lock(m_lock);
    return PrepareLocked(cueIndex, soundBank);
  }

  // Counts one prepare and one play, and does not run the prepare hook. On failure the returned
  // handle is empty and nothing is counted.
  CueHandle PlayCue(uint16_t cueIndex, uint32_t soundBank) override {
    std::lock_guard<std::mutex> lock(m_lock);
    CueHandle cue = PrepareLocked(cueIndex, soundBank);
    if (cue) PlayLocked(cue);
    return cue;
  }

  void Play(CueHandle cue) override {
    std::lock_guard<std::mutex> lock(m_lock);
    PlayLocked(cue);
  }

  // Works on any live instance, prepared or already stopped, and counts every such call; the
  // immediate flag makes no difference. The instance stays live, so LiveCount includes it until
  // Destroy.
  void Stop(CueHandle cue, bool immediate) override {
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_live.find(cue.value);
    if (found == m_live.end()) return;
    ++m_counts[found->second.name].stops;
    found->second.state = platform::audio::kCueStateStopped;
  }

  // Pausing and resuming both count, so one of each gives pauseCalls 2. The playing bit stays set
  // during a pause, which is what lets the resume pass the check below. Prepared and stopped
  // instances are left alone.
  void Pause(CueHandle cue, bool pause) override {
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_live.find(cue.value);
    if (found == m_live.end() || !(found->second.state & platform::audio::kCueStatePlaying)) return;
    found->second.state = platform::audio::kCueStatePlaying | (pause ? platform::audio::kCueStatePaused : 0u);
    ++m_counts[found->second.name].pauseCalls;
  }

  void Destroy(CueHandle cue) override {
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_live.find(cue.value);
    // Destroying the same handle twice counts once, as the second call no longer finds it.
    if (found == m_live.end()) return;
    ++m_counts[found->second.name].destroys;
    m_live.erase(found);
  }

  // An empty handle gives 0, while a destroyed or unknown one gives stopped. Stopped therefore
  // does not prove that the instance still exists; IsLive does.
  uint32_t GetState(CueHandle cue) override {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!cue) return 0;
    auto found = m_live.find(cue.value);
    return found == m_live.end() ? platform::audio::kCueStateStopped : found->second.state;
  }

  // TrackerIndex is the one variable known here, at index 1, and any live cue has it, whatever its
  // name.
  uint16_t GetVariableIndex(CueHandle cue, const std::string& name) override {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_live.count(cue.value) && name == "TrackerIndex" ? 1 : platform::audio::kInvalidIndex;
  }

  // The value must be set before Play to show up in LastTrackerIndex, because it is copied only
  // when the instance starts.
  void SetVariable(CueHandle cue, uint16_t index, float value) override {
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_live.find(cue.value);
    if (found != m_live.end() && index == 1) found->second.trackerIndex = value;
  }

  // ---- what the tests read ----
  struct Counts {
    // Counts handles given out; a failed preparation is not included.
    int prepares = 0;
    int plays = 0;
    int failedPlays = 0;  // Play on an instance that is not prepared
    int stops = 0;
    int destroys = 0;
    int pauseCalls = 0;
  };

  Counts CountsOf(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_lock);
    // Returned by value, so the caller keeps a snapshot. A name not seen before gets an entry of
    // zeros.
    return m_counts[name];
  }
  int Plays(const std::string& name) { return CountsOf(name).plays; }

  size_t LiveCount() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_live.size();
  }
  // Live instances of a name in a given state.
  size_t LiveIn(const std::string& name, uint32_t state) {
    std::lock_guard<std::mutex> lock(m_lock);
    size_t count = 0;
    // The comparison adds 0 or 1 and needs the whole state to match, so a paused cue is not
    // counted under kCueStatePlaying.
    for (const auto& [id, cue] : m_live) count += cue.name == name && cue.state == state;
    return count;
  }
  bool IsLive(CueHandle cue) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_live.count(cue.value) > 0;
  }
  // The TrackerIndex of the last tracker instance that played; -1 if none.
  float LastTrackerIndex() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lastTrackerIndex;
  }
  // Every playing instance comes to its end, as a one-shot cue does.
  void EndPlayingCues() {
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto& [id, cue] : m_live) {
      // Testing the bit ends paused instances too. Prepared ones stay as they are, and the stops
      // count does not rise.
      if (cue.state & platform::audio::kCueStatePlaying) cue.state = platform::audio::kCueStateStopped;
    }
  }
  // Called at the start of every preparation, on the preparing thread.
  void SetPrepareHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_prepareHook = std::move(hook);
  }
  // Preparation fails from now on (as when the engine runs out of instances).
  void SetPrepareFails(bool fails) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_prepareFails = fails;
  }

 private:
  struct Instance {
    std::string name;
    uint32_t state = platform::audio::kCueStatePrepared;
    float trackerIndex = -1.0f;
  };

  // The caller must hold m_lock. A failure returns an empty handle before any count or map entry
  // changes.
  CueHandle PrepareLocked(uint16_t cueIndex, uint32_t soundBank) {
    if (m_prepareFails || soundBank >= kBankCount || cueIndex >= m_cueNames.size()) return CueHandle{};
    // Ids start at 1 and only go up, so a handle to a destroyed instance does not come to name a
    // newer one.
    CueHandle cue{++m_nextId};
    m_live[cue.value] = Instance{m_cueNames[cueIndex]};
    ++m_counts[m_cueNames[cueIndex]].prepares;
    return cue;
  }

  // The caller must hold m_lock. Only a prepared instance can start: a second Play, or one after
  // Stop, adds to failedPlays and keeps the state. An unknown handle is ignored without being
  // counted.
  void PlayLocked(CueHandle cue) {
    auto found = m_live.find(cue.value);
    if (found == m_live.end()) return;
    Instance& instance = found->second;
    if (instance.state != platform::audio::kCueStatePrepared) {
      ++m_counts[instance.name].failedPlays;
      return;
    }
    instance.state = platform::audio::kCueStatePlaying;
    ++m_counts[instance.name].plays;
    // Copied out of the instance so that the value can still be read after the tracker cue is
    // destroyed.
    if (instance.name == "Tracker") m_lastTrackerIndex = instance.trackerIndex;
  }

  std::mutex m_lock;
  std::vector<std::string> m_cueNames;
  std::map<uint64_t, Instance> m_live;
  // Kept by name and apart from the instances, so the counts remain after Destroy erases them.
  std::map<std::string, Counts> m_counts;
  uint64_t m_nextId = 0;
  bool m_prepareFails = false;
  std::function<void()> m_prepareHook;
  float m_lastTrackerIndex = -1.0f;
};

}  // namespace songtest
