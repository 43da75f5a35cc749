// The spawn and update callbacks of the twenty behaviour kinds. E is the
// emitter's position, u and v its axes, W the spawn region radius, t the
// particle's share of its life; 6.28 and 3.14 are the constants the kinds
// were tuned with.
#include "effects/ParticleBehaviors.h"
#include "effects/ParticleEnvironment.h"
#include "effects/ParticleKindMath.h"
#include "graphics/GraphicsMath.h"
#include "platform/math/Matrix.h"

#include <algorithm>
#include <cmath>

namespace particle_kinds {
namespace {

using platform::math::Mat4;
using platform::math::Vec3Dot;
using platform::math::Vec3Length;
using platform::math::Vec3Normalize;

constexpr float kTwoPi = 6.28f;
constexpr float kPi = 3.14f;

// A unit vector of three centred draws, drawn z, y, x.
Vec3 RandomDirection(float spread) {
  const float z = Draw();
  const float y = Draw();
  const float x = Draw();
  return Vec3Normalize(Vec3(x - spread, y - spread, z - spread));
}

// A unit vector in the XY plane of two draws (y first), each 2U - 1.
Vec3 RandomPlanar() {
  const float y = Draw();
  const float x = Draw();
  return Vec3Normalize(Vec3(2.0f * x - 1.0f, 2.0f * y - 1.0f, 0.0f));
}

// A point across the axes: norm(v a + u b).
Vec3 AcrossAxes(const CParticleEmitter& emitter, float a, float b) {
  return Vec3Normalize(emitter.axisV * a + emitter.axisU * b);
}

Vec3 OnRing(const CParticleEmitter& emitter, float angle) {
  return emitter.axisU * std::cos(angle) + emitter.axisV * std::sin(angle);
}

// life, age 0 and the identity: how most kinds start a particle.
void StartStill(const CParticleEmitter& emitter, Particle& particle) {
  particle.life = emitter.params.particleLife;
  particle.age = 0.0f;
  particle.orientation = Mat4::Identity();
}

// The angle of a ring particle from the spawn cursor.
float CursorAngle(const CParticleEmitter& emitter) {
  return static_cast<float>(emitter.GetSpawnCursor()) * kTwoPi / static_cast<float>(emitter.GetCount());
}

// A parabola of height m peaking at time h: k = -m / h^2.
void SetParabola(Particle& particle, float peakTime, float peak) {
  particle.scratch[0] = peakTime;
  particle.scratch[1] = peak;
  particle.scratch[2] = -peak / (peakTime * peakTime);
}

float Parabola(const Particle& particle) {
  const float from = particle.age - particle.scratch[0];
  return particle.scratch[2] * from * from + particle.scratch[1];
}

Vec3 OnSphere(float a, float c) { return Vec3(std::cos(a) * std::sin(c), std::sin(a) * std::sin(c), std::cos(c)); }

// Kind 7's path: scratch 0 the segment's end node S, 1 its start node K, 2 the time used T.
constexpr int kPathEnd = 0;
constexpr int kPathStart = 1;
constexpr int kPathTimeUsed = 2;
// Fewer nodes give no curve: the first segment reads nodes 0, 1 and 2.
constexpr size_t kMinPathNodes = 3;

bool HasUsablePath(const CParticleEmitter& emitter) {
  const size_t nodes = emitter.params.navNodes.size();
  return nodes >= kMinPathNodes && emitter.behaviorFloats.size() >= nodes - 1;
}

}  // namespace

// ---- 0 burst: streaks fly out, their length rising and falling.

void SpawnBurst(CParticleEmitter& emitter, Particle& particle, float) {
  const EmitterParams& params = emitter.params;
  Vec3 r = RandomDirection(0.5f);
  if (params.hemisphere && Vec3Dot(r, params.direction) < 0.0f) r = -r;
  particle.velocity = particle.second = r * RandomSpeed(params);
  particle.length = 0.0f;
  particle.position = emitter.position;
  particle.life = params.particleLife + 0.5f * Draw() * params.particleLife;
  particle.age = 0.0f;
  ParticleBasisFromDirection(particle, particle.velocity);
  SetParabola(particle, SaneDivisor(params.particleLife) * 0.5f, Vec3Length(particle.velocity));
}

void UpdateBurst(CParticleEmitter& emitter, Particle& particle, float dt) {
  const float t = LifeShare(particle);
  particle.position += particle.velocity * dt;
  const float before = particle.length;
  particle.velocity = particle.second * before;
  particle.length = Parabola(particle);
  if (particle.length < before) particle.position += particle.velocity * dt * (before - particle.length);
  SetAlpha(particle, 1.0f - t);
  particle.thickness = (1.0f - t) * 0.5f * emitter.params.thickness;
}

// ---- 1 jet: streaks rise along the direction from a disc.

void SpawnJet(CParticleEmitter& emitter, Particle& particle, float) {
  const EmitterParams& params = emitter.params;
  const float a = 2.0f * Draw() - 1.0f;
  const float b = 2.0f * Draw() - 1.0f;
  const Vec3 w = AcrossAxes(emitter, a, b);
  particle.position = emitter.position + w * (params.spawnRegionW * Draw());
  particle.velocity = particle.second = params.direction * RandomSpeed(params);
  particle.length = 0.0f;
  particle.life = params.particleLife;
  particle.age = 0.0f;
  ParticleBasisFromDirection(particle, particle.velocity);
  particle.scratch[0] = Vec3Length(particle.velocity);
}

void UpdateJet(CParticleEmitter& emitter, Particle& particle, float dt) {
  const float t = LifeShare(particle);
  const float length = particle.scratch[0] * 4.0f * std::min(t, 1.0f - t);
  particle.position += particle.velocity * (std::fabs(length - particle.length) + dt);
  particle.length = length;
  if (emitter.params.hemisphere && g_ParticleEnvironment.groundHeight >= particle.position.y) {
    particle.age = particle.life;
  }
  SetAlpha(particle, 0.3f * (1.0f - t));
}

// ---- 2 orbit and 19 shrinking orbit: points on a sphere about the emitter.

namespace {

void SpawnOnOrbit(CParticleEmitter& emitter, Particle& particle, float secondZ) {
  const EmitterParams& params = emitter.params;
  const Vec3 rates = RandomPlanar();
  const float s = RandomSpeed(params);
  particle.velocity = rates * s;
  particle.length = 0.3f;
  particle.second = RandomPlanar() * s;
  particle.second.z = secondZ;
  particle.position = emitter.position;
  particle.life = params.particleLife;
  particle.age = 0.0f;
  ParticleBasisFromDirection(particle, Vec3(1.0f, 0.0f, 0.0f));
}

}  // namespace

void SpawnOrbit(CParticleEmitter& emitter, Particle& particle, float) { SpawnOnOrbit(emitter, particle, 0.0f); }

void UpdateOrbit(CParticleEmitter& emitter, Particle& particle, float dt) {
  SetAlpha(particle, 1.0f - LifeShare(particle));
  particle.second += particle.velocity * dt;
  particle.position = emitter.position + OnSphere(particle.second.x, particle.second.y) * emitter.params.spawnRegionW;
}

void SpawnShrinkingOrbit(CParticleEmitter& emitter, Particle& particle, float) {
  SpawnOnOrbit(emitter, particle, emitter.params.spawnRegionW);
}

void UpdateShrinkingOrbit(CParticleEmitter& emitter, Particle& particle, float dt) {
  const float alpha = 1.0f - LifeShare(particle);
  SetAlpha(particle, alpha);
  particle.second.z = alpha * emitter.params.spawnRegionW;
  particle.second += particle.velocity * dt;
  const Vec3 before = particle.position;
  particle.position = emitter.position + OnSphere(particle.second.x, particle.second.y) * particle.second.z;
  ParticleBasisFromDirection(particle, particle.position - before);
}

// ---- 3 implode: streaks fly from a sphere of radius W into the emitter;
// closeness to the centre is the particle's age. A region below the
// smallest divisor is taken at that size.

void SpawnImplode(CParticleEmitter& emitter, Particle& particle, float) {
  const EmitterParams& params = emitter.params;
  const Vec3 r = RandomDirection(0.5f);
  particle.velocity = particle.second = -r * RandomSpeed(params);
  particle.length = 0.0f;
  particle.position = emitter.position + r * SaneDivisor(params.spawnRegionW);
  particle.life = 1.0f;
  particle.age = 0.0f;
  ParticleBasisFromDirection(particle, particle.velocity);
}

void UpdateImplode(CParticleEmitter& emitter, Particle& particle, float dt) {
  const float w = SaneDivisor(emitter.params.spawnRegionW);
  particle.position += particle.velocity * dt;
  particle.velocity = particle.second * (particle.length * 0.7f);
  const Vec3 toCentre = emitter.position - particle.position;
  const float f = Vec3Length(toCentre) / w;
  const float g = 1.0f - f;
  const bool passed = FloatSign(Vec3Dot(particle.velocity, particle.velocity)) !=
                      FloatSign(Vec3Dot(particle.velocity, toCentre));
  particle.age = passed ? 1.0f : g;
  particle.length = w * std::min(f, g);
}

// ---- 4 helix: particles corkscrew along the direction.

void SpawnHelix(CParticleEmitter& emitter, Particle& particle, float) {
  const EmitterParams& params = emitter.params;
  const float a = 2.0f * Draw() - 1.0f;
  const float b = 2.0f * Draw() - 1.0f;
  particle.position = emitter.position + AcrossAxes(emitter, a, b) * 3.0f;
  const float s = RandomSpeed(params);
  const float y = Draw();
  const float x = Draw();
  particle.velocity = Vec3Normalize(Vec3(x, y, 0.0f)) * s;
  particle.length = particle.thickness = params.thickness;
  particle.second = Vec3(0.0f);
  StartStill(emitter, particle);
}

void UpdateHelix(CParticleEmitter& emitter, Particle& particle, float dt) {
  const EmitterParams& params = emitter.params;
  const float t = LifeShare(particle);
  particle.second += particle.velocity * dt;
  const float radius = t < 0.2f ? params.spawnRegionW * 5.0f * t : params.spawnRegionW;
  particle.position = emitter.position + params.direction * (particle.second.y * 3.0f) +
                      OnRing(emitter, particle.second.x) * radius;
  SetAlpha(particle, std::max(0.0f, 0.8f - t));
}

// ---- 5 rest: particles never age or move; the slot keeps what it held.

void SpawnRest(CParticleEmitter&, Particle& particle, float) {
  particle.life = 10000.0f;
  particle.age = 0.0f;
}

void UpdateRest(CParticleEmitter&, Particle& particle, float) {
  particle.age = 0.0f;
  particle.life = 10000.0f;
}

// ---- 6 sprite: flat star sprites drift outward in the XY plane.

void SpawnSprite(CParticleEmitter& emitter, Particle& particle, float) {
  const EmitterParams& params = emitter.params;
  const Vec3 r = RandomPlanar();
  particle.velocity = particle.second = r * RandomSpeed(params);
  particle.length = particle.thickness = 1.0f;
  particle.position = emitter.position;
  particle.life = params.particleLife;
  particle.age = 0.0f;
  particle.orientation = platform::math::MatrixRotationZ(Draw() * kPi * 2.0f);
}

void UpdateSprite(CParticleEmitter&, Particle& particle, float dt) {
  particle.position += particle.velocity * dt;
  const float fade = 1.0f - LifeShare(particle);
  SetAlpha(particle, fade);
  particle.length = particle.thickness = fade;
}

// ---- 7 path: particles follow the nav nodes on a Catmull-Rom curve, each
// segment taking its share of the particle's life. With fewer than three
// nodes, or shares made for fewer nodes than there are, nothing is drawn.

void SpawnPath(CParticleEmitter& emitter, Particle& particle, float) {
  const EmitterParams& params = emitter.params;
  const std::vector<Vec3>& nodes = params.navNodes;
  const Vec3 r = RandomDirection(0.5f);
  particle.second = r * params.spawnRegionW;
  particle.position = (nodes.empty() ? emitter.position : nodes[0]) + particle.second;
  particle.scratch[kPathEnd] = 1.0f;
  particle.scratch[kPathStart] = 0.0f;
  particle.scratch[kPathTimeUsed] = 0.0f;
  particle.velocity.x = RandomSpeed(params);
  particle.length = 0.0f;
  particle.life = params.particleLife;
  particle.age = 0.0f;
  particle.orientation = Mat4::Identity();
  if (nodes.size() >= 2) ParticleBasisFromDirection(particle, nodes[1] - nodes[0]);
}

namespace {

// f, the share of the current segment done; a segment of no time is done.
float SegmentDone(const Particle& particle, const std::vector<float>& shares, size_t k) {
  const float share = shares[k];
  return share > 0.0f ? (LifeShare(particle) - particle.scratch[kPathTimeUsed]) / share : 1.0f;
}

}  // namespace

void UpdatePath(CParticleEmitter& emitter, Particle& particle, float) {
  const std::vector<Vec3>& nodes = emitter.params.navNodes;
  const std::vector<float>& shares = emitter.behaviorFloats;
  size_t k = static_cast<size_t>(particle.scratch[kPathStart]);
  size_t j = static_cast<size_t>(particle.scratch[kPathEnd]);
  if (!HasUsablePath(emitter) || j >= nodes.size() || k + 1 >= nodes.size()) {
    particle.length = 0.0f;
    return;
  }
  const size_t last = nodes.size() - 1;
  float f = SegmentDone(particle, shares, k);
  if (f >= 1.0f && j < last) {
    particle.scratch[kPathTimeUsed] += shares[k];
    particle.scratch[kPathEnd] += 1.0f;
    particle.scratch[kPathStart] += 1.0f;
    ++j;
    ++k;
    f = 0.0f;
  }
  const float scale = particle.velocity.x;
  Vec3 point;
  if (k == 0) {
    point = platform::math::Vec3CatmullRom(nodes[j], nodes[0], nodes[j], nodes[j + 1], f);
    particle.length = scale * f;
    SetAlpha(particle, f);
  } else if (j == last) {
    point = platform::math::Vec3CatmullRom(nodes[k - 1], nodes[k], nodes[j], nodes[j], f);
    SetAlpha(particle, 1.0f - f);
    particle.length = scale * (1.0f - f);
  } else {
    point = platform::math::Vec3CatmullRom(nodes[k - 1], nodes[k], nodes[j], nodes[j + 1], f);
    particle.length = scale;
    SetAlpha(particle, 1.0f);
  }
  const Vec3 before = particle.position;
  particle.position = point + particle.second;
  ParticleBasisFromDirection(particle, particle.position - before);
}

// ---- 8 spiral and 17 spokes: a ring of particles, by spawn cursor; the
// angle steps by the inverted maxSpeed once per update.

namespace {

constexpr int kRingAngle = 0;
constexpr int kRingRadius = 1;

// Steps the angle and radius and gives the ring direction.
Vec3 StepRing(CParticleEmitter& emitter, Particle& particle, float dt) {
  SetAlpha(particle, 1.0f - LifeShare(particle));
  particle.scratch[kRingAngle] += emitter.params.maxSpeed;
  particle.scratch[kRingRadius] += emitter.params.minSpeed * dt;
  particle.velocity = OnRing(emitter, particle.scratch[kRingAngle]);
  return particle.velocity;
}

}  // namespace

void SpawnRing(CParticleEmitter& emitter, Particle& particle, float) {
  particle.position = emitter.position;
  particle.scratch[kRingAngle] = CursorAngle(emitter);
  particle.length = emitter.params.thickness;
  StartStill(emitter, particle);
  particle.scratch[kRingRadius] = 0.0f;
}

void UpdateSpiral(CParticleEmitter& emitter, Particle& particle, float dt) {
  const Vec3 along = StepRing(emitter, particle, dt);
  particle.position = emitter.position + along * particle.scratch[kRingRadius];
}

void UpdateSpokes(CParticleEmitter& emitter, Particle& particle, float dt) {
  const float t = LifeShare(particle);
  const Vec3 along = StepRing(emitter, particle, dt);
  particle.length = emitter.params.thickness + t * 30.0f;
  particle.position = emitter.position + along;
  ParticleBasisFromDirection(particle, along);
}

// ---- 9 fountain: particles hop up and fall, then wander inside a radius.

namespace {
constexpr float kFountainSpread = 1.5f;
}  // namespace

void SpawnFountain(CParticleEmitter& emitter, Particle& particle, float) {
  const EmitterParams& params = emitter.params;
  particle.position = emitter.position;
  const float z = Draw();
  const float x = Draw();
  particle.velocity = Vec3Normalize(Vec3(x - 0.5f, 0.0f, z - 0.5f)) * kFountainSpread;
  particle.second.y = 0.0f;  // turned once yet
  particle.length = params.thickness;
  StartStill(emitter, particle);
  SetParabola(particle, SaneDivisor(params.particleLife) * 0.25f, RandomSpeed(params));
}

void UpdateFountain(CParticleEmitter& emitter, Particle& particle, float dt) {
  const float t = LifeShare(particle);
  const float reach = emitter.params.spawnRegionW - 1.0f;
  particle.position += particle.velocity * dt;
  if (t <= 0.5f) {
    particle.position.y = Parabola(particle);
    particle.color.r = particle.color.g = t <= 0.25f ? 2.0f * t + 0.51f : (0.5f - t) * 4.0f;
  } else {
    SetAlpha(particle, 0.45f);
    if (platform::math::Vec3LengthSq(emitter.position - particle.position) > reach * reach) {
      particle.velocity = -particle.velocity;
    }
  }
  if (t >= 0.5f && particle.second.y == 0.0f) {
    particle.second.y = 1.0f;
    if (g_Random.NextUInt() % 2 == 0) particle.velocity = -particle.velocity;
  }
}

// ---- 10 whirl: particles spiral out to radius W.

void SpawnWhirl(CParticleEmitter& emitter, Particle& particle, float) {
  const EmitterParams& params = emitter.params;
  particle.position = emitter.position;
  const float s = RandomSpeed(params);
  const float y = Draw();
  const float x = Draw();
  particle.velocity = Vec3Normalize(Vec3(x, y, 0.0f)) * s;
  particle.length = 2.0f;
  particle.second = Vec3(0.0f);
  particle.life = params.particleLife;
  particle.age = 0.0f;
  ParticleBasisFromDirection(particle, params.direction);
}

void UpdateWhirl(CParticleEmitter& emitter, Particle& particle, float dt) {
  const float t = LifeShare(particle);
  particle.second += particle.velocity * dt;
  const Vec3 before = particle.position;
  particle.position = emitter.position + OnRing(emitter, particle.second.x) * (emitter.params.spawnRegionW * t);
  particle.length = 2.0f * t;
  SetAlpha(particle, std::max(0.0f, 0.8f - t));
  ParticleBasisFromDirection(particle, particle.position - before);
}

// ---- 11 coil: rings of particles about a bobbing centre. L0 the bob
// phase, L1 the ring step, L2 the sub-ring step, L3 the radius phase.

void SpawnCoil(CParticleEmitter& emitter, Particle& particle, float dt) {
  const EmitterParams& params = emitter.params;
  std::vector<float>& l = emitter.behaviorFloats;
  if (l.size() < 4) l.resize(4, 0.0f);  // the floats of a coil with the hemisphere
  const float n = RingSteps(params.minSpeed);
  const float count = static_cast<float>(emitter.GetCount());
  const Vec3 base = emitter.position + params.direction * (std::fabs(std::cos(l[0])) * params.maxSpeed);
  l[0] += dt / 36.0f;
  particle.velocity = Vec3(0.0f);
  float angle = l[1] * kTwoPi / count;
  if (count < l[1]) l[1] = 0.0f;
  angle += 2.0f * l[2] * kPi / n;
  l[1] += 1.0f;
  l[2] = l[2] <= n ? l[2] + 1.0f : 0.0f;
  float radius = params.spawnRegionW;
  if (params.hemisphere) {
    radius = params.spawnRegionW * std::cos(l[3]) + params.spawnRegionW;
    l[3] += dt / 20.0f;
  }
  particle.position = base + OnRing(emitter, angle) * radius;
  particle.length = params.thickness;
  StartStill(emitter, particle);
}

void UpdateFade(CParticleEmitter& emitter, Particle& particle, float) {
  const float alpha = 1.0f - LifeShare(particle);
  SetAlpha(particle, alpha);
  particle.length = particle.thickness = alpha * emitter.params.thickness;
}

// ---- 12 bounce: the emitter itself falls and bounces, losing a quarter
// of its speed each time; particles stay where it was.

void SpawnBounce(CParticleEmitter& emitter, Particle& particle, float dt) {
  if (emitter.behaviorFloats.empty()) SetupBounce(emitter);
  emitter.position += emitter.axisU * dt;
  emitter.position += emitter.axisV * dt;
  emitter.axisV.y -= 9.8f * dt;
  if (g_ParticleEnvironment.groundHeight >= emitter.position.y) {
    float& speed = emitter.behaviorFloats[0];
    speed *= 0.75f;
    emitter.axisV.y = speed;
    if (speed < 1.0f) SetupBounce(emitter);
  }
  particle.velocity = Vec3(0.0f);
  particle.position = emitter.position;
  particle.length = particle.thickness = emitter.params.thickness;
  StartStill(emitter, particle);
}

// ---- 13 arch: particles arc out from a ring and up the direction.

void SpawnArch(CParticleEmitter& emitter, Particle& particle, float) {
  const EmitterParams& params = emitter.params;
  const float angle = Draw() * kTwoPi;
  particle.position = emitter.position + OnRing(emitter, angle) * params.spawnRegionW;
  particle.second = particle.position;
  particle.velocity = Vec3Normalize(particle.position - emitter.position);
  ParticleBasisFromDirection(particle, particle.velocity);
  particle.velocity *= params.minSpeed;
  particle.length = params.thickness;
  particle.life = params.particleLife;
  particle.age = 0.0f;
}

void UpdateArch(CParticleEmitter& emitter, Particle& particle, float) {
  const EmitterParams& params = emitter.params;
  const float t = LifeShare(particle);
  const float w = params.spawnRegionW;
  SetAlpha(particle, 1.0f - t);
  const float off = w * t - w * 0.5f;
  const float height = w - off * off / SaneDivisor(params.maxSpeed);
  particle.length = particle.thickness = params.thickness * t;
  particle.position = particle.second + particle.velocity * t + params.direction * height;
}

// ---- 14 beam: streaks from a disc at maxSpeed along the direction point
// back toward the emitter and shrink.

void SpawnBeam(CParticleEmitter& emitter, Particle& particle, float) {
  const EmitterParams& params = emitter.params;
  const float a = Draw() - 0.5f;
  const float b = Draw() - 0.5f;
  const Vec3 w = AcrossAxes(emitter, a, b);
  particle.position = emitter.position + w * (params.spawnRegionW * Draw()) + params.direction * params.maxSpeed;
  particle.length = 0.0f;
  particle.life = params.particleLife;
  particle.age = 0.0f;
  ParticleBasisFromDirection(particle, -params.direction);
}

void UpdateBeam(CParticleEmitter& emitter, Particle& particle, float) {
  particle.length = (1.0f - LifeShare(particle)) * emitter.params.maxSpeed;
}

// ---- 15 stack: rings of particles climbing the direction. L0 the height,
// L1 and L2 the emitter's ring counters A and B.

void SpawnStack(CParticleEmitter& emitter, Particle& particle, float) {
  const EmitterParams& params = emitter.params;
  std::vector<float>& l = emitter.behaviorFloats;
  if (l.size() < 3) l.resize(3, 0.0f);
  const float n = RingSteps(params.minSpeed);
  const float count = static_cast<float>(emitter.GetCount());
  const float a = l[1];
  const float b = l[2];
  const Vec3 base = emitter.position + params.direction * l[0];
  if (std::fmod(a, n) != 0.0f) l[0] += 2.0f / SaneDivisor(params.maxSpeed);
  particle.velocity = Vec3(0.0f);
  const float angle = a * kTwoPi / count + b * 2.0f * kPi / n;
  l[1] = a > count ? 1.0f : a + 1.0f;
  l[2] = b <= n ? b + 1.0f : 0.0f;
  particle.position = base + OnRing(emitter, angle) * params.spawnRegionW;
  particle.length = params.thickness;
  StartStill(emitter, particle);
}

// ---- 16 wheel: a ring expands, then rises and turns by the inverted minSpeed.

void SpawnWheel(CParticleEmitter& emitter, Particle& particle, float) {
  particle.position = emitter.position;
  particle.scratch[kRingAngle] = CursorAngle(emitter);
  particle.velocity = OnRing(emitter, particle.scratch[kRingAngle]);
  particle.length = emitter.params.thickness;
  particle.life = emitter.params.particleLife;
  particle.age = 0.0f;
  particle.second = Vec3(0.0f);
  ParticleBasisFromDirection(particle, emitter.params.direction);
}

void UpdateRisingRing(CParticleEmitter& emitter, Particle& particle, float) {
  const EmitterParams& params = emitter.params;
  const float t = LifeShare(particle);
  const float w = params.spawnRegionW;
  SetAlpha(particle, 1.0f - t);
  if (t <= 0.25f) {
    particle.position = emitter.position + particle.velocity * (3.0f * t * w);
    return;
  }
  const float q = (t - 0.25f) * 4.0f;
  particle.length = 5.0f * q * w;
  particle.position = emitter.position + OnRing(emitter, particle.scratch[kRingAngle]) * w + params.direction * (q * w);
  particle.scratch[kRingAngle] += params.minSpeed;
}

// ---- 18 trail: each particle stretches from its birth point to the emitter.
// It starts with no length, so it shows nothing until the emitter moves.

void SpawnTrail(CParticleEmitter& emitter, Particle& particle, float) {
  particle.position = emitter.position;
  particle.life = emitter.params.particleLife;
  particle.age = 0.0f;
  particle.thickness = emitter.params.thickness;
  particle.length = 0.0f;
}

void UpdateTrail(CParticleEmitter& emitter, Particle& particle, float) {
  const Vec3 toEmitter = emitter.position - particle.position;
  if (toEmitter == Vec3(0.0f)) return;
  const float t = LifeShare(particle);
  ParticleBasisFromDirection(particle, toEmitter);
  particle.length = Vec3Length(toEmitter);
  if (t > 0.5f) {
    const float f = (t - 0.5f) * 2.0f;
    particle.thickness = (1.0f - f) * emitter.params.thickness + f * 20.0f;
    SetAlpha(particle, (1.0f - t) * 2.0f);
  }
}

}  // namespace particle_kinds
