/*
 * Checks how an audio component turns an XML element into cue entries, layers and a root, and when
 * it gives up its prepared cues. The fixture loads the banks and lets the manager create the
 * component, which also registers it. The tests then call LoadXml and compare the entries with
 * what the manager reports for their handles and indices. Cues load only while the component is
 * registered. A load that fails partway keeps the entries made before the failure, and the next
 * load replaces them.
 */
#include "audio/CAudio.h"

#include "audio/AudioManager.h"
#include "AudioManagerFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using audiotest::AudioManagerTest;
using platform::audio::kCueStatePrepared;

namespace {

class CAudioTest : public AudioManagerTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because the two steps after it already use the manager.
    AudioManagerTest::SetUp();
    LoadTestBanks();
    audio = static_cast<CAudio*>(manager()->CreateComponent(&record));
    ASSERT_NE(nullptr, audio);
  }
  CAudioArgList record;
  // Owned by the component system: tests end its life through DestroyComponent and a flush, not
  // with delete.
  CAudio* audio = nullptr;
};

// One element and the state expected after loading it. The entry count matters for failed loads
// too, since entries before the bad element stay. Layers holds positions in the entry list, while
// root is a position in the layer list and is empty when no root was accepted.
struct LoadCase {
  const char* name;
  const char* xml;
  bool loads;
  size_t entries;
  std::vector<uint32_t> layers;
  std::optional<uint32_t> root;
};

}  // namespace

// All cases run on the same component, so each also shows that nothing remains from the one
// before. In the second case Short, Long and Loop become entries 0, 1 and 2, and only Long is a
// layer, so layers is {1}. Root 0 then means the first layer, which is entry 1. Root 1 fails in
// the next case because the layer list has a single element.
TEST_F(CAudioTest, LoadXmlCases) {
  const LoadCase cases[] = {
      {"no children", R"(<component type="AUDIO"/>)", true, 0, {}, std::nullopt},
      {"second cue is a layer, root 0",
       R"(<component type="AUDIO"><cue>Short</cue><cue layer="true">Long</cue><cue>Loop</cue><root id="0"/></component>)",
       true, 3, {1}, 0u},
      {"root beyond the layers",
       R"(<component type="AUDIO"><cue>Short</cue><cue layer="true">Long</cue><cue>Loop</cue><root id="1"/></component>)",
       false, 3, {1}, std::nullopt},
      {"negative root", R"(<component type="AUDIO"><cue layer="true">Long</cue><root id="-1"/></component>)", false, 1,
       {0}, std::nullopt},
      {"root without id is 0", R"(<component type="AUDIO"><cue layer="true">Long</cue><root/></component>)", true, 1,
       {0}, 0u},
      {"root id not a number", R"(<component type="AUDIO"><cue layer="true">Long</cue><root id="x"/></component>)",
       false, 1, {0}, std::nullopt},
      {"layer in other letter case", R"(<component type="AUDIO"><cue layer="True">Long</cue></component>)", true, 1,
       {}, std::nullopt},
      {"type in other letter case", R"(<component type="Audio"><cue>Long</cue></component>)", false, 0, {},
       std::nullopt},
      {"no type", R"(<component><cue>Long</cue></component>)", false, 0, {}, std::nullopt},
      {"cue without text", R"(<component type="AUDIO"><cue>Short</cue><cue/></component>)", false, 1, {},
       std::nullopt},
      {"cue no bank has", R"(<component type="AUDIO"><cue>Short</cue><cue>Nope</cue></component>)", false, 1, {},
       std::nullopt},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.loads, audio->LoadXml(Xml(c.xml)));
    ASSERT_EQ(c.entries, audio->GetEntries().size());
    EXPECT_EQ(c.layers, audio->GetLayerEntries());
    EXPECT_EQ(c.root, audio->GetRootLayer());
    // This also covers the entries left by a failed load: they hold prepared cues and a valid bank
    // and index.
    for (const AudioCueEntry& entry : audio->GetEntries()) {
      EXPECT_EQ(kCueStatePrepared, manager()->GetState(entry.preparedCue)) << entry.cueName;
      EXPECT_EQ(0u, entry.soundBank);
      EXPECT_EQ(manager()->GetCueIndex(entry.cueName, 0), entry.cueIndex);
    }
  }
  EXPECT_FALSE(audio->LoadXml(nullptr));
}

