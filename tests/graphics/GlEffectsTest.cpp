// The game's effect files on the real GL device (SDL's offscreen driver).
#include "graphics/Drawing.h"
#include "graphics/GraphicsResources.h"

#include "support/ScratchAssets.h"
#include "platform/app/App.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/GfxTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::app::App;
using platform::app::AppSettings;
using platform::app::CreateStatus;
using platform::gfx::Effect;

using GlEffectsTest = gfxtest::GlTest;

TEST_F(GlEffectsTest, EverySevenEffectCompilesAndLinks) {
  GraphicsResources resources(*device);
  EffectLoadReport report = resources.LoadEffects();
  // Each failure is added separately, so one run shows the messages of all the effects that
  // failed.
  for (const std::string& failure : report.failed) ADD_FAILURE() << failure;
  EXPECT_EQ(report.loaded.size(), 7u);
}

// A 2 x 2 texture, red and green above, blue and white below, drawn over the
// whole back buffer as a textured quad through "default"/"simple".
TEST_F(GlEffectsTest, TexturedQuadShowsTheTexturesColours) {
  GraphicsResources resources(*device);
  CommonDrawParams params;
  resources.LoadEffects();
  params.Build(device->GetViewport().width, device->GetViewport().height);
  ASSERT_EQ(resources.CreateQuadMesh(), 0);
  // The bytes are R, G, B, A per texel, from the top row down: red, green, then blue, white.
  const uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  auto record = std::make_unique<TextureFrames>();
  record->frames.push_back(device->CreateTexture({2, 2}, rgba));
  // Point sampling keeps the four colours from blending into each other, which the exact
  // comparisons below need.
  record->frames[0]->SetSampling(platform::gfx::TextureFilter::Point, platform::gfx::TextureAddress::Clamp);
  // The record passes to the texture registry here, so it must be complete before this call.
  resources.textures.RegisterObject(std::move(record), "quadrants");
  TexHolder holder;
  resources.BindTexture(holder, "quadrants", false);
  holder.color = {0, 0, 0, 1};  // the tint must not reach this draw

  EffectEntry* entry = resources.effects.Get("default");
  ASSERT_NE(entry, nullptr);
  // Dark grey differs from all four texture colours, so an area the quad missed cannot pass for a
  // drawn one.
  device->Clear(platform::gfx::kClearTarget | platform::gfx::kClearDepth, 0xff202020);
  ASSERT_TRUE(entry->effect->SetTechnique("simple"));
  uint32_t passes = 0;
  // Begin reports the number of passes, which the draw call needs; the draw must come before End.
  ASSERT_TRUE(entry->effect->Begin(&passes));
  EXPECT_TRUE(DrawTexturedQuad(resources, params, passes, holder, platform::math::Mat4::Identity(),
                               platform::math::Mat4::Identity(), *entry));
  entry->effect->End();

  platform::gfx::Image image;
  ASSERT_TRUE(device->ReadPixels(nullptr, image));
  // The samples lie at the centres of the four quadrants, well away from the edges between texels.
  const int left = kWidth / 4, right = 3 * kWidth / 4, top = kHeight / 4, bottom = 3 * kHeight / 4;
  EXPECT_EQ(image.ArgbAt(left, top), 0xffff0000u);
  EXPECT_EQ(image.ArgbAt(right, top), 0xff00ff00u);
  EXPECT_EQ(image.ArgbAt(left, bottom), 0xff0000ffu);
  EXPECT_EQ(image.ArgbAt(right, bottom), 0xffffffffu);
}

