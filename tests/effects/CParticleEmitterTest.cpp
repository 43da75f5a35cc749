#include "effects/CParticleEmitter.h"

#include "effects/EmitterFixture.h"
#include "graphics/GraphicsMath.h"
#include "physics/CNewtonian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using platform::math::Vec3;
using platform::math::Vec4;
using qortest::EmitterTest;

// Electricity rounds the count up to the next whole 50; every count is
// capped at the most particles an emitter holds, so a huge count from a file
// or a script never sizes the array.
TEST_F(EmitterTest, CountRoundingWithElectricity) {
  struct Case {
    uint32_t requested;
    bool electricity;
    uint32_t count;
  } cases[] = {
      {100, true, 150},   {0, true, 50},     {49, true, 50},      {50, true, 100},
      {100, false, 100},  {0, false, 0},     {19999, true, 20000}, {20000, true, 20000},
      {4294967295u, true, kMaxParticleCount}, {4294967295u, false, kMaxParticleCount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    CParticleEmitterArgList record = Record(PB_REST, c.requested);
    record.params.electricity = c.electricity;
    CParticleEmitter* emitter = Make(record);
    EXPECT_EQ(emitter->GetCount(), c.count);
    EXPECT_EQ(EmitterParticleCount(c.requested, c.electricity), c.count);
  }
}

// The rate is a count per update call: its fraction is carried to the next.
TEST_F(EmitterTest, EmissionCarriesTheFractionOverUpdates) {
  struct Case {
    float rate;
    std::vector<uint32_t> emitted;
  } cases[] = {
      {0.5f, {0, 1, 0, 1}},
      {2.5f, {2, 3, 2, 3}},
      {0.4f, {0, 0, 1, 0, 1}},
      {1.0f, {1, 1, 1, 1}},
      {0.0f, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    CParticleEmitter* emitter = Make(Record(PB_REST, 100, c.rate));
    uint32_t before = 0;
    for (uint32_t expected : c.emitted) {
      emitter->Update(0.01f);
      EXPECT_EQ(emitter->GetLiveCount() - before, expected);
      before = emitter->GetLiveCount();
    }
  }
}

// A full array emits nothing but the carry still advances; a negative or
// NaN rate (which scripts can set) emits nothing and never wraps.
TEST_F(EmitterTest, FullArraysAndBadRatesEmitNothing) {
  CParticleEmitter* full = Make(Record(PB_REST, 3, 2.5f));
  full->Update(0.01f);
  full->Update(0.01f);
  EXPECT_EQ(full->GetLiveCount(), 3u);
  EXPECT_FLOAT_EQ(full->GetSpawnCarry(), 0.0f);
  full->Update(0.01f);
  EXPECT_EQ(full->GetLiveCount(), 3u);
  EXPECT_FLOAT_EQ(full->GetSpawnCarry(), 0.5f);

  for (float rate : {-3.0f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()}) {
    CParticleEmitter* emitter = Make(Record(PB_REST));
    emitter->spawnRate = rate;
    for (int i = 0; i < 3; ++i) emitter->Update(0.01f);
    EXPECT_EQ(emitter->GetLiveCount(), 0u) << rate;
  }
  CParticleEmitter* huge = Make(Record(PB_REST, 10));
  huge->spawnRate = std::numeric_limits<float>::infinity();
  huge->Update(0.01f);
  EXPECT_EQ(huge->GetLiveCount(), 10u);
  EXPECT_TRUE(std::isfinite(huge->GetSpawnCarry()));
}

// Init takes the rate's size; a NaN rate from a record becomes 0.
TEST_F(EmitterTest, InitTakesTheRatesSize) {
  EXPECT_FLOAT_EQ(Make(Record(PB_REST, 10, -2.0f))->spawnRate, 2.0f);
  EXPECT_FLOAT_EQ(Make(Record(PB_REST, 10, std::numeric_limits<float>::quiet_NaN()))->spawnRate, 0.0f);
}

// The spawn cursor runs 1, 2, .., count, 0, 1, ..
TEST_F(EmitterTest, SpawnCursorWrapsPastTheCount) {
  CParticleEmitterArgList record = Record(PB_BURST, 3);
  record.params.particleLife = 0.0f;  // every particle dies at its first update
  CParticleEmitter* emitter = Make(record);
  std::vector<uint32_t> cursor;
  for (int i = 0; i < 6; ++i) {
    emitter->Update(0.01f);
    cursor.push_back(emitter->GetSpawnCursor());
  }
  EXPECT_EQ(cursor, (std::vector<uint32_t>{1, 2, 3, 0, 1, 2}));
}

// After a beat the fade starts at 1, then falls from 0.8 over one period
// and stays at 0; kinds 0, 3 and 14 ignore the beat.
TEST_F(EmitterTest, BeatFade) {
  CParticleEmitter* emitter = Make(Record(PB_HELIX));
  emitter->OnBeat(0.5f);
  EXPECT_FLOAT_EQ(emitter->GetBeatFade(), 1.0f);
  struct Step {
    float dt;
    float fade;
  } steps[] = {{0.125f, 0.6f}, {0.125f, 0.4f}, {0.25f, 0.0f}, {0.5f, 0.0f}};
  for (const Step& step : steps) {
    emitter->Update(step.dt);
    EXPECT_NEAR(emitter->GetBeatFade(), step.fade, 1e-6f);
  }
  for (uint32_t kind : {PB_BURST, PB_IMPLODE, PB_BEAM}) {
    CParticleEmitter* deaf = Make(Record(kind));
    deaf->OnBeat(0.5f);
    EXPECT_EQ(deaf->GetBeatFade(), 0.0f) << kind;
  }
}

// Red, green and blue all 0: kind 0 colours by heading with alpha 1, the
// others take the palette "rainbow" and keep their alpha.
TEST_F(EmitterTest, ZeroColourMakesTheEmitterPickColours) {
  std::vector<std::string> palettes;
  g_ParticleEnvironment.pickPaletteColor = [&palettes](const std::string& palette) {
    palettes.push_back(palette);
    return Vec4(0.25f, 0.5f, 0.75f, 0.9f);
  };
  CParticleEmitterArgList implode = Record(PB_IMPLODE);
  implode.params.color = Vec4(0.0f, 0.0f, 0.0f, 0.5f);
  Make(implode)->Update(0.01f);
  EXPECT_EQ(palettes, std::vector<std::string>{"rainbow"});
  CParticleEmitter* picked = Make(implode);
  picked->Update(0.0f);
  EXPECT_EQ(picked->GetParticles()[0].color, Vec4(0.25f, 0.5f, 0.75f, 0.5f));

  CParticleEmitterArgList burst = Record(PB_BURST);
  burst.params.color = Vec4(0.0f, 0.0f, 0.0f, 0.5f);
  CParticleEmitter* heading = Make(burst);
  heading->Update(0.0f);
  const Particle& p = heading->GetParticles()[0];
  const float hue = std::atan2(p.second.x, p.second.z);
  const Vec4 expected = ColorFromHue((hue + 3.14f) * 2.0f, 1.0f, 0.5f);
  EXPECT_EQ(palettes.size(), 2u);  // kind 0 took none
  EXPECT_NEAR(p.color.r, expected.r, 1e-5f);
  EXPECT_NEAR(p.color.b, expected.b, 1e-5f);
  // Its update fades alpha from 1 (1 - t).
  EXPECT_FLOAT_EQ(p.color.a, 1.0f);
}

// Without an owner the emitter drifts while active and not paused.
TEST_F(EmitterTest, DriftsWithoutAnOwner) {
  CParticleEmitter* emitter = Make(Record(PB_REST));
  emitter->driftVelocity = Vec3(2.0f, 0.0f, 0.0f);
  emitter->Update(0.5f);
  emitter->Update(0.5f);
  EXPECT_FLOAT_EQ(emitter->position.x, 2.0f);
  emitter->paused = 1;
  emitter->Update(1.0f);
  emitter->paused = 0;
  emitter->Deactivate();
  emitter->Update(1.0f);
  EXPECT_FLOAT_EQ(emitter->position.x, 2.0f);
  EXPECT_FLOAT_EQ(emitter->age, 1.0f);
}

// A dying particle's slot takes the last live particle, which is updated in
// the same pass.
TEST_F(EmitterTest, DeadParticleIsReplacedByTheLast) {
  CParticleEmitterArgList record = Record(PB_FOUNTAIN, 10, 2.0f);
  record.params.particleLife = 1.0f;
  CParticleEmitter* emitter = Make(record);
  emitter->Update(0.5f);  // two particles, each half way
  emitter->params.particleLife = 5.0f;
  emitter->Update(0.5f);  // two more, living 5 s; the first two are at their end
  ASSERT_EQ(emitter->GetLiveCount(), 4u);
  emitter->spawnRate = 0.0f;
  emitter->Update(0.25f);
  ASSERT_EQ(emitter->GetLiveCount(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(emitter->GetParticles()[i].life, 5.0f);
    EXPECT_FLOAT_EQ(emitter->GetParticles()[i].age, 0.75f);  // updated in this pass too
  }
}

// An expired emitter is spent once its last particle died.
TEST_F(EmitterTest, SpentOnceExpiredAndEmpty) {
  CParticleEmitterArgList record = Record(PB_HELIX, 10);
  record.emitterLife = 0.1f;
  CParticleEmitter* emitter = Make(record);
  emitter->Update(0.1f);
  EXPECT_FALSE(emitter->IsSpent());
  emitter->Update(0.1f);
  EXPECT_FALSE(emitter->IsSpent());  // expired, its two particles alive
  emitter->Update(1.0f);
  emitter->Update(0.1f);  // the first dies; the second, moved into its slot, goes next
  EXPECT_EQ(emitter->GetLiveCount(), 1u);
  emitter->Update(0.1f);
  EXPECT_EQ(emitter->GetLiveCount(), 0u);
  EXPECT_TRUE(emitter->IsSpent());
}

// A kind outside 0..19 runs no callback: no particle, no crash.
TEST_F(EmitterTest, UnknownKindRunsNothing) {
  for (uint32_t kind : {20u, 4294967295u}) {
    CParticleEmitter* emitter = Make(Record(kind));
    emitter->ReSetup();
    emitter->Update(0.1f);
    emitter->OnBeat(0.5f);
    EXPECT_EQ(emitter->GetLiveCount(), 0u);
    EXPECT_FALSE(emitter->UsesParticleTextures());
  }
  EXPECT_TRUE(CParticleEmitter::KindUsesParticleTextures(PB_SPRITE));
  EXPECT_FALSE(CParticleEmitter::KindUsesParticleTextures(PB_BEAM));
  EXPECT_FALSE(CParticleEmitter::KindUsesParticleTextures(99));
}

// Nodes: an index outside the list changes nothing.
TEST_F(EmitterTest, NavNodes) {
  CParticleEmitter* emitter = Make(Record(PB_PATH));
  emitter->AddNavNode(Vec3(1.0f));
  emitter->AddNavNode(Vec3(2.0f));
  EXPECT_TRUE(emitter->SetNavNode(1, Vec3(5.0f)));
  for (int64_t bad : {-1LL, 2LL, 1LL << 40}) EXPECT_FALSE(emitter->SetNavNode(bad, Vec3(9.0f)));
  EXPECT_EQ(emitter->params.navNodes, (std::vector<Vec3>{Vec3(1.0f), Vec3(5.0f)}));
  emitter->ClearNavNodes();
  EXPECT_TRUE(emitter->params.navNodes.empty());
}

// A kind-7 glide slides each node to where the next started and the last to
// the target; without nodes, or with them cleared, it reads nothing.
TEST_F(EmitterTest, GlideMovesTheNodes) {
  CParticleEmitterArgList record = Record(PB_PATH, 10, 0.0f);
  record.params.navNodes = {Vec3(0.0f), Vec3(2.0f, 0.0f, 0.0f), Vec3(4.0f, 0.0f, 0.0f)};
  CParticleEmitter* emitter = Make(record);
  emitter->MovePathingNode(Vec3(8.0f, 0.0f, 0.0f), 1.0f);
  emitter->Update(0.5f);  // t = 0 before this step
  EXPECT_EQ(emitter->params.navNodes[0], Vec3(0.0f));
  emitter->Update(0.5f);  // t = 0.5
  EXPECT_EQ(emitter->params.navNodes, (std::vector<Vec3>{Vec3(1, 0, 0), Vec3(3, 0, 0), Vec3(6, 0, 0)}));
  emitter->Update(0.5f);  // t = 1: done
  EXPECT_EQ(emitter->params.navNodes, (std::vector<Vec3>{Vec3(2, 0, 0), Vec3(4, 0, 0), Vec3(8, 0, 0)}));
  EXPECT_FALSE(emitter->GetGlide()->active);

  emitter->MovePathingNode(Vec3(1.0f), 0.0f);
  emitter->ClearNavNodes();
  emitter->Update(0.1f);
  EXPECT_TRUE(emitter->params.navNodes.empty());
  CParticleEmitter* empty = Make(Record(PB_PATH));
  empty->MovePathingNode(Vec3(1.0f), 1.0f);
  empty->Update(2.0f);
  empty->Update(2.0f);
  EXPECT_TRUE(empty->params.navNodes.empty());

  CParticleEmitter* other = Make(Record(PB_HELIX));
  other->MovePathingNode(Vec3(7.0f), 1.0f);
  EXPECT_EQ(other->GetGlide(), nullptr);
  EXPECT_NE(other->axisU, Vec3(7.0f));
}

// With an owner the emitter stands on its physics body each update; a
// position set by a script lasts until then.
TEST_F(EmitterTest, FollowsTheOwnersBody) {
  Composite* owner = MakeComposite();
  CNewtonianArgList bodyRecord;
  bodyRecord.position = Vec3(4.0f, 5.0f, 6.0f);
  bodyRecord.room = -1;
  Component* body = manager()->CreateComponent(&bodyRecord);
  ASSERT_NE(body, nullptr);
  owner->AddComponent(body);
  CParticleEmitter* emitter = Make(Record(PB_REST));
  emitter->AttachTo(owner);
  emitter->position = Vec3(100.0f);
  emitter->driftVelocity = Vec3(1.0f);
  EXPECT_EQ(emitter->position, Vec3(100.0f));
  emitter->Update(0.1f);
  EXPECT_EQ(emitter->position, Vec3(4.0f, 5.0f, 6.0f));
  static_cast<CNewtonian*>(body)->SetPosition(Vec3(7.0f));
  emitter->Update(0.1f);
  EXPECT_EQ(emitter->position, Vec3(7.0f));
  // Without a body or graphics component the position stays.
  manager()->DestroyComponent(body);
  emitter->position = Vec3(1.0f);
  emitter->Update(0.1f);
  EXPECT_EQ(emitter->position, Vec3(1.0f));
  EXPECT_EQ(emitter->GetOwner(), owner);
}

// An owner that is freed while the emitter still points at it is dropped
// by its handle, never read.
TEST_F(EmitterTest, FreedOwnerIsNeverFollowed) {
  Composite* owner = MakeComposite();
  CParticleEmitter* emitter = Make(Record(PB_REST));
  emitter->AttachTo(owner);
  EXPECT_EQ(emitter->GetOwner(), owner);
  emitter->Update(0.1f);
  EXPECT_EQ(emitter->GetOwner(), owner);
  owner->RemoveComponent(CT_PARTICLE_EMITTER);  // the emitter keeps its pointer
  manager()->DestroyComponent(owner);
  manager()->FlushPendingDeletes();
  Composite* reuse = MakeComposite();  // may take the freed address
  emitter->driftVelocity = Vec3(1.0f, 0.0f, 0.0f);
  emitter->Update(1.0f);
  EXPECT_EQ(emitter->GetOwner(), nullptr);
  EXPECT_FLOAT_EQ(emitter->position.x, 1.0f);
  EXPECT_NE(reuse, nullptr);
}

// An owner displaced by another emitter no longer moves this one.
TEST_F(EmitterTest, DisplacedEmitterLeavesItsOwner) {
  Composite* owner = MakeComposite();
  CParticleEmitter* first = Make(Record(PB_REST));
  CParticleEmitter* second = Make(Record(PB_REST));
  first->AttachTo(owner);
  second->AttachTo(owner);
  EXPECT_EQ(first->GetOwner(), nullptr);
  EXPECT_EQ(second->GetOwner(), owner);
  first->Update(0.1f);
  EXPECT_EQ(owner->GetComponent(CT_PARTICLE_EMITTER), second);
}

// Noise re-randomises every live particle's rotation rows each update.
TEST_F(EmitterTest, NoiseTurnsParticles) {
  CParticleEmitterArgList record = Record(PB_REST, 4, 4.0f);
  record.params.noise = 1;
  CParticleEmitter* emitter = Make(record);
  emitter->Update(0.1f);
  for (uint32_t i = 0; i < 4; ++i) {
    const Particle& p = emitter->GetParticles()[i];
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) {
        EXPECT_GE(p.orientation(row, column), -1.0f);
        EXPECT_LT(p.orientation(row, column), 1.0f);
      }
    }
    EXPECT_NE(p.orientation(0, 0), 1.0f);
  }
}

// The basis: row 2 along the direction, rows 0 and 1 across it; near the
// y axis +x serves as up; a zero direction gives no NaN.
TEST(ParticleBasis, RowsAcrossAndAlongTheDirection) {
  for (Vec3 direction : {Vec3(0, 0, 3), Vec3(1, 2, 3), Vec3(0, 1, 0), Vec3(0.0005f, -1, 0), Vec3(0)}) {
    Particle p;
    ParticleBasisFromDirection(p, direction);
    const Vec3 x(p.orientation(0, 0), p.orientation(0, 1), p.orientation(0, 2));
    const Vec3 y(p.orientation(1, 0), p.orientation(1, 1), p.orientation(1, 2));
    const Vec3 d(p.orientation(2, 0), p.orientation(2, 1), p.orientation(2, 2));
    if (direction == Vec3(0)) {
      EXPECT_EQ(d, Vec3(0));
      EXPECT_EQ(x, Vec3(0));
      continue;
    }
    EXPECT_NEAR(glm::length(d), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::length(x), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(x, d), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(y, d), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(x, y), 0.0f, 1e-5f);
    EXPECT_EQ(p.orientation(3, 3), 1.0f);
  }
}

}  // namespace
