// The cue engine's file formats. All three are XML; element and attribute
// names are case-sensitive, unknown elements are an error (typos fail loudly).
//
// Global settings ("Assets/Qorvane.xgs"):
//   <GlobalSettings>
//     <Category name="Music" volume="1.0"/>            volume 0..16, default 1
//     <Variable name="Intensity" initial="0" min="0" max="1"/>
//   </GlobalSettings>
//   A "Default" category is added when the file has none.
//
// Wave bank (e.g. "Assets/Audio/DemoWaves.xwb"): WAV or Ogg Vorbis files,
// told apart by their contents; file names are asset names.
//   <WaveBank name="DemoWaves">
//     <Wave name="Click" file="Assets/Audio/Waves/Click.wav"/>
//   </WaveBank>
//   Waves are numbered in document order from 0.
//
// Sound bank (e.g. "Assets/Audio/DemoSounds.xsb"): the cues.
//   <SoundBank name="DemoSounds" waveBank="DemoWaves">   default wave bank
//     <Cue name="Drums" category="Music" volume="1" loop="infinite"
//          release="0.05" volumeVariable="MusicLevel">
//       <Sound wave="DrumLoop" volume="1"/>              one wave ...
//       <Sound volume="0.8">                             ... or layered tracks
//         <Track waveBank="DemoWaves" wave="Bass" volume="0.5"/>
//         <Track waveIndex="3"/>
//       </Sound>
//       <Variable name="Mood" initial="0" min="0" max="3"/>
//     </Cue>
//   </SoundBank>
//   Cues are numbered in document order from 0. Each <Sound> is one
//   variation; select="first" (default), "ordered" (the next one on every
//   play) or "variable" with variable="TrackerIndex" (variation i plays when
//   the cue variable is i). loop is a repeat count or "infinite"; release is
//   the fade in seconds of an as-authored stop; volumeVariable names a global
//   variable that scales the cue. Every cue has the cue variable "Volume"
//   (initial 1, 0..16), its volume scale while it plays.

#include "platform/audio/BankFormats.h"

#include "platform/sys/TextUtil.h"
#include "platform/sys/XmlParse.h"

#include <tinyxml.h>

#include <set>

namespace platform::audio {
namespace {

// Reads one document; the first failure wins and carries its place.
class Reader {
 public:
  Reader(std::string_view source, std::string* reason) : m_source(source), m_reason(reason) {}

  bool ok() const { return m_ok; }

  bool Fail(const TiXmlNode* where, const std::string& message) {
    if (!m_ok) return false;
    m_ok = false;
    if (m_reason) {
      *m_reason = "'" + m_source + "': ";
      if (where) *m_reason += "line " + std::to_string(where->Row()) + ": ";
      *m_reason += message;
    }
    return false;
  }

  // The root element, or null (with the failure recorded).
  const TiXmlElement* Open(TiXmlDocument& doc, std::string_view xml, const char* rootName) {
    if (xml.find_first_not_of(" \t\r\n") == std::string_view::npos) {
      Fail(nullptr, "the file is empty");
      return nullptr;
    }
    if (platform::sys::XmlParse parse = platform::sys::ParseXmlText(doc, xml, TIXML_ENCODING_UTF8); !parse) {
      Fail(nullptr, parse.reason);
      return nullptr;
    }
    const TiXmlElement* root = doc.RootElement();
    if (!root) {
      Fail(nullptr, "no root element");
      return nullptr;
    }
    if (root->ValueStr() != rootName) {
      Fail(root, "root element is <" + root->ValueStr() + ">, expected <" + rootName + ">");
      return nullptr;
    }
    return root;
  }

  std::string Text(const TiXmlElement* e, const char* attr, bool required) {
    const char* value = e->Attribute(attr);
    if (!value || !*value) {
      if (required) Fail(e, "<" + e->ValueStr() + "> needs a non-empty '" + attr + "'");
      return {};
    }
    return value;
  }

  float Number(const TiXmlElement* e, const char* attr, float fallback, float lo, float hi) {
    const char* value = e->Attribute(attr);
    float parsed = fallback;
    std::string error;
    if (value && !platform::sys::ParseWholeFloat(value, parsed, &error, lo, hi)) Fail(e, AttributeLabel(attr) + error);
    return parsed;
  }

  int Integer(const TiXmlElement* e, const char* attr, int fallback, int lo, int hi) {
    const char* value = e->Attribute(attr);
    int32_t parsed = fallback;
    std::string error;
    if (value && !platform::sys::ParseWholeInt(value, parsed, &error, lo, hi)) Fail(e, AttributeLabel(attr) + error);
    return parsed;
  }

