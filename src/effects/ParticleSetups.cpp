// The behaviour kinds' table, their setups and their extras at Init.
#include "effects/ParticleBehaviors.h"
#include "effects/ParticleKindMath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace particle_kinds {
namespace {

// Kind 12 launches its emitter from this height.
constexpr float kBounceHeight = 20.0f;
constexpr float kBounceDrift = 2.0f;
// Kinds 11 and 15 step their rings at most this many times a turn.
constexpr float kMaxRingSteps = 1.0e6f;
// Kind 15 keeps its ring counters in its floats after L0.
constexpr size_t kStackFloats = 3;
constexpr size_t kCoilFloats = 3;

void InvertSpeed(float& speed) { speed = 1.0f / SaneDivisor(speed); }

}  // namespace

float RingSteps(float minSpeed) {
  if (!(minSpeed >= 1.0f)) return 1.0f;
  return std::trunc(std::min(minSpeed, kMaxRingSteps));
}

Vec3 UpFor(const Vec3& direction, bool alsoDown) {
  const bool vertical = direction == Vec3(0.0f, 1.0f, 0.0f) || (alsoDown && direction == Vec3(0.0f, -1.0f, 0.0f));
  return vertical ? Vec3(1.0f, 0.0f, 0.0f) : Vec3(0.0f, 1.0f, 0.0f);
}

void CrossAxesFrom(CParticleEmitter& emitter, const Vec3& up) {
  using platform::math::Vec3Cross;
  using platform::math::Vec3Normalize;
  const Vec3& direction = emitter.params.direction;
  const Vec3 a = Vec3Cross(up, direction);
  const Vec3 b = Vec3Cross(direction, a);
  emitter.axisU = Vec3Normalize(a);
  emitter.axisV = Vec3Normalize(b);
}

void DoNothing(CParticleEmitter&) {}

void SetupCrossAxes(CParticleEmitter& emitter) { CrossAxesFrom(emitter, UpFor(emitter.params.direction, false)); }

// Each run inverts maxSpeed again, so two runs restore it.
void SetupInvertingCrossAxes(CParticleEmitter& emitter) {
  SetupCrossAxes(emitter);
  InvertSpeed(emitter.params.maxSpeed);
}

void SetupJetAxes(CParticleEmitter& emitter) { CrossAxesFrom(emitter, UpFor(emitter.params.direction, true)); }

// Up is chosen from the direction as given, which is then normalised.
void SetupRingAxes(CParticleEmitter& emitter) {
  const Vec3 up = UpFor(emitter.params.direction, false);
  InvertSpeed(emitter.params.minSpeed);
  emitter.params.direction = platform::math::Vec3Normalize(emitter.params.direction);
  CrossAxesFrom(emitter, up);
}

// L0 phase, L1 ring step, L2 sub-ring step, and L3 radius phase with the
// hemisphere; every run starts them from 0.
void SetupCoilAxes(CParticleEmitter& emitter) {
  SetupCrossAxes(emitter);
  emitter.behaviorFloats.assign(kCoilFloats + (emitter.params.hemisphere ? 1 : 0), 0.0f);
}

// L0 the height; L1 and L2 the emitter's two ring counters, which go on
// counting across setups.
void SetupStackAxes(CParticleEmitter& emitter) {
  SetupCrossAxes(emitter);
  if (emitter.behaviorFloats.size() < kStackFloats) emitter.behaviorFloats.resize(kStackFloats, 0.0f);
  emitter.behaviorFloats[0] = 0.0f;
}

// Each segment's share of the path's length; a path of no length shares
// its time equally.
void SetupPathSegments(CParticleEmitter& emitter) {
  const std::vector<Vec3>& nodes = emitter.params.navNodes;
  if (nodes.size() < 2) return;
  std::vector<float>& shares = emitter.behaviorFloats;
  shares.clear();
  float total = 0.0f;
  for (size_t i = 0; i + 1 < nodes.size(); ++i) {
    shares.push_back(platform::math::Vec3Length(nodes[i + 1] - nodes[i]));
    total += shares.back();
  }
  const float segments = static_cast<float>(shares.size());
  for (float& share : shares) share = total > 0.0f && std::isfinite(total) ? share / total : 1.0f / segments;
}

// A new launch: the emitter at (0, 20, 0) with a random horizontal drift
// (draws: z, then x), no vertical speed, and bounce speed L0 = 20.
void SetupBounce(CParticleEmitter& emitter) {
  emitter.position = Vec3(0.0f, kBounceHeight, 0.0f);
  const float z = Draw();
  const float x = Draw();
  emitter.axisU = platform::math::Vec3Normalize(Vec3(x - 0.5f, 0.0f, z - 0.5f)) * kBounceDrift;
  emitter.axisV = Vec3(0.0f);
  emitter.behaviorFloats.assign(1, kBounceHeight);
}

void NormaliseDirection(CParticleEmitter& emitter) {
  emitter.params.direction = platform::math::Vec3Normalize(emitter.params.direction);
}

void MakeGlide(CParticleEmitter& emitter) { emitter.MakeGlide(); }

void CullAtRegion(CParticleEmitter& emitter) { emitter.SetCullRadius(emitter.params.spawnRegionW + 1.0f); }

void CullAtRegionWithoutHemisphere(CParticleEmitter& emitter) {
  if (!emitter.params.hemisphere) CullAtRegion(emitter);
}

}  // namespace particle_kinds

float SaneDivisor(float value) {
  if (std::fabs(value) >= kMinDivisor) return value;
  return value < 0.0f ? -kMinDivisor : kMinDivisor;
}

const ParticleKind* FindParticleKind(uint32_t behavior) {
  using namespace particle_kinds;
  static const std::array<ParticleKind, PB_COUNT> kinds = {{
      {SpawnBurst, UpdateBurst, DoNothing, NormaliseDirection, true},
      {SpawnJet, UpdateJet, SetupJetAxes, nullptr, false},
      {SpawnOrbit, UpdateOrbit, DoNothing, nullptr, false},
      {SpawnImplode, UpdateImplode, DoNothing, nullptr, true},
      {SpawnHelix, UpdateHelix, SetupCrossAxes, nullptr, false},
      {SpawnRest, UpdateRest, DoNothing, nullptr, false},
      {SpawnSprite, UpdateSprite, DoNothing, nullptr, false},
      {SpawnPath, UpdatePath, SetupPathSegments, MakeGlide, false},
      {SpawnRing, UpdateSpiral, SetupInvertingCrossAxes, nullptr, false},
      {SpawnFountain, UpdateFountain, DoNothing, CullAtRegion, false},
      {SpawnWhirl, UpdateWhirl, SetupCrossAxes, nullptr, false},
      {SpawnCoil, UpdateFade, SetupCoilAxes, CullAtRegionWithoutHemisphere, false},
      {SpawnBounce, UpdateFade, SetupBounce, nullptr, false},
      {SpawnArch, UpdateArch, SetupCrossAxes, nullptr, false},
      {SpawnBeam, UpdateBeam, SetupCrossAxes, nullptr, true},
      {SpawnStack, UpdateFade, SetupStackAxes, nullptr, false},
      {SpawnWheel, UpdateRisingRing, SetupRingAxes, nullptr, false},
      {SpawnRing, UpdateSpokes, SetupInvertingCrossAxes, nullptr, false},
      {SpawnTrail, UpdateTrail, DoNothing, nullptr, false},
      {SpawnShrinkingOrbit, UpdateShrinkingOrbit, DoNothing, nullptr, false},
  }};
  return behavior < kinds.size() ? &kinds[behavior] : nullptr;
}
