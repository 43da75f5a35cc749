#pragma once

#include "platform/math/Types.h"

#include <cstdint>
#include <functional>
#include <string>

// What particle emitters take from the rest of the engine. The graphics
// manager fills the colour pick and the texture count at start-up and
// empties them when it goes; scripts set the ground height.
struct ParticleEnvironment {
  // A colour of the palette under the handle; without a pick, white.
  std::function<platform::math::Vec4(const std::string& palette)> pickPaletteColor;
  // How many star textures kind-6 particles choose from; with none they are not drawn.
  uint32_t particleTextureCount = 0;
  // The height kinds 1 and 12 stop or bounce at (QorPretties.setGroundHeight).
  float groundHeight = 0.0f;

  platform::math::Vec4 PickPaletteColor(const std::string& palette) const {
    return pickPaletteColor ? pickPaletteColor(palette) : platform::math::Vec4(1.0f);
  }
};

extern ParticleEnvironment g_ParticleEnvironment;