// Two copies of the particle box through the "batching" effect: each copy
// lands where its own matrix puts it, in its own colour.
TEST_F(GlEffectsTest, BatchedCopiesTakeTheirOwnMatrixAndColour) {
  GraphicsResources resources(*device);
  CommonDrawParams params;
  resources.LoadEffects(1.0f);
  params.Build(device->GetViewport().width, device->GetViewport().height);
  ASSERT_EQ(resources.CreateParticleMesh(), 0);
  // The result is the number of batches made, here just the one for the particle mesh.
  ASSERT_EQ(resources.LoadBatches(), 1);  // no sphere mesh was made, so no sphere batch
  InstanceBatch* batch = resources.batches.Get("particle");
  EffectEntry* batching = resources.effects.Get("batching");
  ASSERT_NE(batch, nullptr);
  ASSERT_NE(batching, nullptr);

  // Builds a half-size copy moved along x, with the translation in the last row. Since the
  // view-projection is the identity, x is already in clip space: -0.5 lands at (-0.5 + 1) / 2 =
  // 1/4 of the width, and 0.5 at 3/4.
  auto placed = [](float x) {
    platform::math::Mat4 world = platform::math::Mat4::Identity();
    world(0, 0) = world(1, 1) = world(2, 2) = 0.5f;
    world(3, 0) = x;
    world(3, 2) = 0.25f;
    return world;
  };
  // Without culling, the result does not depend on the winding of the box's faces.
  device->SetCullMode(platform::gfx::CullMode::None);
  ASSERT_TRUE(batching->effect->SetTechnique("unlit"));
  params.Apply(*batching);  // identity view-projection
  uint32_t passes = 0;
  ASSERT_TRUE(batching->effect->Begin(&passes));
  batch->AddInstance(placed(-0.5f), {1, 0, 0, 1});
  batch->AddInstance(placed(0.5f), {0, 1, 0, 1});
  // The queued copies have to be flushed while the effect is still begun, so this comes before
  // End.
  batch->Flush();
  batching->effect->End();

  platform::gfx::Image image = Read();
  EXPECT_EQ(image.ArgbAt(kWidth / 4, kHeight / 2), 0xffff0000u);
  EXPECT_EQ(image.ArgbAt(3 * kWidth / 4, kHeight / 2), 0xff00ff00u);
  // Black between the two shows that neither copy reaches the centre.
  EXPECT_EQ(image.ArgbAt(kWidth / 2, kHeight / 2), 0xff000000u);
}

// The full-screen passes: "halfClear" darkens what is there, "drawQuad"
// adds a texture over it, and the glow's "downsample" averages its source.
class GlScreenPassTest : public gfxtest::GlTest {
 protected:
  void SetUp() override {
    gfxtest::GlTest::SetUp();
    resources = std::make_unique<GraphicsResources>(*device);
    resources->LoadEffects();
    params.Build(device->GetViewport().width, device->GetViewport().height);
    ASSERT_EQ(resources->CreateQuadMesh(), 0);
  }
  // Draws the quad with every pass of the technique.
  void DrawQuad(const std::string& handle, const std::string& technique) {
    // A failed ASSERT leaves only this helper; the calling test carries on and then fails on its
    // pixels as well.
    Effect* effect = resources->GetEffect(handle);
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(effect->SetTechnique(technique));
    uint32_t passes = 0;
    ASSERT_TRUE(effect->Begin(&passes));
    for (uint32_t pass = 0; pass < passes; ++pass) {
      ASSERT_TRUE(effect->BeginPass(pass));
      resources->meshes.Get("quad")->mesh->DrawSubset(0);
      effect->EndPass();
    }
    effect->End();
  }
  // The colour is written as ABGR because the texture takes R, G, B, A bytes and a little-endian
  // machine stores the lowest byte first. 0xff0000ff is therefore red here, while the same number
  // given to Clear, which takes ARGB, is blue.
  std::unique_ptr<platform::gfx::Texture> Solid(int size, uint32_t abgr) {
    std::vector<uint32_t> pixels(size * size, abgr);
    return device->CreateTexture({size, size}, pixels.data());
  }
  std::unique_ptr<GraphicsResources> resources;
  CommonDrawParams params;
};

