/*
 * Checks font creation, text measuring and text drawing at two levels. Tests on a NullDevice need
 * no GL context and look at metrics, returned rectangles and recorded device calls. The GlFontTest
 * cases draw on a GL back buffer, read it back and count lit pixels inside and outside the
 * measured rectangle, so measuring and drawing are held against each other. A font is made from a
 * device, so the device comes first in each test.
 */
#include "GfxTestSupport.h"

#include "platform/gfx/Font.h"
#include "platform/gfx/SpriteBatch.h"
#include "platform/gfx/null/NullDevice.h"
#include "platform/math/Matrix.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::gfx;

std::unique_ptr<Font> MakeFont(Device& device, const std::string& face, int height, int weight = 0) {
  std::unique_ptr<Font> font;
  // A failure is only recorded here, because gtest's ASSERT macros cannot be used in a function
  // that returns a value. The caller gets whatever Create left in font and has to test it before
  // use.
  LoadResult result = Font::Create(device, {face, height, weight}, font);
  EXPECT_TRUE(result) << result.message;
  return font;
}

// Lit pixels (any channel above 0) inside and outside a rectangle.
struct Coverage {
  int inside = 0;
  int outside = 0;
};
Coverage CoverageOf(const Image& image, const Rect& r) {
  Coverage c;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // The mask drops alpha, so the opaque black 0xFF000000 of a cleared back buffer counts as
      // unlit.
      if ((image.ArgbAt(x, y) & 0xFFFFFF) == 0) continue;
      // Right and bottom are exclusive: {10, 10, 30, 20} takes columns 10 to 29 and rows 10 to 19,
      // 200 pixels.
      bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      (in ? c.inside : c.outside)++;
    }
  }
  return c;
}

TEST(FontFaceTest, FacesComeFromFontconfigWithMonospaceAndLastFallbacks) {
  NullDevice device;
  auto sans = MakeFont(device, "DejaVu Sans", 16);
  ASSERT_TRUE(sans);
  EXPECT_EQ("DejaVu Sans", sans->FamilyName());
  auto courier = MakeFont(device, "Courier New", 16);
  ASSERT_TRUE(courier);
  EXPECT_NE(std::string::npos, courier->FamilyName().find("Mono")) << courier->FamilyName();
  EXPECT_EQ(courier->Advance('i'), courier->Advance('W'));
  auto bold = MakeFont(device, "DejaVu Sans", 16, kFontWeightBold);
  ASSERT_TRUE(bold);
  EXPECT_NE(sans->FaceFile(), bold->FaceFile());
  auto unknown = MakeFont(device, "No Such Face At All", 16);
  ASSERT_TRUE(unknown);
  EXPECT_FALSE(unknown->FaceFile().empty());

  std::unique_ptr<Font> font;
  EXPECT_EQ(LoadError::InvalidArgument, Font::Create(device, {"DejaVu Sans", 0}, font).error);
  EXPECT_EQ(LoadError::InvalidArgument, Font::Create(device, {"DejaVu Sans", 9999}, font).error);
  // The switch stays on for this device, so this check has to follow the successful creations.
  device.SetFailCreations(true);
  EXPECT_EQ(LoadError::DeviceFailed, Font::Create(device, {"DejaVu Sans", 16}, font).error);
}

TEST(FontFaceTest, Windows1252Bytes) {
  EXPECT_EQ(U'A', Windows1252ToUnicode('A'));
  EXPECT_EQ(U'\u20AC', Windows1252ToUnicode(0x80));
  EXPECT_EQ(U'\u2122', Windows1252ToUnicode(0x99));
  EXPECT_EQ(U'\u00E9', Windows1252ToUnicode(0xE9));
  EXPECT_EQ(0u, Windows1252ToUnicode(0x81));
  NullDevice device;
  auto font = MakeFont(device, "DejaVu Sans", 20);
  EXPECT_GT(font->Advance(0x80), 0);
  EXPECT_GT(font->Advance(0xE9), 0);
  EXPECT_EQ(0, font->Advance(0x81));
  EXPECT_EQ(0, font->Advance('\n'));
}

