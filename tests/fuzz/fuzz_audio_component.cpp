// Feeds arbitrary bytes as the XML of an audio component, registered with an
// offline audio manager that has one small bank, and loads it again and again.
#include "audio/AudioManager.h"
#include "audio/CAudio.h"
#include "Factory/ComponentManager.h"
#include "Factory/StandardComponentFactory.h"
#include "platform/audio/AudioTestFiles.h"

#include <tinyxml.h>

#include <memory>
#include <string>

namespace {

// Writes a one-wave sound setup to disk and returns a component made by the offline manager. The
// files are linked by name: both cues play the wave "blip", the sound bank points at wave bank
// "W", and that bank gives the full path of blip.wav.
CAudio* MakeComponent(const qortest::ScratchFolder& files) {
  files.Write("blip.wav", audiotest::ConstantWav(64, 8192));
  files.Write("waves.xwb", "<WaveBank name=\"W\"><Wave name=\"blip\" file=\"" + files.Path("blip.wav") + "\"/></WaveBank>");
  files.Write("sounds.xsb",
              "<SoundBank name=\"S\" waveBank=\"W\"><Cue name=\"Blip\"><Sound wave=\"blip\"/></Cue>"
              "<Cue name=\"Hum\" loop=\"infinite\"><Sound wave=\"blip\"/></Cue></SoundBank>");
  ComponentManager::CreateInstance()->Init(std::make_unique<StandardComponentFactory>());
  AudioManager* manager = AudioManager::CreateInstance();
  platform::audio::EngineConfig config;
  config.output = platform::audio::OutputMode::Offline;
  manager->Init("", config);
  manager->AddWaveBank(files.Path("waves.xwb"), false);
  manager->AddSoundBank(files.Path("sounds.xsb"));
  CAudioArgList record;
  return static_cast<CAudio*>(manager->CreateComponent(&record));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qortest::ScratchFolder files;
  // Made on the first input and kept, so each load meets the state that earlier inputs left
  // behind.
  static CAudio* audio = MakeComponent(files);
  std::string text(reinterpret_cast<const char*>(data), size);
  TiXmlDocument doc;
  doc.Parse(text.c_str());
  // The root is null when the text holds no element, as with empty input, so LoadXml gets null
  // too.
  if (audio) audio->LoadXml(doc.RootElement());
  return 0;
}
