#include "effects/DecorationFixture.h"

#include "effects/Tree.h"
#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"
#include "support/MathExpect.h"

#include <cmath>

namespace qortest {
namespace {

using platform::math::Vec3;
using platform::math::Vec4;

Vec3 LongAxis(const MeshInstance& copy) { return platform::math::Vec3TransformNormal({0.0f, 0.0f, 1.0f}, copy.rotation); }

class TreeTest : public DecorationTest {
 protected:
  std::unique_ptr<Tree> MakeTree(const TreeParams& params) {
    std::unique_ptr<Tree> tree = Tree::Create(*manager, params);
    if (tree) tree->CreateBranches();
    return tree;
  }
  const std::vector<MeshInstance>& Branches() const { return Copies(Tree::kStorageName); }
};

TEST_F(TreeTest, BranchCountsAreTheSumOfThePowers) {
  struct Case {
    uint32_t depth, branching, count;
  };
  const Case cases[] = {
      {4, 5, 781}, {3, 4, 85}, {1, 1, 2}, {0, 5, 1}, {2, 0, 1},
      {Tree::kMaxDepth + 1, 1, 0},  // too deep
      {8, 5, 0},                    // 488281 branches: too big
  };
  for (const Case& c : cases) {
    TreeParams params;
    params.depth = c.depth;
    params.branching = c.branching;
    EXPECT_EQ(Tree::BranchCountFor(params), c.count) << c.depth << " " << c.branching;
  }
}

// The storage: one particle box per branch, centred, radius 1.5 x length;
// every branch starts at length 0 and angle 0 (standing up with the root).
TEST_F(TreeTest, ScriptTreeStartsAtSizeZero) {
  std::unique_ptr<Tree> tree = MakeTree(ScriptTreeParams());
  ASSERT_NE(tree, nullptr);
  const ConglomerateStorage* storage = Decoration(Tree::kStorageName);
  ASSERT_NE(storage, nullptr);
  ASSERT_EQ(storage->groups.size(), 1u);
  EXPECT_EQ(storage->groups[0].batchName, "particle");
  EXPECT_EQ(storage->boundingRadius, 22.5f);
  EXPECT_EQ(storage->boundingCentre, Vec3(0.0f));
  ASSERT_EQ(Branches().size(), 781u);
  EXPECT_EQ(tree->GetCreatedBranches(), 781u);
  for (const MeshInstance& branch : Branches()) {
    EXPECT_EQ(branch.scale, Vec3(1.0f, 1.0f, 0.0f));
    EXPECT_EQ(branch.position, Vec3(0.0f));
    mathexpect::ExpectNear({0.0f, 1.0f, 0.0f}, LongAxis(branch));
  }
  // Colour kind 0: a brown root, brown branches and green leaves.
  mathexpect::ExpectNear(Vec4(0.2f, 0.1f, 0.05f, 0.4f), Branches()[0].color);
  mathexpect::ExpectNear(Vec4(0.2f, 0.1f, 0.05f, 0.5f), Branches()[1].color);
  mathexpect::ExpectNear(Vec4(0.1f, 0.4f, 0.1f, 0.5f), Branches()[4].color);
}

// Branches in depth-first order: level-1 child i at 1 + 31 i, its child j at
// 2 + 31 i + 6 j, and so on. Each child's axis is +x turned about the root's
// axis (+y) by 2 pi i / 5, applied before its parent's rotation; it sits at
// 0.75 of its parent's length along the parent's axis.
TEST_F(TreeTest, GrowthSetsEveryBranchFromT) {
  std::unique_ptr<Tree> tree = MakeTree(ScriptTreeParams());
  ASSERT_NE(tree, nullptr);
  struct Case {
    float t;
    uint32_t index;
    float length;
    Vec3 position, axis;
  };
  const Case cases[] = {
      {1.0f, 0, 15.0f, {0, 0, 0}, {0, 1, 0}},
      {1.0f, 1, 7.5f, {0, 11.25f, 0}, {0, 0.7071f, 0.7071f}},
      {1.0f, 2, 3.75f, {0, 15.2275f, 3.9775f}, {0, 0, 1}},
      {1.0f, 3, 1.875f, {0, 15.2275f, 6.79f}, {0, -0.7071f, 0.7071f}},
      {1.0f, 8, 0.9375f, {0, 14.2331f, 7.7843f}, {0.0861f, -0.8418f, 0.5328f}},
      {1.0f, 32, 0.9375f, {0.121f, 14.9202f, 8.1569f}, {0.2939f, -0.309f, 0.9045f}},
      {1.0f, 125, 0.9375f, {-0.3456f, 19.3012f, 4.9061f}, {0.2666f, 0.9108f, 0.3153f}},
      {1.0f, 780, 0.9375f, {2.0163f, 20.4386f, 2.4055f}, {0.5878f, 0.809f, 0}},
      {0.5f, 0, 7.5f, {0, 0, 0}, {0, 1, 0}},
      {0.5f, 1, 3.75f, {0, 5.625f, 0}, {0, 0.9239f, 0.3827f}},  // half the angle: pi/8
      {0.5f, 2, 1.875f, {0, 8.2234f, 1.0763f}, {0, 0.7071f, 0.7071f}},
      {0.5f, 156, 0.46875f, {0.092f, 10.0222f, 2.1677f}, {0.1814f, 0.7602f, 0.6239f}},
      {0.5f, 780, 0.46875f, {0.3115f, 10.4457f, 0.8406f}, {0.2939f, 0.9045f, 0.309f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "t " << c.t << " branch " << c.index);
    tree->Grow(c.t);
    const MeshInstance& branch = Branches()[c.index];
    EXPECT_NEAR(branch.scale.z, c.length, 1e-4f);
    mathexpect::ExpectNear(c.position, branch.position, 2e-3f);
    mathexpect::ExpectNear(c.axis, LongAxis(branch), 2e-3f);
  }
  // t is absolute: 0 brings every branch back to length 0 and angle 0.
  tree->Grow(0.0f);
  for (const MeshInstance& branch : Branches()) {
    EXPECT_EQ(branch.scale.z, 0.0f);
    mathexpect::ExpectNear({0.0f, 1.0f, 0.0f}, LongAxis(branch));
  }
  // Not a number: nothing changes.
  tree->Grow(1.0f);
  tree->Grow(std::nanf(""));
  tree->Grow(INFINITY);
  EXPECT_EQ(Branches()[0].scale.z, 15.0f);
}

// Made at full size with both jitters and random colours: per branch in
// depth-first order, the colour's three reals (blue, green, red), then the
// angle's rand and the attach point's rand. A branch made at full size is
// as long as its parent's full length.
TEST_F(TreeTest, JitterAndRandomColoursFollowTheSeeds) {
  TreeParams params;
  params.depth = 2;
  params.length = 10.0f;
  params.branching = 2;
  params.angle = 0.5f;
  params.attachJitter = 10.0f;
  params.angleJitter = 20.0f;
  params.colorKind = TREE_COLOR_RANDOM;
  std::unique_ptr<Tree> tree = MakeTree(params);
  ASSERT_NE(tree, nullptr);
  struct Case {
    Vec4 color;
    float length;
    Vec3 position, axis;
  };
  // Worked out for InitGenrand(5489) and srand(7).
  const Case cases[] = {
      {{0.64348f, 0.18129f, 0.58883f, 0.6f}, 10.0f, {0, 0, 0}, {0, 1, 0}},
      {{0.68132f, 0.17619f, 0.60101f, 0.3f}, 10.0f, {0, 7.2f, 0}, {0, 0.9171f, 0.3986f}},
      {{0.47942f, 0.23262f, 0.64803f, 0.3f}, 5.0f, {0, 13.6198f, 2.7903f}, {0, 0.5735f, 0.8192f}},
      {{0.42833f, 0.15852f, 0.2849f, 0.3f}, 5.0f, {0, 14.1701f, 3.0294f}, {0, 1, 0}},
      {{0.42813f, 0.21303f, 0.2671f, 0.3f}, 10.0f, {0, 7.4f, 0}, {0, 0.8678f, -0.4969f}},
      {{0.69788f, 0.6745f, 0.69573f, 0.3f}, 5.0f, {0, 13.8219f, -3.6769f}, {0, 0.9988f, -0.05f}},
      {{0.19457f, 0.68062f, 0.67893f, 0.3f}, 5.0f, {0, 14.2558f, -3.9254f}, {0, 0.4536f, -0.8912f}},
  };
  ASSERT_EQ(Branches().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(testing::Message() << "branch " << i);
    const MeshInstance& branch = Branches()[i];
    mathexpect::ExpectNear(cases[i].color, branch.color, 1e-4f);
    EXPECT_NEAR(branch.scale.z, cases[i].length, 1e-4f);
    mathexpect::ExpectNear(cases[i].position, branch.position, 2e-3f);
    mathexpect::ExpectNear(cases[i].axis, LongAxis(branch), 2e-3f);
  }
}

// A parent along z crosses +z into nothing: the children turn about
// parent x +x instead, so they still bend away from their parent.
TEST_F(TreeTest, ChildOfABranchAlongZStillBends) {
  const Vec3 axis = ChildTurnAxis({0.0f, 0.0f, 1.0f}, 0, 5);
  EXPECT_NEAR(platform::math::Vec3Length(axis), 1.0f, 1e-5f);
  mathexpect::ExpectNear({0.0f, 1.0f, 0.0f}, axis);

  TreeParams params = ScriptTreeParams();
  params.startGrowing = 0.0f;  // made at full angle: branch 2 lies along z
  params.depth = 3;
  std::unique_ptr<Tree> tree = MakeTree(params);
  ASSERT_NE(tree, nullptr);
  const Vec3 parent = LongAxis(Branches()[2]);
  mathexpect::ExpectNear({0.0f, 0.0f, 1.0f}, parent, 1e-4f);
  for (uint32_t child = 3; child < 8; ++child) {
    const Vec3 own = LongAxis(Branches()[child]);
    EXPECT_TRUE(std::isfinite(own.x) && std::isfinite(own.y) && std::isfinite(own.z));
    EXPECT_GT(std::acos(std::min(1.0f, platform::math::Vec3Dot(own, parent))), 0.5f) << "child " << child;
  }
}

TEST_F(TreeTest, DestroyIsIdempotentAndTheStorageStays) {
  std::unique_ptr<Tree> tree = MakeTree(ScriptTreeParams());
  ASSERT_NE(tree, nullptr);
  tree->Grow(1.0f);
  tree->Destroy();
  tree->Destroy();
  tree->Grow(0.5f);  // no branches left: nothing changes
  EXPECT_EQ(Branches()[0].scale.z, 15.0f);
  tree.reset();  // the destructor after Destroy
  ASSERT_NE(Decoration(Tree::kStorageName), nullptr);
  EXPECT_EQ(Branches()[1].scale.z, 7.5f);
}

// One tree storage: a second tree is refused and the first still grows it.
TEST_F(TreeTest, SecondTreeIsRefused) {
  std::unique_ptr<Tree> first = MakeTree(ScriptTreeParams());
  ASSERT_NE(first, nullptr);
  TreeParams small;
  small.depth = 1;
  small.branching = 2;
  small.length = 4.0f;
  EXPECT_EQ(Tree::Create(*manager, small), nullptr);
  EXPECT_EQ(Branches().size(), 781u);
  first->Grow(1.0f);
  EXPECT_EQ(Branches()[0].scale.z, 15.0f);
  first->CreateBranches();  // once only
  EXPECT_EQ(first->GetCreatedBranches(), 781u);
}

// A tree without levels below the root is the root alone.
TEST_F(TreeTest, DepthZeroIsTheRootAlone) {
  TreeParams params = ScriptTreeParams();
  params.depth = 0;
  std::unique_ptr<Tree> tree = MakeTree(params);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetCreatedBranches(), 1u);
  tree->Grow(1.0f);
  EXPECT_EQ(Branches()[0].scale.z, 15.0f);
}

}  // namespace
}  // namespace qortest
