#pragma once

// Shared by the screen-space helpers (sprite batch, line drawer): how pixel
// positions reach clip space and the render states they draw with.

#include "platform/gfx/Types.h"
#include "platform/math/Types.h"

namespace platform::gfx::screen {

// Scale and offset taking viewport pixels (x right, y down) to clip space:
// clip = (x * s.x + s.z, y * s.y + s.w). The vertex shaders of the helpers
// apply it through the uniform "g_screenScale".
math::Vec4 PixelToClip(const math::Viewport& viewport);

// The helpers' vertex shader prologue: "g_screenScale" and the position
// transform, as a GLSL function `vec4 ScreenPosition(vec3 pixel)`.
extern const char* const kScreenPositionGlsl;

// current with cull none and solid fill, and when blend is set alpha
// blending (source alpha, inverse source alpha, add); depth states unchanged.
RenderStates DrawingStates(RenderStates current, bool blend);

}  // namespace platform::gfx::screen
