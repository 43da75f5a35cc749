#include "effects/ParticleBehaviors.h"

#include "effects/EmitterFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using platform::math::Vec3;
using qortest::EmitterTest;

class ParticleKindTest : public EmitterTest {
 protected:
  // An emitter that spawns one particle in its first update (of dt) and no more.
  CParticleEmitter* Single(CParticleEmitterArgList record, float dt) {
    CParticleEmitter* emitter = Make(record);
    emitter->Update(dt);
    emitter->spawnRate = 0.0f;
    return emitter;
  }
  static const Particle& First(const CParticleEmitter* emitter) { return emitter->GetParticles()[0]; }
  static void Run(CParticleEmitter* emitter, int updates, float dt) {
    for (int i = 0; i < updates; ++i) emitter->Update(dt);
  }
  // Distance from the emitter across +y (the axis of the default direction).
  static float AcrossY(const CParticleEmitter* emitter, const Vec3& point) {
    const Vec3 d = point - emitter->position;
    return std::sqrt(d.x * d.x + d.z * d.z);
  }
  // Distance from the emitter across its direction, and along it.
  static float Across(const CParticleEmitter* emitter, const Vec3& point) {
    const Vec3 axis = glm::normalize(emitter->params.direction);
    const Vec3 d = point - emitter->position;
    return glm::length(d - axis * glm::dot(d, axis));
  }
  static float Along(const CParticleEmitter* emitter, const Vec3& point) {
    return glm::dot(point - emitter->position, glm::normalize(emitter->params.direction));
  }
  static bool AllFinite(const CParticleEmitter* emitter) {
    for (uint32_t i = 0; i < emitter->GetLiveCount(); ++i) {
      if (!IsFinite(emitter->GetParticles()[i])) return false;
    }
    return true;
  }
};

// The cross axes are unit vectors across the direction; +y itself takes +x
// as up; the jet's axes also take it for -y.
TEST_F(ParticleKindTest, CrossAxesLieAcrossTheDirection) {
  for (uint32_t kind : {PB_HELIX, PB_JET, PB_BEAM, PB_WHIRL, PB_ARCH}) {
    for (Vec3 direction : {Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(1, 2, -3), Vec3(0, -1, 0)}) {
      if (kind != PB_JET && direction == Vec3(0, -1, 0)) continue;
      SCOPED_TRACE(testing::Message() << kind << " " << direction.x << direction.y << direction.z);
      CParticleEmitterArgList record = Record(kind);
      record.params.direction = direction;
      CParticleEmitter* emitter = Make(record);
      EXPECT_NEAR(glm::length(emitter->axisU), 1.0f, 1e-5f);
      EXPECT_NEAR(glm::length(emitter->axisV), 1.0f, 1e-5f);
      EXPECT_NEAR(glm::dot(emitter->axisU, direction), 0.0f, 1e-5f);
      EXPECT_NEAR(glm::dot(emitter->axisV, direction), 0.0f, 1e-5f);
      EXPECT_NEAR(glm::dot(emitter->axisU, emitter->axisV), 0.0f, 1e-5f);
    }
  }
}

// Kind 0: the position, length and life after one spawn and update, from
// the draws; streaks then leave the emitter while they grow.
TEST_F(ParticleKindTest, BurstStreaksLeaveTheEmitter) {
  const float dt = 0.05f;
  CParticleEmitter* emitter = Single(Record(PB_BURST), dt);
  const float z = Draw(), y = Draw(), x = Draw();
  const Vec3 r = glm::normalize(Vec3(x - 0.5f, y - 0.5f, z - 0.5f));
  const float s = 1.0f + Draw();
  const float life = 1.0f + 0.5f * Draw();
  const Particle& p = First(emitter);
  EXPECT_NEAR(Distance(p.position, r * s * dt), 0.0f, 1e-5f);
  EXPECT_NEAR(p.length, -s / 0.25f * (0.0f - 0.5f) * (0.0f - 0.5f) + s, 1e-5f);  // k (age - h)^2 + m at age 0
  EXPECT_FLOAT_EQ(p.life, life);
  const float start = Distance(p.position, emitter->position);
  float before = start;
  for (int i = 0; i < 8; ++i) {
    emitter->Update(dt);
    const float now = Distance(First(emitter).position, emitter->position);
    EXPECT_GE(now, before) << i;
    before = now;
  }
  EXPECT_GT(before, start);
  // With the hemisphere nothing is launched against the direction.
  CParticleEmitterArgList half = Record(PB_BURST, 200, 200.0f);
  half.params.hemisphere = 1;
  CParticleEmitter* up = Make(half);
  up->Update(0.0f);
  for (uint32_t i = 0; i < up->GetLiveCount(); ++i) EXPECT_GE(up->GetParticles()[i].second.y, 0.0f);
}

