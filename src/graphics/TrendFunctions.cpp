// The seventeen marker kinds: how each starts, builds its outline in its
// point block for its state and time, and is drawn.
#include "graphics/TrendFunctions.h"

#include "core/Assert.h"
#include "graphics/GraphicsMath.h"
#include "graphics/MeshHolders.h"
#include "platform/math/Color.h"

#include <algorithm>
#include <cmath>

using platform::math::Vec2;
using platform::math::Vec3;

// ---- point operations

void ScalePoints(float factor, TrendPoint* points, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) points[i] *= factor;
}

void TranslatePoints(const TrendPoint& offset, TrendPoint* points, uint32_t first, uint32_t end) {
  for (uint32_t i = first; i < end; ++i) points[i] += offset;
}

void RotatePoints(float angle, TrendPoint* points, uint32_t first, uint32_t end) {
  const float c = std::cos(angle), s = std::sin(angle);
  for (uint32_t i = first; i < end; ++i) {
    const TrendPoint p = points[i];
    points[i] = TrendPoint(p.x * c - p.y * s, p.x * s + p.y * c);
  }
}

void MakeSquare(const TrendPoint& centre, float halfSize, TrendPoint* out) {
  const float h = halfSize;
  out[0] = centre + TrendPoint(-h, -h);
  out[1] = centre + TrendPoint(-h, h);
  out[2] = centre + TrendPoint(h, h);
  out[3] = centre + TrendPoint(h, -h);
  out[4] = centre + TrendPoint(-h, -h);
}

void MakeSegment(const TrendPoint& start, const TrendPoint& delta, TrendPoint* out, uint32_t index) {
  out[index] = start;
  out[index + 1] = start + delta;
}

namespace {

TrendPoint OnCircle(const TrendPoint& centre, float radius, float angle) {
  return centre + radius * TrendPoint(std::cos(angle), std::sin(angle));
}

}  // namespace

void MakeArcPoints(const TrendPoint& centre, float radius, float startAngle, float sweep, TrendPoint* out,
                   uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) out[i] = OnCircle(centre, radius, startAngle + i * sweep / n);
}

void MakePolygonPoints(const TrendPoint& centre, float radius, float startAngle, float fraction, uint32_t vertices,
                       uint32_t n, TrendPoint* out) {
  const uint32_t numVerts = vertices;
  QOR_CHECK(numVerts > 2);
  const float step = 6.28f / vertices;
  for (uint32_t i = 0; i < n; ++i) out[i] = OnCircle(centre, radius, startAngle + i * step);
  const TrendPoint next = OnCircle(centre, radius, startAngle + n * step);
  out[n] = out[n - 1] + (next - out[n - 1]) * fraction;
}

void MakeArcOffsets(float radius, float startAngle, float endAngle, uint32_t first, uint32_t n, TrendPoint* out) {
  for (uint32_t i = 0; i < n; ++i) {
    out[first + i] = OnCircle(TrendPoint(0.0f), radius, startAngle + i * (endAngle - startAngle) / n);
  }
}

