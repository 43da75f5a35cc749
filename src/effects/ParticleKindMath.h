#pragma once

// Shared by the behaviour kinds (ParticleSetups.cpp, ParticleKinds.cpp):
// the random draws, speeds and fades every kind uses, and the kinds' callbacks.

#include "core/MersenneTwister.h"
#include "effects/CParticleEmitter.h"
#include "platform/math/Vector.h"

#include <cmath>

namespace particle_kinds {

using platform::math::Vec3;

// One draw of the program-wide generator in [0, 1).
inline float Draw() { return static_cast<float>(g_Random.NextReal()); }

// minSpeed + U x (maxSpeed - minSpeed), one draw.
inline float RandomSpeed(const EmitterParams& params) {
  return params.minSpeed + Draw() * (params.maxSpeed - params.minSpeed);
}

// The particle's share of its life lived: age / life; a particle without
// life is at its end (a dying particle swapped into a slot is updated once
// more before it is looked at).
inline float LifeShare(const Particle& particle) {
  return particle.life > 0.0f ? particle.age / particle.life : 1.0f;
}

// Sets the alpha, the fade of most kinds.
inline void SetAlpha(Particle& particle, float alpha) { particle.color.a = alpha; }

// The ring step count of kinds 11 and 15, from minSpeed truncated: at least 1
// (a smaller count has no ring step) and never a conversion of NaN.
float RingSteps(float minSpeed);

// The two axes across a direction: up is +y, or +x when the direction is
// exactly +y (or, when alsoDown, exactly -y); axisU = norm(up x dir),
// axisV = norm(dir x (up x dir)).
void CrossAxesFrom(CParticleEmitter& emitter, const Vec3& up);
Vec3 UpFor(const Vec3& direction, bool alsoDown);

// ---- setups
void DoNothing(CParticleEmitter& emitter);
void SetupCrossAxes(CParticleEmitter& emitter);
void SetupInvertingCrossAxes(CParticleEmitter& emitter);
void SetupJetAxes(CParticleEmitter& emitter);
void SetupRingAxes(CParticleEmitter& emitter);
void SetupCoilAxes(CParticleEmitter& emitter);
void SetupStackAxes(CParticleEmitter& emitter);
void SetupPathSegments(CParticleEmitter& emitter);
void SetupBounce(CParticleEmitter& emitter);

// ---- kind extras at Init
void NormaliseDirection(CParticleEmitter& emitter);
void MakeGlide(CParticleEmitter& emitter);
void CullAtRegion(CParticleEmitter& emitter);
void CullAtRegionWithoutHemisphere(CParticleEmitter& emitter);

// ---- spawns and updates
#define QOR_PARTICLE_CALLBACK(name) void name(CParticleEmitter& emitter, Particle& particle, float dt)
QOR_PARTICLE_CALLBACK(SpawnBurst);
QOR_PARTICLE_CALLBACK(UpdateBurst);
QOR_PARTICLE_CALLBACK(SpawnJet);
QOR_PARTICLE_CALLBACK(UpdateJet);
QOR_PARTICLE_CALLBACK(SpawnOrbit);
QOR_PARTICLE_CALLBACK(UpdateOrbit);
QOR_PARTICLE_CALLBACK(SpawnImplode);
QOR_PARTICLE_CALLBACK(UpdateImplode);
QOR_PARTICLE_CALLBACK(SpawnHelix);
QOR_PARTICLE_CALLBACK(UpdateHelix);
QOR_PARTICLE_CALLBACK(SpawnRest);
QOR_PARTICLE_CALLBACK(UpdateRest);
QOR_PARTICLE_CALLBACK(SpawnSprite);
QOR_PARTICLE_CALLBACK(UpdateSprite);
QOR_PARTICLE_CALLBACK(SpawnPath);
QOR_PARTICLE_CALLBACK(UpdatePath);
QOR_PARTICLE_CALLBACK(SpawnRing);
QOR_PARTICLE_CALLBACK(UpdateSpiral);
QOR_PARTICLE_CALLBACK(UpdateSpokes);
QOR_PARTICLE_CALLBACK(SpawnFountain);
QOR_PARTICLE_CALLBACK(UpdateFountain);
QOR_PARTICLE_CALLBACK(SpawnWhirl);
QOR_PARTICLE_CALLBACK(UpdateWhirl);
QOR_PARTICLE_CALLBACK(SpawnCoil);
QOR_PARTICLE_CALLBACK(UpdateFade);
QOR_PARTICLE_CALLBACK(SpawnBounce);
QOR_PARTICLE_CALLBACK(SpawnArch);
QOR_PARTICLE_CALLBACK(UpdateArch);
QOR_PARTICLE_CALLBACK(SpawnBeam);
QOR_PARTICLE_CALLBACK(UpdateBeam);
QOR_PARTICLE_CALLBACK(SpawnStack);
QOR_PARTICLE_CALLBACK(SpawnWheel);
QOR_PARTICLE_CALLBACK(UpdateRisingRing);
QOR_PARTICLE_CALLBACK(SpawnTrail);
QOR_PARTICLE_CALLBACK(UpdateTrail);
QOR_PARTICLE_CALLBACK(SpawnShrinkingOrbit);
QOR_PARTICLE_CALLBACK(UpdateShrinkingOrbit);
#undef QOR_PARTICLE_CALLBACK

}  // namespace particle_kinds
