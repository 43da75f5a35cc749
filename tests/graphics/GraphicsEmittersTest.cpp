#include "effects/CParticleEmitter.h"
#include "effects/ParticleEnvironment.h"
#include "graphics/GraphicsManager.h"
#include "graphics/GraphicsManagerFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::math::Vec3;
using platform::math::Vec4;

// The graphics manager with real particle emitters, after Init on the
// game's assets (presets, palettes, star textures).
class GraphicsEmittersTest : public qortest::GraphicsManagerTest {
 protected:
  void SetUp() override {
    GraphicsManagerTest::SetUp();
    ComponentManager::GetInstance()->Init(std::make_unique<StandardComponentFactory>());
    ASSERT_EQ(manager->Init(), 0);
  }
  static CParticleEmitterArgList Record(uint32_t behavior) {
    const float life[2] = {0.2f, 0.0f};
    CParticleEmitterArgList record(nullptr, 0, life, behavior, 10, 1.0f, nullptr, 0, 0, "particle", "");
    record.params.particleLife = 0.5f;
    return record;
  }
  CParticleEmitter* Make(CParticleEmitterArgList record) { return manager->CreateEmitter(record); }
  bool InMap(EmitterDrawMap map, const CParticleEmitter* emitter) {
    return manager->DrawLists().GetMap(map).count(emitter->GetID()) == 1;
  }
  EmitterDrawMap MapOf(const CParticleEmitter* emitter) {
    for (EmitterDrawMap map : {EmitterDrawMap::Beam, EmitterDrawMap::Sprite, EmitterDrawMap::Vizier,
                               EmitterDrawMap::Particle}) {
      if (InMap(map, emitter)) return map;
    }
    return EmitterDrawMap::None;
  }
};

// The first map that applies: kind 14 the beams, before the vizier flag is
// looked at; kind 6 the sprites; the vizier flag; else the particles. A
// record with notDrawn is registered and updated but in no map.
TEST_F(GraphicsEmittersTest, FilesEachEmitterInOneDrawMap) {
  struct Case {
    const char* what;
    uint32_t behavior;
    uint8_t vizier;
    uint8_t notDrawn;
    EmitterDrawMap map;
  } cases[] = {
      {"beam with vizier", PB_BEAM, 1, 0, EmitterDrawMap::Beam},
      {"stars with vizier", PB_SPRITE, 1, 0, EmitterDrawMap::Sprite},
      {"vizier", PB_HELIX, 1, 0, EmitterDrawMap::Vizier},
      {"particles", PB_BURST, 0, 0, EmitterDrawMap::Particle},
      {"not drawn beam", PB_BEAM, 1, 1, EmitterDrawMap::None},
  };
  for (const Case& c : cases) {
    CParticleEmitterArgList record = Record(c.behavior);
    record.vizier = c.vizier;
    record.notDrawn = c.notDrawn;
    CParticleEmitter* emitter = Make(record);
    ASSERT_NE(emitter, nullptr) << c.what;
    EXPECT_EQ(MapOf(emitter), c.map) << c.what;
    EXPECT_EQ(manager->FindEmitter(emitter), emitter) << c.what;
    manager->Update(0.05f);
    EXPECT_EQ(emitter->GetLiveCount(), 1u) << c.what;  // updated, drawn or not
  }
}

// An expired emitter stays while a particle lives and goes after; a
// suicidal one stays. A removed emitter is no longer found, even before the
// component manager frees it, and its handle names nothing after.
TEST_F(GraphicsEmittersTest, RemovesSpentEmittersUnlessSuicidal) {
  CParticleEmitter* spent = Make(Record(PB_HELIX));
  CParticleEmitter* suicidal = Make(Record(PB_HELIX));
  suicidal->SetSuicidal();
  const ComponentHandle handle = spent->Component::GetHandle();
  manager->Update(0.15f);
  manager->Update(0.15f);  // expired, its particles alive
  EXPECT_EQ(manager->FindEmitter(spent), spent);
  for (int i = 0; i < 10; ++i) manager->Update(0.15f);
  EXPECT_EQ(manager->FindEmitter(spent), nullptr);
  EXPECT_EQ(MapOf(suicidal), EmitterDrawMap::Particle);
  EXPECT_EQ(manager->FindEmitter(suicidal), suicidal);
  EXPECT_TRUE(suicidal->IsSpent());
  Flush();
  EXPECT_EQ(ComponentManager::GetInstance()->Find(handle), nullptr);
  manager->DestroyComponent(suicidal);
  EXPECT_EQ(MapOf(suicidal), EmitterDrawMap::None);
  EXPECT_EQ(manager->Emitters().Size(), 0u);
}