namespace {

// ---- what every kind shares

// t: how far the marker is through its state, 0 to 1.
float Progress(const TrendRecord& r) {
  if (!(r.duration > 0.0f)) return 1.0f;
  const float t = r.elapsed / r.duration;
  return std::isnan(t) ? 1.0f : std::clamp(t, 0.0f, 1.0f);
}

TrendPoint Position(const TrendRecord& r) { return {r.x, r.y}; }
float Radius(const TrendRecord& r) { return 50.0f * r.size; }

// The record's colour with the kind's alpha.
uint32_t Colour(const TrendRecord& r, float alpha) {
  return platform::math::ColorToArgb({r.color.r, r.color.g, r.color.b, alpha});
}

// The marker's block, which must hold the points the kind writes.
TrendPoint* Block(TrendRecord& r, uint32_t needed) {
  const bool blockFits = r.points.Capacity() >= needed;
  QOR_CHECK(blockFits);
  return r.points.Points();
}

// A waiting marker starts: it appears from this call on.
bool StartIfWaiting(TrendRecord& r, uint32_t pointCount) {
  if (r.state != TREND_WAITING) return false;
  r.state = TREND_APPEARING;
  r.pointCount = pointCount;
  return true;
}

void BadState() { QOR_CHECK(false); }

void Strips(TrendDraw& d, uint32_t count, uint32_t length, uint32_t argb) {
  d.stripCount = count;
  d.stripLength = length;
  d.argb = argb;
}

// Turns or shrinks points about the marker's centre.
void TurnAbout(const TrendPoint& centre, float angle, TrendPoint* p, uint32_t first, uint32_t end) {
  TranslatePoints(-centre, p, first, end);
  RotatePoints(angle, p, first, end);
  TranslatePoints(centre, p, first, end);
}

void ShrinkAbout(const TrendPoint& centre, float factor, TrendPoint* p, uint32_t count) {
  TranslatePoints(-centre, p, 0, count);
  ScalePoints(factor, p, count);
  TranslatePoints(centre, p, 0, count);
}

// ---- line kinds

// Kind 0: a square closing in and turning.
void SquareClosingIn(TrendRecord& r, const TextureRegistry&, TrendDraw& d) {
  TrendPoint* p = Block(r, 5);
  StartIfWaiting(r, 5);
  const float t = Progress(r), R = Radius(r);
  float alpha = 1.0f;
  switch (r.state) {
    case TREND_APPEARING: {
      const float u = std::min(t, 0.75f);
      MakeSquare(TrendPoint(0.0f), 2.0f * (1.0f - u) * R, p);
      RotatePoints(t * 1.57f, p, 0, 5);
      TranslatePoints(Position(r), p, 0, 5);
      alpha = t;
      break;
    }
    case TREND_SHOWN: MakeSquare(Position(r), R / 2.0f, p); break;
    case TREND_LEAVING: alpha = 1.0f - t; break;
    default: BadState();
  }
  Strips(d, 1, 5, Colour(r, alpha));
}

// Kind 1: a circle drawn around from the start angle, then wiped away.
void CircleDrawnAround(TrendRecord& r, const TextureRegistry&, TrendDraw& d) {
  TrendPoint* p = Block(r, 60);
  StartIfWaiting(r, 60);
  const float t = Progress(r), R = Radius(r), s = 2.0f * 3.14f * t;
  switch (r.state) {
    case TREND_APPEARING: MakeArcPoints(Position(r), R, r.angle, s + 2.0f * s / 60.0f, p, 60); break;
    case TREND_SHOWN: break;
    case TREND_LEAVING: MakeArcPoints(Position(r), R, r.angle + s, (1.0f - t) * 2.0f * 3.14f, p, 60); break;
    default: BadState();
  }
  Strips(d, 1, 60, Colour(r, 1.0f));
}

// Kind 2: a circle growing from its centre and shrinking back.
void GrowingCircle(TrendRecord& r, const TextureRegistry&, TrendDraw& d) {
  TrendPoint* p = Block(r, 60);
  StartIfWaiting(r, 60);
  const float t = Progress(r), R = Radius(r), sweep = 6.28f + 2.0f * 6.28f / 60.0f;
  if (r.state == TREND_APPEARING) MakeArcPoints(Position(r), R * t, 0.0f, sweep, p, 60);
  if (r.state == TREND_LEAVING) MakeArcPoints(Position(r), (1.0f - t) * R, 0.0f, sweep, p, 60);
  Strips(d, 1, 60, Colour(r, 1.0f));
}

// Kinds 3 and 4: a stroke along the axis (0, 1) or (1, 0) that grows from
// its start and leaves from its start.
void Stroke(TrendRecord& r, const TrendPoint& axis, TrendDraw& d) {
  TrendPoint* p = Block(r, 2);
  StartIfWaiting(r, 2);
  const float t = Progress(r), R = Radius(r);
  switch (r.state) {
    case TREND_APPEARING: MakeSegment(Position(r), axis * (R * t), p, 0); break;
    case TREND_SHOWN: break;
    case TREND_LEAVING: MakeSegment(Position(r) + axis * (R * t), axis * ((1.0f - t) * R), p, 0); break;
    default: BadState();
  }
  Strips(d, 1, 2, Colour(r, 1.0f));
}

void VerticalStroke(TrendRecord& r, const TextureRegistry&, TrendDraw& d) { Stroke(r, {0.0f, 1.0f}, d); }
void HorizontalStroke(TrendRecord& r, const TextureRegistry&, TrendDraw& d) { Stroke(r, {1.0f, 0.0f}, d); }

// Kind 5: a ring of three arcs of 20 points that part and spin.
void ThreeArcRing(TrendRecord& r, const TextureRegistry&, TrendDraw& d) {
  constexpr uint32_t n = 20;
  constexpr float step = 2.0933335f / n;
  TrendPoint* p = Block(r, 3 * n);
  StartIfWaiting(r, 3 * n);
  const float t = Progress(r), R = Radius(r);
  auto arcs = [&](float radius) {
    MakeArcOffsets(radius, -1.57f, -3.6633337f - step, 0, n, p);
    MakeArcOffsets(radius, -3.6633337f, -5.7566667f - step, n, n, p);
    MakeArcOffsets(radius, -5.7566667f, -7.8500004f - step, 2 * n, n, p);
  };
  float alpha = 1.0f;
  switch (r.state) {
    case TREND_APPEARING:
      arcs(R * t);
      TranslatePoints(Position(r), p, 0, 3 * n);
      break;
    case TREND_SHOWN: {
      arcs(R);
      const float apart = R * std::min(t, 0.5f);
      const float directions[3] = {-2.6166668f, -4.71f, -0.5233334f};
      for (uint32_t arc = 0; arc < 3; ++arc) {
        const TrendPoint away = apart * TrendPoint(std::cos(directions[arc]), std::sin(directions[arc]));
        TranslatePoints(away, p, arc * n, (arc + 1) * n);
      }
      RotatePoints(t * 4.0f * 3.14f, p, 0, 3 * n);
      TranslatePoints(Position(r), p, 0, 3 * n);
      break;
    }
    case TREND_LEAVING:
      ShrinkAbout(Position(r), 0.9f, p, 3 * n);
      alpha = 1.0f - t;
      break;
    default: BadState();
  }
  Strips(d, 3, n, Colour(r, alpha));
}

// Kind 6: a polygon of 3 to 8 vertices (the count parameter) drawn edge by
// edge, then shrinking and turning away. Its v + 1 points (the last closes
// it, and while it is drawn the one after a partial edge's end) fit the
// 10-point block only up to 8 vertices, so larger counts draw 8.
constexpr uint32_t kMaxPolygonVertices = 8;

void PolygonOutline(TrendRecord& r, const TextureRegistry&, TrendDraw& d) {
  TrendPoint* p = Block(r, kMaxPolygonVertices + 2);
  const uint32_t v = std::min(r.countParam, kMaxPolygonVertices);
  StartIfWaiting(r, v + 1);
  const float t = Progress(r), R = Radius(r);
  uint32_t drawn = v + 1;
  float alpha = 1.0f;
  switch (r.state) {
    case TREND_APPEARING: {
      const auto whole = static_cast<uint32_t>(v * t);
      MakePolygonPoints(Position(r), R, r.angle, v * t - whole, v, whole + 1, p);
      drawn = std::min(whole + 2, v + 1);
      break;
    }
    case TREND_SHOWN:
      MakePolygonPoints(Position(r), R, r.angle, 1.0f, v, v, p);
      p[v] = p[0];
      break;
    case TREND_LEAVING:
      MakePolygonPoints(TrendPoint(0.0f), (1.0f - t) * R, r.angle, 1.0f, v, v, p);
      p[v] = p[0];
      RotatePoints(t * 4.0f * 3.14f, p, 0, v + 1);
      TranslatePoints(Position(r), p, 0, v + 1);
      alpha = 1.0f - t;
      break;
    default: BadState();
  }
  Strips(d, 1, drawn, Colour(r, alpha));
}

// Kind 7: a square growing from its centre and shrinking back.
void GrowingSquare(TrendRecord& r, const TextureRegistry&, TrendDraw& d) {
  TrendPoint* p = Block(r, 5);
  StartIfWaiting(r, 5);
  const float t = Progress(r), R = Radius(r);
  switch (r.state) {
    case TREND_APPEARING: MakeSquare(Position(r), t * R, p); break;
    case TREND_SHOWN: break;
    case TREND_LEAVING: MakeSquare(Position(r), (1.0f - t) * R, p); break;
    default: BadState();
  }
  Strips(d, 1, 5, Colour(r, 1.0f));
}

// The four nested arcs of 15 points of kinds 8 and 10, at radius r around the marker.
constexpr uint32_t kArcPoints = 15;

void FourNestedArcs(const TrendRecord& record, float radius, TrendPoint* p) {
  MakeArcOffsets(radius, -1.57f, -3.6633334f, 0, kArcPoints, p);
  MakeArcOffsets(0.7f * radius, -3.14f, -5.2333336f, kArcPoints, kArcPoints, p);
  MakeArcOffsets(0.2f * radius, -4.71f, -6.8033333f, 2 * kArcPoints, kArcPoints, p);
  MakeArcOffsets(0.4f * radius, -6.28f, -8.373334f, 3 * kArcPoints, kArcPoints, p);
  TranslatePoints(Position(record), p, 0, 4 * kArcPoints);
}

// Kind 8: four nested arcs growing, then spinning; the turns of every
// drawn frame add up.
void NestedArcs(TrendRecord& r, const TextureRegistry&, TrendDraw& d) {
  TrendPoint* p = Block(r, 4 * kArcPoints);
  StartIfWaiting(r, 4 * kArcPoints);
  const float t = Progress(r);
  float alpha = 1.0f;
  switch (r.state) {
    case TREND_APPEARING: FourNestedArcs(r, Radius(r) * t, p); break;
    case TREND_SHOWN: TurnAbout(Position(r), t * 3.14f, p, 0, 4 * kArcPoints); break;
    case TREND_LEAVING:
      TurnAbout(Position(r), (1.0f - t) * 3.14f, p, 0, 4 * kArcPoints);
      ShrinkAbout(Position(r), 0.9f, p, 4 * kArcPoints);
      alpha = 1.0f - t;
      break;
    default: BadState();
  }
  Strips(d, 4, kArcPoints, Colour(r, alpha));
}

// Kind 9: a trace of eight right-angled strokes from the marker, each way
// chosen by a bit of the count parameter; it runs out in the shown state and
// withdraws from its end while leaving.
constexpr uint32_t kTraceSegments = 8;
constexpr uint32_t kTracePoints = 9;

TrendPoint TraceStroke(uint32_t segment, uint32_t turnBits) {
  const bool turn = (turnBits >> (segment + 1)) & 1u;
  if (segment % 2 == 1) return {0.0f, turn ? 150.0f : -75.0f};
  return {turn ? -100.0f : 175.0f, 0.0f};
}

// Strokes 1 to k from point 0, all whole but the k-th, which is the fraction f.
void BuildTrace(TrendPoint* p, uint32_t turnBits, uint32_t k, float f) {
  for (uint32_t segment = 1; segment <= k; ++segment) {
    p[segment] = p[segment - 1] + TraceStroke(segment, turnBits) * (segment < k ? 1.0f : f);
  }
}

// The whole segments of length seg in the elapsed time (counted while the
// rest is longer than one) and the rest.
uint32_t WholeSegments(float elapsed, float seg, float& rest) {
  uint32_t whole = 0;
  rest = elapsed;
  while (rest > seg && whole < kTraceSegments) {
    rest -= seg;
    ++whole;
  }
  return whole;
}

void RightAngledTrace(TrendRecord& r, const TextureRegistry&, TrendDraw& d) {
  TrendPoint* p = Block(r, kTracePoints + 1);
  if (r.state == TREND_WAITING) {
    p[0] = Position(r);
    r.pointCount = kTracePoints;
    r.state = TREND_APPEARING;
  }
  if (r.state == TREND_APPEARING) {
    r.elapsed = r.duration;  // the trace starts at the next beat
    return;
  }
  const float seg = std::max(r.duration, 1e-6f) / kTraceSegments;
  float rest = 0.0f;
  const uint32_t whole = WholeSegments(Progress(r) * r.duration, seg, rest);
  uint32_t k = 0;
  float f = 0.0f;
  switch (r.state) {
    case TREND_SHOWN:
      k = std::min(whole + 1, kTracePoints);
      f = rest / seg;
      break;
    case TREND_LEAVING:
      k = std::max(kTracePoints - whole, 1u);
      f = 1.0f - rest / seg;
      break;
    default: BadState();
  }
  BuildTrace(p, r.countParam, k, f);
  Strips(d, 1, std::min(k + 1, kTracePoints), Colour(r, 1.0f));
}

// Kind 10: four nested arcs at full size, each turning at its own speed.
void TurningArcs(TrendRecord& r, const TextureRegistry&, TrendDraw& d) {
  TrendPoint* p = Block(r, 4 * kArcPoints);
  if (r.state == TREND_WAITING) FourNestedArcs(r, Radius(r), p);
  StartIfWaiting(r, 4 * kArcPoints);
  if (r.state > TREND_LEAVING) BadState();
  // 0.01 on the first 15, 30, 45 and 60 points: 0.04 to 0.01 from inner to outer.
  for (uint32_t arcs = 1; arcs <= 4; ++arcs) TurnAbout(Position(r), 0.01f, p, 0, arcs * kArcPoints);
  const float t = Progress(r);
  float alpha = r.state == TREND_APPEARING ? t : 1.0f;
  if (r.state == TREND_LEAVING) {
    ShrinkAbout(Position(r), 0.9f, p, 4 * kArcPoints);
    alpha = 1.0f - t;
  }
  Strips(d, 4, kArcPoints, Colour(r, alpha));
}

// Kinds 12, 15 and 16 only start; nothing is drawn.
void StartOnly(TrendRecord& r, const TextureRegistry&, TrendDraw&) { StartIfWaiting(r, 0); }

// ---- sprite kinds

// Frame 0 of the texture record under the handle, or null.
const TextureFrames* SpriteTexture(const TextureRegistry& textures, const std::string& handle) {
  const TextureFrames* frames = textures.Get(handle);
  return frames && frames->FrameCount() > 0 ? frames : nullptr;
}

void Sprite(TrendDraw& d, const TextureFrames& frames, const Vec3& centre, const Vec2& scale, const Vec2& position,
            uint32_t argb) {
  d.sprite = &frames;
  d.centre = centre;
  d.transform = Make2DTransform(0.0f, true, scale, position);
  d.argb = argb;
}

Vec3 MiddleOf(const TextureFrames& frames) { return {frames.width / 2.0f, frames.height / 2.0f, 0.0f}; }

// Kind 11: "whiteblock" 50 pixels wide opening as a line to full width,
// then to full height; it closes the other way.
void WhiteBlock(TrendRecord& r, const TextureRegistry& textures, TrendDraw& d) {
  StartIfWaiting(r, 0);
  const TextureFrames* frames = SpriteTexture(textures, "whiteblock");
  if (!frames || !(frames->width > 0.0f)) return;
  const float k = 50.0f / frames->width, t = Progress(r);
  auto opening = [k](float s) {
    const float u = std::min(s, 0.5f), w = std::max(s - 0.5f, 0.0f);
    return Vec2(2.0f * k * u, 2.0f * k * w + 1.0f);
  };
  Vec2 scale(k, k);
  switch (r.state) {
    case TREND_APPEARING: scale = opening(t); break;
    case TREND_SHOWN: break;
    case TREND_LEAVING: scale = opening(1.0f - t); break;
    default: BadState();
  }
  Sprite(d, *frames, MiddleOf(*frames), scale, Position(r), Colour(r, 1.0f));
}

// Kind 13: "whitearrow" growing to its size in a second, bobbing, then shrinking.
void WhiteArrow(TrendRecord& r, const TextureRegistry& textures, TrendDraw& d) {
  if (r.state == TREND_WAITING) r.duration = 1.0f;
  StartIfWaiting(r, 0);
  const TextureFrames* frames = SpriteTexture(textures, "whitearrow");
  if (!frames) return;
  const float t = Progress(r);
  Vec2 position = Position(r);
  float scale = r.size;
  switch (r.state) {
    case TREND_APPEARING: scale = r.size * t; break;
    case TREND_SHOWN: position.y += 20.0f * std::sin(4.0f * r.elapsed); break;
    case TREND_LEAVING: scale = r.size * (1.0f - t); break;
    default: BadState();
  }
  Sprite(d, *frames, MiddleOf(*frames), Vec2(scale), position, Colour(r, 1.0f));
}

// Kind 14: the record's texture at the marker, fading in and out.
void TexturedQuad(TrendRecord& r, const TextureRegistry& textures, TrendDraw& d) {
  const bool started = StartIfWaiting(r, 0);
  const TextureFrames* frames = SpriteTexture(textures, r.texture);
  if (!frames) return;
  const float t = Progress(r);
  float alpha = 1.0f;
  switch (r.state) {
    case TREND_APPEARING: alpha = started ? 1.0f : t; break;
    case TREND_SHOWN: break;
    case TREND_LEAVING: alpha = 1.0f - t; break;
    default: BadState();
  }
  Sprite(d, *frames, Vec3(0.0f), Vec2(1.0f), Position(r), Colour(r, alpha));
}

constexpr TrendHandler kHandlers[kTrendKindCount] = {
    SquareClosingIn, CircleDrawnAround, GrowingCircle, VerticalStroke, HorizontalStroke, ThreeArcRing,
    PolygonOutline,  GrowingSquare,     NestedArcs,    RightAngledTrace, TurningArcs,    WhiteBlock,
    StartOnly,       WhiteArrow,        TexturedQuad,  StartOnly,        StartOnly,
};

}  // namespace

const TrendHandler* TrendHandlers() { return kHandlers; }

GFXMemoryManager* PoolForKind(TrendPayloadPools& pools, uint32_t kind) {
  switch (kind) {
    case 3: case 4: return &pools.twoPoints;
    case 0: case 6: case 7: case 9: return &pools.tenPoints;
    case 1: case 2: case 5: case 8: case 10: case 12: return &pools.sixtyPoints;
    default: return nullptr;
  }
}

bool IsSpriteKind(uint32_t kind) { return kind == 11 || kind == 13 || kind == 14; }
