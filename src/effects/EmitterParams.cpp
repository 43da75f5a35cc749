/*
 * Fills a particle emitter's argument record from separate values; the strings are taken by value
 * and moved in.
 */
#include "effects/EmitterParams.h"

#include <utility>

CParticleEmitterArgList::CParticleEmitterArgList(Composite* owner, uint32_t id, const float life[2], uint32_t behavior,
                                                 uint32_t count, float spawnRate, const EmitterParams* params,
                                                 uint8_t vizier, uint8_t notDrawn, std::string meshName,
                                                 std::string name)
    : ArgList(owner, id),
      behavior(behavior),
      count(count),
      spawnRate(spawnRate),
      vizier(vizier),
      notDrawn(notDrawn),
      emitterLife(life[0]),
      startAge(life[1]),
      name(std::move(name)),
      meshName(std::move(meshName)) {
  // Null keeps the block's default values. The argument hides the member of the same name, hence
  // the this pointer.
  if (params) this->params = *params;
}