  // Every child element must be one of the allowed names.
  bool OnlyChildren(const TiXmlElement* parent, std::initializer_list<const char*> allowed) {
    for (const TiXmlElement* c = parent->FirstChildElement(); c; c = c->NextSiblingElement()) {
      bool known = false;
      for (const char* name : allowed) known = known || c->ValueStr() == name;
      if (!known) return Fail(c, "unknown element <" + c->ValueStr() + "> in <" + parent->ValueStr() + ">");
    }
    return m_ok;
  }

  bool Unique(std::set<std::string>& seen, const std::string& name, const TiXmlElement* e, const char* what) {
    if (!seen.insert(name).second) return Fail(e, std::string("duplicate ") + what + " '" + name + "'");
    return true;
  }

  bool CountLimit(size_t count, const TiXmlElement* e, const char* what) {
    if (count >= kMaxEntries) return Fail(e, std::string("too many ") + what + "s");
    return true;
  }

  // Appends item when everything read so far is good and its name is new.
  template <typename T>
  void Add(std::vector<T>& list, std::set<std::string>& seen, T item, const TiXmlElement* e, const char* what) {
    if (ok() && Unique(seen, item.name, e, what) && CountLimit(list.size(), e, what)) list.push_back(std::move(item));
  }

 private:
  static std::string AttributeLabel(const char* attr) { return std::string("'") + attr + "': "; }

