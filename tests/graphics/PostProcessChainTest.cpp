/*
 * Checks how a post-processing chain is read from XML, which render targets it makes, and how its
 * drawings and the final combine use them. Most tests write a small chain file, load it through
 * GraphicsResources on a null device, and inspect the targets, the recorded device calls or the
 * console lines. Apply draws the passes from the scene texture, and Combine then puts the last
 * result over the scene. The tests at the end step the inverted look's fade by itself, with no
 * device.
 */
#include "graphics/PostProcessChain.h"

#include "core/DebugConsole.h"
#include "graphics/GraphicsResources.h"
#include "graphics/PrimitiveMeshes.h"
#include "support/ScratchAssets.h"
#include "platform/gfx/null/NullDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::gfx::NullDevice;

// The name attribute, not the handle a chain is loaded under, is the prefix of its target handles:
// "glow" leads to "glow0", "glow1" and "glowAuxbuf".
std::string ChainFile(const std::string& passes, const std::string& name = "glow") {
  return R"(<chain shader="glow" name=")" + name + R"(" auxShader="blackout">)" + passes + "</chain>";
}

// Chains loaded from a scratch asset folder on the null device, with the
// glow effect of the game and the console catching lines.
class ChainTest : public qortest::ScratchAssets {
 protected:
  void SetUp() override {
    ScratchAssets::SetUp();
    // The console must be in place before a chain loads, since messages about bad passes and
    // missing targets are expected from the load itself.
    g_DebugConsole = &console;
    CopyFromRepository("Assets/Shaders/blur.fx");
  }
  void TearDown() override {
    // The global points at a member of this fixture, so it is cleared while that member still
    // exists.
    g_DebugConsole = nullptr;
    ScratchAssets::TearDown();
  }
  PostProcessChain* Load(const std::string& text, const std::string& handle = "glow") {
    // The handle is part of the file name, so chains loaded under different handles in one test
    // don't overwrite each other's files. The returned pointer belongs to the registry and ends
    // with Unregister.
    Write("Assets/Chain_" + handle + ".xml", text);
    EXPECT_EQ(resources.postProcessChains.Load("Assets\\Chain_" + handle + ".xml", handle), 0);
    return resources.postProcessChains.Get(handle);
  }
  // Null has two causes: no record under the handle, or a record whose target was released or
  // could not be made.
  const platform::gfx::RenderTarget* Target(const std::string& handle) const {
    const RenderTarget* record = resources.renderTargets.Get(handle);
    return record ? record->target.get() : nullptr;
  }
  bool ConsoleSays(const std::string& text) const {
    for (const std::string& line : console.GetOutput()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  void LoadGlowEffectAndQuad() {
    ASSERT_EQ(resources.effects.Load("Assets\\Shaders\\blur.fx", kGlowEffect, LoadParam::Make<std::vector<int>>(std::vector<int>{7})), 0);
    ASSERT_EQ(resources.CreateQuadMesh(), kPrimitiveOk);
    // The shared draw parameters depend on the viewport size, so they are built from the device in
    // use.
    params.Build(device.GetViewport().width, device.GetViewport().height);
  }
  // Needs LoadGlowEffectAndQuad first, as the lookup is dereferenced without a check.
  platform::gfx::Mesh& Quad() { return *resources.meshes.Get(kQuadMesh)->mesh; }

  DebugConsole console;
  // The device is declared before resources, which is built on it, so resources is also destroyed
  // before the device.
  NullDevice device{800, 600};
  GraphicsResources resources{device};
  CommonDrawParams params;
};

TEST_F(ChainTest, DownsamplingTargetsShrinkByFourAndTheAuxBufferMatchesTheSmallest) {
  PostProcessChain* chain = Load(ChainFile(R"(<pass num="2">downsample</pass><pass num="1">hblur</pass>)"));
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->DownsampleCount(), 2u);
  EXPECT_EQ(chain->TargetHandles(), (std::vector<std::string>{"glow0", "glow1"}));
  EXPECT_EQ(chain->AuxHandle(), "glowAuxbuf");
  struct Expected {
    const char* handle;
    int width, height;
  };
  // Each target is a quarter of the one before: 800x600 gives 200x150, then 50x37.5, which becomes
  // 50x37 pixels. The auxiliary buffer has to match the smallest target, because the blur passes
  // swap between the two.
  for (const Expected& e : {Expected{"glow0", 200, 150}, Expected{"glow1", 50, 37}, Expected{"glowAuxbuf", 50, 37}}) {
    const platform::gfx::RenderTarget* target = Target(e.handle);
    ASSERT_NE(target, nullptr) << e.handle;
    EXPECT_EQ(target->Width(), e.width) << e.handle;
    EXPECT_EQ(target->Height(), e.height) << e.handle;
  }
  EXPECT_FLOAT_EQ(chain->TargetSize(1).height, 37.5f);  // truncated when the texture is made
}

// Only a pass named exactly "downsample" makes a chain shrink.
TEST_F(ChainTest, WithoutAnExactDownsamplePassTheChainHasOneFullScreenTarget) {
  for (const char* technique : {"hblur", "downsampleX", "Downsample"}) {
    SCOPED_TRACE(technique);
    // The chain name is made different for each technique, so the targets of one round can't be
    // mistaken for those left in the registry by an earlier one.
    const std::string handle = std::string("c_") + technique;
    PostProcessChain* chain =
        Load(ChainFile(std::string(R"(<pass num="2">)") + technique + "</pass>", handle), handle);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->DownsampleCount(), 0u);
    EXPECT_EQ(chain->TargetHandles(), std::vector<std::string>{handle + "0"});
    EXPECT_EQ(chain->AuxHandle(), "");
    ASSERT_NE(Target(handle + "0"), nullptr);
    EXPECT_EQ(Target(handle + "0")->Width(), 800);
    EXPECT_EQ(Target(handle + "0")->Height(), 600);
    EXPECT_EQ(Target(handle + "Auxbuf"), nullptr);
    // With a single target the last one is known from the passes alone, before anything has been
    // drawn.
    EXPECT_EQ(chain->LastTargetTexture(resources.renderTargets), &Target(handle + "0")->Color());
  }
}

