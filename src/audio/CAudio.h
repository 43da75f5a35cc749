#pragma once

#include "Components/ArgList.h"
#include "Components/Component.h"
#include "platform/audio/AudioEngine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class AudioManager;

// The record of an audio component made through AudioManager::CreateComponent.
class CAudioArgList : public ArgList {
 public:
  ComponentType GetType() const override { return CT_AUDIO; }
};

// One cue of an audio component and its prepared instance.
struct AudioCueEntry {
  std::string cueName;
  uint16_t cueIndex = platform::audio::kInvalidIndex;
  platform::audio::CueHandle preparedCue;
  uint32_t soundBank = 0;  // index in the audio manager's sound banks
};

// The cues of one game object, named in XML:
//   <component type="AUDIO">
//     <cue>Footstep</cue>
//     <cue layer="true">Hum</cue>
//     <root id="0"/>          an index into the layer cues
//   </component>
// Loading prepares one instance of each cue; the component starts none.
// It needs to be registered with the audio manager to load any cue.
class CAudio : public Component {
 public:
  CAudio(Composite* owner, uint32_t id) : Component(owner, id) {}
  // Frees the prepared instances while the audio manager lives.
  ~CAudio() override;

  ComponentType GetType() const override { return CT_AUDIO; }
  void Update(float) override {}
  void OnBeat(float) override {}
  // A reload replaces every entry, layer entry and root of an earlier load.
  bool LoadXml(const TiXmlElement* element) override;
  // The root element of the named XML file through the XML cache.
  bool Load(std::string name) override;

  const std::vector<AudioCueEntry>& GetEntries() const { return m_entries; }
  const std::vector<uint32_t>& GetLayerEntries() const { return m_layerEntries; }
  std::optional<uint32_t> GetRootLayer() const { return m_rootLayer; }
  bool IsRegistered() const { return m_registered; }
  AudioManager* GetAudioManager() const { return m_audioManager; }

  // Destroys the prepared instances; the entries keep their names.
  void ReleaseCues();

 private:
  friend class AudioManager;

  void Attach(AudioManager* manager);
  void Detach();
  bool AddLayerCue(const std::string& cueName);
  void Clear();

  AudioManager* m_audioManager = nullptr;
  std::vector<AudioCueEntry> m_entries;
  bool m_registered = false;
  std::vector<uint32_t> m_layerEntries;
  std::optional<uint32_t> m_rootLayer;
};