// Kind 0 with particleLife 0: its parabola takes the smallest life, not a
// division by zero.
TEST_F(ParticleKindTest, BurstWithNoLifeStaysFinite) {
  CParticleEmitterArgList record = Record(PB_BURST, 10, 10.0f);
  record.params.particleLife = 0.0f;
  CParticleEmitter* emitter = Make(record);
  emitter->Update(0.0f);
  for (uint32_t i = 0; i < 10; ++i) EXPECT_TRUE(std::isfinite(emitter->GetParticles()[i].scratch[2]));
}

// Kind 1: a particle starts on the disc across the direction and rises
// along it; with the hemisphere it dies at the ground.
TEST_F(ParticleKindTest, JetRisesAlongItsDirection) {
  const float dt = 0.05f;
  CParticleEmitterArgList record = Record(PB_JET);
  record.params.spawnRegionW = 2.0f;
  CParticleEmitter* emitter = Single(record, dt);
  const float a = 2.0f * Draw() - 1.0f, b = 2.0f * Draw() - 1.0f;
  const Vec3 w = glm::normalize(Vec3(a, 0.0f, b));  // u = +z, v = +x for +y
  const float radius = 2.0f * Draw();
  const float s = 1.0f + Draw();
  const Particle& p = First(emitter);
  EXPECT_NEAR(Distance(p.position, w * radius + Vec3(0.0f, s * dt, 0.0f)), 0.0f, 1e-5f);
  float y = p.position.y;
  for (int i = 0; i < 5; ++i) {
    emitter->Update(dt);
    EXPECT_GT(First(emitter).position.y, y);
    EXPECT_NEAR(AcrossY(emitter, First(emitter).position), radius, 1e-4f);
    y = First(emitter).position.y;
  }
  record.params.hemisphere = 1;
  g_ParticleEnvironment.groundHeight = 100.0f;
  CParticleEmitter* grounded = Single(record, dt);
  EXPECT_FLOAT_EQ(First(grounded).age, First(grounded).life);
  grounded->Update(dt);
  EXPECT_EQ(grounded->GetLiveCount(), 0u);
}

// Kind 2: points on the sphere of radius W, as the draws give them.
TEST_F(ParticleKindTest, OrbitKeepsToTheSphere) {
  const float dt = 0.1f;
  CParticleEmitterArgList record = Record(PB_ORBIT);
  record.params.spawnRegionW = 3.0f;
  CParticleEmitter* emitter = Single(record, dt);
  const float y1 = Draw(), x1 = Draw();
  const float s = 1.0f + Draw();
  const float y2 = Draw(), x2 = Draw();
  const Vec3 rates = glm::normalize(Vec3(2 * x1 - 1, 2 * y1 - 1, 0)) * s;
  const Vec3 angles = glm::normalize(Vec3(2 * x2 - 1, 2 * y2 - 1, 0)) * s + rates * dt;
  const Vec3 expected =
      Vec3(std::cos(angles.x) * std::sin(angles.y), std::sin(angles.x) * std::sin(angles.y), std::cos(angles.y)) * 3.0f;
  EXPECT_NEAR(Distance(First(emitter).position, expected), 0.0f, 1e-4f);
  Run(emitter, 5, dt);
  EXPECT_NEAR(Distance(First(emitter).position, emitter->position), 3.0f, 1e-4f);
  EXPECT_FLOAT_EQ(First(emitter).length, 0.3f);
}