class FontLayoutTest : public ::testing::Test {
 protected:
  // A monospaced face gives each letter the same advance, so the expected widths below can be
  // written as multiples of one value.
  void SetUp() override { font = MakeFont(device, "DejaVu Sans Mono", 16); }
  int W(const char* text) { return font->MeasureText(text).Width(); }
  NullDevice device;
  std::unique_ptr<Font> font;
};

TEST_F(FontLayoutTest, MeasuringLinesCountsAndFlags) {
  const int a = font->Advance('a');
  ASSERT_GT(a, 0);
  // Extents follow from a line height of 16 and the advance a. Word break: "aaa bbb" is 7
  // characters and fits in 8, while adding " ccc" would need 11, so there are two lines, 7 * a by
  // 32. Centred: (10 - 2) / 2 = 4 advances on the left. Vertically centred: (100 - 16) / 2 = 42.
  // Tab: the second letter starts at column 8, so the line ends at 9 * a.
  struct Case {
    const char* name;
    const char* text;
    int count;
    uint32_t format;
    Rect bounds;
    Rect extent;
  } cases[] = {
      {"one line", "aaaa", -1, 0, {5, 7, 5, 7}, {5, 7, 5 + 4 * a, 7 + 16}},
      {"character count", "aaaa", 2, 0, {0, 0, 0, 0}, {0, 0, 2 * a, 16}},
      {"count beyond the text", "aa", 10, 0, {}, {0, 0, 2 * a, 16}},
      {"empty", "", -1, 0, {3, 4, 50, 50}, {3, 4, 3, 4}},
      {"line breaks", "aa\naaaa\r\na", -1, 0, {}, {0, 0, 4 * a, 48}},
      {"a final break adds no line", "aa\n", -1, 0, {}, {0, 0, 2 * a, 16}},
      {"single line ignores breaks", "aa\naa", -1, kTextSingleLine, {}, {0, 0, 4 * a, 16}},
      {"word break", "aaa bbb ccc", -1, kTextWordBreak, {0, 0, 8 * a, 100}, {0, 0, 7 * a, 32}},
      {"a long word keeps its line", "aaaaaaaaaa b", -1, kTextWordBreak, {0, 0, 4 * a, 100}, {0, 0, 10 * a, 32}},
      {"centred", "aa", -1, kTextCenter, {0, 0, 10 * a, 100}, {4 * a, 0, 6 * a, 16}},
      {"right", "aa", -1, kTextRight, {0, 0, 10 * a, 100}, {8 * a, 0, 10 * a, 16}},
      {"bottom", "aa", -1, kTextBottom, {0, 0, 100, 100}, {0, 84, 2 * a, 100}},
      {"vertically centred", "aa", -1, kTextVCenter, {0, 0, 100, 100}, {0, 42, 2 * a, 58}},
      {"expanded tab", "a\ta", -1, kTextExpandTabs, {}, {0, 0, 9 * a, 16}},
  };
  for (const Case& c : cases) {
    // DrawText overwrites the rectangle when kTextCalcRect is set, so it works on a copy and
    // bounds stays usable for the checks.
    Rect r = c.bounds;
    int height = font->DrawText(nullptr, c.text, c.count, &r, c.format | kTextCalcRect, 0xFFFFFFFF);
    EXPECT_EQ(c.extent, r) << c.name;
    // The height counts from the top of the bounds, not of the text: the bottom-aligned line is 16
    // tall but returns 100 - 0 = 100.
    EXPECT_EQ(c.extent.bottom - c.bounds.top, height) << c.name;
    EXPECT_EQ(c.extent, font->MeasureText(c.text, c.count, c.format, c.bounds)) << c.name;
  }
  EXPECT_EQ(0u, device.CountCalls("DrawUser"));  // measuring draws nothing
}

