/*
 * Checks how list elements for textures, fonts, palettes and files turn into entries, and how
 * whole list files are loaded. The element tests parse a string with ElementText and pass its root
 * to a read function, which fills an entry and returns true, or returns false. The colour tests
 * climb from splitting one token, through a whole colour, to a palette with or without a gradient.
 * The ListFiles tests write a list into a scratch folder, load it by name and compare what was
 * registered with what was reported.
 */
#include "graphics/AssetLists.h"
#include "graphics/ColorPalette.h"

#include "core/XmlCache.h"
#include "support/ScratchAssets.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::math::Vec4;

// Parses one element from text.
class ElementText {
 public:
  // The parse result isn't checked here, so the text must hold a root element: Root() dereferences
  // it without a test.
  explicit ElementText(const std::string& xml) { m_document.Parse(xml.c_str()); }
  const TiXmlElement& Root() const { return *m_document.RootElement(); }

 private:
  // Owns the tree that Root() refers into, so the ElementText must stay alive as long as its
  // element is used.
  TiXmlDocument m_document;
};

TEST(FrameFileNames, OneFileOrNumberedFrames) {
  struct Case {
    const char* xml;
    std::vector<std::string> files;
  };
  // Without a frame count, or with a count of 1, the text is the file name as it stands and
  // filetype changes nothing. With more frames the text is a stem numbered from 1: "S" with three
  // frames and filetype png gives S1.png, S2.png and S3.png. When filetype is absent the numbered
  // names end in .dds.
  const Case cases[] = {
      {R"(<tex handle="h">Assets\a.png</tex>)", {"Assets\\a.png"}},
      {R"(<tex handle="h" frames="1" filetype="png">one.dds</tex>)", {"one.dds"}},
      {R"(<tex handle="h" frames="3" filetype="png">S</tex>)", {"S1.png", "S2.png", "S3.png"}},
      {R"(<tex handle="h" frames="4">anim</tex>)", {"anim1.dds", "anim2.dds", "anim3.dds", "anim4.dds"}},
  };
  for (const Case& c : cases) {
    ElementText element(c.xml);
    // A new entry for each case, so a value left by the previous element can't make this one pass.
    TextureListEntry entry;
    std::string error;
    ASSERT_TRUE(ReadTextureEntry(element.Root(), entry, error)) << c.xml << " " << error;
    EXPECT_EQ(entry.frameFiles, c.files) << c.xml;
    EXPECT_EQ(entry.handle, "h");
  }
}

TEST(TextureEntry, LoopOnlyForExactlyTrueAndSpeedDefaultsToZero) {
  struct Case {
    const char* xml;
    bool loop;
    float frameTime;
  };
  // A bad speed doesn't refuse the entry; it loads with a frame time of 0. The "nan" case stands
  // apart from "-1" because NaN compares false with every bound, so a test for values below zero
  // alone would let it through.
  const Case cases[] = {
      {R"(<tex handle="h" loop="true" speed="0.25">t</tex>)", true, 0.25f},
      {R"(<tex handle="h" loop="True">t</tex>)", false, 0.0f},
      {R"(<tex handle="h" loop="1">t</tex>)", false, 0.0f},
      {R"(<tex handle="h" loop="yes">t</tex>)", false, 0.0f},
      {R"(<tex handle="h" loop="true ">t</tex>)", false, 0.0f},
      {R"(<tex handle="h" speed="fast">t</tex>)", false, 0.0f},
      {R"(<tex handle="h" speed="-1">t</tex>)", false, 0.0f},
      {R"(<tex handle="h" speed="nan">t</tex>)", false, 0.0f},
  };
  for (const Case& c : cases) {
    ElementText element(c.xml);
    TextureListEntry entry;
    std::string error;
    ASSERT_TRUE(ReadTextureEntry(element.Root(), entry, error)) << c.xml;
    EXPECT_EQ(entry.loop, c.loop) << c.xml;
    EXPECT_FLOAT_EQ(entry.frameTime, c.frameTime) << c.xml;
  }
}

