#include "effects/DecorationFixture.h"

#include "effects/Decorations.h"
#include "graphics/GraphicsMath.h"
#include "support/MathExpect.h"

#include <cmath>

namespace qortest {
namespace {

using platform::math::Vec3;
using platform::math::Vec4;

// Start-up builds the fountain: 40 pillars on a ring of radius 15 and one in
// the middle, each the particle box stretched by (2, 4, 2) through its
// rotation, with the scale left at 1.
TEST_F(DecorationTest, StartUpBuildsTheFountain) {
  const ConglomerateStorage* fountain = Decoration("fountain");
  ASSERT_NE(fountain, nullptr);
  ASSERT_EQ(fountain->groups.size(), 1u);
  EXPECT_EQ(fountain->groups[0].batchName, "particle");
  const std::vector<MeshInstance>& pillars = Copies("fountain");
  ASSERT_EQ(pillars.size(), 41u);
  for (size_t i = 0; i < pillars.size(); ++i) {
    SCOPED_TRACE(i);
    const float a = static_cast<float>(i) * 6.28f / 40.0f;
    const Vec3 place = i < 40 ? Vec3(15.0f * std::cos(a), 0.0f, 15.0f * std::sin(a)) : Vec3(0.0f);
    mathexpect::ExpectNear(place, pillars[i].position);
    EXPECT_EQ(pillars[i].rotation, MakeScaleMatrix(2.0f, 4.0f, 2.0f));
    EXPECT_EQ(pillars[i].scale, Vec3(1.0f));
    EXPECT_EQ(pillars[i].color, Vec4(0.2f, 0.3f, 0.2f, 1.0f));
  }
  // Centred on the ring; the radius reaches the farthest pillar corner,
  // (15 cos a - 1, 2, 15 sin a + 2) of pillar 13 (a = 13 x 6.28 / 40).
  EXPECT_EQ(fountain->boundingCentre, Vec3(0.0f));
  EXPECT_NEAR(fountain->boundingRadius, 17.3517f, 1e-3f);
  EXPECT_GT(fountain->boundingRadius, 17.0f);
  // Built once: a second build finds the name taken and changes nothing.
  EXPECT_FALSE(BuildFountain(*manager));
  EXPECT_EQ(Decoration("fountain"), fountain);
}

// A registration under a taken name frees the newcomer and keeps the first.
TEST_F(DecorationTest, TakenNamesKeepTheFirstStorage) {
  auto first = std::make_unique<ConglomerateStorage>();
  first->AddGroup("particle", 3);
  const ConglomerateStorage* kept = first.get();
  ASSERT_TRUE(RegisterDecoration(*manager, std::move(first), "bush"));
  auto second = std::make_unique<ConglomerateStorage>();
  second->AddGroup("particle", 0);
  EXPECT_FALSE(RegisterDecoration(*manager, std::move(second), "bush"));
  EXPECT_EQ(FindDecoration("bush"), kept);
  EXPECT_EQ(FindDecoration("nothing"), nullptr);
}

// Decoration components draw their storage: they are culled by its sphere,
// in list 5 (trees, flowers) and in list 6 (fountains).
TEST_F(DecorationTest, ComponentsAreCulledByTheirStorage) {
  CGraphics* fountain = MakeDecorationComponent("fountain", DRAW_LIST_FOUNTAINS);
  ASSERT_NE(fountain, nullptr);
  EXPECT_EQ(manager->DrawLists().GetList(DRAW_LIST_FOUNTAINS).members.size(), 1u);
  Camera& camera = manager->GetCamera();
  camera.BuildViewProjection();
  camera.ExtractFrustum();
  fountain->SetPosition({0.0f, 0.0f, 0.0f});
  manager->Update(0.016f);
  EXPECT_FALSE(fountain->IsCulled());
  fountain->SetPosition({0.0f, 0.0f, -100000.0f});
  manager->Update(0.016f);
  EXPECT_TRUE(fountain->IsCulled());
}

}  // namespace
}  // namespace qortest