// Kind 3: born at distance W with age 0 (closeness is its age); once past
// the emitter it dies at the next update. W = 0 gives no NaN.
TEST_F(ParticleKindTest, ImplodeDiesPastTheCentre) {
  CParticleEmitterArgList record = Record(PB_IMPLODE);
  CParticleEmitter* born = Single(record, 0.0f);
  EXPECT_NEAR(Distance(First(born).position, born->position), 1.0f, 1e-5f);
  EXPECT_NEAR(First(born).age, 0.0f, 1e-6f);

  record.params.minSpeed = record.params.maxSpeed = 10.0f;
  CParticleEmitter* fast = Single(record, 0.05f);
  fast->Update(0.05f);
  EXPECT_NEAR(First(fast).age, 0.5f + 0.05f, 1e-5f);
  fast->Update(0.3f);  // jumps past the centre
  EXPECT_FLOAT_EQ(First(fast).age, 1.0f);
  fast->Update(0.01f);
  EXPECT_EQ(fast->GetLiveCount(), 0u);

  record.params.spawnRegionW = 0.0f;
  CParticleEmitter* point = Make(record);
  Run(point, 5, 0.05f);
  EXPECT_TRUE(AllFinite(point));
}

// Kind 4: particles corkscrew at radius W about the axis (5 W t before
// t = 0.2) and climb it.
TEST_F(ParticleKindTest, HelixCorkscrewsAboutTheAxis) {
  CParticleEmitterArgList record = Record(PB_HELIX);
  record.params.spawnRegionW = 1.5f;
  CParticleEmitter* emitter = Single(record, 0.05f);
  EXPECT_NEAR(AcrossY(emitter, First(emitter).position), 0.0f, 1e-5f);  // t = 0
  emitter->Update(0.05f);
  EXPECT_NEAR(AcrossY(emitter, First(emitter).position), 1.5f * 5.0f * 0.05f, 1e-5f);
  Run(emitter, 6, 0.05f);
  EXPECT_NEAR(AcrossY(emitter, First(emitter).position), 1.5f, 1e-5f);
  EXPECT_GE(First(emitter).position.y, 0.0f);
  EXPECT_NEAR(First(emitter).color.a, 0.8f - 0.35f, 1e-5f);
}

// Kind 5: particles never age, move or die.
TEST_F(ParticleKindTest, RestNeverAges) {
  CParticleEmitter* emitter = Make(Record(PB_REST, 5, 5.0f));
  Run(emitter, 200, 0.5f);
  ASSERT_EQ(emitter->GetLiveCount(), 5u);
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(emitter->GetParticles()[i].life, 10000.0f);
    EXPECT_FLOAT_EQ(emitter->GetParticles()[i].age, 0.5f);
    EXPECT_EQ(emitter->GetParticles()[i].position, Vec3(0.0f));
  }
}

// Kind 6: flat stars drift in the XY plane, each with a texture of the
// particle textures.
TEST_F(ParticleKindTest, SpritesUseTheParticleTextures) {
  g_ParticleEnvironment.particleTextureCount = 4;
  CParticleEmitter* emitter = Make(Record(PB_SPRITE, 50, 50.0f));
  EXPECT_TRUE(emitter->UsesParticleTextures());
  emitter->Update(0.1f);
  emitter->Update(0.1f);
  std::vector<bool> used(4, false);
  for (uint32_t i = 0; i < 50; ++i) {
    const Particle& p = emitter->GetParticles()[i];
    ASSERT_LT(p.textureIndex, 4u);
    used[p.textureIndex] = true;
    EXPECT_EQ(p.position.z, 0.0f);
    EXPECT_NEAR(p.color.a, 1.0f - p.age / p.life + 0.1f / p.life, 1e-5f);
  }
  EXPECT_EQ(used, std::vector<bool>(4, true));
  // With no texture loaded the index is 0 and no modulo by zero happens.
  g_ParticleEnvironment.particleTextureCount = 0;
  CParticleEmitter* bare = Make(Record(PB_SPRITE, 5, 5.0f));
  bare->Update(0.1f);
  EXPECT_EQ(bare->GetParticles()[0].textureIndex, 0u);
}

