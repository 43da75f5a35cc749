// The walks over the 3-D draw lists on the null device.
#include "graphics/GraphicsManager.h"

#include "graphics/CGraphics.h"
#include "graphics/RenderFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::math::Vec4;
using qortest::RenderTest;

class SceneDrawingTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    manager->GetCamera().Cut({0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, 0.0f}, true);
  }
  CGraphics* Cube(uint32_t cullMode = 1, const std::string& effect = "default", int32_t list = DRAW_LIST_MAIN) {
    return MakeGraphics("cube", GRAPHICS_STATIC_MESH, list, cullMode, effect);
  }
  // Walks list 0 alone, after a frame step has placed and culled its members.
  void DrawListZero() {
    manager->Update(0.016f);
    device.ClearCalls();
    manager->DrawMeshList(manager->DrawLists().GetList(DRAW_LIST_MAIN));
  }
  // A decoration "tree" of one copy of that colour drawn through the batch,
  // in list 5.
  void AddTree(const std::string& batch, const Vec4& color) {
    auto tree = std::make_unique<ConglomerateStorage>();
    tree->boundingRadius = 1.0f;
    tree->AddGroup(batch, 1)[0].color = color;
    ASSERT_EQ(manager->Resources().conglomerates.RegisterObject(std::move(tree), "tree"), 0);
    ASSERT_NE(MakeGraphics("tree", GRAPHICS_STATIC_MESH, DRAW_LIST_DECORATIONS), nullptr);
  }
  Vec4 FirstInstanceColor() {
    Vec4 color;
    EXPECT_TRUE(Effect("batching").GetValue("g_InstanceColor", &color, sizeof color));
    return color;
  }
};

// The textured quad is drawn after every mesh, without depth writes, and
// depth writes are on again once the list is done.
TEST_F(SceneDrawingTest, ATexturedQuadComesLastWithoutDepthWrites) {
  ASSERT_NE(MakeSprite("whiteblock", DRAW_LIST_MAIN), nullptr);
  ASSERT_NE(Cube(), nullptr);
  DrawListZero();
  std::vector<std::string> sequence;
  for (const platform::gfx::RecordedCall& call : device.Calls()) {
    if (call.name == "DrawIndexed") sequence.push_back("draw");
    if (call.name == "SetDepthWrite") sequence.push_back(call.args[0] ? "writes on" : "writes off");
  }
  EXPECT_EQ(sequence, (std::vector<std::string>{"draw", "draw", "writes off", "draw", "writes on"}));
  EXPECT_TRUE(device.GetRenderStates().depthWrite);
}

// Members of one effect and one cull mode begin that effect once and set
// the cull mode once; each change of effect begins the next one.
TEST_F(SceneDrawingTest, EffectsAndCullModesChangeOnlyBetweenRuns) {
  for (int i = 0; i < 3; ++i) ASSERT_NE(Cube(3), nullptr);
  const uint64_t before = Effect("default").BeginCount();
  DrawListZero();
  EXPECT_EQ(Effect("default").BeginCount() - before, 1u);
  EXPECT_EQ(device.CountCalls("SetCullMode"), 2u);  // none at the start, then counter-clockwise
  EXPECT_EQ(device.CountCalls("DrawIndexed"), 6u);

  ASSERT_NE(Cube(3, "lavalamp"), nullptr);
  const uint64_t lavaBefore = Effect("lavalamp").BeginCount();
  DrawListZero();
  EXPECT_EQ(Effect("default").BeginCount() - before, 2u);
  EXPECT_EQ(Effect("lavalamp").BeginCount() - lavaBefore, 1u);
  EXPECT_EQ(device.CountCalls("SetCullMode"), 2u);
}

// The first member of a walk is already drawn with its own cull mode.
TEST_F(SceneDrawingTest, TheFirstMemberIsCulledAsItsModeSays) {
  ASSERT_NE(Cube(3), nullptr);
  DrawListZero();
  const platform::gfx::RecordedCall* cull = device.LastCall("SetCullMode");
  ASSERT_NE(cull, nullptr);
  EXPECT_EQ(cull->args[0], 3.0);
  EXPECT_EQ(device.GetRenderStates().cullMode, platform::gfx::CullMode::CounterClockwise);
}