TEST_F(ChainTest, PassesWithoutAUsableNumAreSkippedWithAConsoleLine) {
  // The messages count passes from 1 in file order, skipped ones included. The first five are
  // dropped for a missing, non-numeric, negative or too large number, or for an empty technique,
  // so the sixth and seventh become Passes()[0] and Passes()[1].
  PostProcessChain* chain = Load(ChainFile(R"(<pass>hblur</pass>
      <pass num="two">vblur</pass>
      <pass num="-1">vblur</pass>
      <pass num="17">vblur</pass>
      <pass num="1"></pass>
      <pass num="1">downsample</pass>
      <pass num="3">hblur</pass>)"));
  ASSERT_NE(chain, nullptr);
  ASSERT_EQ(chain->Passes().size(), 2u);
  EXPECT_EQ(chain->Passes()[0].technique, "downsample");
  EXPECT_EQ(chain->Passes()[1].repeat, 3u);
  EXPECT_TRUE(ConsoleSays("pass 1 (hblur): no \"num\"; the pass is skipped"));
  EXPECT_TRUE(ConsoleSays("pass 2 (vblur): bad \"num\""));
  EXPECT_TRUE(ConsoleSays("pass 3 (vblur): bad \"num\""));
  EXPECT_TRUE(ConsoleSays("pass 4 (vblur): bad \"num\""));
  EXPECT_TRUE(ConsoleSays("pass 5: no technique"));
}

TEST_F(ChainTest, SizesBelowOnePixelAreRaisedToOne) {
  NullDevice small(8, 8);
  GraphicsResources smallResources(small);
  Write("Assets/Deep.xml", ChainFile(R"(<pass num="3">downsample</pass>)"));
  ASSERT_EQ(smallResources.postProcessChains.Load("Assets\\Deep.xml", "deep"), 0);
  PostProcessChain* chain = smallResources.postProcessChains.Get("deep");
  ASSERT_NE(chain, nullptr);
  // The width goes 8/4 = 2, then 2/4 = 0.5, which is raised to 1; from there a quarter is raised
  // to 1 again at every level. Without the limit a target would be truncated to 0 pixels.
  EXPECT_FLOAT_EQ(chain->TargetSize(0).width, 2.0f);
  for (size_t i : {1u, 2u, 3u}) {
    EXPECT_FLOAT_EQ(chain->TargetSize(i).width, 1.0f) << i;
    EXPECT_FLOAT_EQ(chain->TargetSize(i).height, 1.0f) << i;
  }
  // The chain was loaded as "deep", but its targets carry the default name "glow" from the file.
  EXPECT_NE(smallResources.renderTargets.Get("glow2"), nullptr);
  EXPECT_NE(smallResources.renderTargets.Get("glowAuxbuf"), nullptr);
}

TEST_F(ChainTest, AMissingChainFileGivesNoChain) {
  EXPECT_NE(resources.postProcessChains.Load("Assets\\None.xml", "none"), 0);
  EXPECT_EQ(resources.postProcessChains.Get("none"), nullptr);
}

// With two downsamples and three blurs the drawings write target 0, target
// 1, aux, target 1, aux, each reading what the one before wrote.
TEST_F(ChainTest, DrawingsWalkDownTheTargetsThenPingPong) {
  LoadGlowEffectAndQuad();
  PostProcessChain* chain = Load(ChainFile(R"(<pass num="2">downsample</pass><pass num="3">hblur</pass>)"));
  ASSERT_NE(chain, nullptr);
  auto scene = device.CreateRenderTarget(800, 600);
  // Forgetting the calls made so far leaves only those of Apply in the record.
  device.ClearCalls();
  ASSERT_TRUE(chain->Apply(resources, params, scene->Color(), Quad()));

  // Builds the "#id" form in which the null device's call labels name a resource, so that targets
  // and textures can be compared with the recorded calls.
  auto label = [](const platform::gfx::Resource& resource) { return "#" + std::to_string(resource.Id()); };
  const platform::gfx::RenderTarget* t0 = Target("glow0");
  const platform::gfx::RenderTarget* t1 = Target("glow1");
  const platform::gfx::RenderTarget* aux = Target("glowAuxbuf");
  std::vector<std::string> writes, reads;
  // A draw call doesn't say what it reads or writes. The loop remembers the latest render target
  // and MainTexture, and takes both down at each DrawIndexed.
  std::string target, texture;
  for (const platform::gfx::RecordedCall& call : device.Calls()) {
    if (call.name == "SetRenderTarget") target = call.label;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The prefix with its space has 12 characters, and the rest is the "#id" of the texture.
    if (call.name == "SetTexture" && call.label.rfind("MainTexture ", 0) == 0) texture = call.label.substr(12);
    if (call.name == "DrawIndexed") {
      writes.push_back(target);
      reads.push_back(texture);
    }
  }
  // Two downsamples and three blurs make five drawings. No position holds the same resource in
  // both lists, as a target can't be read while it is being written.
  EXPECT_EQ(writes, (std::vector<std::string>{label(*t0), label(*t1), label(*aux), label(*t1), label(*aux)}));
  EXPECT_EQ(reads, (std::vector<std::string>{label(scene->Color()), label(t0->Color()), label(t1->Color()),
                                             label(aux->Color()), label(t1->Color())}));
}

// The combine shows the last drawing's target over the scene.
TEST_F(ChainTest, CombineTakesTheTargetDrawnLastAndTheScene) {
  LoadGlowEffectAndQuad();
  PostProcessChain* chain = Load(ChainFile(R"(<pass num="2">downsample</pass><pass num="3">hblur</pass>)"));
  ASSERT_NE(chain, nullptr);
  auto scene = device.CreateRenderTarget(800, 600);
  ASSERT_TRUE(chain->Apply(resources, params, scene->Color(), Quad()));
  ASSERT_TRUE(chain->Combine(resources, params, scene->Color(), Quad(), 0.016f));
  platform::gfx::Effect* glow = resources.GetEffect(kGlowEffect);
  // Three blurs write aux, glow1 and aux, so the result is in aux. With an even number of blurs it
  // would be in glow1, which is why the combine has to follow the pass counts.
  EXPECT_EQ(glow->GetTexture("MainTexture"), &Target("glowAuxbuf")->Color());
  EXPECT_EQ(glow->GetTexture("g_backBuffer"), &scene->Color());
  EXPECT_EQ(glow->CurrentTechniqueName(), "combine");
}

// A chain with one target draws only its first drawing: the next would read
// the texture it writes.
TEST_F(ChainTest, AChainWithoutDownsamplingNeverDrawsIntoTheTextureItReads) {
  LoadGlowEffectAndQuad();
  PostProcessChain* chain = Load(ChainFile(R"(<pass num="3">hblur</pass>)", "plain"), "plain");
  ASSERT_NE(chain, nullptr);
  EXPECT_TRUE(ConsoleSays("only the first drawing has a target"));
  auto scene = device.CreateRenderTarget(800, 600);
  device.ClearCalls();
  ASSERT_TRUE(chain->Apply(resources, params, scene->Color(), Quad()));
  // The file asks for three blurs, but the second would read and write plain0, so one drawing is
  // made and Combine takes its result.
  EXPECT_EQ(device.CountCalls("DrawIndexed"), 1u);
  ASSERT_TRUE(chain->Combine(resources, params, scene->Color(), Quad(), 0.016f));
  EXPECT_EQ(resources.GetEffect(kGlowEffect)->GetTexture("MainTexture"), &Target("plain0")->Color());
}

// Without its targets (the device refused them) the chain draws nothing,
// and the combine still shows the scene, with no glow.
TEST_F(ChainTest, WithoutItsTargetsTheCombineShowsTheSceneAlone) {
  LoadGlowEffectAndQuad();
  // Creation fails only while the chain loads: the effect and the quad exist already, and the
  // scene target is made after the switch is turned back. The chain itself still loads, without
  // targets.
  device.SetFailCreations(true);
  PostProcessChain* chain = Load(ChainFile(R"(<pass num="2">downsample</pass>)"));
  device.SetFailCreations(false);
  ASSERT_NE(chain, nullptr);
  EXPECT_TRUE(ConsoleSays("the render target 'glow0' could not be made"));
  EXPECT_EQ(chain->LastTargetTexture(resources.renderTargets), nullptr);
  auto scene = device.CreateRenderTarget(800, 600);
  // Apply reports that nothing was drawn, while Combine still succeeds with an empty MainTexture,
  // so the caller keeps a picture.
  EXPECT_FALSE(chain->Apply(resources, params, scene->Color(), Quad()));
  EXPECT_TRUE(chain->Combine(resources, params, scene->Color(), Quad(), 0.016f));
  EXPECT_EQ(resources.GetEffect(kGlowEffect)->GetTexture("MainTexture"), nullptr);
  EXPECT_EQ(resources.GetEffect(kGlowEffect)->GetTexture("g_backBuffer"), &scene->Color());
}

// A device reset rebuilds the targets at the new viewport's size.
TEST_F(ChainTest, AResetRebuildsTheTargetsAtTheNewSize) {
  ASSERT_NE(Load(ChainFile(R"(<pass num="2">downsample</pass>)")), nullptr);
  resources.ReleaseDeviceObjects();
  EXPECT_EQ(Target("glow0"), nullptr);
  device.ResizeBackBuffer(1024, 768);
  resources.RestoreDeviceObjects();
  ASSERT_NE(Target("glow0"), nullptr);
  // 1024x768 gives 256x192 and then 64x48, and the auxiliary buffer follows the smaller size.
  EXPECT_EQ(Target("glow0")->Width(), 256);
  EXPECT_EQ(Target("glow1")->Height(), 48);
  EXPECT_EQ(Target("glowAuxbuf")->Width(), 64);
}

// A target outlives its chain in the registry; a later rebuild still has a
// size to make it at.
TEST_F(ChainTest, TargetsRebuildAfterTheirChainIsGone) {
  ASSERT_NE(Load(ChainFile(R"(<pass num="1">downsample</pass>)")), nullptr);
  resources.postProcessChains.Unregister("glow");
  // The chain that worked out the size is gone by now, so the rebuild must rely on what the
  // target's own record keeps: 800/4 = 200.
  resources.ReleaseDeviceObjects();
  resources.RestoreDeviceObjects();
  ASSERT_NE(Target("glow0"), nullptr);
  EXPECT_EQ(Target("glow0")->Width(), 200);
}

TEST_F(ChainTest, TheGamesChainFilesLoad) {
  CopyFromRepository("Assets/PPGlow.xml");
  CopyFromRepository("Assets/PPDefault.xml");
  EXPECT_EQ(resources.LoadPostProcessChains(), 2);
  PostProcessChain* glow = resources.postProcessChains.Get(kGlowChain);
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->Shader(), kGlowEffect);
  EXPECT_EQ(glow->DownsampleCount(), 2u);
  EXPECT_NE(resources.postProcessChains.Get(kDefaultChain), nullptr);
  // An empty console shows that the game's own files load without a skipped pass or a refused
  // target.
  EXPECT_TRUE(console.GetOutput().empty());
}