TEST(TextureEntry, UnusableEntriesAreRefusedWithAReason) {
  // Each refusal has its own cause, so that one check can't hide the loss of another. The last
  // count would otherwise ask for a hundred million file names from one short element.
  const char* cases[] = {
      R"(<tex>file.png</tex>)",                          // no handle
      R"(<tex handle="">file.png</tex>)",                // empty handle
      R"(<tex handle="h"></tex>)",                       // no file
      R"(<tex handle="h" frames="0">f</tex>)",           // frames below 1
      R"(<tex handle="h" frames="-3">f</tex>)",
      R"(<tex handle="h" frames="many">f</tex>)",        // not a number
      R"(<tex handle="h" frames="100000000">f</tex>)",   // absurd
  };
  for (const char* xml : cases) {
    ElementText element(xml);
    TextureListEntry entry;
    std::string error;
    EXPECT_FALSE(ReadTextureEntry(element.Root(), entry, error)) << xml;
    // A refusal without a reason also fails the test, since the text is what tells someone which
    // entry to mend.
    EXPECT_FALSE(error.empty()) << xml;
  }
}

TEST(FontEntry, SizeIsRequiredAndInRange) {
  struct Case {
    const char* xml;
    bool ok;
    int size;
  };
  // A size that is absent, zero or not a number refuses the entry instead of falling back to a
  // default. The last case has a good size and fails for its missing handle.
  const Case cases[] = {
      {R"(<font handle="console" size="16">Courier New</font>)", true, 16},
      {R"(<font handle="f">Courier New</font>)", false, 0},
      {R"(<font handle="f" size="0">Courier New</font>)", false, 0},
      {R"(<font handle="f" size="big">Courier New</font>)", false, 0},
      {R"(<font size="12">Courier New</font>)", false, 0},
  };
  for (const Case& c : cases) {
    ElementText element(c.xml);
    FontListEntry entry;
    std::string error;
    EXPECT_EQ(ReadFontEntry(element.Root(), entry, error), c.ok) << c.xml;
    // The fields are compared only after success; what a refused entry holds is left open.
    if (c.ok) {
      EXPECT_EQ(entry.size, c.size);
      EXPECT_EQ(entry.face, "Courier New");
    }
  }
}

TEST(ParseColor, ReadsUpToThreeCommaSeparatedNumbers) {
  struct Case {
    const char* text;
    Vec4 color;
  };
  // Channels that are missing or aren't numbers read 0, and alpha is 1 in every case: even the
  // fourth number in "1,1,1,0.5,9" doesn't reach it. An empty token still uses up its channel, so
  // ",,0.75" sets blue and leaves red and green at 0.
  const Case cases[] = {
      {"1,0.5,0.25", {1.0f, 0.5f, 0.25f, 1.0f}},
      {"0.5, 0.25", {0.5f, 0.25f, 0.0f, 1.0f}},
      {"  0.1,  0.2 ,0.3", {0.1f, 0.2f, 0.3f, 1.0f}},
      {"", {0.0f, 0.0f, 0.0f, 1.0f}},
      {"red,green,blue", {0.0f, 0.0f, 0.0f, 1.0f}},
      {"1,1,1,0.5,9", {1.0f, 1.0f, 1.0f, 1.0f}},  // after the third comma: ignored
      {",,0.75", {0.0f, 0.0f, 0.75f, 1.0f}},
      {"0.2", {0.2f, 0.0f, 0.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    Vec4 color = ParseColor(c.text);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(color[i], c.color[i]) << "'" << c.text << "' channel " << i;
  }
}

TEST(NextColorToken, AppendsAndStepsPastTheComma) {
  std::string token = "x";
  size_t position = 0;
  // The token is appended to "x", not assigned. The comma is at index 2, so the position moves to
  // 3, the first character of the next token.
  NextColorToken("ab,cd", token, position);
  EXPECT_EQ(token, "xab");
  EXPECT_EQ(position, 3u);
  // Without this the second token would be glued to the first and read "xabcd".
  token.clear();
  NextColorToken("ab,cd", token, position);
  EXPECT_EQ(token, "cd");
  EXPECT_EQ(position, 5u);
  NextColorToken("ab,cd", token, position);  // at the end: nothing more
  EXPECT_EQ(token, "cd");
}

// A size mismatch leaves only this helper, before the loop could index past the shorter list; the
// calling test goes on with its next case.
void ExpectColors(const ColorPalette& palette, const std::vector<Vec4>& colors) {
  ASSERT_EQ(palette.colors.size(), colors.size());
  for (size_t i = 0; i < colors.size(); ++i) EXPECT_EQ(palette.colors[i], colors[i]) << "colour " << i;
}

TEST(ReadPalette, NamedColoursMakeAGradient) {
  const Vec4 red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1), white(1, 1, 1, 1);
  struct Case {
    const char* xml;
    bool gradient;
    std::vector<Vec4> colors;
  };
  // Any name on a colour makes a gradient, whose first two colours are its min and max ends. The
  // third case shows the steps: red is dropped when the named blue arrives and fills both ends,
  // min then replaces the first end with green, and white, coming after, is appended, which gives
  // green, blue, white. With one named colour both ends are the same.
  const Case cases[] = {
      {R"(<palette handle="p"><color>1,0,0</color><color>0,1,0</color></palette>)", false, {red, green}},
      {R"(<palette handle="p"><color>1,0,0</color><color name="max">0,0,1</color></palette>)", true, {blue, blue}},
      {R"(<palette handle="p"><color>1,0,0</color><color name="max">0,0,1</color>
          <color name="min">0,1,0</color><color>1,1,1</color></palette>)",
       true, {green, blue, white}},
      {R"(<palette handle="p"><color name="min">0,1,0</color></palette>)", true, {green, green}},
      {R"(<palette handle="p"><color name="Min">0,1,0</color><color name="max">0,0,1</color></palette>)",
       true, {green, blue}},  // "Min" is just a name: it makes the gradient and sets no end
      {R"(<palette handle="p"><colour>1,0,0</colour></palette>)", false, {}},
  };
  for (const Case& c : cases) {
    ElementText element(c.xml);
    ColorPalette palette = ReadPalette(element.Root());
    EXPECT_EQ(palette.gradient, c.gradient) << c.xml;
    ExpectColors(palette, c.colors);
  }
}

