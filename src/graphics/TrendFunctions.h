#pragma once

#include "core/ResourceManager.h"
#include "graphics/GFXMemoryManager.h"
#include "platform/math/Types.h"

#include <cstdint>
#include <string>

struct TextureFrames;

// The phases of a beat marker.
enum TrendState : uint32_t {
  TREND_WAITING = 0,  // made; starts when first drawn on a beat
  TREND_APPEARING = 1,
  TREND_SHOWN = 2,
  TREND_LEAVING = 3,
  TREND_REMOVED = 4,
};

// Marker kinds with a meaning of their own elsewhere; the table of kinds
// runs from 0 to kTrendKindCount - 1.
constexpr uint32_t kTrendKindSquare = 0;     // the reticule
constexpr uint32_t kTrendKindWhiteArrow = 13;  // the arrow of a closing door
constexpr uint32_t kTrendKindCount = 17;

// One marker of the overlay.
struct TrendRecord {
  uint32_t state = TREND_WAITING;
  bool flicker = false;  // drawn only in frames where the C library's rand is even
  platform::math::Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  std::string target;  // graphics component followed; empty: a fixed place
  uint32_t kind = 0;
  float x = 0.0f;  // screen pixels
  float y = 0.0f;
  float size = 1.0f;
  float elapsed = 0.0f;  // seconds in the current state
  float phaseLength = 1.0f;
  float duration = 1.0f;  // of the current state
  std::string texture;    // kind 14's texture handle
  uint32_t countParam = 0;
  float angle = 0.0f;
  PointBlock points;  // the outline; none for the sprite kinds
  uint32_t pointCount = 0;
};

// What a handler asks the overlay to draw this frame: strips of points from
// the marker's block (line kinds), or frame 0 of a texture record through a
// transform (sprite kinds), in one colour (0xAARRGGBB).
struct TrendDraw {
  uint32_t stripCount = 0;
  uint32_t stripLength = 0;
  const TextureFrames* sprite = nullptr;
  platform::math::Vec3 centre{0.0f};  // the sprite pixel that the transform places
  platform::math::Mat4 transform;
  uint32_t argb = 0;
};

using TextureRegistry = ResourceManager<TextureFrames>;

// A kind's handler: starts a waiting marker, builds its outline in its
// block for the state and time, and says how to draw it.
using TrendHandler = void (*)(TrendRecord& record, const TextureRegistry& textures, TrendDraw& draw);

// The handlers of kinds 0 to 16, by kind.
const TrendHandler* TrendHandlers();

// The pool a kind's block comes from: blocks of 2, 10 or 60 points, or none
// (the sprite kinds 11, 13, 14 and the kinds outside the table).
GFXMemoryManager* PoolForKind(TrendPayloadPools& pools, uint32_t kind);
// Whether the kind is drawn with the sprite batch.
bool IsSpriteKind(uint32_t kind);

// ---- point operations on a block
void ScalePoints(float factor, TrendPoint* points, uint32_t count);
void TranslatePoints(const TrendPoint& offset, TrendPoint* points, uint32_t first, uint32_t end);
// (x, y) becomes (x cos a - y sin a, x sin a + y cos a).
void RotatePoints(float angle, TrendPoint* points, uint32_t first, uint32_t end);
// 5 points, the square's corners from top-left downward and round, closed.
void MakeSquare(const TrendPoint& centre, float halfSize, TrendPoint* out);
void MakeSegment(const TrendPoint& start, const TrendPoint& delta, TrendPoint* out, uint32_t index);
// n points around the centre from the start angle, sweep / n apart.
void MakeArcPoints(const TrendPoint& centre, float radius, float startAngle, float sweep, TrendPoint* out,
                   uint32_t n);
// n vertices of a v-sided polygon from the start angle, then point n a
// fraction f of the way to the next vertex. v must be at least 3.
void MakePolygonPoints(const TrendPoint& centre, float radius, float startAngle, float fraction, uint32_t vertices,
                       uint32_t n, TrendPoint* out);
// out[first + i] = radius (cos a, sin a), a from start toward end in n steps.
void MakeArcOffsets(float radius, float startAngle, float endAngle, uint32_t first, uint32_t n, TrendPoint* out);
