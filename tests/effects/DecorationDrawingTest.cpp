// Trees, flowers and the fountain in the frame on the null device: their
// lists go through the batches, 50 copies a draw, and a flower's flash
// draws its fading copy and its halo.
#include "core/MersenneTwister.h"
#include "effects/Flower.h"
#include "effects/Tree.h"
#include "graphics/RenderFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qortest {
namespace {

constexpr double kParticleFaces = 12;  // the particle box
constexpr double kSphereFaces = 64;

class DecorationDrawingTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    g_Random.InitGenrand(5489);
    tree = Tree::Create(*manager, ScriptTreeParams());
    ASSERT_NE(tree, nullptr);
    tree->CreateBranches();
    tree->Grow(1.0f);
    ASSERT_TRUE(flower.Build(*manager, "flower1", 1));
    flower.Reset();
    Manager().GetCamera().Cut({0.0f, 10.0f, -60.0f}, {0.0f, 10.0f, 0.0f}, true);
  }
  GraphicsManager& Manager() { return *manager; }
  CGraphics* Decoration(const std::string& handle, int32_t list) {
    return MakeGraphics(handle, GRAPHICS_FIXED_MESH, list);
  }
  // The primitive counts of the draws of the technique, in order.
  std::vector<double> Draws(const std::string& technique) const {
    std::vector<double> primitives;
    for (const platform::gfx::RecordedCall& call : device.Calls()) {
      if (call.name == "DrawIndexed" && call.label.find("batching.fx:" + technique + ":") != std::string::npos) {
        primitives.push_back(call.args[3]);
      }
    }
    return primitives;
  }
  size_t SpriteTriangles() const {
    size_t triangles = 0;
    for (const platform::gfx::RecordedCall& call : device.Calls()) {
      if (call.name == "DrawUser") triangles += static_cast<size_t>(call.args[1]);
    }
    return triangles;
  }

  std::unique_ptr<Tree> tree;
  Flower flower;
};

// The fountain (list 6, 41 copies) is drawn first; then the decorations of
// list 5: the tree's 781 copies and the flower's 12 parts fill one particle
// batch after the other, 50 a draw, and the bloom goes through the sphere batch.
TEST_F(DecorationDrawingTest, ListsFiveAndSixDrawFiftyCopiesADraw) {
  ASSERT_NE(Decoration("fountain", DRAW_LIST_FOUNTAINS), nullptr);
  ASSERT_NE(Decoration(Tree::kStorageName, DRAW_LIST_DECORATIONS), nullptr);
  ASSERT_NE(Decoration("flower1", DRAW_LIST_DECORATIONS), nullptr);
  FrameAlone();
  std::vector<double> expected = {41 * kParticleFaces};
  for (int i = 0; i < 15; ++i) expected.push_back(50 * kParticleFaces);
  expected.push_back(43 * kParticleFaces);
  expected.push_back(kSphereFaces);
  EXPECT_EQ(Draws("lit"), expected);
  EXPECT_TRUE(Draws("unlit").empty());
}

// A flash: one white copy through the flash part's batch, and its halo in
// the sprite pass, for as long as the copy lives.
TEST_F(DecorationDrawingTest, AFlashDrawsItsCopyAndItsHalo) {
  CGraphics* component = Decoration("flower1", DRAW_LIST_DECORATIONS);
  ASSERT_NE(component, nullptr);
  Frame();  // the first frame's fade-in
  FrameAlone();
  EXPECT_TRUE(Draws("unlit").empty());
  EXPECT_EQ(SpriteTriangles(), 0u);

  for (int i = 0; i < 13; ++i) flower.Grow();  // bloomed: the bloom flashes
  flower.Flash(*manager, *component);
  for (int frame = 0; frame < 4; ++frame) {
    FrameAlone();
    EXPECT_EQ(Draws("unlit"), std::vector<double>{kSphereFaces}) << frame;
    EXPECT_EQ(SpriteTriangles(), 2u) << frame;
  }
  FrameAlone();  // the fifth update ends the copy
  EXPECT_TRUE(Draws("unlit").empty());
  EXPECT_EQ(SpriteTriangles(), 0u);
}

}  // namespace
}  // namespace qortest