// ---- the inverted look's fade

// t of each combine; -1 for the plain combine.
std::vector<float> Steps(InvertTransition& transition, int count, float dt) {
  std::vector<float> values;
  for (int i = 0; i < count; ++i) {
    std::optional<float> t = transition.Step(dt);
    // An empty result asks for the plain combine. It is stored as -1, outside the fade's range of
    // 0 to 1, so it can't be confused with a fade at 0.
    values.push_back(t.value_or(-1.0f));
  }
  return values;
}

TEST(InvertTransitionTest, FadesInAndOutOverTheDuration) {
  InvertTransition transition;
  EXPECT_EQ(Steps(transition, 2, 0.5f), (std::vector<float>{-1, -1}));  // plain combine
  transition.Set(true, 2.0f);
  // Each step adds 0.5/2 = 0.25 before the value is returned, so the first is 0.25 and not 0. The
  // value then stays at 1 for as long as the look is on.
  EXPECT_EQ(Steps(transition, 5, 0.5f), (std::vector<float>{0.25f, 0.5f, 0.75f, 1, 1}));
  transition.Set(false, 2.0f);
  // Fading out still returns 0 once, and the plain combine takes over on the step after it.
  EXPECT_EQ(Steps(transition, 5, 0.5f), (std::vector<float>{0.75f, 0.5f, 0.25f, 0, -1}));
}

TEST(InvertTransitionTest, TheStateItHasDoesNotRestartTheFade) {
  InvertTransition transition;
  transition.Set(true, 2.0f);
  Steps(transition, 2, 0.5f);
  // Asking for the state already set is ignored together with its duration. The next step
  // therefore adds 0.25 to 0.5; with 10 s it would add only 0.05.
  transition.Set(true, 10.0f);
  EXPECT_FLOAT_EQ(transition.Duration(), 2.0f);
  EXPECT_EQ(Steps(transition, 1, 0.5f), std::vector<float>{0.75f});
}

// A fade of no length is complete at once, never a division by zero.
TEST(InvertTransitionTest, AFadeOfNoLengthIsCompleteAtOnce) {
  InvertTransition transition;
  transition.Set(true, 0.0f);
  EXPECT_EQ(Steps(transition, 2, 0.5f), (std::vector<float>{1, 1}));
  // A negative duration counts as no length too. Switching off this way goes straight to the plain
  // combine, without the final 0 of a timed fade.
  transition.Set(false, -3.0f);
  EXPECT_EQ(Steps(transition, 2, 0.5f), (std::vector<float>{-1, -1}));
}

}  // namespace