// A skinned figure is drawn through "skinning" with the member effect in use
// closed around it; the static mesh after it draws in that effect again.
TEST_F(SceneDrawingTest, ASkinnedFigureIsDrawnBetweenItsNeighbours) {
  ASSERT_EQ(manager->Resources().skinnedMeshes.Load("Assets\\Models\\tolvemar2.x", "tolvemar"), 0);
  CGraphics* figure = MakeGraphics("tolvemar", GRAPHICS_SKINNED_MESH, DRAW_LIST_MAIN, 1, "default");
  ASSERT_NE(figure, nullptr);
  figure->SetNoCull(true);
  ASSERT_NE(Cube(), nullptr);
  const uint64_t before = Effect("default").BeginCount();
  DrawListZero();
  EXPECT_GT(DrawsWith("SkinnedMesh.fx:"), 0u);
  EXPECT_EQ(DrawsWith("default.fx:simple:"), 2u);
  EXPECT_EQ(Effect("default").BeginCount() - before, 2u);
}

// A member whose effect or mesh is not registered is skipped; the others draw.
TEST_F(SceneDrawingTest, MembersNamingMissingThingsAreSkipped) {
  ASSERT_NE(Cube(1, "no such effect"), nullptr);
  ASSERT_NE(MakeGraphics("no such mesh", GRAPHICS_STATIC_MESH, DRAW_LIST_MAIN), nullptr);
  ASSERT_NE(MakeSprite("no such texture", DRAW_LIST_MAIN), nullptr);
  ASSERT_NE(Cube(), nullptr);
  DrawListZero();
  EXPECT_EQ(device.CountCalls("DrawIndexed"), 2u);  // the one cube's two subsets
}

// A decoration copy of alpha 0.5 under terrain alpha 0.5 is drawn at 0.25.
TEST_F(SceneDrawingTest, DecorationsTakeTheTerrainAlpha) {
  AddTree("particle", {0.2f, 0.4f, 0.6f, 0.5f});
  manager->terrainAlpha = 0.5f;
  FrameAlone();
  EXPECT_EQ(DrawsWith("batching.fx:lit:"), 1u);
  const Vec4 color = FirstInstanceColor();
  EXPECT_FLOAT_EQ(color.a, 0.25f);
  EXPECT_FLOAT_EQ(color.g, 0.4f);
}

// A decoration whose batch is missing is skipped.
TEST_F(SceneDrawingTest, ADecorationGroupWithoutItsBatchIsSkipped) {
  AddTree("no such batch", Vec4(1.0f));
  FrameAlone();
  EXPECT_EQ(DrawsWith("batching.fx:lit:"), 0u);
}

// A fading copy is drawn white with the terrain alpha, whatever its colour.
TEST_F(SceneDrawingTest, AFadingCopyIsDrawnWhite) {
  CGraphics* cube = Cube();
  ASSERT_NE(cube, nullptr);
  FadingCopy copy;
  copy.color = {1.0f, 0.0f, 0.0f, 1.0f};
  copy.ownerId = cube->GetID();
  copy.batch = manager->Resources().batches.Get("particle");
  manager->AddFadingCopy(copy);
  manager->terrainAlpha = 0.5f;
  FrameAlone();
  EXPECT_EQ(DrawsWith("batching.fx:unlit:"), 1u);
  const Vec4 color = FirstInstanceColor();
  EXPECT_FLOAT_EQ(color.r, 1.0f);
  EXPECT_FLOAT_EQ(color.g, 1.0f);
  EXPECT_FLOAT_EQ(color.b, 1.0f);
  EXPECT_FLOAT_EQ(color.a, 0.5f);
}

// The terrain's members take the terrain alpha on their tint.
TEST_F(SceneDrawingTest, TheTerrainIsTintedWithTheTerrainAlpha) {
  ASSERT_NE(Cube(1, "default", DRAW_LIST_TERRAIN), nullptr);
  manager->terrainAlpha = 0.5f;
  manager->Update(0.016f);
  manager->DrawTerrainList(manager->DrawLists().GetList(DRAW_LIST_TERRAIN), manager->terrainAlpha);
  Vec4 tint;
  ASSERT_TRUE(Effect("default").GetVector("superTint", tint));
  EXPECT_FLOAT_EQ(tint.a, 0.5f);
}

}  // namespace
