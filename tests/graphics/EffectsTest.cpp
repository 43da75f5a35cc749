/*
 * Checks how values shared by the draws reach the effects, and how the effect files load. A
 * CommonDrawParams table is built for a viewport size, and an effect's id list picks which entries
 * are sent to it and in which order. ConvertPixelsToTexels fills annotated parameters from a
 * source parameter and the viewport size. The first tests need no files on disk; the
 * GameEffectsTest fixture loads the game's own ones through GraphicsResources, up to the release,
 * restore and viewport update of a device reset.
 */
#include "graphics/Effects.h"
#include "graphics/GraphicsResources.h"

#include "graphics/EffectFromText.h"
#include "support/ScratchAssets.h"
#include "platform/gfx/null/NullDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::gfx::Effect;
using platform::gfx::NullDevice;

// The count is in floats while GetValue takes bytes, so a float2 array of two vectors is read with
// count 4, that is 16 bytes.
std::vector<float> Floats(const Effect& effect, const std::string& name, uint32_t count) {
  std::vector<float> values(count);
  EXPECT_TRUE(effect.GetValue(name, values.data(), count * 4)) << name;
  return values;
}

TEST(CommonDrawParams, EachEffectGetsItsParametersInItsOrder) {
  CommonDrawParams params;
  params.Build(640, 480);
  struct Case {
    const char* handle;
    std::vector<std::string> names;
  };
  // The order is that of the effect's id list, not of the ids: "skinning" lists 2, 8, 3, 7, 9, so
  // g_mView (8) is sent before g_LightDiffuse (3).
  const Case cases[] = {
      {"skinning", {"g_LightDir", "g_mView", "g_LightDiffuse", "g_mWorld", "g_mWorldViewProjection"}},
      {"default", {"g_LightDir", "g_LightDiffuse", "g_LightAmbient", "g_fTime", "g_mWorld", "g_mWorldViewProjection",
                   "viewport_width", "viewport_height"}},
      {"batching", {"g_LightDir", "g_mWorldViewProjection", "viewport_width", "viewport_height"}},
      {"glow", {"g_mWorld"}},
      {"anaglyph", {}},
  };
  for (const Case& c : cases) {
    const EffectListing* listing = nullptr;
    for (const EffectListing& l : GameEffects()) {
      if (std::string(l.handle) == c.handle) listing = &l;
    }
    // An unknown handle must end the test here, because the listing is dereferenced next.
    ASSERT_NE(listing, nullptr) << c.handle;
    std::vector<std::string> sent;
    EXPECT_TRUE(params.ForEachParam(listing->commonParams, [&](const CommonDrawParams::Param& p) { sent.push_back(p.name); }));
    EXPECT_EQ(sent, c.names) << c.handle;
  }
}

TEST(CommonDrawParams, TableHoldsItsOwnValues) {
  CommonDrawParams params;
  EXPECT_FALSE(params.IsBuilt());
  params.Build(640, 480);
  // The ids have gaps: 1, 5, 10 and 11 are absent, and the checks for rejected ids depend on that.
  EXPECT_EQ(params.Ids(), std::vector<int>({2, 3, 4, 6, 7, 8, 9, 12, 13, 14, 15}));
  EXPECT_FLOAT_EQ(params.Find(PARAM_VIEWPORT_INV_WIDTH)->value[0], 1.0f / 640);
  EXPECT_FLOAT_EQ(params.Find(PARAM_VIEWPORT_HEIGHT)->value[0], 480.0f);
  // The size is in bytes: three floats of 4 bytes.
  EXPECT_EQ(params.Find(PARAM_LIGHT_DIR)->size, 12u);
  {
    platform::math::Mat4 world = platform::math::Mat4::Identity();
    world(3, 0) = 5.0f;
    EXPECT_TRUE(params.SetMatrix(PARAM_WORLD, world));
  }  // the draw's matrix is gone; the table kept its value
  // Element (3, 0) is value 3 * 4 + 0 = 12, so the matrix is stored row by row with the
  // translation in the last row.
  EXPECT_EQ(params.Find(PARAM_WORLD)->value[12], 5.0f);
  EXPECT_FALSE(params.SetFloat(5, 1.0f));  // not an id of the table
  // Five floats are 20 bytes, more than the 12 of the light direction, so Set has to refuse them.
  float tooBig[5] = {};
  EXPECT_FALSE(params.Set(PARAM_LIGHT_DIR, tooBig, sizeof tooBig));
  params.SetViewportSize(0, 0);  // a minimised window keeps finite values
  // A width of 0 gives the inverse of 1, where a plain division would give infinity.
  EXPECT_FLOAT_EQ(params.Find(PARAM_VIEWPORT_INV_WIDTH)->value[0], 1.0f);
}

