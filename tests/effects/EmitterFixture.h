#pragma once

#include "core/MersenneTwister.h"
#include "effects/CParticleEmitter.h"
#include "effects/ParticleEnvironment.h"
#include "support/ComponentFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qortest {

// Emitters made through a fresh component manager, with the program-wide
// generator on a fixed seed and an empty particle environment.
class EmitterTest : public ComponentManagerTest {
 protected:
  static constexpr uint32_t kSeed = 5489;

  void SetUp() override {
    ComponentManagerTest::SetUp();
    g_Random.InitGenrand(kSeed);
    draws.InitGenrand(kSeed);
    g_ParticleEnvironment = ParticleEnvironment{};
  }
  void TearDown() override {
    g_ParticleEnvironment = ParticleEnvironment{};
    ComponentManagerTest::TearDown();
  }

  // A long-lived emitter of the kind: 100 particles, one per update, each
  // living 1 s, from a region of radius 1 along +y.
  static CParticleEmitterArgList Record(uint32_t behavior, uint32_t count = 100, float rate = 1.0f) {
    const float life[2] = {1000.0f, 0.0f};
    CParticleEmitterArgList record(nullptr, 0, life, behavior, count, rate, nullptr, 0, 0, "particle", "");
    record.params.spawnRegionW = 1.0f;
    record.params.minSpeed = 1.0f;
    record.params.maxSpeed = 2.0f;
    record.params.particleLife = 1.0f;
    return record;
  }

  CParticleEmitter* Make(CParticleEmitterArgList record) {
    auto* emitter = static_cast<CParticleEmitter*>(manager()->CreateComponent(&record));
    if (emitter) emitter->Init(&record);
    return emitter;
  }

  // The next draw of the test's own copy of the generator, as the kinds draw.
  float Draw() { return static_cast<float>(draws.NextReal()); }

  static float Distance(const platform::math::Vec3& a, const platform::math::Vec3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
  }
  static bool IsFinite(const Particle& p) {
    const float values[] = {p.position.x, p.position.y, p.position.z, p.length, p.thickness, p.age, p.life,
                            p.color.a, p.orientation(2, 0), p.orientation(2, 1), p.orientation(2, 2)};
    for (float v : values) {
      if (!std::isfinite(v)) return false;
    }
    return true;
  }

  MersenneTwister draws;  // the same sequence as g_Random, for expected values
};

}  // namespace qortest
