#pragma once

#include "platform/gfx/Types.h"
#include "platform/math/Types.h"

#include <array>
#include <cstdint>

struct FocusLine;

// The pieces of the screen-space passes (sprites, cursor, halos, star
// particles and texts), all drawn through the graphics manager's sprite
// batch in pixels.

// A holder's colour with its alpha times the factor, packed as 0xAARRGGBB.
uint32_t SpriteColor(const platform::math::Vec4& color, float alphaFactor);

// The rectangle a text is laid out in: the viewport less its last column and
// row without bounds (width -1), else (0, 0, width, height) in whole pixels.
platform::gfx::Rect TextLayoutRect(const platform::math::Vec2& bounds, const platform::math::Viewport& viewport);

// A text's drop shadow: its transform with the translation 2 % further out.
platform::math::Mat4 DropShadowTransform(const platform::math::Mat4& transform);

// Where the four ghosts of a growing focus line are drawn at t (0 to 1):
// half its width and height away from it at 0, on it at 1; in the order
// (+x, +y), (+x, -y), (-x, +y), (-x, -y).
std::array<platform::math::Vec2, 4> FocusGhostPositions(const FocusLine& line, float t);
