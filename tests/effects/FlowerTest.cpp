#include "effects/DecorationFixture.h"

#include "effects/Flower.h"
#include "platform/math/Vector.h"
#include "support/MathExpect.h"

#include <cmath>

namespace qortest {
namespace {

using platform::math::Mat4;
using platform::math::Vec3;
using platform::math::Vec4;

const Mat4 kHidden(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
const Vec4 kGreen{0.2f, 0.7f, 0.2f, 1.0f};

class FlowerTest : public DecorationTest {
 protected:
  void SetUp() override {
    DecorationTest::SetUp();
    // Plain one-colour palettes, so each pick is known (and still draws).
    UsePalette("rainbow", {{0.9f, 0.5f, 0.1f, 1.0f}});
    UsePalette("test", {{0.3f, 0.4f, 0.5f, 1.0f}});
    g_Random.InitGenrand(kSeed);
  }

  Flower Built(int32_t leafPairs, const std::string& name = "flower1") {
    Flower flower;
    EXPECT_TRUE(flower.Build(*manager, name, leafPairs));
    flower.Reset();
    return flower;
  }
  const std::vector<MeshInstance>& Parts(const std::string& name = "flower1") const { return Copies(name, 0); }
  const MeshInstance& Bloom(const std::string& name = "flower1") const { return Copies(name, 1)[0]; }
  // Shows the flower's first part and flashes it on a new component of the
  // flower's storage, which is returned (null when it can't be made).
  CGraphics* FlashFirstPart(Flower& flower) {
    CGraphics* component = MakeDecorationComponent(flower.GetName());
    if (!component) return nullptr;
    flower.Grow();
    flower.Flash(*manager, *component);
    return component;
  }
  std::vector<const FadingCopies::Entry*> Fading() const {
    std::vector<const FadingCopies::Entry*> entries;
    for (const FadingCopies::Entry& entry : manager->GetFadingCopies().Entries()) entries.push_back(&entry);
    return entries;
  }
};

// n = 2: stem height 14, radius 28; stem, four leaves from the bottom up,
// the cup, the outer petals (the scheme's colour) and the inner petals
// ("rainbow"), then the bloom (the scheme's). The leaves' places come from
// two reals each, z first.
TEST_F(FlowerTest, BuildLaysOutEveryPart) {
  MersenneTwister expected;
  expected.InitGenrand(kSeed);
  Flower flower;
  ASSERT_TRUE(flower.Build(*manager, "flower2", 2));
  EXPECT_EQ(flower.GetName(), "flower2");
  EXPECT_EQ(flower.GetStageCount(), 15u);
  const ConglomerateStorage* storage = Decoration("flower2");
  ASSERT_NE(storage, nullptr);
  ASSERT_EQ(storage->groups.size(), 2u);
  EXPECT_EQ(storage->groups[0].batchName, "particle");
  EXPECT_EQ(storage->groups[1].batchName, "sphere");
  EXPECT_EQ(storage->boundingRadius, 28.0f);
  const std::vector<MeshInstance>& parts = Parts("flower2");
  ASSERT_EQ(parts.size(), 14u);
  for (const MeshInstance& part : parts) EXPECT_EQ(part.rotation, Mat4());

  EXPECT_EQ(parts[0].position, Vec3(0.0f, 7.0f, -0.5f));
  EXPECT_EQ(parts[0].scale, Vec3(1.0f, 14.0f, 1.0f));
  for (uint32_t i = 1; i <= 4; ++i) {
    const float z = static_cast<float>(expected.NextReal()) - 0.5f;
    const float x = static_cast<float>(expected.NextReal()) - 0.5f;
    const Vec3 d = platform::math::Vec3Normalize({x, 0.0f, z});
    mathexpect::ExpectNear({d.x, 14.0f * i / 5.0f - 0.2f, d.z * 0.5f - 0.5f}, parts[i].position);
    EXPECT_EQ(parts[i].scale, Vec3(2.0f, 0.4f, 2.0f));
    EXPECT_EQ(parts[i].color, kGreen);
  }
  EXPECT_EQ(parts[5].position, Vec3(0.0f, 14.2f, -1.5f));
  EXPECT_EQ(parts[5].color, kGreen);
  for (uint32_t j = 0; j < 4; ++j) {
    const float outer = j * 6.28f * 0.25f + 0.785f, inner = j * 6.28f * 0.25f;
    mathexpect::ExpectNear({2.5f * std::cos(outer), 15.0f, 2.5f * std::sin(outer) - 1.5f}, parts[6 + j].position);
    EXPECT_EQ(parts[6 + j].scale, Vec3(3.0f, 0.5f, 3.0f));
    EXPECT_EQ(parts[6 + j].color, Vec4(0.3f, 0.4f, 0.5f, 1.0f));
    mathexpect::ExpectNear({2.0f * std::cos(inner), 15.5f, 2.0f * std::sin(inner) - 1.0f}, parts[10 + j].position);
    EXPECT_EQ(parts[10 + j].scale, Vec3(2.0f, 0.5f, 2.0f));
    EXPECT_EQ(parts[10 + j].color, Vec4(0.9f, 0.5f, 0.1f, 1.0f));
  }
  mathexpect::ExpectNear({0.0f, 16.7f, 0.0f}, Bloom("flower2").position);
  EXPECT_EQ(Bloom("flower2").scale, Vec3(0.7f));
  // Nine palette picks followed the leaves' four reals.
  for (int i = 0; i < 9; ++i) expected.NextUInt();
  EXPECT_EQ(g_Random.NextUInt(), expected.NextUInt());
}

// A picked colour with a full green becomes red-pink, on every petal and
// the bloom.
TEST_F(FlowerTest, FullGreenPetalsTurnPink) {
  UsePalette("greens", {{0.1f, 1.0f, 0.3f, 1.0f}});
  Built(0);
  EXPECT_EQ(Parts()[2].color, Vec4(1.0f, 0.2f, 0.3f, 1.0f));
  EXPECT_EQ(Bloom().color, Vec4(1.0f, 0.2f, 0.3f, 1.0f));
  EXPECT_EQ(Parts()[1].color, kGreen);  // the cup is not picked
}

// n = 1: twelve parts; each growth shows the next, the thirteenth the
// bloom, and each becomes the flash part.
TEST_F(FlowerTest, StagesRevealThePartsInOrder) {
  Flower flower = Built(1);
  ASSERT_EQ(Parts().size(), 12u);
  EXPECT_EQ(flower.GetStageCount(), 13u);
  for (const MeshInstance& part : Parts()) EXPECT_EQ(part.rotation, kHidden);
  EXPECT_EQ(Bloom().rotation, kHidden);
  for (uint32_t stage = 1; stage <= 12; ++stage) {
    flower.Grow();
    SCOPED_TRACE(stage);
    EXPECT_EQ(flower.GetStage(), stage);
    for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(Parts()[i].rotation == Mat4(), i < stage) << "part " << i;
    EXPECT_EQ(Bloom().rotation, kHidden);
    EXPECT_FALSE(flower.IsBloomed());
    EXPECT_EQ(flower.GetFlashBatch(), "particle");
    EXPECT_EQ(flower.GetFlashPart().position, Parts()[stage - 1].position);
  }
  flower.Grow();
  EXPECT_EQ(flower.GetStage(), 13u);
  EXPECT_TRUE(flower.IsBloomed());
  EXPECT_EQ(Bloom().rotation, Mat4());
  EXPECT_EQ(flower.GetFlashBatch(), "sphere");
  EXPECT_EQ(flower.GetFlashPart().position, Bloom().position);
  // Reset hides everything again.
  flower.Reset();
  EXPECT_EQ(flower.GetStage(), 0u);
  EXPECT_FALSE(flower.IsBloomed());
  for (const MeshInstance& part : Parts()) EXPECT_EQ(part.rotation, kHidden);
  EXPECT_EQ(Bloom().rotation, kHidden);
}

// Once bloomed, an odd draw flashes part (next draw mod 12), an even one the bloom.
TEST_F(FlowerTest, BloomedGrowthPicksAFlashPart) {
  Flower flower = Built(1);
  for (int i = 0; i < 13; ++i) flower.Grow();
  MersenneTwister expected = g_Random;
  int parts = 0;
  for (int i = 0; i < 40; ++i) {
    flower.Grow();
    if (expected.NextUInt() % 2 == 1) {
      ++parts;
      const MeshInstance& part = Parts()[expected.NextUInt() % 12];
      EXPECT_EQ(flower.GetFlashBatch(), "particle");
      EXPECT_EQ(flower.GetFlashPart().position, part.position);
    } else {
      EXPECT_EQ(flower.GetFlashBatch(), "sphere");
    }
  }
  EXPECT_EQ(flower.GetStage(), 13u);
  EXPECT_GT(parts, 5);
  EXPECT_LT(parts, 35);
}

// A second flower of a name shares the storage registered first, with that
// storage's stages: it never reaches past its parts, and its own storage is
// freed (no leak).
TEST_F(FlowerTest, FlowersOfOneNameShareTheFirstStorage) {
  Flower first = Built(1);
  const ConglomerateStorage* storage = Decoration("flower1");
  Flower second = Built(5);
  EXPECT_EQ(Decoration("flower1"), storage);
  EXPECT_EQ(Parts().size(), 12u);
  EXPECT_EQ(second.GetStageCount(), 13u);
  for (int i = 0; i < 30; ++i) second.Grow();
  EXPECT_TRUE(second.IsBloomed());
  EXPECT_EQ(Bloom().rotation, Mat4());
  first.Grow();  // the same storage: its first part was shown already
  EXPECT_EQ(Parts()[0].rotation, Mat4());
}

TEST_F(FlowerTest, LeafPairsOutOfRangeAreRefused) {
  for (int32_t n : {-1, -2147483647, Flower::kMaxLeafPairs + 1, 1000000000}) {
    Flower flower;
    EXPECT_FALSE(flower.Build(*manager, "flower1", n)) << n;
  }
  EXPECT_EQ(Decoration("flower1"), nullptr);
  Flower none = Built(0);  // no leaves: stem, cup, petals and bloom
  EXPECT_EQ(Parts().size(), 10u);
  EXPECT_EQ(none.GetStageCount(), 11u);
}

// Without its storage a flower neither grows nor resets.
TEST_F(FlowerTest, MissingStorageChangesNothing) {
  Flower flower = Built(1);
  flower.Grow();
  ASSERT_TRUE(manager->Resources().conglomerates.Unregister("flower1"));
  flower.Grow();
  flower.Reset();
  EXPECT_EQ(flower.GetStage(), 1u);
  Flower unbuilt;
  unbuilt.Grow();
  unbuilt.Reset();
  EXPECT_EQ(unbuilt.GetStage(), 0u);
}

// Before the first growth there is nothing to flash.
TEST_F(FlowerTest, FlashBeforeGrowthQueuesNothing) {
  CGraphics* component = MakeDecorationComponent("flower1");
  ASSERT_NE(component, nullptr);
  Flower flower = Built(1);
  flower.Flash(*manager, *component);
  EXPECT_TRUE(manager->GetFadingCopies().Empty());
  Flower unbuilt;
  unbuilt.Flash(*manager, *component);
  EXPECT_TRUE(manager->GetFadingCopies().Empty());
}

// The flash part is queued relative to the component and drawn through the
// part's batch; its alpha runs down by 0.2 an update and it leaves at the fifth.
TEST_F(FlowerTest, FlashFadesOverFiveUpdates) {
  Flower flower = Built(1);
  CGraphics* component = FlashFirstPart(flower);
  ASSERT_NE(component, nullptr);
  ASSERT_EQ(Fading().size(), 1u);
  const FadingCopy& copy = Fading()[0]->copy;
  EXPECT_EQ(copy.ownerId, component->GetID());
  EXPECT_EQ(copy.batch, manager->Resources().batches.Get("particle"));
  EXPECT_EQ(copy.offset, Parts()[0].position);
  EXPECT_EQ(copy.scale, Parts()[0].scale);
  EXPECT_EQ(copy.rotation, Mat4());
  EXPECT_EQ(copy.color, kGreen);
  for (float alpha : {0.8f, 0.6f, 0.4f, 0.2f}) {
    manager->Update(0.016f);
    ASSERT_EQ(Fading().size(), 1u);
    EXPECT_NEAR(Fading()[0]->copy.color.a, alpha, 1e-5f);
  }
  manager->Update(0.016f);
  EXPECT_TRUE(Fading().empty());

  // The bloom flashes through the sphere batch.
  for (int i = 0; i < 12; ++i) flower.Grow();
  flower.Flash(*manager, *component);
  ASSERT_EQ(Fading().size(), 1u);
  EXPECT_EQ(Fading()[0]->copy.batch, manager->Resources().batches.Get("sphere"));
}

// A flash whose component is gone leaves the queue at the next update.
TEST_F(FlowerTest, FlashOfADestroyedComponentGoes) {
  Flower flower = Built(1);
  CGraphics* component = FlashFirstPart(flower);
  ASSERT_NE(component, nullptr);
  manager->DestroyComponent(component);
  Flush();
  manager->Update(0.016f);
  EXPECT_TRUE(Fading().empty());
}

TEST(FlowerName, KindsPickTheirMesh) {
  EXPECT_EQ(FlowerName(2), "flower2");
  EXPECT_EQ(FlowerName(3), "flower3");
  for (int32_t kind : {0, 1, 4, -2, 2147483647}) EXPECT_EQ(FlowerName(kind), "flower1") << kind;
}

}  // namespace
}  // namespace qortest
