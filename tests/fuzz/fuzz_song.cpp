// Feeds arbitrary bytes to the song loader as a song file; a song that loads
// is played for a few ticks while its layers change and its steps are read.
#include "audio/FakeCueService.h"
#include "audio/Song.h"
#include "core/XmlCache.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

void Exercise(Song& song) {
  song.PlayOrResume();
  for (int tick = 0; tick < 4; ++tick) {
    song.Update(0.7f);
    song.GoToLayer(tick - 1);
    song.QueueCommand(tick % 3);
    song.GetSteps(tick, 0, 255);
    song.GetStepProximity(tick - 1, 1, 9);
    song.RemoveClosestStep(0, 1, 255);
    song.PlayTrackerSound(static_cast<float>(tick));
  }
  song.AddLayer();
  song.RemoveLayer();
  song.Pause();
  song.StopAllCues();
  song.BeatSnapshot();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/qor_fuzz_song_" + std::to_string(getpid()) + ".xml";
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  songtest::FakeCueService cues;
  {
    Song song(&cues);
    if (song.Load(path, 0)) Exercise(song);
  }
  if (cues.LiveCount() != 0) __builtin_trap();  // every cue of the song is gone with it
  FreeXmlDocuments();
  return 0;
}
