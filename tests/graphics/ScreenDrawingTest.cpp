// The screen-space passes: colour packing, text layout, shadows and focus
// ghosts, and what the sprite passes draw on the null device.
#include "graphics/ScreenDrawing.h"

#include "graphics/CGraphics.h"
#include "graphics/CText.h"
#include "graphics/GraphicsManager.h"
#include "graphics/RenderFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::math::Vec2;
using platform::math::Vec4;
using qortest::RenderTest;

TEST(SpriteColorTest, ChannelsPackAsBytes) {
  struct Case {
    Vec4 color;
    float factor;
    uint32_t argb;
  } cases[] = {
      {{1.0f, 1.0f, 1.0f, 0.5f}, 0.5f, 0x40ffffffu},  // 0.25 of 255 is 64
      {{1.2f, -0.1f, 0.5f, 1.0f}, 1.0f, 0xffff0080u},
      {{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 0x00000000u},
  };
  for (const Case& c : cases) EXPECT_EQ(SpriteColor(c.color, c.factor), c.argb) << std::hex << c.argb;
}

TEST(TextLayoutRectTest, WithoutBoundsTheViewportElseTheBounds) {
  const platform::math::Viewport viewport{0, 0, 640, 480, 0.0f, 1.0f};
  EXPECT_EQ(TextLayoutRect({-1.0f, -1.0f}, viewport), (platform::gfx::Rect{0, 0, 639, 479}));
  EXPECT_EQ(TextLayoutRect({300.0f, 100.0f}, viewport), (platform::gfx::Rect{0, 0, 300, 100}));
  EXPECT_EQ(TextLayoutRect({300.7f, 99.9f}, viewport), (platform::gfx::Rect{0, 0, 300, 99}));
}

TEST(FocusGhostTest, GhostsStartHalfALineAwayAndMeetOnIt) {
  FocusLine line;
  line.x = 100.0f;
  line.y = 50.0f;
  line.width = 40.0f;
  line.height = 20.0f;
  const auto start = FocusGhostPositions(line, 0.0f);
  EXPECT_EQ(start[0], Vec2(120.0f, 60.0f));
  EXPECT_EQ(start[1], Vec2(120.0f, 40.0f));
  EXPECT_EQ(start[2], Vec2(80.0f, 60.0f));
  EXPECT_EQ(start[3], Vec2(80.0f, 40.0f));
  for (const Vec2& ghost : FocusGhostPositions(line, 1.0f)) EXPECT_EQ(ghost, Vec2(100.0f, 50.0f));
}

class ScreenDrawingTest : public RenderTest {
 protected:
  size_t SpritePrimitives() const {
    size_t triangles = 0;
    for (const platform::gfx::RecordedCall& call : device.Calls()) {
      if (call.name == "DrawUser") triangles += static_cast<size_t>(call.args[1]);
    }
    return triangles;
  }
};

// The shadow of a top-left text of scale 1 at (500, 100) is at (510, 102).
TEST_F(ScreenDrawingTest, ADropShadowLiesTwoPercentFurtherOut) {
  CText* text = MakeText("shadow", "default");
  ASSERT_NE(text, nullptr);
  text->SetPosition({500.0f, 100.0f, 0.0f});
  platform::math::Mat4 transform;
  text->applyAnchor(transform);
  const platform::math::Mat4 shadow = DropShadowTransform(transform);
  EXPECT_FLOAT_EQ(shadow(3, 0), 510.0f);
  EXPECT_FLOAT_EQ(shadow(3, 1), 102.0f);
  EXPECT_FLOAT_EQ(shadow(0, 0), 1.0f);
}

// A text shows its first caret characters: two triangles a glyph.
TEST_F(ScreenDrawingTest, ATextShowsItsFirstCaretCharacters) {
  CText* text = MakeText("abcdef", "default");
  ASSERT_NE(text, nullptr);
  text->SetTypewriter(0.01f);
  for (int i = 0; i < 3; ++i) text->Update(0.02f);
  ASSERT_EQ(text->GetCaret(), 3u);
  device.ClearCalls();
  manager->DrawTexts();
  EXPECT_EQ(SpritePrimitives(), 6u);
  text->SetDropShadow(true);
  device.ClearCalls();
  manager->DrawTexts();
  EXPECT_EQ(SpritePrimitives(), 12u);  // the shadow's three and the text's three
}

// A text whose font is not registered draws nothing.
TEST_F(ScreenDrawingTest, ATextWithoutItsFontIsSkipped) {
  ASSERT_NE(MakeText("abc", "no such font"), nullptr);
  device.ClearCalls();
  manager->DrawTexts();
  EXPECT_EQ(SpritePrimitives(), 0u);
}

// The cursor is drawn even when hidden; a hidden sprite of the layer is not.
TEST_F(ScreenDrawingTest, AHiddenCursorIsStillDrawn) {
  CGraphics* cursor = MakeGraphics("cursor", GRAPHICS_TEXTURE, DRAW_LIST_CURSOR);
  CGraphics* sprite = MakeSprite("whitearrow");
  ASSERT_NE(cursor, nullptr);
  ASSERT_NE(sprite, nullptr);
  cursor->Hide();
  sprite->Hide();
  device.ClearCalls();
  manager->DrawScreenSprites();
  EXPECT_EQ(SpritePrimitives(), 2u);
  device.ClearCalls();
  manager->DrawSprites(manager->DrawLists().GetSpriteLayer(), 1.0f);
  EXPECT_EQ(SpritePrimitives(), 0u);
  sprite->Show();
  manager->DrawSprites(manager->DrawLists().GetSpriteLayer(), 1.0f);
  EXPECT_EQ(SpritePrimitives(), 2u);
}

// A sprite whose name now names a texture of fewer frames shows that
// texture's last frame, never one past it.
TEST_F(ScreenDrawingTest, ASpriteMovedToAShorterTextureShowsItsLastFrame) {
  CGraphics* sprite = MakeSprite("whitearrow");
  ASSERT_NE(sprite, nullptr);
  auto* holder = static_cast<TexHolder*>(sprite->GetHolder());
  holder->currentFrame = 7;  // as in a longer animation
  device.ClearCalls();
  manager->DrawSprites(manager->DrawLists().GetSpriteLayer(), 1.0f);
  EXPECT_EQ(SpritePrimitives(), 2u);
}

// Halos need the texture "halo"; without it the pass draws nothing.
TEST_F(ScreenDrawingTest, HalosNeedTheirTexture) {
  CGraphics* cube = MakeGraphics("cube", GRAPHICS_STATIC_MESH, DRAW_LIST_MAIN);
  ASSERT_NE(cube, nullptr);
  FadingCopy copy;
  copy.ownerId = cube->GetID();
  manager->AddFadingCopy(copy);
  device.ClearCalls();
  manager->DrawScreenSprites();
  EXPECT_EQ(SpritePrimitives(), 2u);
  manager->Resources().textures.Unregister("halo");
  device.ClearCalls();
  manager->DrawScreenSprites();
  EXPECT_EQ(SpritePrimitives(), 0u);
}

}  // namespace
