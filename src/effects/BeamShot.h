#pragma once

#include "platform/math/Types.h"

#include <cstdint>

class GraphicsManager;

// A shot of two beam emitters (kind 14) from a point toward a target: an
// outer beam in a colour with a white core inside it. Both start a little
// along the way, reach the target and end by themselves.
struct BeamShot {
  platform::math::Vec3 from{0.0f};
  platform::math::Vec3 to{0.0f};
  float width = 1.0f;                     // the outer beam is 2.2 widths thick, the core 0.7
  platform::math::Vec4 color{1.0f};       // the outer beam's
  float emitterLife = 0.1f;               // seconds the beams emit
  float particleLife = 0.15f;             // seconds
  uint32_t outerCount = 2;                // the core has 2
};

// False, and no beams, when the target lies where the shot starts.
bool ShootBeams(GraphicsManager& graphics, const BeamShot& shot);