// Short is in both sound banks, so bank 0 supplies it while loaded, and Other comes from bank 1.
// Removing bank 0 does not renumber bank 1: the second load finds Short there, still under index
// 1.
TEST_F(CAudioTest, CueComesFromTheFirstBankThatHasIt) {
  ASSERT_EQ(1, manager()->AddSoundBank(banks.Path("more.xsb")));
  ASSERT_TRUE(audio->LoadXml(Xml(R"(<component type="AUDIO"><cue>Other</cue><cue>Short</cue></component>)")));
  EXPECT_EQ(1u, audio->GetEntries()[0].soundBank);
  EXPECT_EQ(0u, audio->GetEntries()[1].soundBank);
  manager()->RemoveSoundBank(0);
  ASSERT_TRUE(audio->LoadXml(Xml(R"(<component type="AUDIO"><cue>Short</cue></component>)")));
  EXPECT_EQ(1u, audio->GetEntries()[0].soundBank);
}

TEST_F(CAudioTest, ReloadReplacesLayersRootAndPreparedCues) {
  ASSERT_TRUE(audio->LoadXml(Xml(R"(<component type="AUDIO"><cue layer="true">Long</cue><root id="0"/></component>)")));
  // The handle is copied because the second load replaces the entry that holds it, and its state
  // is read afterwards.
  platform::audio::CueHandle first = audio->GetEntries()[0].preparedCue;
  ASSERT_TRUE(audio->LoadXml(Xml(R"(<component type="AUDIO"><cue>Short</cue></component>)")));
  EXPECT_TRUE(audio->GetLayerEntries().empty());
  EXPECT_FALSE(audio->GetRootLayer().has_value());
  EXPECT_EQ(platform::audio::kCueStateStopped, manager()->GetState(first));  // freed, not leaked
  // A stale layer entry would let this root pass.
  EXPECT_FALSE(audio->LoadXml(Xml(R"(<component type="AUDIO"><cue>Short</cue><root id="0"/></component>)")));
}

TEST_F(CAudioTest, DestructionFreesThePreparedCues) {
  ASSERT_TRUE(audio->LoadXml(Xml(R"(<component type="AUDIO"><cue>Short</cue><cue>Long</cue></component>)")));
  // Handles are copied out first, since the component and its entries no longer exist after the
  // flush.
  std::vector<platform::audio::CueHandle> cues;
  for (const AudioCueEntry& entry : audio->GetEntries()) cues.push_back(entry.preparedCue);
  manager()->DestroyComponent(audio);
  EXPECT_EQ(kCueStatePrepared, manager()->GetState(cues[0]));  // alive until the flush
  components()->FlushPendingDeletes();
  for (auto cue : cues) EXPECT_EQ(platform::audio::kCueStateStopped, manager()->GetState(cue));
  // Destruction also takes the component off the manager's list, so no dangling pointer stays
  // there.
  EXPECT_TRUE(manager()->GetAudioComponents().empty());
}

// Creating the component through the component manager bypasses the audio manager, so it stays
// unregistered. An element without cues still loads, as there is nothing to look up or prepare,
// but a single cue makes the load fail.
TEST_F(CAudioTest, UnregisteredComponentLoadsOnlyWithoutCues) {
  auto* loose = static_cast<CAudio*>(components()->CreateComponent(CT_AUDIO, nullptr));
  ASSERT_NE(nullptr, loose);
  EXPECT_FALSE(loose->IsRegistered());
  EXPECT_TRUE(loose->LoadXml(Xml(R"(<component type="AUDIO"/>)")));
  EXPECT_FALSE(loose->LoadXml(Xml(R"(<component type="AUDIO"><cue>Short</cue></component>)")));
  // The component manager's own creation by element: the load fails and nothing is left.
  uint32_t live = components()->GetLiveCount();
  EXPECT_EQ(nullptr, components()->CreateComponent(
                         CT_AUDIO, nullptr, Xml(R"(<component type="AUDIO"><cue>Short</cue></component>)")));
  EXPECT_EQ(live, components()->GetLiveCount());
}

// Removal detaches the component without destroying it, so the same pointer can be added again.
// The same element fails while it is detached and loads once it is back.
TEST_F(CAudioTest, TypeAndRegistrationRoundTrip) {
  EXPECT_EQ(CT_AUDIO, audio->GetType());
  manager()->RemoveAudioComponent(audio);
  EXPECT_FALSE(audio->IsRegistered());
  EXPECT_EQ(nullptr, audio->GetAudioManager());
  EXPECT_FALSE(audio->LoadXml(Xml(R"(<component type="AUDIO"><cue>Short</cue></component>)")));
  EXPECT_EQ(audio, manager()->AddAudioComponent(audio));
  EXPECT_TRUE(audio->LoadXml(Xml(R"(<component type="AUDIO"><cue>Short</cue></component>)")));
}
