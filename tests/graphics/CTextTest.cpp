/*
 * Tests the text component: its word helpers, typewriter reveal, focus effect, anchors and late
 * fonts. The caret counts the characters shown; Update moves it on, or runs the focus lines
 * instead while that effect is active. The fixture registers one font, and the tests make a text,
 * start an effect and step it frame by frame, since effects advance only in Update.
 */
#include "graphics/CText.h"

#include "graphics/GraphicsManagerFixture.h"
#include "platform/gfx/Font.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::math::Mat4;

class CTextTest : public qortest::GraphicsManagerTest {
 protected:
  void SetUp() override {
    GraphicsManagerTest::SetUp();
    AddFont("test");
  }
  // The font is moved into the manager's resources, which own it from then on. Also called in the
  // middle of a test, to make a font turn up late.
  void AddFont(const std::string& handle) {
    std::unique_ptr<platform::gfx::Font> font;
    platform::gfx::FontDesc desc;
    desc.face = "DejaVu Sans";
    ASSERT_TRUE(platform::gfx::Font::Create(device, desc, font).Ok());
    ASSERT_EQ(manager->Resources().fonts.RegisterObject(std::move(font), handle), 0);
  }
  static void Run(CText* text, int frames, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) text->Update(dt);
  }
};

TEST(CTextWordsTest, SpacesAndWordCounts) {
  struct Case {
    const char* text;
    int32_t from;
    int32_t next;
    uint32_t words;
  };
  // The search starts after the given index: in "a b c" from 1 it passes the space at 1 and finds
  // 3, and the leading space of " lead" isn't found from 0. No space gives -1, while a start past
  // the end comes back unchanged. Leading and trailing spaces add no word, and empty text counts
  // as one.
  const Case cases[] = {
      {"", 0, -1, 1},         {"word", 0, -1, 1},      {"two words", 0, 3, 2},
      {"a b c", 1, 3, 3},     {"ends with ", 0, 4, 2},  {"past", 9, 9, 1},
      {" lead", 0, -1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextSpace(c.text, c.from), c.next) << '"' << c.text << '"';
    EXPECT_EQ(CountWords(c.text), c.words) << '"' << c.text << '"';
  }
}

TEST_F(CTextTest, InitTakesTheRecord) {
  CText* text = MakeText("hello", "test", "label");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetName(), MakeComponentName(text->GetID(), "label"));
  EXPECT_EQ(manager->TextComponents().Get(text->GetName()), text);
  // A new text is fully shown: the caret stands at its length.
  EXPECT_EQ(text->GetCaret(), 5u);
  EXPECT_TRUE(text->IsVisible());
  EXPECT_EQ(text->GetColor(), platform::math::Vec4(1.0f));
  EXPECT_GT(text->GetMeasuredSize().x, 0.0f);
  EXPECT_FALSE(text->IsFontMissing());
  EXPECT_EQ(text->GetPosition(), platform::math::Vec3(10.0f, 20.0f, 0.0f));
}

TEST_F(CTextTest, NewTextKeepsAWholeRevealAndRestartsAPartOne) {
  CText* text = MakeText("hello");
  ASSERT_NE(text, nullptr);
  text->SetText("goodbye");
  // The caret stood at the end of "hello", so it moves to the end of the longer text instead of
  // staying at 5.
  EXPECT_EQ(text->GetCaret(), 7u);
  text->SetTypewriter(0.01f);
  // SetTypewriter put the caret back to 0, so three frames show three characters and leave the
  // reveal partly done for the next SetText.
  Run(text, 3);
  EXPECT_EQ(text->GetCaret(), 3u);
  text->SetText("again");
  EXPECT_EQ(text->GetCaret(), 0u);
}

TEST_F(CTextTest, TheTypewriterShowsOneCharacterPerFrame) {
  CText* text = MakeText("typewriter");
  ASSERT_NE(text, nullptr);
  // Before any SetTypewriter it runs at its default step.
  text->SetText("");
  text->SetText("abc");  // from empty: all shown
  EXPECT_EQ(text->GetCaret(), 3u);
  EXPECT_FLOAT_EQ(text->GetStepTime(), CText::kTypewriterStep);
  text->SetText("typewriter");
  text->SetTypewriter(0.01f);
  // A frame of 1/60 s is longer than the 0.01 s step, and ten frames would hold sixteen steps, yet
  // each update shows one character and the spare time doesn't add more.
  for (uint32_t frame = 1; frame <= 10; ++frame) {
    text->Update(1.0f / 60.0f);
    EXPECT_EQ(text->GetCaret(), frame);
  }
  Run(text, 5);
  EXPECT_EQ(text->GetCaret(), 10u);
}

TEST_F(CTextTest, ShowAllLeavesTheLastCharacterForTheNextStep) {
  CText* text = MakeText("abcd");
  CText* empty = MakeText("");
  ASSERT_TRUE(text && empty);
  text->SetTypewriter(0.01f);
  text->ShowAll();
  // One short of the length of 4, so the reveal still ends through an ordinary step.
  EXPECT_EQ(text->GetCaret(), 3u);
  text->Update(0.02f);
  EXPECT_EQ(text->GetCaret(), 4u);
  empty->ShowAll();
  // The length minus one would wrap around for an empty text, as the caret is unsigned; it has to
  // stay 0.
  EXPECT_EQ(empty->GetCaret(), 0u);
  Run(empty, 2);
  EXPECT_EQ(empty->GetCaret(), 0u);
}