// Kind 7: segment shares follow the segment lengths; particles run along
// the nodes from the first to the last.
TEST_F(ParticleKindTest, PathFollowsItsNodes) {
  CParticleEmitterArgList record = Record(PB_PATH);
  record.params.spawnRegionW = 0.0f;
  record.params.navNodes = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(4, 0, 0), Vec3(8, 0, 0)};
  CParticleEmitter* emitter = Single(record, 0.02f);
  EXPECT_EQ(emitter->behaviorFloats, (std::vector<float>{0.125f, 0.125f, 0.25f, 0.5f}));
  float x = First(emitter).position.x;
  for (int i = 0; i < 48; ++i) {
    emitter->Update(0.02f);
    const Particle& p = First(emitter);
    EXPECT_NEAR(p.position.y, 0.0f, 1e-5f);
    EXPECT_NEAR(p.position.z, 0.0f, 1e-5f);
    EXPECT_GE(p.position.x, x - 1e-5f);
    x = p.position.x;
  }
  EXPECT_GT(x, 7.0f);
  EXPECT_LE(x, 8.0f + 1e-4f);
  // Nodes at one point share the time equally instead of dividing by zero.
  record.params.navNodes = {Vec3(1.0f), Vec3(1.0f), Vec3(1.0f)};
  EXPECT_EQ(Make(record)->behaviorFloats, (std::vector<float>{0.5f, 0.5f}));
}

// Kind 7 with fewer than three nodes, or nodes added after the setup,
// draws nothing and reads past no list.
TEST_F(ParticleKindTest, PathWithoutEnoughNodesDrawsNothing) {
  for (size_t nodes : {0u, 1u, 2u}) {
    CParticleEmitterArgList record = Record(PB_PATH, 10, 2.0f);
    record.params.navNodes.assign(nodes, Vec3(1.0f));
    if (nodes == 2) record.params.navNodes[1] = Vec3(3.0f);
    CParticleEmitter* emitter = Make(record);
    Run(emitter, 5, 0.1f);
    for (uint32_t i = 0; i < emitter->GetLiveCount(); ++i) EXPECT_EQ(emitter->GetParticles()[i].length, 0.0f);
    emitter->AddNavNode(Vec3(5.0f));
    emitter->AddNavNode(Vec3(7.0f));
    Run(emitter, 5, 0.1f);  // shares are still those of the old nodes
    EXPECT_TRUE(AllFinite(emitter));
  }
}

// Kinds 8 and 17 invert maxSpeed at every setup: two restore it.
TEST_F(ParticleKindTest, InvertingSetupsRestoreOnTheSecondRun) {
  for (uint32_t kind : {PB_SPIRAL, PB_SPOKES}) {
    CParticleEmitterArgList record = Record(kind);
    record.params.maxSpeed = 4.0f;
    CParticleEmitter* emitter = Make(record);
    EXPECT_FLOAT_EQ(emitter->params.maxSpeed, 0.25f);
    emitter->ReSetup();
    EXPECT_FLOAT_EQ(emitter->params.maxSpeed, 4.0f);
    emitter->ReSetup();
    EXPECT_FLOAT_EQ(emitter->params.maxSpeed, 0.25f);
    // 0 is taken as the smallest divisor, never infinity.
    emitter->params.maxSpeed = 0.0f;
    emitter->ReSetup();
    EXPECT_TRUE(std::isfinite(emitter->params.maxSpeed));
    Run(emitter, 3, 0.1f);
    EXPECT_TRUE(AllFinite(emitter));
  }
}

// Kind 8: particles spiral outward, the radius growing by minSpeed a second.
TEST_F(ParticleKindTest, SpiralGrowsOutward) {
  CParticleEmitterArgList record = Record(PB_SPIRAL);
  record.params.minSpeed = 3.0f;
  CParticleEmitter* emitter = Single(record, 0.1f);
  Run(emitter, 4, 0.1f);
  EXPECT_NEAR(Distance(First(emitter).position, emitter->position), 3.0f * 0.5f, 1e-4f);
  EXPECT_NEAR(First(emitter).scratch[0], 0.0f + 5 * 0.5f, 1e-5f);  // angle from cursor 0, + 1/maxSpeed per update
}