// Beats reach the emitters; the ones of kinds 0, 3 and 14 ignore them.
TEST_F(GraphicsEmittersTest, BeatsReachTheEmitters) {
  CParticleEmitter* helix = Make(Record(PB_HELIX));
  CParticleEmitter* beam = Make(Record(PB_BEAM));
  manager->OnBeat(0.5f);
  EXPECT_FLOAT_EQ(helix->GetBeatFade(), 1.0f);
  EXPECT_FLOAT_EQ(beam->GetBeatFade(), 0.0f);
}

// Emitters that colour their particles themselves pick from "rainbow"; the
// star count is the manager's particle textures.
TEST_F(GraphicsEmittersTest, EmittersTakeTheManagersColoursAndStars) {
  EXPECT_EQ(g_ParticleEnvironment.particleTextureCount, 4u);
  CParticleEmitterArgList record = Record(PB_HELIX);
  record.params.color = Vec4(0.0f, 0.0f, 0.0f, 0.5f);
  CParticleEmitter* emitter = Make(record);
  manager->Update(0.05f);
  const Vec4 color = emitter->GetParticles()[0].color;
  const ColorPalette* rainbow = manager->Resources().palettes.Get("rainbow");
  ASSERT_NE(rainbow, nullptr);
  bool fromRainbow = false;
  for (const Vec4& c : rainbow->colors) fromRainbow |= c.r == color.r && c.g == color.g && c.b == color.b;
  EXPECT_TRUE(fromRainbow);
  EXPECT_NEAR(color.a, 0.5f, 0.5f);
  EXPECT_EQ(manager->GetColorScheme(), manager->Resources().palettes.Get("soft blues"));
  GraphicsManager::DeleteInstance();
  manager = nullptr;
  EXPECT_EQ(g_ParticleEnvironment.particleTextureCount, 0u);
  EXPECT_FALSE(g_ParticleEnvironment.pickPaletteColor);
}

// Presets: the cursor starts on the first; a spawn is placed when asked;
// an unknown handle spawns nothing; once spawned through the vizier spawn,
// a preset's later emitters go to the vizier map too.
TEST_F(GraphicsEmittersTest, SpawnsPresets) {
  EXPECT_EQ(manager->EmitterPresets().CursorHandle(), "sparkle");
  const Vec3 at(1.0f, 2.0f, 3.0f);
  CParticleEmitter* helix = manager->SpawnEmitterPreset("helix", &at);
  ASSERT_NE(helix, nullptr);
  EXPECT_EQ(helix->position, at);
  EXPECT_EQ(helix->GetBehavior(), static_cast<uint32_t>(PB_HELIX));
  EXPECT_EQ(MapOf(helix), EmitterDrawMap::Particle);
  EXPECT_EQ(manager->SpawnEmitterPreset("no such preset"), nullptr);
  EXPECT_EQ(manager->SpawnVizierEmitterPreset("no such preset"), nullptr);
  CParticleEmitter* origin = manager->SpawnEmitterPreset("helix");
  EXPECT_EQ(origin->position, Vec3(0.0f));
  EXPECT_EQ(MapOf(manager->SpawnVizierEmitterPreset("helix")), EmitterDrawMap::Vizier);
  EXPECT_EQ(MapOf(manager->SpawnEmitterPreset("helix")), EmitterDrawMap::Vizier);
  EXPECT_EQ(MapOf(manager->SpawnVizierEmitterPreset("beam")), EmitterDrawMap::Beam);
}

// The credits: "vobi1" at (0, 20, 0) on three nodes across the view, its
// path shares set up for them.
TEST_F(GraphicsEmittersTest, CreditsParticlesFollowAPathAcrossTheView) {
  CParticleEmitter* credits = manager->SpawnCreditsParticles(Vec3(0.0f, 0.0f, 2.0f));
  ASSERT_NE(credits, nullptr);
  EXPECT_EQ(credits->position, Vec3(0.0f, 20.0f, 0.0f));
  EXPECT_EQ(credits->params.navNodes, (std::vector<Vec3>{Vec3(0.0f), Vec3(-2, 0, 0), Vec3(-4, 0, 0)}));
  EXPECT_EQ(credits->behaviorFloats, (std::vector<float>{0.5f, 0.5f}));
  EXPECT_FLOAT_EQ(credits->emitterLife, 1000000.0f);
  EXPECT_FLOAT_EQ(credits->params.spawnRegionW, 25.0f);
  EXPECT_EQ(credits->params.color, Vec4(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(credits->GetBehavior(), static_cast<uint32_t>(PB_PATH));
  manager->EmitterPresets().Presets().Unregister("vobi1");
  EXPECT_EQ(manager->SpawnCreditsParticles(Vec3(1.0f)), nullptr);
}

}  // namespace