// List files in a scratch folder; the XML cache is emptied around each test.
class ListFiles : public qortest::ScratchAssets {
 protected:
  // Returns the name it was given, so a test can write a list inside the call that loads it.
  std::string WriteList(const std::string& name, const std::string& text) {
    Write(name, text);
    return name;
  }
  std::string Missing() const { return "missing.xml"; }
};

TEST_F(ListFiles, PaletteListRegistersEachPaletteAndSkipsBadOnes) {
  std::string list = WriteList("Palettes.xml", R"(<palettes>
      <palette handle="soft blues"><color>0.5,0.6,1</color></palette>
      <other handle="x"><color>1,1,1</color></other>
      <palette><color>1,1,1</color></palette>
      <palette handle="empty"></palette>
      <palette handle="soft blues"><color>1,0,0</color></palette>
      <palette handle="ramp"><color name="min">0,0,0</color><color name="max">1,1,1</color></palette>
    </palettes>)");
  ResourceManager<ColorPalette> palettes;
  AssetListReport report = LoadPaletteList(palettes, list);
  EXPECT_TRUE(report.listRead);
  // Of the six elements, "soft blues" and "ramp" load and three are reported as skipped. The
  // element with another tag counts as neither, and its handle "x" stays unregistered.
  EXPECT_EQ(report.loaded, 2u);
  EXPECT_EQ(report.skipped.size(), 3u);  // no handle, no colours, taken handle
  ASSERT_NE(palettes.Get("soft blues"), nullptr);
  EXPECT_FLOAT_EQ(palettes.Get("soft blues")->colors[0].g, 0.6f);  // the first one stays
  ASSERT_NE(palettes.Get("ramp"), nullptr);
  EXPECT_TRUE(palettes.Get("ramp")->gradient);
  EXPECT_EQ(palettes.Get("x"), nullptr);
}

TEST_F(ListFiles, MissingOrBrokenListIsReportedUnread) {
  ResourceManager<ColorPalette> palettes;
  EXPECT_FALSE(LoadPaletteList(palettes, Missing()).listRead);
  // The text stops inside the first palette tag, so it's the parse that fails here, not the
  // opening of the file.
  EXPECT_FALSE(LoadPaletteList(palettes, WriteList("broken.xml", "<palettes><palette")).listRead);
  EXPECT_EQ(palettes.Size(), 0u);
}

TEST_F(ListFiles, ListElementsComeInDocumentOrderAndOthersAreSkipped) {
  std::string list = WriteList("Meshes.xml", R"(<meshes><mesh handle="a">a.x</mesh><skip/><mesh handle="b">b.x</mesh></meshes>)");
  std::vector<std::string> handles;
  // The callback fills a local vector by reference, which is read right after the call. The result
  // tells whether the list could be read; the skipped element in the middle doesn't turn it false.
  EXPECT_TRUE(ForEachListElement(list, "mesh", [&](const TiXmlElement& element) {
    FileListEntry entry;
    std::string error;
    if (ReadFileEntry(element, entry, error)) handles.push_back(entry.handle + "=" + entry.file);
  }));
  EXPECT_EQ(handles, std::vector<std::string>({"a=a.x", "b=b.x"}));
}

}  // namespace