// Kind 9: a particle hops to height s at a quarter of its life and is back
// at 0 at half of it; the cull radius is W + 1.
TEST_F(ParticleKindTest, FountainHopsAndFalls) {
  CParticleEmitterArgList record = Record(PB_FOUNTAIN);
  record.params.minSpeed = record.params.maxSpeed = 3.0f;
  record.params.spawnRegionW = 4.0f;
  const float dt = 1.0f / 16.0f;
  CParticleEmitter* emitter = Single(record, dt);
  EXPECT_FLOAT_EQ(emitter->GetCullRadius(), 5.0f);
  Run(emitter, 4, dt);  // its update at age 0.25
  EXPECT_NEAR(First(emitter).position.y, 3.0f, 1e-5f);
  Run(emitter, 4, dt);  // age 0.5
  EXPECT_NEAR(First(emitter).position.y, 0.0f, 1e-5f);
  Run(emitter, 6, dt);
  EXPECT_FLOAT_EQ(First(emitter).color.a, 0.45f);
  EXPECT_FLOAT_EQ(First(emitter).second.y, 1.0f);  // turned once
}

// Kind 10: particles spiral out to W, at W t.
TEST_F(ParticleKindTest, WhirlSpiralsOutToTheRegion) {
  CParticleEmitterArgList record = Record(PB_WHIRL);
  record.params.spawnRegionW = 2.0f;
  CParticleEmitter* emitter = Single(record, 0.1f);
  Run(emitter, 5, 0.1f);  // the last update at t = 0.5
  EXPECT_NEAR(Distance(First(emitter).position, emitter->position), 2.0f * 0.5f, 1e-4f);
  EXPECT_NEAR(First(emitter).length, 1.0f, 1e-5f);
}

// Kind 11: rings of radius W about a centre on the axis; the setup starts
// its floats afresh; a minSpeed below 1 has one ring step, not a division
// by zero.
TEST_F(ParticleKindTest, CoilRingsAndResetups) {
  CParticleEmitterArgList record = Record(PB_COIL, 50, 5.0f);
  record.params.spawnRegionW = 2.0f;
  record.params.minSpeed = 3.0f;
  CParticleEmitter* emitter = Make(record);
  EXPECT_FLOAT_EQ(emitter->GetCullRadius(), 3.0f);
  Run(emitter, 3, 0.1f);
  for (uint32_t i = 0; i < emitter->GetLiveCount(); ++i) {
    EXPECT_NEAR(AcrossY(emitter, emitter->GetParticles()[i].position), 2.0f, 1e-4f);
  }
  emitter->ReSetup();
  emitter->ReSetup();
  EXPECT_EQ(emitter->behaviorFloats, std::vector<float>(3, 0.0f));
  record.params.hemisphere = 1;
  record.params.minSpeed = 0.5f;
  CParticleEmitter* half = Make(record);
  EXPECT_FLOAT_EQ(half->GetCullRadius(), -1.0f);
  EXPECT_EQ(half->behaviorFloats.size(), 4u);
  Run(half, 3, 0.1f);
  EXPECT_TRUE(AllFinite(half));
}

// Kind 12 with the ground at 0: the emitter falls from 20 and rebounds at
// 15, 11.25, .., each 0.75 of the one before; after the first below 1 it
// starts again from (0, 20, 0).
TEST_F(ParticleKindTest, BounceLosesAQuarterEachTime) {
  CParticleEmitterArgList record = Record(PB_BOUNCE);
  record.params.particleLife = 0.01f;
  CParticleEmitter* emitter = Make(record);
  EXPECT_EQ(emitter->position, Vec3(0.0f, 20.0f, 0.0f));
  std::vector<float> speeds;
  for (int i = 0; i < 20000 && speeds.size() < 20; ++i) {
    const float before = emitter->behaviorFloats[0];
    emitter->Update(0.01f);
    if (emitter->behaviorFloats[0] != before) speeds.push_back(emitter->behaviorFloats[0]);
  }
  ASSERT_GE(speeds.size(), 11u);
  float expected = 20.0f;
  size_t i = 0;
  for (; expected * 0.75f >= 1.0f; ++i) {
    expected *= 0.75f;
    EXPECT_FLOAT_EQ(speeds[i], expected) << i;
  }
  EXPECT_FLOAT_EQ(speeds[i], 20.0f);  // a new launch
}

