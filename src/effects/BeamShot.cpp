/*
 * Fires a shot as two beam emitters that share start, direction, speeds and life. One parameter
 * set serves both: it is filled for the outer beam, then thickness and colour are changed for the
 * core. The emitters belong to the graphics manager and have no owner to follow.
 */
#include "effects/BeamShot.h"

#include "effects/CParticleEmitter.h"
#include "graphics/GraphicsManager.h"
#include "platform/math/Vector.h"

namespace {

using platform::math::Vec3;

constexpr float kMinSpeed = 140.0f;
constexpr float kStart = 0.9f;  // the beams start this far toward the target
constexpr float kOuterWidth = 2.2f;
constexpr float kCoreWidth = 0.7f;
constexpr uint32_t kCoreCount = 2;

void SpawnBeam(GraphicsManager& graphics, float emitterLife, const EmitterParams& params, uint32_t count, float rate,
               const Vec3& at) {
  const float life[2] = {emitterLife, 0.0f};
  CParticleEmitterArgList record(nullptr, 0, life, PB_BEAM, count, rate, &params, 0, 0, "particle", "");
  // The position is set afterwards, on the emitter that was made; a null result leaves this beam
  // out.
  if (CParticleEmitter* beam = graphics.CreateEmitter(record)) beam->position = at;
}

}  // namespace

bool ShootBeams(GraphicsManager& graphics, const BeamShot& shot) {
  const Vec3 toTarget = shot.to - shot.from;
  const Vec3 along = platform::math::Vec3Normalize(toTarget);
  // Without a direction there is nothing to aim along, so this returns before any emitter is made.
  if (along == Vec3(0.0f)) return false;
  EmitterParams params;
  params.spawnRegionW = 0.0f;
  params.direction = along;
  params.minSpeed = kMinSpeed;
  params.maxSpeed = platform::math::Vec3Length(toTarget);
  params.particleLife = shot.particleLife;
  params.thickness = shot.width * kOuterWidth;
  params.color = shot.color;
  // A fixed distance, not a fraction: from the origin toward (0, 0, 10) the beams start at (0, 0,
  // 0.9).
  const Vec3 start = shot.from + along * kStart;
  SpawnBeam(graphics, shot.emitterLife, params, shot.outerCount, 1.0f, start);
  params.thickness = shot.width * kCoreWidth;
  params.color = platform::math::Vec4(1.0f);
  SpawnBeam(graphics, shot.emitterLife, params, kCoreCount, 2.0f, start);
  return true;
}
