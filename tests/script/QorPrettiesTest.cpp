#include "ScriptFixture.h"

#include "effects/CParticleEmitter.h"
#include "effects/EmitterFile.h"
#include "effects/ParticleEnvironment.h"
#include "graphics/GraphicsManager.h"
#include "physics/CNewtonian.h"
#include "platform/gfx/null/NullDevice.h"
#include "script/Bindings.h"
#include "support/ScratchFolder.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace qortest {
namespace {

using platform::math::Vec3;
using platform::math::Vec4;

// The script host with a graphics manager on the null device, started on a
// scratch copy of the game's assets (so that saves land there).
class QorPrettiesTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    assets.Copy(SourceDir() + "/Assets", "Assets");
    EnterAssetRoot(assets.Path());
    graphics = GraphicsManager::CreateInstance(device);
    graphics->OnResetDevice();
    ASSERT_EQ(graphics->Init(), 0);
    TakeLines();
  }
  void TearDown() override {
    GraphicsManager::DeleteInstance();
    g_ParticleEnvironment = ParticleEnvironment{};
    ScriptTest::TearDown();
  }

  // The emitter a Lua global holds, while the graphics manager has it.
  CParticleEmitter* Emitter(const char* global) {
    lua_getglobal(L(), global);
    auto* emitter = script::ArgComponent<CParticleEmitter>(L(), lua_gettop(L()), CT_PARTICLE_EMITTER);
    lua_pop(L(), 1);
    return graphics->FindEmitter(emitter);
  }
  std::vector<CParticleEmitter*> AllEmitters() {
    std::vector<CParticleEmitter*> all;
    graphics->Emitters().ForEach([&all](const std::string&, const EmitterComponent& e) {
      all.push_back(const_cast<CParticleEmitter*>(dynamic_cast<const CParticleEmitter*>(&e)));
    });
    return all;
  }
  bool InMap(EmitterDrawMap map, const CParticleEmitter* emitter) {
    return graphics->DrawLists().GetMap(map).count(emitter->GetID()) == 1;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  ScratchFolder assets;
  platform::gfx::NullDevice device;
  GraphicsManager* graphics = nullptr;
};

// The capacity is whole seconds of particle life (1 beyond 50 s) x the
// factor x the rate, capped; negative rates and factors make nothing.
TEST_F(QorPrettiesTest, SpawnEmitterSizesItsPool) {
  struct Case {
    const char* args;  // particleLife, factor, rate
    uint32_t count;
    float rate;
  } cases[] = {
      {"2.5, 60, 2", 360, 2.0f}, {"80, 60, 2", 120, 2.0f},   {"50, 60, 2", 6000, 2.0f},
      {"2.5, 60, 2.9", 360, 2.0f}, {"2, 1e9, 1e9", kMaxParticleCount, 1e9f}, {"0, 5, 5", 0, 5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string code = std::string("local life, factor, rate = ") + c.args +
                             " e = QorPretties.spawnEmitter(1, 2, 3, 0, 1, 0, 4, 1, 2, life, 5, 3, 1, 1, 1, 1, "
                             "factor, rate)";
    ASSERT_THAT(Eval(code), IsEmpty());
    CParticleEmitter* emitter = Emitter("e");
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->GetCount(), c.count);
    EXPECT_FLOAT_EQ(emitter->spawnRate, c.rate);
    EXPECT_EQ(emitter->position, Vec3(1, 2, 3));
    EXPECT_EQ(emitter->GetBehavior(), 4u);
  }
  EXPECT_FLOAT_EQ(Emitter("e")->params.thickness, 0.3f);
  EXPECT_THAT(Eval("return QorPretties.spawnEmitter(0,0,0, 0,1,0, 0, 1,2, 2, 5, 1, 1,1,1,1, 10, -2), "
                   "QorPretties.spawnEmitter(0,0,0, 0,1,0, 0, 1,2, 2, 5, 1, 1,1,1,1, -10, 2), "
                   "QorPretties.spawnEmitter(0,0,0, 0,1,0, 0, 1,2, 0/0, 5, 1, 1,1,1,1, 10, 2)"),
              ElementsAre("nil", "nil", "nil"));
}

