#pragma once

// Song files for the song tests: the checked-in test song and songs made
// from a short description, written into a temporary folder.

#include "audio/FakeCueService.h"
#include "audio/Song.h"
#include "core/XmlCache.h"
#include "platform/audio/AudioTestFiles.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace songtest {

// 120 bpm, 4 beats a bar, 2 bars a phase; tracks Drums (drums, 1 bar),
// Bass (bass, 2 bars), Lead (lead, 1 bar), Pad (an unknown group, 1 bar);
// three layers, priorities 0 to 2; tracker cue "Tracker".
inline std::string TestSongPath() { return qortest::TestData("audio/data/TestSong.xml"); }

// A beat map of `bars` bars: `value` on the first step of each bar, 0 elsewhere.
inline std::string DownbeatMap(int bars, char value = '1') {
  std::string map;
  for (int i = 0; i < bars; ++i) map += value + std::string(31, '0');
  return map;
}

struct TrackRecipe {
  std::string group = "drums";
  int barLength = 1;
  std::string cue = "Drums";
  std::string beatMap;  // empty: DownbeatMap(barLength)
};

struct EntryRecipe {
  int trackNo = 0;
  int playCount = -1;
  int barOffset = 0;
  int priority = 0;
};

struct SongRecipe {
  std::string bpm = "120";
  int beatsPerBar = 4;
  int barsPerPhase = 2;
  std::vector<TrackRecipe> tracks{TrackRecipe{}};
  std::vector<std::vector<EntryRecipe>> layers{{EntryRecipe{}}};
};

inline std::string SongXml(const SongRecipe& recipe) {
  std::string xml = "<song><header><info><title>Made</title><author>Tests</author><genre>Test</genre>"
                    "<year>2026</year></info><structure bpm=\"" + recipe.bpm + "\" beatsPerBar=\"" +
                    std::to_string(recipe.beatsPerBar) + "\" barsPerPhase=\"" + std::to_string(recipe.barsPerPhase) +
                    "\"/><trackerCue>Tracker</trackerCue></header><tracks>";
  for (const TrackRecipe& track : recipe.tracks) {
    const std::string map = track.beatMap.empty() ? DownbeatMap(track.barLength) : track.beatMap;
    xml += "<" + track.group + "><track barLength=\"" + std::to_string(track.barLength) + "\" beatMap=\"" + map +
           "\">" + track.cue + "</track></" + track.group + ">";
  }
  xml += "</tracks><progression>";
  for (const std::vector<EntryRecipe>& layer : recipe.layers) {
    xml += "<layer>";
    for (const EntryRecipe& e : layer) {
      xml += "<entry trackNo=\"" + std::to_string(e.trackNo) + "\" playCount=\"" + std::to_string(e.playCount) +
             "\" barOffset=\"" + std::to_string(e.barOffset) + "\" priority=\"" + std::to_string(e.priority) + "\"/>";
    }
    xml += "</layer>";
  }
  return xml + "</progression></song>";
}

// Songs are read through the XML document cache; each test starts and ends
// with an empty cache and writes its files under fresh names.
class SongFixture : public ::testing::Test {
 protected:
  void SetUp() override { FreeXmlDocuments(); }
  void TearDown() override { FreeXmlDocuments(); }

  std::string WriteSong(const std::string& text) {
    return folder.Write("song" + std::to_string(m_written++) + ".xml", text);
  }
  std::string WriteSong(const SongRecipe& recipe) { return WriteSong(SongXml(recipe)); }

  // Loads into `song`, failing the test when the load fails.
  void MustLoad(Song& target, const std::string& path, uint32_t bank = 0) {
    ASSERT_TRUE(target.Load(path, bank)) << target.LastLoadError();
  }

  FakeCueService cues;
  qortest::ScratchFolder folder;

 private:
  int m_written = 0;
};

}  // namespace songtest
