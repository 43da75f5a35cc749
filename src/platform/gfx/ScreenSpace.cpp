/*
 * Maps viewport pixels to clip space, with the scale and offset computed here and applied by a
 * GLSL function, and derives the render states for drawing in screen space.
 */
#include "platform/gfx/ScreenSpace.h"

#include <algorithm>

namespace platform::gfx::screen {

math::Vec4 PixelToClip(const math::Viewport& viewport) {
  // At least 1, so an empty viewport cannot divide by zero. For 800 x 600, pixel (800, 600) lands
  // on (1, -1).
  float width = static_cast<float>(std::max(viewport.width, 1));
  float height = static_cast<float>(std::max(viewport.height, 1));
  return {2.0f / width, -2.0f / height, -1.0f, 1.0f};
}

const char* const kScreenPositionGlsl = R"(
uniform vec4 g_screenScale;
vec4 ScreenPosition(vec3 pixel) {
  return vec4(pixel.x * g_screenScale.x + g_screenScale.z, pixel.y * g_screenScale.y + g_screenScale.w, pixel.z, 1.0);
}
)";

RenderStates DrawingStates(RenderStates states, bool blend) {
  states.cullMode = CullMode::None;
  states.fillMode = FillMode::Solid;
  if (blend) {
    states.alphaBlend = true;
    states.srcBlend = BlendFactor::SrcAlpha;
    states.destBlend = BlendFactor::InvSrcAlpha;
    states.blendOp = BlendOp::Add;
  }
  return states;
}

}  // namespace platform::gfx::screen