// Kind 13: particles move out across the axis at minSpeed and arch along
// it; maxSpeed 0 gives no NaN.
TEST_F(ParticleKindTest, ArchArcsOutFromTheRing) {
  CParticleEmitterArgList record = Record(PB_ARCH);
  record.params.spawnRegionW = 2.0f;
  record.params.minSpeed = 4.0f;
  record.params.maxSpeed = 1.0f;
  CParticleEmitter* emitter = Single(record, 0.1f);
  Run(emitter, 4, 0.1f);  // the last at t = 0.4
  EXPECT_NEAR(AcrossY(emitter, First(emitter).position), 2.0f + 4.0f * 0.4f, 1e-4f);
  const float off = 2.0f * 0.4f - 1.0f;
  EXPECT_NEAR(First(emitter).position.y, 2.0f - off * off, 1e-4f);
  record.params.maxSpeed = 0.0f;
  CParticleEmitter* flat = Make(record);
  Run(flat, 3, 0.1f);
  EXPECT_TRUE(AllFinite(flat));
}

// Kind 14: streaks from a disc at maxSpeed along the direction point back
// at the emitter and shrink; the beat is ignored.
TEST_F(ParticleKindTest, BeamPointsBackAndShrinks) {
  CParticleEmitterArgList record = Record(PB_BEAM);
  record.params.direction = Vec3(1, 0, 0);
  record.params.maxSpeed = 10.0f;
  record.params.spawnRegionW = 0.5f;
  CParticleEmitter* emitter = Single(record, 0.0f);
  const float a = Draw() - 0.5f, b = Draw() - 0.5f;
  const Vec3 w = glm::normalize(emitter->axisV * a + emitter->axisU * b);
  const Vec3 expected = w * (0.5f * Draw()) + Vec3(10, 0, 0);
  const Particle& p = First(emitter);
  EXPECT_NEAR(Distance(p.position, expected), 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(p.length, 10.0f);
  EXPECT_FLOAT_EQ(p.orientation(2, 0), -1.0f);
  emitter->Update(0.25f);
  emitter->Update(0.25f);
  EXPECT_FLOAT_EQ(First(emitter).length, 10.0f * 0.75f);
}

// Kind 15 with count 10 and minSpeed 3: A runs 0, 1, .., 11, 1, 2, ..,
// B 0, 1, 2, 3, 4, 0, .., and L0 grows by 2 / maxSpeed except when A is a
// multiple of 3. The counters are each emitter's own.
TEST_F(ParticleKindTest, StackCountsPerEmitter) {
  CParticleEmitterArgList record = Record(PB_STACK, 10);
  record.params.minSpeed = 3.0f;
  record.params.maxSpeed = 4.0f;
  record.params.particleLife = 0.001f;  // one live particle at a time
  CParticleEmitter* emitter = Make(record);
  CParticleEmitter* other = Make(record);
  std::vector<float> a, b;
  float height = 0.0f;
  for (int i = 0; i < 14; ++i) {
    a.push_back(emitter->behaviorFloats[1]);
    b.push_back(emitter->behaviorFloats[2]);
    const float before = emitter->behaviorFloats[0];
    emitter->Update(0.01f);
    if (i % 2 == 0) other->Update(0.01f);
    const bool multiple = static_cast<int>(a.back()) % 3 == 0;
    EXPECT_FLOAT_EQ(emitter->behaviorFloats[0] - before, multiple ? 0.0f : 0.5f) << i;
    height = emitter->behaviorFloats[0];
  }
  EXPECT_EQ(a, (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1, 2}));
  EXPECT_EQ(b, (std::vector<float>{0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3}));
  EXPECT_FLOAT_EQ(other->behaviorFloats[1], 7.0f);
  EXPECT_GT(height, 0.0f);
  // minSpeed below 1 and maxSpeed 0 divide by nothing.
  record.params.minSpeed = 0.2f;
  record.params.maxSpeed = 0.0f;
  CParticleEmitter* odd = Make(record);
  Run(odd, 5, 0.01f);
  EXPECT_TRUE(std::isfinite(odd->behaviorFloats[0]));
  EXPECT_TRUE(AllFinite(odd));
}