TEST(CommonDrawParams, ApplySendsValuesAndAnEntryWithoutListIsHarmless) {
  NullDevice device;
  CommonDrawParams params;
  params.Build(800, 600);
  EffectEntry entry;
  entry.effect = qortest::EffectFromText(device, R"(<parameter name="viewport_width" type="float"/>
                                     <parameter name="g_mWorld" type="float4x4"/>)");
  entry.commonParams = {14, 7, 2};  // g_LightDir is not a parameter of this effect
  // An id that is in the table but has no parameter in the effect is passed over and does not
  // count as a failure.
  EXPECT_TRUE(params.Apply(entry));
  float width = 0;
  EXPECT_TRUE(entry.effect->GetFloat("viewport_width", width));
  EXPECT_EQ(width, 800.0f);

  // With an empty id list Apply succeeds, and the parameter keeps its default of 3 although the
  // table holds 800.
  EffectEntry anaglyph;
  anaglyph.effect = qortest::EffectFromText(device, R"(<parameter name="viewport_width" type="float" default="3"/>)");
  EXPECT_TRUE(params.Apply(anaglyph));
  EXPECT_TRUE(anaglyph.effect->GetFloat("viewport_width", width));
  EXPECT_EQ(width, 3.0f);  // nothing was sent
  entry.commonParams = {1, 14};
  EXPECT_FALSE(params.Apply(entry));  // id 1 is not in the table; 14 still goes
  EffectEntry noEffect;
  EXPECT_FALSE(params.Apply(noEffect));
}

TEST(ConvertPixelsToTexels, ScalesByTheViewportAndCanBeRepeated) {
  NullDevice device;
  auto effect = qortest::EffectFromText(device, R"(
    <parameter name="pixels" type="float2" count="2" default="2 -1  4 8"/>
    <parameter name="texels" type="float2" count="2">
      <annotation name="ConvertPixelsToTexels" value="pixels"/>
    </parameter>
    <parameter name="small" type="float2" count="1">
      <annotation name="ConvertPixelsToTexels" value="pixels"/>
    </parameter>
    <parameter name="orphan" type="float2" count="2" default="7 7 7 7">
      <annotation name="ConvertPixelsToTexels" value="nothing"/>
    </parameter>
    <parameter name="after" type="float2" default="9 9"/>)");
  ASSERT_NE(effect, nullptr);
  // The result counts the converted targets: "texels" and "small". "orphan" names a source that
  // does not exist, so it is not counted and keeps its sevens.
  EXPECT_EQ(ConvertPixelsToTexels(*effect, 640, 480), 2);
  std::vector<float> texels = Floats(*effect, "texels", 4);
  // The x parts are divided by the width and the y parts by the height: (2, -1) and (4, 8) become
  // (2/640, -1/480) and (4/640, 8/480).
  EXPECT_FLOAT_EQ(texels[0], 2.0f / 640);
  EXPECT_FLOAT_EQ(texels[1], -1.0f / 480);
  EXPECT_FLOAT_EQ(texels[3], 8.0f / 480);
  // The one-vector target gets one vector; the parameter after it is untouched.
  EXPECT_FLOAT_EQ(Floats(*effect, "small", 2)[0], 2.0f / 640);
  EXPECT_EQ(Floats(*effect, "after", 2), std::vector<float>({9, 9}));
  EXPECT_EQ(Floats(*effect, "orphan", 4), std::vector<float>({7, 7, 7, 7}));

  EXPECT_EQ(ConvertPixelsToTexels(*effect, 1280, 800), 2);  // after a reset: from the unchanged source
  texels = Floats(*effect, "texels", 4);
  // Had the first call overwritten the source, this would be 2/640/1280 instead of 2/1280.
  EXPECT_FLOAT_EQ(texels[0], 2.0f / 1280);
  EXPECT_FLOAT_EQ(texels[1], -1.0f / 800);
  EXPECT_EQ(Floats(*effect, "pixels", 4), std::vector<float>({2, -1, 4, 8}));
  // A viewport side of 0 converts nothing, so no division by zero reaches the effect.
  EXPECT_EQ(ConvertPixelsToTexels(*effect, 0, 480), 0);
}

// The game's own effect files, on the null device, from a scratch copy of
// the assets so that one can be broken.
class GameEffectsTest : public qortest::ScratchAssets {
 protected:
  void SetUp() override {
    ScratchAssets::SetUp();
    CopyFromRepository("Assets/Shaders");
  }
  // The device belongs to the fixture, so it outlives the GraphicsResources that each test creates
  // on it as a local.
  NullDevice device;
};