// Large glyphs need a wider atlas than the first guess.
TEST(FontSizes, LargeHeightsBuildTheirAtlas) {
  NullDevice device;
  for (int height : {1, 48, 64, 128, 300}) {
    std::unique_ptr<Font> font = MakeFont(device, "DejaVu Sans", height);
    ASSERT_TRUE(font) << height;
    EXPECT_EQ(height, font->MeasureText("W").Height()) << height;
  }
}

TEST_F(FontLayoutTest, DrawingGoesThroughTheSpriteBatch) {
  auto sprite = SpriteBatch::Create(device);
  ASSERT_TRUE(sprite->Begin());
  Rect r{0, 0, 200, 50};
  EXPECT_EQ(16, font->DrawText(sprite.get(), "ab c", -1, &r, 0, 0xFFFFFFFF));
  EXPECT_EQ(3u, sprite->QueuedSprites());  // the space has no bitmap
  sprite->End();
  EXPECT_EQ(1u, device.CountCalls("DrawUser"));
  device.ClearCalls();
  EXPECT_EQ(16, font->DrawText(nullptr, "xyz", -1, nullptr, 0, 0xFFFFFFFF));  // the font's own batch
  EXPECT_EQ(1u, device.CountCalls("DrawUser"));
}

class GlFontTest : public gfxtest::GlTest {};

TEST_F(GlFontTest, TextCoversPixelsInsideItsMeasuredRectangleOnly) {
  auto font = MakeFont(*device, "DejaVu Sans", 20);
  ASSERT_TRUE(font);
  const char* text = "Hello, World";
  Rect measured{12, 30, 12, 30};
  font->DrawText(nullptr, text, -1, &measured, kTextCalcRect, 0xFFFFFFFF);
  ASSERT_GT(measured.Width(), 50);
  EXPECT_EQ(20, measured.Height());
  Rect drawn = measured;
  // With clipping off, only the placement of the glyphs themselves can keep the surroundings dark.
  font->DrawText(nullptr, text, -1, &drawn, kTextNoClip, 0xFFFFFFFF);
  Coverage c = CoverageOf(Read(), measured);
  // An empty picture would also have nothing outside, so a minimum inside is required.
  EXPECT_GT(c.inside, 150);
  EXPECT_EQ(0, c.outside);
}

TEST_F(GlFontTest, ClippingColourAndTheSpriteTransform) {
  auto font = MakeFont(*device, "DejaVu Sans", 24);
  ASSERT_TRUE(font);
  // Without kTextNoClip the text stops at the rectangle.
  Rect small{10, 10, 30, 20};
  font->DrawText(nullptr, "WWWWWWWW", -1, &small, 0, 0xFFFF0000);
  gfxtest::Image image = Read();
  Coverage c = CoverageOf(image, small);
  EXPECT_GT(c.inside, 20);
  EXPECT_EQ(0, c.outside);
  uint32_t lit = 0;
  for (int y = small.top; y < small.bottom; ++y)
    for (int x = small.left; x < small.right; ++x) lit = std::max(lit, image.ArgbAt(x, y) & 0xFFFFFF);
  // Partly covered edge pixels are darker red, so the maximum comes from a fully covered pixel and
  // shows that the text colour arrives unchanged.
  EXPECT_EQ(0xFF0000u, lit);

  // Through a begun sprite batch, moved by its transform.
  device->Clear(kClearTarget, 0xFF000000);
  auto sprite = SpriteBatch::Create(*device);
  ASSERT_TRUE(sprite->Begin());
  sprite->SetTransform(platform::math::MatrixTranslation(100, 60, 0));
  Rect at{0, 0, 0, 0};
  // Measuring knows nothing of the sprite's transform, so the translation is added by hand below:
  // a top of 0 and a bottom of 24 become 60 and 84.
  Rect measured = font->MeasureText("Io");
  font->DrawText(sprite.get(), "Io", -1, &at, kTextNoClip, 0xFF00FF00);
  sprite->End();
  Rect moved{100 + measured.left, 60 + measured.top, 100 + measured.right, 60 + measured.bottom};
  c = CoverageOf(Read(), moved);
  EXPECT_GT(c.inside, 20);
  EXPECT_EQ(0, c.outside);
}

}  // namespace