TEST_F(GlScreenPassTest, HalfClearFadesAndDrawQuadAdds) {
  device->Clear(platform::gfx::kClearTarget, 0xffffffff);
  resources->GetEffect("default")->SetFloat("halfClearValue", 0.5f);
  DrawQuad("default", "halfClear");
  uint32_t faded = Read().ArgbAt(kWidth / 2, kHeight / 2);
  // White at half strength is 255 * 0.5 = 127.5; the shift by 16 picks the red channel of the ARGB
  // value.
  EXPECT_NEAR(static_cast<int>((faded >> 16) & 0xff), 128, 2);

  device->Clear(platform::gfx::kClearTarget, 0xff0000ff);
  auto red = Solid(4, 0xff0000ff);  // RGBA bytes: red
  resources->GetEffect("default")->SetTexture("MainTexture", red.get());
  DrawQuad("default", "drawQuad");
  // Blue from the clear plus red from the quad gives magenta; a draw that replaced the target
  // would leave plain red.
  EXPECT_EQ(Read().ArgbAt(kWidth / 2, kHeight / 2), 0xffff00ffu);
}

TEST_F(GlScreenPassTest, DownsampleAveragesAndCombineAddsTheGlow) {
  // A source of white and black columns, two texels wide each.
  std::vector<uint32_t> stripes(16 * 16);
  for (int y = 0; y < 16; ++y) {
    // Columns 0 and 1 are white, 2 and 3 black, and so on. Each pixel of the 4 x 4 target covers
    // four source columns, two of each colour, so its mean is about 128.
    for (int x = 0; x < 16; ++x) stripes[y * 16 + x] = (x / 2) % 2 ? 0xff000000 : 0xffffffff;
  }
  auto source = device->CreateTexture({16, 16}, stripes.data());
  auto small = device->CreateRenderTarget(4, 4);
  Effect* glow = resources->GetEffect("glow");
  resources->ConvertPixelsToTexels();
  params.UpdateViewport(device->GetViewport().width, device->GetViewport().height, resources->effects);
  glow->SetTexture("MainTexture", source.get());
  device->SetRenderTarget(small.get());
  DrawQuad("glow", "downsample");
  platform::gfx::Image image = Read(small.get());
  const uint32_t mean = image.ArgbAt(1, 1);
  EXPECT_NEAR(static_cast<int>(mean & 0xff), 128, 8) << std::hex << mean;

  // Null selects the back buffer again; otherwise the combine pass would draw into the small
  // target.
  device->SetRenderTarget(nullptr);
  device->Clear(platform::gfx::kClearTarget, 0xff000000);
  auto scene = Solid(4, 0xff000040);   // dark red scene
  auto bloom = Solid(4, 0xff400000);   // blue glow
  glow->SetTexture("g_backBuffer", scene.get());
  glow->SetTexture("MainTexture", bloom.get());
  glow->SetFloat("blurFactor", 1.0f);
  DrawQuad("glow", "combine");
  const uint32_t combined = Read().ArgbAt(kWidth / 2, kHeight / 2);
  // The scene's red of 0x40 must come through unchanged, while the blue, which only the glow
  // texture has, need only exceed 0x30.
  EXPECT_NEAR(static_cast<int>((combined >> 16) & 0xff), 0x40, 2);
  EXPECT_GT(static_cast<int>(combined & 0xff), 0x30);
}

// This fixture provides the scratch folder but no device, so the test creates its own App for one.
class GlBrokenEffectTest : public qortest::ScratchAssets {};

TEST_F(GlBrokenEffectTest, AShaderThatDoesNotCompileLeavesTheOtherSix) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // Declared before the resources, the app is destroyed after them, so its device is still there
  // when they are released.
  App app;
  AppSettings settings;
  settings.width = 64;
  settings.height = 48;
  ASSERT_EQ(app.Create(settings, nullptr), CreateStatus::Ok);
  CopyFromRepository("Assets/Shaders");
  // The XML is well formed and the fault is an undeclared name in the shader, so the load fails at
  // compiling and not at parsing. The file is written after the copy, which would otherwise
  // replace it.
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
