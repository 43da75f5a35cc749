/*
 * Checks that emitter records survive being written as XML and read back, and that bad input or a
 * failed write does no damage. Each test starts in a scratch asset folder with its own debug
 * console installed globally, so messages from the save code can be searched afterwards. One
 * sample record feeds the text, round-trip and save tests, while hand-written XML feeds the
 * loading tests. Loading goes through a document cache, so a save has to be visible to the next
 * load of the same name.
 */
#include "effects/EmitterFile.h"

#include "core/DebugConsole.h"
#include "core/XmlCache.h"
#include "support/ScratchAssets.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using platform::math::Vec3;
using platform::math::Vec4;

class EmitterFileTest : public qortest::ScratchAssets {
 protected:
  void SetUp() override {
    ScratchAssets::SetUp();
    // The global points at a member of this fixture, so TearDown has to clear it before the
    // fixture is destroyed.
    g_DebugConsole = &console;
    std::filesystem::create_directories("Assets/Emitters");
  }
  void TearDown() override {
    g_DebugConsole = nullptr;
    ScratchAssets::TearDown();
  }
  static std::string Read(const std::string& path) {
    // Binary mode keeps CR LF pairs and each other byte as stored, which the comparison of file
    // contents relies on.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Matches a part of a line, so the wording around the looked-for text may vary.
  bool ConsoleSaid(const std::string& part) const {
    for (const std::string& line : console.GetOutput()) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  // The values are picked to strain the text format: the largest 32-bit count, numbers with more
  // than six significant digits, exponents of both signs, negative values and fractions. Tests
  // that compare exact text depend on them, so a change here has to be carried over there.
  static CParticleEmitterArgList Sample() {
    const float life[2] = {12.5f, 3.0f};
    CParticleEmitterArgList record(nullptr, 0, life, PB_PATH, 4294967295u, 0.1f, nullptr, 1, 1, "beam", "mine");
    EmitterParams& p = record.params;
    p.hemisphere = 1;
    p.electricity = 1;
    // Needs nine digits, but %g keeps six: it is written as 1.23457e+08 and read back as
    // 123457000.
    p.spawnRegionW = 123456789.0f;
    p.spawnRegionH = -1.0f;
    p.direction = Vec3(0.0f, 1e-7f, -2.5f);
    p.minSpeed = 1.0f / 3.0f;
    p.maxSpeed = 140.0f;
    p.particleLife = 0.15f;
    p.thickness = 0.3f;
    p.color = Vec4(1.0f, 0.5f, 0.0f, 0.25f);
    p.navNodes = {Vec3(0, 0, 0), Vec3(15, 0, 0), Vec3(0.5f, -2, 1e6f)};
    return record;
  }

  DebugConsole console;
};

// The written text: the declaration, the root with its namespaces, count
// unsigned, kind and flags signed, floats as %g, lines ending in CR LF.
TEST_F(EmitterFileTest, WritesTheFileFormat) {
  CParticleEmitterArgList record = Sample();
  // The cast gives 4294967295, the same bits as the sample's count. The text must show -1 here and
  // 4294967295 for the count, which proves that one is printed signed and the other unsigned.
  record.behavior = static_cast<uint32_t>(-1);
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
      "<emitter xmlns=\"Qorvane\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:schemaLocation=\"Qorvane ../Schemas/emitter.xsd\">\r\n"
      " <count>4294967295</count>\r\n"
      " <spawnRate>0.1</spawnRate>\r\n"
      " <behavior>-1</behavior>\r\n"
      " <emitterLife>12.5</emitterLife>\r\n"
      "\r\n"
      " <hemisphere>1</hemisphere>\r\n"
      " <noise>0</noise>\r\n"
      " <electricity>1</electricity>\r\n"
      " <spawnRegionW>1.23457e+08</spawnRegionW>\r\n"
      " <spawnRegionH>-1</spawnRegionH>\r\n"
      " <directionX>0</directionX>\r\n"
      " <directionY>1e-07</directionY>\r\n"
      " <directionZ>-2.5</directionZ>\r\n"
      " <minSpeed>0.333333</minSpeed>\r\n"
      " <maxSpeed>140</maxSpeed>\r\n"
      " <particleLife>0.15</particleLife>\r\n"
      " <thickness>0.3</thickness>\r\n"
      " <colorR>1</colorR>\r\n"
      " <colorG>0.5</colorG>\r\n"
      " <colorB>0</colorB>\r\n"
      " <colorA>0.25</colorA>\r\n"
      " <navNodes>\r\n"
      "  <node x=\"0\" y=\"0\" z=\"0\"/>\r\n"
      "  <node x=\"15\" y=\"0\" z=\"0\"/>\r\n"
      "  <node x=\"0.5\" y=\"-2\" z=\"1e+06\"/>\r\n"
      " </navNodes>\r\n"
      "</emitter>\r\n";
  EXPECT_EQ(EmitterXmlText(record), expected);
  // An empty node list leaves out the whole navNodes element instead of writing an empty one.
  record.params.navNodes.clear();
  EXPECT_EQ(EmitterXmlText(record).find("navNodes"), std::string::npos);
}

// Saving then loading keeps every written field and the nav nodes; name,
// mesh, vizier, notDrawn and startAge are not in the file. The cache reads
// the rewritten file, not the document it held.
TEST_F(EmitterFileTest, RoundTripKeepsFieldsAndNodes) {
  const std::string name = "Assets\\Emitters\\trip.xml";
  // Loading this first version puts its document in the cache. If the save left that entry in
  // place, the later load would still give count 7 instead of the sample's 4294967295.
  Write("Assets/Emitters/trip.xml", "<emitter><count>7</count></emitter>");
  EXPECT_EQ(loadEmitterXml(name).count, 7u);
  const CParticleEmitterArgList saved = Sample();
  ASSERT_EQ(saveEmitterXml(saved, name), EmitterSaveResult::Saved);
  const CParticleEmitterArgList loaded = loadEmitterXml(name);
  EXPECT_EQ(loaded.count, saved.count);
  EXPECT_EQ(loaded.behavior, saved.behavior);
  EXPECT_FLOAT_EQ(loaded.spawnRate, saved.spawnRate);
  EXPECT_FLOAT_EQ(loaded.emitterLife, saved.emitterLife);
  EXPECT_EQ(loaded.params.hemisphere, 1);
  EXPECT_EQ(loaded.params.noise, 0);
  EXPECT_EQ(loaded.params.electricity, 1);
  EXPECT_FLOAT_EQ(loaded.params.spawnRegionW, 123457000.0f);  // six digits
  EXPECT_FLOAT_EQ(loaded.params.spawnRegionH, -1.0f);
  EXPECT_EQ(loaded.params.direction, saved.params.direction);
  // Written as 0.333333, about 3.3e-7 below a third, so the tolerance of 1e-6 covers the lost
  // digits.
  EXPECT_NEAR(loaded.params.minSpeed, 1.0f / 3.0f, 1e-6f);
  EXPECT_FLOAT_EQ(loaded.params.maxSpeed, 140.0f);
  EXPECT_FLOAT_EQ(loaded.params.particleLife, 0.15f);
  EXPECT_FLOAT_EQ(loaded.params.thickness, 0.3f);
  EXPECT_EQ(loaded.params.color, saved.params.color);
  EXPECT_EQ(loaded.params.navNodes, saved.params.navNodes);
  // The sample carries other names, flags and no zero start age, so these values show that the
  // reader fills in its own defaults.
  EXPECT_EQ(loaded.name, "default");
  EXPECT_EQ(loaded.meshName, "particle");
  EXPECT_EQ(loaded.vizier, 0);
  EXPECT_EQ(loaded.notDrawn, 0);
  EXPECT_EQ(loaded.startAge, 0.0f);
  EXPECT_EQ(loaded.id, 0u);
}

// Four colour values of 0 give alpha 1; a colour (0, 0, 0, 0.5) keeps its alpha.
TEST_F(EmitterFileTest, ZeroColourGetsFullAlpha) {
  Write("zero.xml", "<e><colorR>0</colorR><colorG>0</colorG><colorB>0</colorB><colorA>0</colorA></e>");
  Write("half.xml", "<e><colorR>0</colorR><colorG>0</colorG><colorB>0</colorB><colorA>0.5</colorA></e>");
  EXPECT_EQ(loadEmitterXml("zero.xml").params.color, Vec4(0, 0, 0, 1));
  EXPECT_EQ(loadEmitterXml("half.xml").params.color, Vec4(0, 0, 0, 0.5f));
}

// A missing element, an empty one or one that is no number keeps (or, for
// numbers, reads as) the start value; an unreadable file gives the default
// record, marked by its id.
TEST_F(EmitterFileTest, MissingAndEmptyElements) {
  // The root's name is not checked. The first node lacks y and z, the second lacks x and has a z
  // that is no number; each such coordinate reads as 0. The element between them is not a node and
  // is skipped, leaving (1, 0, 0) and (0, 2, 0).
  Write("sparse.xml",
        "<anything><count/><spawnRate>  </spawnRate><behavior>3</behavior><navNodes><node x=\"1\"/>"
        "<other/><node y=\"2\" z=\"x\"/></navNodes><colorR>no</colorR></anything>");
  const CParticleEmitterArgList sparse = loadEmitterXml("sparse.xml");
  const CParticleEmitterArgList start;
  EXPECT_EQ(sparse.count, 100u);
  EXPECT_EQ(sparse.behavior, 3u);
  EXPECT_FLOAT_EQ(sparse.emitterLife, 1.0f);
  EXPECT_FLOAT_EQ(sparse.params.spawnRegionW, start.params.spawnRegionW);
  // The text "no" is present but not numeric, so it reads as 0.
  EXPECT_FLOAT_EQ(sparse.params.color.r, 0.0f);
  EXPECT_EQ(sparse.params.navNodes, (std::vector<Vec3>{Vec3(1, 0, 0), Vec3(0, 2, 0)}));
  EXPECT_FALSE(IsUnreadEmitter(sparse));

  // Cut off before its closing tags, so the parser rejects it; the loop treats it like a missing
  // file and an empty name.
  Write("broken.xml", "<emitter><count>");
  for (const char* name : {"missing.xml", "broken.xml", ""}) {
    const CParticleEmitterArgList unread = loadEmitterXml(name);
    EXPECT_TRUE(IsUnreadEmitter(unread)) << name;
    EXPECT_EQ(unread.count, 100u);
    EXPECT_FLOAT_EQ(unread.spawnRate, 100.0f);
    // A record from a readable file is named "default", whereas an unread one has an empty name.
    EXPECT_EQ(unread.name, "");
    EXPECT_EQ(unread.meshName, "particle");
  }
}

// Names that leave the asset root are refused, reported, and write nothing.
TEST_F(EmitterFileTest, EscapingNamesAreRefused) {
  const std::filesystem::path outside = std::filesystem::path(Dir()).parent_path() / "escaped_emitter.xml";
  // A file left by an earlier run would make the existence check below fail for the wrong reason.
  std::filesystem::remove(outside);
  // The names climb out in different ways: directly, with backslashes, after going down two
  // folders and up three, and by an absolute path. A check of the first characters alone would
  // miss the middle two.
  for (const char* name : {"../escaped_emitter.xml", "Assets\\..\\..\\escaped_emitter.xml",
                           "Assets/Emitters/../../../escaped_emitter.xml", "/tmp/escaped_emitter.xml"}) {
    EXPECT_EQ(saveEmitterXml(Sample(), name), EmitterSaveResult::BadName) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(outside));
  EXPECT_FALSE(std::filesystem::exists("/tmp/escaped_emitter.xml"));
  EXPECT_TRUE(ConsoleSaid("Could not save the emitter file ../escaped_emitter.xml"));
  // This path would end in Assets, still inside the asset root, yet it is refused: with a folder
  // given, the file must stay in that folder.
  EXPECT_EQ(SaveEmitterFileIn(Sample(), "Assets\\Emitters", "..\\x.xml"), EmitterSaveResult::BadName);
  EXPECT_EQ(SaveEmitterFileIn(Sample(), "Assets\\Emitters", "ok.xml"), EmitterSaveResult::Saved);
  EXPECT_TRUE(std::filesystem::exists("Assets/Emitters/ok.xml"));
}

// A write that fails half way (here: past the file-size limit) leaves the
// old file whole and says so.
TEST_F(EmitterFileTest, FailedWriteKeepsTheOldFile) {
  Write("Assets/Emitters/kept.xml", "<emitter><count>5</count></emitter>");
  const std::string old = Read("Assets/Emitters/kept.xml");
  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write return an error that the save code can report.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit small = previous;
  // The old file's 35 bytes fit within 64, but the new text passes it in the root element, so the
  // write breaks off part way. Only the soft limit is lowered, which lets the process raise it
  // again.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const EmitterSaveResult result = saveEmitterXml(Sample(), "Assets\\Emitters\\kept.xml");
  // The limit covers the whole process, so it is restored before the checks, whose own output may
  // go to a file.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &previous), 0);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(result, EmitterSaveResult::WriteFailed);
  EXPECT_EQ(Read("Assets/Emitters/kept.xml"), old);
  EXPECT_TRUE(ConsoleSaid("Could not save the emitter file Assets\\Emitters\\kept.xml"));
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator("Assets/Emitters")) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);  // no temporary left behind
}

}  // namespace
