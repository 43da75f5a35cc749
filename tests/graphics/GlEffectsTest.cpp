// The game's effect files on the real GL device (SDL's offscreen driver).
#include "graphics/GraphicsResources.h"

#include "graphics/GraphicsFixtures.h"
#include "platform/app/App.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/GfxTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using platform::app::App;
using platform::app::AppSettings;
using platform::app::CreateStatus;

using GlEffectsTest = gfxtest::GlTest;

TEST_F(GlEffectsTest, EverySevenEffectCompilesAndLinks) {
  GraphicsResources resources(*device);
  EffectLoadReport report = resources.LoadEffects();
  for (const std::string& failure : report.failed) ADD_FAILURE() << failure;
  EXPECT_EQ(report.loaded.size(), 7u);
}

// A 2 x 2 texture, red and green above, blue and white below, drawn over the
// whole back buffer as a textured quad through "default"/"simple".
TEST_F(GlEffectsTest, TexturedQuadShowsTheTexturesColours) {
  GraphicsResources resources(*device);
  resources.LoadEffects();
  resources.BuildCommonDrawParams();
  ASSERT_EQ(resources.CreateQuadMesh(), 0);
  const uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  auto record = std::make_unique<TextureFrames>();
  record->frames.push_back(device->CreateTexture({2, 2}, rgba));
  record->frames[0]->SetSampling(platform::gfx::TextureFilter::Point, platform::gfx::TextureAddress::Clamp);
  resources.textures.RegisterObject(std::move(record), "quadrants");
  TexHolder holder;
  resources.BindTexture(holder, "quadrants", false);
  holder.color = {0, 0, 0, 1};  // the tint must not reach this draw

  EffectEntry* entry = resources.effects.Get("default");
  ASSERT_NE(entry, nullptr);
  device->Clear(platform::gfx::kClearTarget | platform::gfx::kClearDepth, 0xff202020);
  ASSERT_TRUE(entry->effect->SetTechnique("simple"));
  uint32_t passes = 0;
  ASSERT_TRUE(entry->effect->Begin(&passes));
  EXPECT_TRUE(resources.DrawTexturedQuad(passes, holder, platform::math::Mat4::Identity(),
                                         platform::math::Mat4::Identity(), *entry));
  entry->effect->End();

  platform::gfx::Image image;
  ASSERT_TRUE(device->ReadPixels(nullptr, image));
  const int left = kWidth / 4, right = 3 * kWidth / 4, top = kHeight / 4, bottom = 3 * kHeight / 4;
  EXPECT_EQ(image.ArgbAt(left, top), 0xffff0000u);
  EXPECT_EQ(image.ArgbAt(right, top), 0xff00ff00u);
  EXPECT_EQ(image.ArgbAt(left, bottom), 0xff0000ffu);
  EXPECT_EQ(image.ArgbAt(right, bottom), 0xffffffffu);
}

class GlBrokenEffectTest : public qortest::ScratchAssets {};

TEST_F(GlBrokenEffectTest, AShaderThatDoesNotCompileLeavesTheOtherSix) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  App app;
  AppSettings settings;
  settings.width = 64;
  settings.height = 48;
  ASSERT_EQ(app.Create(settings, nullptr), CreateStatus::Ok);
  CopyFromRepository("Assets/Shaders");
  Write("Assets/Shaders/SkinnedMesh.fx", R"(<effect><technique name="simple"><pass name="p">
      <vertex><![CDATA[in vec3 inPosition; void main() { gl_Position = noSuchThing; }]]></vertex>
      <fragment><![CDATA[void main() { outColor = vec4(1.0); }]]></fragment>
    </pass></technique></effect>)");
  GraphicsResources resources(*app.GetDevice());
  EffectLoadReport report = resources.LoadEffects();
  EXPECT_EQ(report.loaded.size(), 6u);
  ASSERT_EQ(report.failed.size(), 1u);
  EXPECT_NE(report.failed[0].find("skinning: "), std::string::npos);
  EXPECT_EQ(resources.GetEffect("skinning"), nullptr);
}

}  // namespace
