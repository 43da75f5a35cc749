/*
 * Starts instances of one chosen cue and keeps their handles in a queue, oldest first, until they
 * are destroyed. SetCue resolves the name to a cue index and sound bank, and Play uses that pair
 * for each new instance. Stop and Pause act on the whole queue, while GetState and SetVolume look
 * at its front. Control maps operation numbers to these methods and drops their result codes.
 */
#include "audio/CCuePlayer.h"

#include "audio/AudioManager.h"
#include "Factory/ComponentManager.h"

CCuePlayer::~CCuePlayer() { ReleaseInstances(); }

void CCuePlayer::ReleaseInstances() {
  if (AudioManager* manager = AudioManager::GetInstance()) {
    for (CueHandle cue : m_instances) {
      if (cue) manager->Destroy(cue);
    }
  }
  m_instances.clear();
}

// Stops at the first instance that has not stopped, so a finished one behind it waits: from
// stopped, playing, stopped only the first is destroyed. Null handles at the front are dropped
// without a call.
void CCuePlayer::ReleaseStoppedFront() {
  AudioManager* manager = AudioManager::GetInstance();
  while (!m_instances.empty()) {
    CueHandle front = m_instances.front();
    if (front) {
      if (!manager || manager->GetState(front) != platform::audio::kCueStateStopped) return;
      manager->Destroy(front);
    }
    m_instances.pop_front();
  }
}

void CCuePlayer::Update(float) { ReleaseStoppedFront(); }

int32_t CCuePlayer::SetCue(const std::string& cueName) {
  // The old choice is cleared before the look-up, so a name that is not found leaves no cue set
  // and Play then returns kCuePlayerErrFail.
  m_cueIndex = platform::audio::kInvalidIndex;
  ReleaseInstances();
  m_cueSet = false;
  m_soundBank = 0;
  AudioManager* manager = AudioManager::GetInstance();
  uint16_t cueIndex = platform::audio::kInvalidIndex;
  int32_t bank = manager ? manager->FindCue(cueName, &cueIndex) : -1;
  if (bank < 0) return kCuePlayerErrCueNotFound;
  m_cueIndex = cueIndex;
  m_soundBank = static_cast<uint32_t>(bank);
  m_cueSet = true;
  return kCuePlayerOk;
}

int32_t CCuePlayer::Play() {
  if (!m_cueSet) return kCuePlayerErrFail;
  ReleaseStoppedFront();
  AudioManager* manager = AudioManager::GetInstance();
  CueHandle cue = manager ? manager->PlayCue(m_cueIndex, m_soundBank) : CueHandle{};
  if (!cue) return kCuePlayerErrNoInstance;
  m_instances.push_back(cue);
  return kCuePlayerOk;
}

template <typename Fn>
void CCuePlayer::ForEachInstance(Fn fn) {
  AudioManager* manager = AudioManager::GetInstance();
  std::erase_if(m_instances, [](CueHandle cue) { return !cue; });
  if (!manager) return;
  for (CueHandle cue : m_instances) fn(*manager, cue);
}

int32_t CCuePlayer::Stop() {
  // The handles stay queued after the stop; a later ReleaseStoppedFront destroys them once they
  // report stopped.
  ForEachInstance([](AudioManager& manager, CueHandle cue) { manager.Stop(cue, false); });
  return kCuePlayerOk;
}

int32_t CCuePlayer::Pause(bool pause) {
  ForEachInstance([pause](AudioManager& manager, CueHandle cue) { manager.Pause(cue, pause); });
  return kCuePlayerOk;
}

uint32_t CCuePlayer::GetState() {
  AudioManager* manager = AudioManager::GetInstance();
  if (m_instances.empty() || !m_instances.front() || !manager) return 0;
  return manager->GetState(m_instances.front());
}

int32_t CCuePlayer::SetVolume(float volume) {
  if (!m_cueSet) return kCuePlayerErrFail;
  AudioManager* manager = AudioManager::GetInstance();
  // The volume is not remembered: without an instance the call succeeds, and a later Play does not
  // apply it.
  if (m_instances.empty() || !m_instances.front() || !manager) return kCuePlayerOk;
  CueHandle oldest = m_instances.front();
  return manager->SetCueVariable(oldest, manager->GetVariableIndex(oldest, "Volume"), volume);
}

bool CCuePlayer::Control(int32_t operation, float volume, bool* isPlaying) {
  switch (operation) {
    case CUEPLAYER_PLAY: Play(); return false;
    case CUEPLAYER_STOP: Stop(); return false;
    case CUEPLAYER_PAUSE: Pause(true); return false;
    case CUEPLAYER_RESUME: Pause(false); return false;
    case CUEPLAYER_DESTROY:
      // The player must not be touched after this call, so the case returns at once.
      if (ComponentManager* components = ComponentManager::GetInstance()) components->DestroyComponent(this);
      return false;
    case CUEPLAYER_IS_PLAYING:
      if (isPlaying) *isPlaying = (GetState() & platform::audio::kCueStateStopped) == 0;
      return true;
    case CUEPLAYER_SET_VOLUME: SetVolume(volume); return false;
    default: return false;
  }
}