  std::string m_source;
  std::string* m_reason;
  bool m_ok = true;
};

VariableDesc ReadVariable(Reader& r, const TiXmlElement* e) {
  VariableDesc v;
  v.name = r.Text(e, "name", true);
  v.min = r.Number(e, "min", 0.0f, -1e9f, 1e9f);
  v.max = r.Number(e, "max", 1.0f, -1e9f, 1e9f);
  if (r.ok() && v.min > v.max) r.Fail(e, "variable '" + v.name + "' has min above max");
  v.initial = r.Number(e, "initial", v.min, v.min, v.max);
  return v;
}

TrackDesc ReadTrack(Reader& r, const TiXmlElement* e, const std::string& defaultBank) {
  TrackDesc t;
  t.waveBank = r.Text(e, "waveBank", false);
  if (t.waveBank.empty()) t.waveBank = defaultBank;
  t.wave = r.Text(e, "wave", false);
  t.waveIndex = r.Integer(e, "waveIndex", -1, 0, static_cast<int>(kMaxEntries) - 1);
  t.volume = r.Number(e, "volume", 1.0f, 0.0f, kMaxVolume);
  if (!r.ok()) return t;
  if (t.waveBank.empty()) r.Fail(e, "no 'waveBank' here nor on <SoundBank>");
  else if (t.wave.empty() == (t.waveIndex < 0)) r.Fail(e, "name the wave by exactly one of 'wave' and 'waveIndex'");
  return t;
}

SoundDesc ReadSound(Reader& r, const TiXmlElement* e, const std::string& defaultBank) {
  SoundDesc s;
  s.volume = r.Number(e, "volume", 1.0f, 0.0f, kMaxVolume);
  if (!r.OnlyChildren(e, {"Track"})) return s;
  bool inlineWave = e->Attribute("wave") || e->Attribute("waveIndex");
  if (inlineWave) {
    if (e->FirstChildElement("Track")) r.Fail(e, "a <Sound> with a wave has no <Track> children");
    TrackDesc t = ReadTrack(r, e, defaultBank);
    t.volume = 1.0f;  // the sound's own volume already holds it
    s.tracks.push_back(t);
    return s;
  }
  for (const TiXmlElement* t = e->FirstChildElement("Track"); t && r.ok(); t = t->NextSiblingElement("Track")) {
    if (s.tracks.size() >= kMaxTracksPerSound) {
      r.Fail(t, "more than " + std::to_string(kMaxTracksPerSound) + " tracks in one sound");
      break;
    }
    s.tracks.push_back(ReadTrack(r, t, defaultBank));
  }
  return s;
}

void ReadLoop(Reader& r, const TiXmlElement* e, CueDesc& cue) {
  const char* loop = e->Attribute("loop");
  if (loop && std::string(loop) == "infinite") cue.loopCount = kLoopInfinite;
  else cue.loopCount = r.Integer(e, "loop", 0, 0, 65535);
}

void ReadSelect(Reader& r, const TiXmlElement* e, CueDesc& cue) {
  cue.selectorVariable = r.Text(e, "variable", false);
  std::string select = r.Text(e, "select", false);
  if (select.empty()) select = cue.selectorVariable.empty() ? "first" : "variable";
  if (select == "first") cue.select = VariationSelect::First;
  else if (select == "ordered") cue.select = VariationSelect::Ordered;
  else if (select == "variable") cue.select = VariationSelect::Variable;
  else r.Fail(e, "select must be \"first\", \"ordered\" or \"variable\", not \"" + select + "\"");
  if (!r.ok()) return;
  if (cue.select == VariationSelect::Variable && cue.selectorVariable.empty())
    r.Fail(e, "select=\"variable\" needs a 'variable' name");
  else if (cue.select != VariationSelect::Variable && !cue.selectorVariable.empty())
    r.Fail(e, "'variable' is only for select=\"variable\"");
  else if (cue.selectorVariable == "Volume")
    r.Fail(e, "\"Volume\" is the cue's volume and cannot pick variations");
}

CueDesc ReadCue(Reader& r, const TiXmlElement* e, const std::string& defaultBank) {
  CueDesc cue;
  cue.name = r.Text(e, "name", true);
  std::string category = r.Text(e, "category", false);
  if (!category.empty()) cue.category = category;
  cue.volume = r.Number(e, "volume", 1.0f, 0.0f, kMaxVolume);
  cue.releaseSeconds = r.Number(e, "release", 0.0f, 0.0f, 60.0f);
  cue.volumeVariable = r.Text(e, "volumeVariable", false);
  ReadLoop(r, e, cue);
  ReadSelect(r, e, cue);
  if (!r.OnlyChildren(e, {"Sound", "Variable"})) return cue;
  for (const TiXmlElement* s = e->FirstChildElement("Sound"); s && r.ok(); s = s->NextSiblingElement("Sound")) {
    if (!r.CountLimit(cue.sounds.size(), s, "sound")) break;
    cue.sounds.push_back(ReadSound(r, s, defaultBank));
  }
  std::set<std::string> names = {"Volume"};
  if (!cue.selectorVariable.empty()) names.insert(cue.selectorVariable);
  for (const TiXmlElement* v = e->FirstChildElement("Variable"); v && r.ok(); v = v->NextSiblingElement("Variable")) {
    r.Add(cue.variables, names, ReadVariable(r, v), v, "cue variable");
  }
  if (r.ok() && cue.sounds.empty()) r.Fail(e, "cue '" + cue.name + "' has no <Sound>");
  return cue;
}

// Opens the document, checks its root and children, and lets body read it.
template <typename Desc, typename Body>
Result ParseDocument(std::string_view xml, std::string_view source, const char* rootName,
                     std::initializer_list<const char*> children, std::string* reason, Desc* out, Body body) {
  Reader r(source, reason);
  TiXmlDocument doc;
  const TiXmlElement* root = r.Open(doc, xml, rootName);
  if (!root || !r.OnlyChildren(root, children)) return kErrInvalidData;
  Desc desc;
  body(r, root, desc);
  if (!r.ok()) return kErrInvalidData;
  *out = std::move(desc);
  return kOk;
}

}  // namespace

Result ParseGlobalSettings(std::string_view xml, std::string_view sourceName, GlobalSettingsDesc* out,
                           std::string* reason) {
  return ParseDocument(xml, sourceName, "GlobalSettings", {"Category", "Variable"}, reason, out,
                       [](Reader& r, const TiXmlElement* root, GlobalSettingsDesc& desc) {
    std::set<std::string> categories, variables;
    for (const TiXmlElement* e = root->FirstChildElement(); e && r.ok(); e = e->NextSiblingElement()) {
      if (e->ValueStr() == "Category")
        r.Add(desc.categories, categories, {r.Text(e, "name", true), r.Number(e, "volume", 1.0f, 0.0f, kMaxVolume)},
              e, "category");
      else
        r.Add(desc.variables, variables, ReadVariable(r, e), e, "variable");
    }
    if (!categories.count("Default")) desc.categories.insert(desc.categories.begin(), CategoryDesc{"Default", 1.0f});
  });
}

Result ParseWaveBank(std::string_view xml, std::string_view sourceName, WaveBankDesc* out, std::string* reason) {
  return ParseDocument(xml, sourceName, "WaveBank", {"Wave"}, reason, out,
                       [](Reader& r, const TiXmlElement* root, WaveBankDesc& desc) {
    desc.name = r.Text(root, "name", true);
    std::set<std::string> names;
    for (const TiXmlElement* e = root->FirstChildElement("Wave"); e && r.ok(); e = e->NextSiblingElement("Wave"))
      r.Add(desc.waves, names, {r.Text(e, "name", true), r.Text(e, "file", true)}, e, "wave");
  });
}

Result ParseSoundBank(std::string_view xml, std::string_view sourceName, SoundBankDesc* out, std::string* reason) {
  return ParseDocument(xml, sourceName, "SoundBank", {"Cue"}, reason, out,
                       [](Reader& r, const TiXmlElement* root, SoundBankDesc& desc) {
    desc.name = r.Text(root, "name", true);
    std::string defaultBank = r.Text(root, "waveBank", false);
    std::set<std::string> names;
    for (const TiXmlElement* e = root->FirstChildElement("Cue"); e && r.ok(); e = e->NextSiblingElement("Cue"))
      r.Add(desc.cues, names, ReadCue(r, e, defaultBank), e, "cue");
  });
}

}  // namespace platform::audio