// Kind 16: the setup inverts minSpeed and normalises the direction; the
// ring expands to W by a quarter of the life, then rises along the axis.
TEST_F(ParticleKindTest, WheelExpandsThenRises) {
  CParticleEmitterArgList record = Record(PB_WHEEL);
  record.params.direction = Vec3(0, 0, 2);
  record.params.minSpeed = 2.0f;
  record.params.spawnRegionW = 2.0f;
  CParticleEmitter* emitter = Single(record, 0.1f);
  EXPECT_EQ(emitter->params.direction, Vec3(0, 0, 1));
  EXPECT_FLOAT_EQ(emitter->params.minSpeed, 0.5f);
  emitter->Update(0.1f);  // t = 0.1
  EXPECT_NEAR(Distance(First(emitter).position, emitter->position), 3.0f * 0.1f * 2.0f, 1e-4f);
  Run(emitter, 4, 0.1f);  // t = 0.5
  EXPECT_NEAR(Across(emitter, First(emitter).position), 2.0f, 1e-4f);
  EXPECT_NEAR(Along(emitter, First(emitter).position), (0.5f - 0.25f) * 4.0f * 2.0f, 1e-4f);
  EXPECT_NEAR(First(emitter).length, 5.0f * 1.0f * 2.0f, 1e-4f);
}

// Kind 17: spokes at unit distance, growing by 30 over their life.
TEST_F(ParticleKindTest, SpokesGrowAroundTheEmitter) {
  CParticleEmitterArgList record = Record(PB_SPOKES);
  record.params.thickness = 0.5f;
  CParticleEmitter* emitter = Single(record, 0.1f);
  Run(emitter, 5, 0.1f);  // t = 0.5
  EXPECT_NEAR(Distance(First(emitter).position, emitter->position), 1.0f, 1e-5f);
  EXPECT_NEAR(First(emitter).length, 0.5f + 0.5f * 30.0f, 1e-4f);
}

// Kind 18: a particle of a still emitter has no length (it draws nothing);
// once the emitter moves it stretches from its birth point to the emitter.
TEST_F(ParticleKindTest, TrailStretchesToTheEmitter) {
  CParticleEmitter* emitter = Single(Record(PB_TRAIL), 0.1f);
  emitter->Update(0.1f);
  EXPECT_EQ(First(emitter).length, 0.0f);
  emitter->driftVelocity = Vec3(0.0f, 0.0f, 10.0f);
  emitter->Update(0.1f);
  EXPECT_FLOAT_EQ(First(emitter).length, 1.0f);
  EXPECT_FLOAT_EQ(First(emitter).orientation(2, 2), 1.0f);
  Run(emitter, 4, 0.1f);  // t = 0.6: thickening toward 20
  EXPECT_NEAR(First(emitter).thickness, 0.8f * 0.3f + 0.2f * 20.0f, 1e-4f);
}

// Kind 19: the orbit shrinks to the emitter with the alpha.
TEST_F(ParticleKindTest, ShrinkingOrbitClosesIn) {
  CParticleEmitterArgList record = Record(PB_SHRINKING_ORBIT);
  record.params.spawnRegionW = 4.0f;
  CParticleEmitter* emitter = Single(record, 0.1f);
  EXPECT_NEAR(Distance(First(emitter).position, emitter->position), 4.0f, 1e-4f);
  Run(emitter, 5, 0.1f);  // t = 0.5
  EXPECT_NEAR(Distance(First(emitter).position, emitter->position), 2.0f, 1e-4f);
}

// Every kind survives every degenerate parameter block.
TEST_F(ParticleKindTest, DegenerateParametersStayFinite) {
  for (uint32_t kind = 0; kind < PB_COUNT; ++kind) {
    SCOPED_TRACE(kind);
    CParticleEmitterArgList record = Record(kind, 20, 5.0f);
    record.params.spawnRegionW = 0.0f;
    record.params.minSpeed = 0.0f;
    record.params.maxSpeed = 0.0f;
    record.params.particleLife = 0.0f;
    record.params.direction = Vec3(0.0f);
    record.params.navNodes = {Vec3(0.0f), Vec3(0.0f), Vec3(0.0f)};
    CParticleEmitter* emitter = Make(record);
    Run(emitter, 4, 0.05f);
    emitter->ReSetup();
    Run(emitter, 4, 0.05f);
    EXPECT_TRUE(AllFinite(emitter));
  }
}

}  // namespace
