#pragma once

#include "Components/ArgList.h"
#include "platform/math/Types.h"

#include <cstdint>
#include <string>
#include <vector>

// The twenty behaviour kinds of particle emitters. Scripts and emitter files
// pass these numbers.
enum ParticleBehavior : int32_t {
  PB_BURST = 0,
  PB_JET = 1,
  PB_ORBIT = 2,
  PB_IMPLODE = 3,
  PB_HELIX = 4,
  PB_REST = 5,
  PB_SPRITE = 6,
  PB_PATH = 7,
  PB_SPIRAL = 8,
  PB_FOUNTAIN = 9,
  PB_WHIRL = 10,
  PB_COIL = 11,
  PB_BOUNCE = 12,
  PB_ARCH = 13,
  PB_BEAM = 14,
  PB_STACK = 15,
  PB_WHEEL = 16,
  PB_SPOKES = 17,
  PB_TRAIL = 18,
  PB_SHRINKING_ORBIT = 19,
  PB_COUNT = 20
};

// The most particles one emitter holds. Counts from scripts and files are
// capped here before anything is sized by them.
constexpr uint32_t kMaxParticleCount = 20000;

// How an emitter's particles are placed and look. Copying copies every field.
struct EmitterParams {
  uint8_t hemisphere = 0;   // kinds 0, 1 and 11 read it
  uint8_t noise = 0;        // each update turns every live particle at random
  uint8_t electricity = 0;  // count rounded up to whole batches; linked indices when drawn
  float spawnRegionH = 0.0f;  // carried, read by nothing
  float spawnRegionW = 1.0f;  // the spawn region radius W
  platform::math::Vec3 direction{0.0f, 1.0f, 0.0f};
  float minSpeed = 1.0f;  // some setups keep its reciprocal
  float maxSpeed = 2.0f;  // some setups keep its reciprocal
  float particleLife = 1.0f;  // seconds
  float thickness = 0.3f;
  platform::math::Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};  // (0, 0, 0, a): the emitter picks colours
  std::vector<platform::math::Vec3> navNodes;  // the path of kind 7
};

// The argument record of a particle emitter (component type 8).
class CParticleEmitterArgList : public ArgList {
 public:
  CParticleEmitterArgList() = default;
  // life: {emitterLife, startAge}; params: copied in when given.
  CParticleEmitterArgList(Composite* owner, uint32_t id, const float life[2], uint32_t behavior, uint32_t count,
                          float spawnRate, const EmitterParams* params, uint8_t vizier, uint8_t notDrawn,
                          std::string meshName, std::string name);
  ComponentType GetType() const override { return CT_PARTICLE_EMITTER; }

  EmitterParams params;
  uint32_t behavior = PB_BURST;
  uint32_t count = 100;
  float spawnRate = 100.0f;  // particles per update call; the sign is dropped at Init
  uint8_t vizier = 0;        // drawn in the vizier map
  uint8_t notDrawn = 0;      // in no draw map
  float emitterLife = 1.0f;  // seconds it emits
  float startAge = 0.0f;
  std::string name;  // a label nothing reads: "default" from emitter files
  std::string meshName = "particle";
};

// One particle. The emitter keeps them in an array, the live ones first.
struct Particle {
  platform::math::Mat4 orientation;  // row 2 is the long axis
  float length = 0.0f;
  float thickness = 0.0f;
  float life = 1.0f;  // seconds until death
  float age = 0.0f;   // -1 marks a dead slot
  platform::math::Vec3 position{0.0f};
  platform::math::Vec3 velocity{0.0f};
  platform::math::Vec3 second{0.0f};  // the kind's own vector
  uint32_t textureIndex = 0;          // into the particle textures (kind 6)
  float scratch[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // the kind's own state
  platform::math::Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};  // alpha is the fade
};

// A kind-7 emitter's glide of its nav nodes toward a target.
struct NavGlide {
  float elapsed = 0.0f;
  float duration = 0.0f;
  std::vector<platform::math::Vec3> start;
  uint8_t active = 0;
};
