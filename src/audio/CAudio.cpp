/*
 * Turns an XML element into a list of prepared cue instances and owns them until they are
 * released. Load and LoadXml both clear the old state first, then AddLayerCue prepares the cues in
 * document order. Attach has to come before loading, since AddLayerCue fails without a registered
 * manager. Releasing goes through the manager's global instance and is skipped once that is gone.
 */
#include "audio/CAudio.h"

#include "audio/AudioManager.h"
#include "core/XmlCache.h"
#include "platform/sys/TextUtil.h"

#include <tinyxml.h>

CAudio::~CAudio() {
  ReleaseCues();
  if (AudioManager* manager = AudioManager::GetInstance()) manager->ForgetAudioComponent(this);
}

void CAudio::Attach(AudioManager* manager) {
  m_audioManager = manager;
  m_registered = true;
}

void CAudio::Detach() {
  m_audioManager = nullptr;
  m_registered = false;
}

void CAudio::ReleaseCues() {
  AudioManager* manager = AudioManager::GetInstance();
  for (AudioCueEntry& entry : m_entries) {
    if (entry.preparedCue && manager) manager->Destroy(entry.preparedCue);
    entry.preparedCue = {};
  }
}

void CAudio::Clear() {
  ReleaseCues();
  m_entries.clear();
  m_layerEntries.clear();
  m_rootLayer.reset();
}

bool CAudio::AddLayerCue(const std::string& cueName) {
  if (!m_registered || !m_audioManager) return false;
  uint16_t cueIndex = platform::audio::kInvalidIndex;
  int32_t bank = m_audioManager->FindCue(cueName, &cueIndex);
  if (bank < 0) return false;
  platform::audio::CueHandle cue = m_audioManager->PrepareCue(cueIndex, static_cast<uint32_t>(bank));
  if (!cue) return false;
  m_entries.push_back(AudioCueEntry{cueName, cueIndex, cue, static_cast<uint32_t>(bank)});
  return true;
}

bool CAudio::LoadXml(const TiXmlElement* element) {
  Clear();
  if (!element) return false;
  const char* type = element->Attribute("type");
  if (!type || std::string(type) != "AUDIO") return false;
  for (const TiXmlElement* cue = element->FirstChildElement("cue"); cue; cue = cue->NextSiblingElement("cue")) {
    const char* name = cue->GetText();
    if (!name || !AddLayerCue(name)) return false;
    const char* layer = cue->Attribute("layer");
    // Layer entries are positions in m_entries. With Footstep first and Hum second as a layer, the
    // list is {1}, and root id 0 then means Hum.
    if (layer && std::string(layer) == "true") m_layerEntries.push_back(static_cast<uint32_t>(m_entries.size() - 1));
  }
  if (const TiXmlElement* root = element->FirstChildElement("root")) {
    int32_t id = 0;
    const char* text = root->Attribute("id");
    if (text && !platform::sys::ParseWholeInt(text, id)) return false;
    // A root without an id keeps 0, the first layer cue. With no layer cues even 0 is out of range
    // and the load fails.
    if (id < 0 || static_cast<size_t>(id) >= m_layerEntries.size()) return false;
    m_rootLayer = static_cast<uint32_t>(id);
  }
  return true;
}

bool CAudio::Load(std::string name) {
  TiXmlElement* root = nullptr;
  if (GetXmlRoot(std::move(name), &root) != XML_OK || !root) return false;
  return LoadXml(root);
}
