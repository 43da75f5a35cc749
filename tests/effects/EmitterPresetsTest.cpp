#include "effects/EmitterPresets.h"

#include "core/DebugConsole.h"
#include "core/XmlCache.h"
#include "effects/EmitterFile.h"
#include "effects/EmitterFixture.h"
#include "support/ScratchAssets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>

namespace {

class EmitterPresetsTest : public qortest::ScratchAssets {
 protected:
  void SetUp() override {
    ScratchAssets::SetUp();
    g_DebugConsole = &console;
  }
  void TearDown() override {
    g_DebugConsole = nullptr;
    ScratchAssets::TearDown();
  }
  // Presets A, B, C whose files give counts 1, 2, 3.
  void WriteThree() {
    Write("Assets/EmitterPresets.xml",
          "<presets><preset handle=\"A\">Assets\\Emitters\\a.xml</preset>"
          "<preset handle=\"B\">Assets\\Emitters\\b.xml</preset>"
          "<preset handle=\"C\">Assets\\Emitters\\c.xml</preset></presets>");
    for (int i = 1; i <= 3; ++i) {
      Write("Assets/Emitters/" + std::string(1, static_cast<char>('a' + i - 1)) + ".xml",
            "<emitter><count>" + std::to_string(i) + "</count></emitter>");
    }
  }
  static CParticleEmitterArgList Edited(uint32_t count) {
    CParticleEmitterArgList record;
    record.count = count;
    record.name = "";
    record.params.navNodes = {platform::math::Vec3(1.0f)};
    return record;
  }

  DebugConsole console;
  EmitterPresetRegistry presets;
};

// Next with a record stores it at the cursor and steps; next from the last
// wraps to the first, previous from the first to the last; without a record
// the cursor stays.
TEST_F(EmitterPresetsTest, CursorStepsAndWraps) {
  WriteThree();
  AssetListReport report = presets.Load();
  EXPECT_EQ(report.loaded, 3);
  EXPECT_EQ(presets.CursorHandle(), "A");
  EXPECT_EQ(presets.Next(nullptr)->count, 1u);
  EXPECT_EQ(presets.Next(nullptr)->count, 1u);

  const CParticleEmitterArgList edited = Edited(10);
  EXPECT_EQ(presets.Next(&edited)->count, 2u);
  EXPECT_EQ(presets.Get("A")->count, 10u);
  EXPECT_EQ(presets.Get("A")->name, "");
  EXPECT_EQ(presets.Get("A")->params.navNodes.size(), 1u);
  auto keep = [this] { return *presets.Next(nullptr); };  // the values at the cursor, unchanged
  CParticleEmitterArgList current = keep();
  EXPECT_EQ(presets.Next(&current)->count, 3u);
  current = keep();
  EXPECT_EQ(presets.Next(&current)->count, 10u);  // C to A
  current = keep();
  EXPECT_EQ(presets.Prev(&current)->count, 3u);  // A to C
  EXPECT_EQ(presets.CursorHandle(), "C");
}

// Without presets the cursor stays at none and the steps give nothing.
TEST_F(EmitterPresetsTest, EmptyRegistryGivesNothing) {
  Write("Assets/EmitterPresets.xml", "<presets/>");
  presets.Load();
  const CParticleEmitterArgList edited = Edited(4);
  EXPECT_EQ(presets.CursorHandle(), "");
  EXPECT_FALSE(presets.Next(nullptr).has_value());
  EXPECT_FALSE(presets.Next(&edited).has_value());
  EXPECT_FALSE(presets.Prev(&edited).has_value());
  EXPECT_EQ(presets.SaveAll(), 0u);
  EmitterPresetRegistry missing;
  EXPECT_FALSE(missing.Load("Assets\\NoSuchList.xml").listRead);
  EXPECT_FALSE(missing.Next(nullptr).has_value());
}

// A preset whose file can't be read keeps the reader's default record.
TEST_F(EmitterPresetsTest, UnreadableFileGivesTheDefaults) {
  Write("Assets/EmitterPresets.xml", "<presets><preset handle=\"gone\">Assets\\Emitters\\gone.xml</preset></presets>");
  presets.Load();
  ASSERT_NE(presets.Get("gone"), nullptr);
  EXPECT_EQ(presets.Get("gone")->count, 100u);
  EXPECT_FLOAT_EQ(presets.Get("gone")->spawnRate, 100.0f);
}

// Saving all writes each preset to its handle's file in the emitter folder;
// a handle that would leave the folder is refused and named.
TEST_F(EmitterPresetsTest, SaveAllStaysInTheEmitterFolder) {
  WriteThree();
  Write("Assets/EmitterPresets.xml",
        "<presets><preset handle=\"A\">Assets\\Emitters\\a.xml</preset>"
        "<preset handle=\"..\\escaped\">Assets\\Emitters\\b.xml</preset>"
        "<preset handle=\"../escaped\">Assets\\Emitters\\b.xml</preset></presets>");
  presets.Load();
  const CParticleEmitterArgList edited = Edited(42);
  presets.Next(&edited);
  EXPECT_EQ(presets.SaveAll(), 1u);
  EXPECT_EQ(loadEmitterXml("Assets\\Emitters\\A.xml").count, 42u);
  EXPECT_FALSE(std::filesystem::exists("Assets/escaped.xml"));
  EXPECT_FALSE(std::filesystem::exists("escaped.xml"));
  bool named = false;
  for (const std::string& line : console.GetOutput()) named |= line.find("escaped") != std::string::npos;
  EXPECT_TRUE(named);
}

using GamePresetsTest = qortest::EmitterTest;

// The game's presets: every file reads, every kind has one, the presets the
// scripts name are there, and each runs for a few seconds without NaN.
TEST_F(GamePresetsTest, EveryKindAndTheNamedPresets) {
  FreeXmlDocuments();
  EmitterPresetRegistry presets;
  ASSERT_TRUE(presets.Load().Complete());
  std::set<uint32_t> kinds;
  presets.Presets().ForEach([&](const std::string& handle, const CParticleEmitterArgList& preset) {
    SCOPED_TRACE(handle);
    EXPECT_FALSE(IsUnreadEmitter(preset));
    EXPECT_GT(preset.emitterLife, 0.0f);
    kinds.insert(preset.behavior);
    CParticleEmitterArgList record = preset;
    CParticleEmitter* emitter = Make(record);
    emitter->Update(1.0f / 30.0f);
    emitter->Update(1.0f / 30.0f);
    EXPECT_GT(emitter->GetLiveCount(), 0u);
    for (int i = 0; i < 90; ++i) emitter->Update(1.0f / 30.0f);
    for (uint32_t i = 0; i < emitter->GetLiveCount(); ++i) EXPECT_TRUE(IsFinite(emitter->GetParticles()[i]));
  });
  EXPECT_EQ(kinds.size(), static_cast<size_t>(PB_COUNT));
  for (const char* name : {"vobi1", "EquilibriumAccent", "EuphoriaPillar"}) EXPECT_NE(presets.Get(name), nullptr) << name;
  FreeXmlDocuments();
}

}  // namespace