TEST_F(GameEffectsTest, AllSevenLoadWithTheirTechniquesAndStartValues) {
  GraphicsResources resources(device);
  EffectLoadReport report = resources.LoadEffects(0.25f);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(report.failed.empty()) << report.failed.front();
  EXPECT_EQ(report.loaded.size(), 7u);
  EXPECT_EQ(resources.GetEffect("default")->CurrentTechniqueName(), "simple");
  EXPECT_EQ(resources.GetEffect("batching")->CurrentTechniqueName(), "unlit");
  EXPECT_EQ(resources.GetEffect("glow")->CurrentTechniqueName(), "hblur");
  float opacity = 0;
  resources.GetEffect("batching")->GetFloat("particle_opacity", opacity);
  // The argument of LoadEffects arrives as the start value of this parameter.
  EXPECT_EQ(opacity, 0.25f);
  // Every technique the draws ask for is there.
  struct Wanted {
    const char* handle;
    std::vector<std::string> techniques;
  };
  const Wanted wanted[] = {
      {"default", {"simple", "simpleNoTint", "halfClear", "drawQuad"}},
      {"batching", {"lit", "unlit"}},
      {"glow", {"hblur", "vblur", "downsample", "combine", "combineInv"}},
      {"lavalamp", {"simple"}},
      {"blackout", {"simple"}},
      {"skinning", {"simple"}},
      {"anaglyph", {"simple"}},
  };
  for (const Wanted& w : wanted) {
    Effect* effect = resources.GetEffect(w.handle);
    for (const std::string& technique : w.techniques) EXPECT_TRUE(effect->SetTechnique(technique)) << w.handle << " " << technique;
  }
  EXPECT_TRUE(resources.effects.Get("anaglyph")->commonParams.empty());
  EXPECT_EQ(resources.effects.Get("skinning")->commonParams, std::vector<int>({2, 8, 3, 7, 9}));
}

TEST_F(GameEffectsTest, ABrokenOrMissingEffectLeavesTheOtherSix) {
  Write("Assets/Shaders/blur.fx", "<effect><technique name=\"simple\">");  // not XML
  GraphicsResources resources(device);
  EffectLoadReport report = resources.LoadEffects();
  EXPECT_EQ(report.loaded.size(), 6u);
  ASSERT_EQ(report.failed.size(), 1u);
  // rfind with position 0 can match only at the start, which makes this a test for the prefix
  // "glow: ".
  EXPECT_EQ(report.failed[0].rfind("glow: ", 0), 0u) << report.failed[0];
  EXPECT_EQ(resources.GetEffect("glow"), nullptr);
  resources.ConvertPixelsToTexels();  // without "glow": nothing happens

  // The broken file is repaired first, so that the missing one is the only fault the second load
  // meets.
  CopyFromRepository("Assets/Shaders/blur.fx");
  std::remove("Assets/Shaders/Anaglyph.fx");
  GraphicsResources second(device);
  EXPECT_EQ(second.LoadEffects().loaded.size(), 6u);
  EXPECT_EQ(second.GetEffect("anaglyph"), nullptr);
  EXPECT_NE(second.GetEffect("default"), nullptr);
}

TEST_F(GameEffectsTest, GlowOffsetsFollowTheViewportThroughResets) {
  GraphicsResources resources(device);
  CommonDrawParams params;
  resources.LoadEffects();
  params.Build(device.GetViewport().width, device.GetViewport().height);
  resources.ConvertPixelsToTexels();
  const float pixels = Floats(*resources.GetEffect("glow"), "hblurPixels", 2)[0];
  // An offset of 0 would satisfy both division checks below whatever the viewport was.
  ASSERT_NE(pixels, 0.0f);
  std::vector<float> texels = Floats(*resources.GetEffect("glow"), "hblurTexels", 2);
  EXPECT_FLOAT_EQ(texels[0], pixels / 640);
  // The steps follow a device reset: the back buffer changes size, the effects are released and
  // loaded again, and then the new viewport size is sent. ConvertPixelsToTexels is not called
  // again here, so the restore and the viewport update together have to bring the offsets to the
  // new width.
  device.ResizeBackBuffer(1280, 800);
  resources.ReleaseDeviceObjects();
  EXPECT_EQ(resources.GetEffect("glow"), nullptr);
  resources.RestoreDeviceObjects();
  params.UpdateViewport(device.GetViewport().width, device.GetViewport().height, resources.effects);
  ASSERT_NE(resources.GetEffect("glow"), nullptr);
  texels = Floats(*resources.GetEffect("glow"), "hblurTexels", 2);
  EXPECT_FLOAT_EQ(texels[0], pixels / 1280);
  float inverseHeight = 0, width = 0;
  resources.GetEffect("glow")->GetFloat("viewport_inv_height", inverseHeight);
  resources.GetEffect("batching")->GetFloat("viewport_width", width);
  EXPECT_FLOAT_EQ(inverseHeight, 1.0f / 800);
  EXPECT_EQ(width, 1280.0f);
  EXPECT_EQ(resources.effects.Get("default")->commonParams.size(), 8u);  // the id list survives reloads
}

}  // namespace
