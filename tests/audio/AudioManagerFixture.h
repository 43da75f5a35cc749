/*
 * Gives each test a fresh console, bank folder, component manager and audio manager, and takes
 * them down again afterwards. TestBanks writes the wave files and the XML that names them, and
 * SetUp starts the manager on an engine that mixes only when a test calls Render. Tests load
 * banks, move on with Render and Update, then read the manager's state or the last console line.
 * Both managers are singletons shared by the whole test program, so one left over from an earlier
 * test would leak into the next.
 */
#pragma once

// The audio manager on the offline engine, with small banks written into a
// temporary folder, a component manager with the standard factory and a
// console whose lines the tests read.

#include "audio/AudioManager.h"
#include "core/DebugConsole.h"
#include "core/XmlCache.h"
#include "Factory/ComponentManager.h"
#include "Factory/StandardComponentFactory.h"
#include "platform/audio/AudioTestFiles.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

namespace audiotest {

constexpr int kShortFrames = 480;    // 10 ms: over within one render
constexpr int kLongFrames = 48000;   // 1 s
// One block outlasts the short wave, 1024 frames against 480, while the long wave needs 47 blocks.
constexpr uint32_t kRenderBlock = 1024;

inline const char* kSettingsXml = R"(<GlobalSettings>
  <Category name="Default"/><Category name="Music"/><Category name="SFX"/><Category name="Speech"/>
  <Variable name="Intensity" initial="1" min="0" max="1"/>
</GlobalSettings>)";

inline const char* kSoundsXml = R"(<SoundBank name="TestSounds" waveBank="TestWaves">
  <Cue name="Short" category="SFX"><Sound wave="short"/></Cue>
  <Cue name="Long" category="Music"><Sound wave="long"/></Cue>
  <Cue name="Loop" category="Music" loop="infinite"><Sound wave="short"/></Cue>
</SoundBank>)";

// "Short" appears here again, as the second cue and on the other wave, so a lookup in this bank
// gives a different index from one in TestSounds.
inline const char* kMoreSoundsXml = R"(<SoundBank name="MoreSounds" waveBank="TestWaves">
  <Cue name="Other" category="SFX"><Sound wave="long"/></Cue>
  <Cue name="Short" category="SFX"><Sound wave="long"/></Cue>
</SoundBank>)";

inline const char* kStreamSoundsXml = R"(<SoundBank name="StreamSounds" waveBank="StreamWaves">
  <Cue name="Streamed" category="Music" loop="infinite"><Sound wave="long"/></Cue>
</SoundBank>)";

// Writes the test banks; every path is absolute.
class TestBanks {
 public:
  TestBanks() {
    files.Write("short.wav", ConstantWav(kShortFrames, 8192));
    files.Write("long.wav", ConstantWav(kLongFrames, 8192));
    files.Write("waves.xwb", WaveBankXml("TestWaves", {"short", "long"}));
    files.Write("stream.xwb", WaveBankXml("StreamWaves", {"long"}));
    files.Write("settings.xgs", kSettingsXml);
    files.Write("sounds.xsb", kSoundsXml);
    files.Write("more.xsb", kMoreSoundsXml);
    files.Write("streamsounds.xsb", kStreamSoundsXml);
  }
  std::string Path(const std::string& name) const { return files.Path(name); }
  std::string Write(const std::string& name, const std::string& content) const { return files.Write(name, content); }

 private:
  std::string WaveBankXml(const std::string& name, std::initializer_list<const char*> waves) const {
    std::string xml = "<WaveBank name=\"" + name + "\">";
    for (const char* wave : waves)
      xml += std::string("<Wave name=\"") + wave + "\" file=\"" + files.Path(std::string(wave) + ".wav") + "\"/>";
    return xml + "</WaveBank>";
  }

  qortest::ScratchFolder files;
};

inline platform::audio::EngineConfig OfflineConfig(int maxCueInstances = 4096) {
  platform::audio::EngineConfig config;
  config.output = platform::audio::OutputMode::Offline;
  config.maxCueInstances = maxCueInstances;
  return config;
}

class AudioManagerTest : public ::testing::Test {
 protected:
  // The console comes first so that a failing Init has somewhere to print. Config is virtual and
  // is called here, not in a constructor, so a derived fixture's override takes effect. If the
  // assertion fails, GoogleTest skips the test body but still runs TearDown.
  void SetUp() override {
    g_DebugConsole = &console;
    ComponentManager::DeleteInstance();
    ComponentManager::CreateInstance()->Init(std::make_unique<StandardComponentFactory>());
    AudioManager::CreateInstance();
    ASSERT_EQ(0, manager()->Init(banks.Path("settings.xgs"), Config()));
  }
  // The manager can be null because some tests delete it. Components go before the two managers,
  // and the console pointer is cleared last because the console dies with the fixture.
  void TearDown() override {
    if (manager()) manager()->Shutdown(true);
    ComponentManager::GetInstance()->DestroyAll();
    ComponentManager::DeleteInstance();
    AudioManager::DeleteInstance();
    FreeXmlDocuments();
    g_DebugConsole = nullptr;
  }
  virtual int MaxCueInstances() const { return 4096; }
  virtual platform::audio::EngineConfig Config() const { return OfflineConfig(MaxCueInstances()); }

  static AudioManager* manager() { return AudioManager::GetInstance(); }
  static ComponentManager* components() { return ComponentManager::GetInstance(); }

  // The test wave bank and sound bank, at indices 0 and 0.
  void LoadTestBanks() {
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(0, manager()->AddWaveBank(banks.Path("waves.xwb"), false));
    ASSERT_EQ(0, manager()->AddSoundBank(banks.Path("sounds.xsb")));
  }

  void Render(uint32_t frames = kRenderBlock) {
    // Two samples per frame, so the default block fills 2048 floats.
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    ASSERT_EQ(platform::audio::kOk, manager()->GetEngine().RenderOffline(out.data(), frames));
  }

  // The cue's "Volume" variable; -1 when the cue is gone.
  static float CueVolume(platform::audio::CueHandle cue) {
    auto& engine = manager()->GetEngine();
    float value = -1.0f;
    engine.GetVariable(cue, engine.GetVariableIndex(cue, "Volume"), &value);
    return value;
  }

  size_t ConsoleLineCount() const { return console.GetOutput().size(); }
  // The last printed line, without the console's "> " mark.
  std::string LastConsoleLine() const {
    if (console.GetOutput().empty()) return "";
    const std::string& line = console.GetOutput().back();
    // Searching back from position 0 matches only a prefix, so a "> " further along stays in the
    // text.
    return line.rfind("> ", 0) == 0 ? line.substr(2) : line;
  }

  // Parses XML text into a document the test keeps.
  const TiXmlElement* Xml(const std::string& text) {
    // Documents are held by pointer, so elements returned earlier stay valid when the vector
    // grows.
    documents.push_back(std::make_unique<TiXmlDocument>());
    documents.back()->Parse(text.c_str());
    return documents.back()->RootElement();
  }

  TestBanks banks;
  DebugConsole console;
  std::vector<std::unique_ptr<TiXmlDocument>> documents;
};

}  // namespace audiotest
