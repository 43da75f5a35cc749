/*
 * Turns a parsed TinyXML song document into a SongDefinition, checking it on the way.
 * ReadSongDefinition resets both outputs and hands them to a SongReader, which fills the
 * definition in place: first the header, then the tracks, then the progression of layers. The
 * first failure ends the reading and leaves its reason behind, so after a false result the
 * definition may be partly filled. Track numbers and step channels are counted over the whole
 * song, not per group or layer.
 */
#include "audio/SongFile.h"

#include "platform/sys/TextUtil.h"

#include <tinyxml.h>

#include <algorithm>

namespace {

// Attributes are read whole: the text must be the number; a missing one is none.
bool ParseInt(const char* text, int32_t& out) { return text && platform::sys::ParseWholeInt(text, out); }
bool ParseFloat(const char* text, float& out) { return text && platform::sys::ParseWholeFloat(text, out); }

// Maps a beat map character to its distance from '0': '0' gives 0 and '7' gives 7. The count runs
// on past the digits, so 'A' (65 in ASCII) gives 17.
uint8_t StepValue(char c) { return static_cast<uint8_t>(static_cast<unsigned char>(c) - '0'); }

// Serves one document: m_channels grows during the reading and is not reset. The definition and
// the reason belong to the caller and must outlive the reader.
class SongReader {
 public:
  SongReader(SongDefinition& out, std::string& reason) : m_out(out), m_reason(reason) {}

  bool Read(const TiXmlElement& root) {
    // The root's name may be in any case, but the names of the elements below it are looked up
    // exactly as written here.
    if (platform::sys::ToLower(root.ValueStr()) != "song") return Fail("the root element is not 'song'");
    const TiXmlElement* header = root.FirstChildElement("header");
    if (!header) return Fail("no 'header'");
    // The && chain keeps this order and stops at the first failure, so a later section is not even
    // looked up once an earlier one has failed.
    return ReadHeader(*header) && ReadTracks(Required(root, "tracks")) && ReadProgression(Required(root, "progression"));
  }

 private:
  bool Fail(std::string why) {
    // The first reason wins, as it lies closest to the cause. Returning false lets a caller fail
    // and leave in one statement.
    if (m_reason.empty()) m_reason = std::move(why);
    return false;
  }

  // A missing element is recorded as the failure; callers check the result.
  const TiXmlElement* Required(const TiXmlElement& parent, const char* name) {
    const TiXmlElement* child = parent.FirstChildElement(name);
    if (!child) Fail(std::string("no '") + name + "' in '" + parent.ValueStr() + "'");
    return child;
  }

  // The element must be there; its text may be empty (<title></title>).
  bool RequiredText(const TiXmlElement* parent, const char* name, std::string& out) {
    const TiXmlElement* child = parent ? Required(*parent, name) : nullptr;
    if (!child) return false;
    out = TextOf(*child);
    return true;
  }

  static std::string TextOf(const TiXmlElement& element) {
    // GetText gives null for an element that is empty or whose first child is not text, and a
    // std::string must not be built from null.
    const char* text = element.GetText();
    return text ? text : "";
  }

  bool IntAttribute(const TiXmlElement& element, const char* name, int32_t& out) {
    if (ParseInt(element.Attribute(name), out)) return true;
    return Fail("'" + element.ValueStr() + "' lacks an integer '" + name + "'");
  }

  bool ReadHeader(const TiXmlElement& header) {
    const TiXmlElement* info = Required(header, "info");
    if (!info) return false;
    SongInfo& song = m_out.info;
    if (!RequiredText(info, "title", song.title) || !RequiredText(info, "author", song.author) ||
        !RequiredText(info, "genre", song.genre) || !RequiredText(info, "year", song.year))
      return false;
    const TiXmlElement* structure = Required(header, "structure");
    return structure && ReadStructure(*structure) && RequiredText(&header, "trackerCue", m_out.trackerCueName);
  }

  bool ReadStructure(const TiXmlElement& structure) {
    float bpm = 0.0f;
    int32_t beatsPerBar = 0;
    int32_t barsPerPhase = 0;
    if (!ParseFloat(structure.Attribute("bpm"), bpm)) return Fail("'structure' lacks a number 'bpm'");
    if (!IntAttribute(structure, "beatsPerBar", beatsPerBar) || !IntAttribute(structure, "barsPerPhase", barsPerPhase))
      return false;
    // Written as !(bpm >= min) so that NaN is refused too: a comparison with NaN is false, and bpm
    // < min would let it through.
    if (!(bpm >= kMinSongBpm) || bpm > kMaxSongBpm) return Fail("bpm out of range (1 to 1000)");
    if (beatsPerBar < 1 || beatsPerBar > kMaxBeatsPerBar) return Fail("beatsPerBar out of range");
    if (barsPerPhase < 1 || barsPerPhase > kMaxBarsPerPhase) return Fail("barsPerPhase out of range");
    m_out.info.bpm = bpm;
    m_out.info.beatsPerBar = static_cast<uint32_t>(beatsPerBar);
    m_out.info.barsPerPhase = static_cast<uint32_t>(barsPerPhase);
    return true;
  }

  bool ReadTracks(const TiXmlElement* tracks) {
    if (!tracks) return false;
    for (const TiXmlElement* group = tracks->FirstChildElement(); group; group = group->NextSiblingElement()) {
      // The group's tag decides the kind of the tracks in it. A group with an unknown name is
      // still read; its tracks get TRACK_KIND_NONE.
      TrackKind kind = TrackKindFromName(group->ValueStr());
      for (const TiXmlElement* track = group->FirstChildElement(); track; track = track->NextSiblingElement()) {
        if (!ReadTrack(*track, kind)) return false;
      }
    }
    return true;
  }