TEST_F(CTextTest, OneWordGetsOneFocusLine) {
  CText* text = MakeText("single");
  ASSERT_NE(text, nullptr);
  text->FocusAppear(0.5f);
  EXPECT_TRUE(text->IsFocusActive());
  ASSERT_EQ(text->GetLines().size(), 1u);
  EXPECT_EQ(text->GetLines()[0].count, 6u);
  EXPECT_FLOAT_EQ(text->GetLines()[0].x, 64.0f);
  EXPECT_FLOAT_EQ(text->GetLines()[0].y, 120.0f);
  // About 6.7 seconds, enough for the single line to finish; no empty lines are added after it.
  Run(text, 400);
  EXPECT_EQ(text->GetLines().size(), 1u);
  EXPECT_TRUE(text->IsFocusDone());
}

TEST_F(CTextTest, SeveralWordsEndWithTwoEmptyLinesAndFinishAfterTheLastHolds) {
  CText* text = MakeText("hello big world");
  ASSERT_NE(text, nullptr);
  text->SetTypewriter(0.01f);
  text->FocusAppear(0.5f);
  text->FocusAppear(9.0f);  // ignored while running
  // Still 0.5: the first focus call replaced the typewriter's 0.01, and the second didn't get
  // through.
  EXPECT_FLOAT_EQ(text->GetStepTime(), 0.5f);
  int frames = 0;
  // The frame limit ends the loop after 100 seconds of simulated time if the effect never
  // finishes.
  while (!text->IsFocusDone() && frames < 2000) {
    text->Update(0.05f);
    ++frames;
  }
  ASSERT_TRUE(text->IsFocusDone());
  const std::vector<FocusLine>& lines = text->GetLines();
  ASSERT_EQ(lines.size(), 5u);
  // Each word after the first brings its leading space along: "hello" is 5, " big" 4 and " world"
  // 6, together the 15 characters of the text.
  const uint32_t counts[] = {5, 4, 6, 0, 0};
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].count, counts[i]) << i;
  EXPECT_EQ(text->GetCaret(), 0u);  // the typewriter waits while the focus runs
  // The last line held its 5 seconds after it grew in: later than the first.
  EXPECT_GT(frames * 0.05f, 5.0f + 0.5f);
}

struct TextAnchorCase {
  uint32_t anchor;
  // Offset from the text's position of (10, 20).
  float dx, dy;
};

TEST_F(CTextTest, AnchorsMoveTheTransform) {
  CText* text = MakeText("anchor");
  ASSERT_NE(text, nullptr);
  // The size as drawn, with the scales set below, because the anchors work on the scaled size.
  const float w = text->GetMeasuredSize().x * 2.0f, h = text->GetMeasuredSize().y * 3.0f;
  // The pivot anchor moves by the pivot itself, (10, 20), and not by the text's size. The number 6
  // is none of the anchors and moves nothing.
  const TextAnchorCase cases[] = {
      {TEXT_ANCHOR_CENTRE, -0.5f * w, -0.5f * h}, {TEXT_ANCHOR_TOP_LEFT, 0.0f, 0.0f},
      {TEXT_ANCHOR_RIGHT, -w, 0.0f},              {TEXT_ANCHOR_BOTTOM, 0.0f, -h},
      {TEXT_ANCHOR_BOTTOM_RIGHT, -w, -h},         {TEXT_ANCHOR_PIVOT, -10.0f, -20.0f},
      {6, 0.0f, 0.0f},
  };
  for (const TextAnchorCase& c : cases) {
    text->SetScale(2.0f, 3.0f, c.anchor, 10.0f, 20.0f);
    Mat4 m;
    text->applyAnchor(m);
    EXPECT_FLOAT_EQ(m(3, 0), 10.0f + c.dx) << c.anchor;
    EXPECT_FLOAT_EQ(m(3, 1), 20.0f + c.dy) << c.anchor;
    EXPECT_FLOAT_EQ(m(0, 0), 2.0f) << c.anchor;
    EXPECT_FLOAT_EQ(m(1, 1), 3.0f) << c.anchor;
  }
}

TEST_F(CTextTest, AMissingFontIsRetriedEveryFrame) {
  CText* text = MakeText("later", "late font");
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->IsFontMissing());
  EXPECT_EQ(text->GetMeasuredSize(), platform::math::Vec2(0.0f));
  text->Update(0.016f);
  EXPECT_TRUE(text->IsFontMissing());
  // Registered only after the text was made; the next Update has to find it and measure the text
  // without a new SetText.
  AddFont("late font");
  text->Update(0.016f);
  EXPECT_FALSE(text->IsFontMissing());
  EXPECT_GT(text->GetMeasuredSize().x, 0.0f);
}

}  // namespace