// Every value given, the five standard nodes; NaN rates and negative
// counts make nothing, huge counts are capped.
TEST_F(QorPrettiesTest, SpawnEmitterExTakesEveryValue) {
  ASSERT_THAT(Eval("e = QorPretties.spawnEmitterEX(1, 2, 3, 0, 0, 2, 7, 1, 2, 3, 4, 5, 0.1, 0.2, 0.3, 0.4, "
                   "-6, 4294967295, true, false, 1, 0.7)"),
              IsEmpty());
  CParticleEmitter* e = Emitter("e");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetBehavior(), 7u);
  EXPECT_EQ(e->params.direction, Vec3(0, 0, 2));
  EXPECT_FLOAT_EQ(e->spawnRate, 6.0f);
  EXPECT_EQ(e->GetCount(), kMaxParticleCount);
  EXPECT_EQ(e->params.noise, 1);
  EXPECT_EQ(e->params.electricity, 0);
  EXPECT_EQ(e->params.hemisphere, 1);
  EXPECT_FLOAT_EQ(e->params.thickness, 0.7f);
  EXPECT_FLOAT_EQ(e->params.spawnRegionH, -1.0f);
  EXPECT_EQ(e->params.navNodes.size(), 5u);
  EXPECT_EQ(e->params.color, Vec4(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_THAT(Eval("return QorPretties.spawnEmitterEX(0,0,0, 0,1,0, 0, 1,2, 2, 5, 1, 1,1,1,1, 0/0, 10), "
                   "QorPretties.spawnEmitterEX(0,0,0, 0,1,0, 0, 1,2, 2, 5, 1, 1,1,1,1, 1, -10)"),
              ElementsAre("nil", "nil"));
}

// Presets by name: placed, at the origin for makePreset, nil for unknown
// names; a vizier spawn sends the preset's later emitters to the vizier map.
TEST_F(QorPrettiesTest, PresetSpawns) {
  ASSERT_THAT(Eval("a = QorPretties.loadEmitter('helix', 4, 5, 6) b = QorPretties.makePreset('helix') "
                   "return QorPretties.loadEmitter('nothing', 1, 2, 3), QorPretties.makePreset(), "
                   "QorPretties.loadVizierEmitter('nothing', 0, 0, 0)"),
              ElementsAre("nil", "nil", "nil"));
  EXPECT_EQ(Emitter("a")->position, Vec3(4, 5, 6));
  EXPECT_EQ(Emitter("b")->position, Vec3(0.0f));
  EXPECT_TRUE(InMap(EmitterDrawMap::Particle, Emitter("a")));
  ASSERT_THAT(Eval("c = QorPretties.loadVizierEmitter('helix', 0, 0, 0) d = QorPretties.loadEmitter('helix', 0, 0, 0)"),
              IsEmpty());
  EXPECT_TRUE(InMap(EmitterDrawMap::Vizier, Emitter("c")));
  EXPECT_TRUE(InMap(EmitterDrawMap::Vizier, Emitter("d")));
}

// Pinwheels and pillars: whole counts, none below 1, at most 1000 a call;
// pinwheels turn toward a random direction with their axes reset.
TEST_F(QorPrettiesTest, PinwheelsAndPillars) {
  const size_t before = graphics->Emitters().Size();
  ASSERT_THAT(Eval("QorPretties.pinwheels(0, 0, 0, 0) QorPretties.pinwheels(-2, 0, 0, 0) "
                   "QorPretties.pillars(0.5, 0, 0, 0, 10)"),
              IsEmpty());
  EXPECT_EQ(graphics->Emitters().Size(), before);
  ASSERT_THAT(Eval("QorPretties.pinwheels(2.9, 10, 20, 30)"), IsEmpty());
  EXPECT_EQ(graphics->Emitters().Size(), before + 2);
  for (CParticleEmitter* e : AllEmitters()) {
    EXPECT_NEAR(glm::length(e->params.direction), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(e->axisU, e->params.direction), 0.0f, 1e-5f);
    EXPECT_GE(e->position.y, 20.0f);
    EXPECT_LE(e->position.y, 55.0f);
  }
  ASSERT_THAT(Eval("QorPretties.pillars(3, 0, 7, 0, 10)"), IsEmpty());
  EXPECT_EQ(graphics->Emitters().Size(), before + 5);
  ASSERT_THAT(Eval("QorPretties.pillars(1e12, 0, 7, 0, 10)"), IsEmpty());
  EXPECT_EQ(graphics->Emitters().Size(), before + 1005);
}

// A laser is two kind-14 beams: the outer one coloured by the code's bits
// with alpha 0.5, a white core; two equal points make none.
TEST_F(QorPrettiesTest, LaserColoursFromTheCode) {
  struct Case {
    const char* code;
    Vec4 outer;
  } cases[] = {{"5", Vec4(1, 0, 1, 0.5f)}, {"7", Vec4(1, 1, 1, 0.5f)}, {"6.9", Vec4(1, 1, 0, 0.5f)},
               {"0", Vec4(0, 0, 0, 0.5f)}, {"8", Vec4(0, 0, 0, 0.5f)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    for (CParticleEmitter* e : AllEmitters()) graphics->DestroyComponent(e);
    ASSERT_THAT(Eval(std::string("QorPretties.shootLaser(0, 0, 0, 10, 0, 0, ") + c.code + ", 2)"), IsEmpty());
    std::vector<CParticleEmitter*> beams = AllEmitters();
    ASSERT_EQ(beams.size(), 2u);
    for (CParticleEmitter* beam : beams) {
      EXPECT_EQ(beam->GetBehavior(), static_cast<uint32_t>(PB_BEAM));
      EXPECT_TRUE(InMap(EmitterDrawMap::Beam, beam));
      EXPECT_EQ(beam->position, Vec3(0.9f, 0, 0));
      EXPECT_FLOAT_EQ(beam->params.maxSpeed, 10.0f);
      const bool core = beam->spawnRate == 2.0f;
      EXPECT_EQ(beam->params.color, core ? Vec4(1.0f) : c.outer);
      EXPECT_FLOAT_EQ(beam->params.thickness, core ? 1.4f : 4.4f);
    }
  }
  for (CParticleEmitter* e : AllEmitters()) graphics->DestroyComponent(e);
  ASSERT_THAT(Eval("QorPretties.shootLaser(1, 1, 1, 1, 1, 1, 7, 2)"), IsEmpty());
  EXPECT_TRUE(AllEmitters().empty());
}

// The changers write their field; a graceful end allows one more emission;
// suicidal emitters stay registered until destroyed.
TEST_F(QorPrettiesTest, ChangingAnEmitter) {
  ASSERT_THAT(Eval("e = QorPretties.spawnEmitterEX(0,0,0, 0,1,0, 4, 1,2, 1, 100, 1, 1,1,1,1, 1, 100, false, "
                   "false, false, 0.3) "
                   "QorPretties.setEmitterPos(e, 1, 2, 3) QorPretties.setEmitterDir(e, 0, 0, 5) "
                   "QorPretties.setEmitterSpeed(e, 3, 4) QorPretties.setEmitterThickness(e, 0.5) "
                   "QorPretties.setEmitterWidth(e, 6) QorPretties.setEmitterColor(e, 0.1, 0.2, 0.3, 0.4) "
                   "QorPretties.setEmitterParticleLife(e, 7) QorPretties.setEmitterSpawnRate(e, -3) "
                   "QorPretties.setEmitterSpawnRate(e, 0/0) QorPretties.clearNavNode(e) "
                   "QorPretties.addNavNode(e, 1, 1, 1) QorPretties.instaMovePathingNode(e, 9, 9, 9, 0) "
                   "QorPretties.instaMovePathingNode(e, 8, 8, 8, 1) QorPretties.instaMovePathingNode(e, 8, 8, 8, -1) "
                   "return QorPretties.setEmitterCount(e, 5)"),
              IsEmpty());
  CParticleEmitter* e = Emitter("e");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->position, Vec3(1, 2, 3));
  EXPECT_EQ(e->params.direction, Vec3(0, 0, 5));
  EXPECT_EQ(e->axisU, Vec3(0, 0, 1));  // the axes wait for reSetup
  EXPECT_FLOAT_EQ(e->params.minSpeed, 3.0f);
  EXPECT_FLOAT_EQ(e->params.maxSpeed, 4.0f);
  EXPECT_FLOAT_EQ(e->params.thickness, 0.5f);
  EXPECT_FLOAT_EQ(e->params.spawnRegionW, 6.0f);
  EXPECT_EQ(e->params.color, Vec4(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_FLOAT_EQ(e->params.particleLife, 7.0f);
  EXPECT_FLOAT_EQ(e->spawnRate, -3.0f);
  EXPECT_EQ(e->params.navNodes, std::vector<Vec3>{Vec3(9.0f)});
  EXPECT_EQ(e->GetCount(), 100u);

  ASSERT_THAT(Eval("QorPretties.setEmitterSpawnRate(e, 1) QorPretties.pauseEmitter(e)"), IsEmpty());
  graphics->Update(0.1f);
  EXPECT_EQ(e->GetLiveCount(), 0u);
  ASSERT_THAT(Eval("QorPretties.reSetup(e) QorPretties.setEmitterActive(e, false)"), IsEmpty());
  EXPECT_EQ(e->paused, 0);
  EXPECT_NE(e->axisU, Vec3(0, 0, 1));
  graphics->Update(0.1f);
  EXPECT_EQ(e->GetLiveCount(), 0u);
  ASSERT_THAT(Eval("QorPretties.setEmitterActive(e, 1) QorPretties.destroyEmitterGracefully(e) "
                   "QorPretties.setEmitterSuicidal(e)"),
              IsEmpty());
  graphics->Update(0.1f);
  graphics->Update(0.1f);
  EXPECT_EQ(e->GetLiveCount(), 1u);  // exactly one more emission
  for (int i = 0; i < 100; ++i) graphics->Update(0.1f);
  EXPECT_EQ(e->GetLiveCount(), 0u);
  EXPECT_EQ(Emitter("e"), e);  // suicidal: kept
  ASSERT_THAT(Eval("QorPretties.destroyEmitter(e)"), IsEmpty());
  EXPECT_EQ(Emitter("e"), nullptr);
}

// An emitter the graphics manager removed reads as nothing at once, and
// every binding given it does nothing.
TEST_F(QorPrettiesTest, RemovedEmittersReadAsNothing) {
  ASSERT_THAT(Eval("e = QorPretties.spawnEmitterEX(0,0,0, 0,1,0, 4, 1,2, 0.1, 0.1, 1, 1,1,1,1, 1, 10, false, "
                   "false, false, 0.3)"),
              IsEmpty());
  for (int i = 0; i < 10; ++i) graphics->Update(0.1f);
  EXPECT_EQ(Emitter("e"), nullptr);
  ASSERT_THAT(Eval("QorPretties.setEmitterPos(e, 1, 2, 3) QorPretties.addNavNode(e, 1, 1, 1) "
                   "QorPretties.reSetup(e) QorPretties.destroyEmitter(e) QorPretties.addEmitter(nil, e)"),
              IsEmpty());
  Frame(0.1f);  // the flush frees it
  ASSERT_THAT(Eval("QorPretties.setEmitterSuicidal(e) QorPretties.destroyEmitterGracefully(e)"), IsEmpty());
  EXPECT_TRUE(graphics->Emitters().Size() == 0);
}

// addEmitter: the emitter follows its Composite's body from its next update.
TEST_F(QorPrettiesTest, AddEmitterFollowsTheComposite) {
  Composite* object = static_cast<Composite*>(ComponentManager::GetInstance()->CreateComponent(CT_COMPOSITE, nullptr));
  CNewtonianArgList body;
  body.position = Vec3(5, 6, 7);
  body.room = -1;
  object->AddComponent(ComponentManager::GetInstance()->CreateComponent(&body));
  lua_pushnil(L());
  lua_setglobal(L(), "object");
  script::PushComponent(L(), object);
  lua_setglobal(L(), "object");
  ASSERT_THAT(Eval("e = QorPretties.loadEmitter('helix', 0, 0, 0) QorPretties.addEmitter(object, e) "
                   "QorPretties.addEmitter(e, object) QorPretties.setEmitterPos(e, 1, 1, 1)"),
              IsEmpty());
  EXPECT_EQ(Emitter("e")->GetOwner(), object);
  graphics->Update(0.1f);
  EXPECT_EQ(Emitter("e")->position, Vec3(5, 6, 7));
}

// The editor's 19 values: firstPreset stays; nextPreset stores the values
// (with the editor's fixed fields) and steps; prevPreset from the first
// gives the last.
TEST_F(QorPrettiesTest, PresetEditor) {
  const std::vector<std::string> first = Eval("return QorPretties.firstPreset()");
  ASSERT_EQ(first.size(), 19u);
  EXPECT_EQ(Eval("return QorPretties.firstPreset()"), first);
  const CParticleEmitterArgList sparkle = *graphics->EmitterPresets().Get("sparkle");
  EXPECT_EQ(first[3], std::to_string(sparkle.behavior));
  EXPECT_EQ(first[14], std::to_string(sparkle.count));
  const std::vector<std::string> second = Eval("return QorPretties.nextPreset(QorPretties.firstPreset())");
  ASSERT_EQ(second.size(), 19u);
  EXPECT_EQ(second[14], std::to_string(graphics->EmitterPresets().Get("fountain")->count));
  const CParticleEmitterArgList* stored = graphics->EmitterPresets().Get("sparkle");
  EXPECT_EQ(stored->count, sparkle.count);
  EXPECT_EQ(stored->params.color, sparkle.params.color);
  EXPECT_FLOAT_EQ(stored->params.spawnRegionH, -1.0f);
  EXPECT_EQ(stored->name, "");
  EXPECT_EQ(stored->meshName, "particle");
  EXPECT_EQ(stored->params.navNodes.size(), 5u);
  // Back to the first, then before it: the last.
  EXPECT_EQ(Eval("return QorPretties.prevPreset(QorPretties.firstPreset())")[14], first[14]);
  const std::vector<std::string> last = Eval("return QorPretties.prevPreset(QorPretties.firstPreset())");
  EXPECT_EQ(last[3], "19");  // the last preset is the shrinking orbit
}

// Emitter files from scripts: the editor record with spawnRegionH -1 and
// the five nodes; names leaving the asset root are refused; a missing file
// gives no values; commitPresets writes every preset to its file.
TEST_F(QorPrettiesTest, EmitterFilesFromScripts) {
  ASSERT_THAT(Eval("QorPretties.saveEmitterToXML('Assets\\\\Emitters\\\\mine.xml', 0, 1, 0, 2, 1, 2, 3, 4, 5, "
                   "1, 0, 0, 1, 6, 70, true, false, true, 0.25)"),
              IsEmpty());
  const std::string text = Read("Assets/Emitters/mine.xml");
  EXPECT_THAT(text, HasSubstr("<spawnRegionH>-1</spawnRegionH>"));
  EXPECT_THAT(text, HasSubstr("  <node x=\"0\" y=\"0\" z=\"15\"/>"));
  EXPECT_THAT(Eval("return QorPretties.loadEmitterFromXML('Assets\\\\Emitters\\\\mine.xml')"),
              ElementsAre("0", "1", "0", "2", "1", "2", "3", "4", "5", "1", "0", "0", "1", "6", "70", "true", "false",
                          "true", "0.25"));
  EXPECT_THAT(Eval("return QorPretties.loadEmitterFromXML('Assets\\\\Emitters\\\\none.xml')"), IsEmpty());
  ASSERT_THAT(Eval("QorPretties.saveEmitterToXML('../escaped.xml', 0, 1, 0, 2, 1, 2, 3, 4, 5, 1, 0, 0, 1, 6, 70)"),
              IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(assets.Path()).parent_path() / "escaped.xml"));
  EXPECT_THAT(TakeLines(), ElementsAre(HasSubstr("Could not save the emitter file ../escaped.xml")));
  std::filesystem::remove("Assets/Emitters/helix.xml");
  ASSERT_THAT(Eval("QorPretties.commitPresets()"), IsEmpty());
  EXPECT_TRUE(std::filesystem::exists("Assets/Emitters/helix.xml"));
  EXPECT_EQ(loadEmitterXml("Assets\\Emitters\\helix.xml").behavior, static_cast<uint32_t>(PB_HELIX));
}

// Every function with wrong types, huge counts and removed emitters: no
// Lua error, no crash (the sanitiser build runs this too).
TEST_F(QorPrettiesTest, BadInputNeverBreaks) {
  ASSERT_THAT(Eval("gone = QorPretties.loadEmitter('helix', 0, 0, 0) QorPretties.destroyEmitter(gone)"), IsEmpty());
  Frame(0.1f);
  const char* script = R"(
    local live = QorPretties.loadEmitter('path', 0, 0, 0)
    local argumentLists = {
      {}, {nil, nil, nil}, {'text', {}, true}, {1e308, -1e308, 0/0, 1/0, -1/0},
      {gone, 4294967296, -4294967296, 1e18, 0/0}, {live, 1e9, -1e9, 0/0, 1/0, 2^31, -2^31},
      {live, 'x', {}, gone, live, 1e308}, {gone, gone, gone},
    }
    local names = {}
    for name in pairs(QorPretties) do names[#names + 1] = name end
    table.sort(names)
    local calls = 0
    for _, name in ipairs(names) do
      for _, args in ipairs(argumentLists) do
        QorPretties[name](unpack(args, 1, 22))
        calls = calls + 1
      end
    end
    return calls
  )";
  const std::vector<std::string> result = Eval(script);
  ASSERT_EQ(result.size(), 1u) << result.front();
  EXPECT_EQ(result[0], std::to_string((35 + 22 + 4) * 8));  // the emitter, decoration and colour table functions
  for (int i = 0; i < 5; ++i) Frame(0.1f), graphics->Update(0.1f), graphics->OnBeat(0.5f);
  for (CParticleEmitter* e : AllEmitters()) EXPECT_LE(e->GetCount(), kMaxParticleCount);
}

}  // namespace
}  // namespace qortest