  bool ReadTrack(const TiXmlElement& element, TrackKind kind) {
    if (m_out.tracks.size() >= kMaxSongTracks)
      return Fail("more than " + std::to_string(kMaxSongTracks) + " tracks");
    // The size before the push is this track's index, counted from 0 across the groups in document
    // order.
    const std::string trackName = "track " + std::to_string(m_out.tracks.size());
    int32_t barLength = 0;
    if (!IntAttribute(element, "barLength", barLength)) return false;
    // Must come before the length check below, where a negative value cast to unsigned would
    // become huge.
    if (barLength < 0) return Fail(trackName + ": negative barLength");
    const char* beatMap = element.Attribute("beatMap");
    const std::string steps = beatMap ? beatMap : "";
    // barLength 2 needs 64 characters; barLength 0 goes with a missing or empty map. The product
    // is taken in 64 bits: in 32 bits, 134217728 bars x 32 would wrap to 0 and an empty map would
    // pass.
    if (static_cast<uint64_t>(steps.size()) != uint64_t{kBeatMapStepsPerBar} * static_cast<uint64_t>(barLength))
      return Fail(trackName + ": the beat map does not hold 32 steps per bar");
    SongTrack track;
    track.barLength = static_cast<uint32_t>(barLength);
    track.cueName = TextOf(element);  // an empty name finds no cue: the track is silent
    track.kind = kind;
    track.beatMap.reserve(steps.size());
    for (char c : steps) track.beatMap.push_back(StepValue(c));
    m_out.tracks.push_back(std::move(track));
    return true;
  }

  bool ReadProgression(const TiXmlElement* progression) {
    if (!progression) return false;
    for (const TiXmlElement* element = progression->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
      if (m_out.layers.size() >= kMaxSongLayers)
        return Fail("more than " + std::to_string(kMaxSongLayers) + " layers");
      // The tag name of a layer isn't checked, and a layer without entries is kept, so it still
      // takes up a layer number.
      SongLayer layer;
      for (const TiXmlElement* entry = element->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
        if (!ReadEntry(*entry, layer)) return false;
      }
      m_out.layers.push_back(std::move(layer));
    }
    if (m_out.layers.empty()) return Fail("the progression has no layer");
    return true;
  }

  // Every distinct priority of the song is a step channel of its own.
  bool CountChannel(int32_t priority) {
    // A known priority passes before the limit is checked, so a song that has used up its channels
    // can still reuse them.
    if (std::find(m_channels.begin(), m_channels.end(), priority) != m_channels.end()) return true;
    if (m_channels.size() >= kMaxStepChannels)
      return Fail("more than " + std::to_string(kMaxStepChannels) + " step channels (distinct priorities)");
    m_channels.push_back(priority);
    return true;
  }

  bool ReadEntry(const TiXmlElement& entry, SongLayer& layer) {
    int32_t trackNo = 0, playCount = 0, barOffset = 0, priority = 0;
    if (!IntAttribute(entry, "trackNo", trackNo) || !IntAttribute(entry, "playCount", playCount) ||
        !IntAttribute(entry, "barOffset", barOffset) || !IntAttribute(entry, "priority", priority) ||
        !CountChannel(priority))
      return false;
    // A negative trackNo names no track; such entries are skipped where they are used.
    const uint32_t number = static_cast<uint32_t>(trackNo);
    // Entries of one layer with the same trackNo are merged. trackNo 3 with playCount 2 at
    // barOffset 0, then trackNo 3 with playCount 1 at barOffset 8, give one LayerTrack with
    // playCounts {2, 1} and barOffsets {0, 8}.
    LayerTrack* target = nullptr;
    for (LayerTrack& existing : layer.tracks) {
      if (existing.trackNo == number) target = &existing;
    }
    if (!target) {
      layer.tracks.push_back(LayerTrack{number, priority, {}, {}});
      // Taken after the push, which may move the vector's elements.
      target = &layer.tracks.back();
    }
    // The last entry of a track sets its priority, though the earlier ones have been counted as
    // channels too.
    target->priority = priority;
    // playCounts and barOffsets run in parallel: the same index in both is one entry, so they must
    // grow together.
    target->playCounts.push_back(playCount);
    target->barOffsets.push_back(barOffset);
    return true;
  }

  SongDefinition& m_out;
  std::string& m_reason;
  std::vector<int32_t> m_channels;
};

}  // namespace

TrackKind TrackKindFromName(std::string_view groupName) {
  // The order is tied to the TrackKind enum: "beat" becomes 1 and "vocals" 8. A new name needs its
  // enum value at the same place and a higher loop bound.
  static const char* const kNames[] = {"beat", "drums", "bass", "lead", "synth", "pad", "fx", "vocals"};
  const std::string lower = platform::sys::ToLower(groupName);
  for (int i = 0; i < 8; ++i) {
    if (lower == kNames[i]) return static_cast<TrackKind>(i + 1);
  }
  return TRACK_KIND_NONE;
}

bool ReadSongDefinition(const TiXmlElement& root, SongDefinition& out, std::string& reason) {
  out = SongDefinition{};
  // Fail keeps a reason that is already there, so an old one would hide the new one.
  reason.clear();
  return SongReader(out, reason).Read(root);
}
