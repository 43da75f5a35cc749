// The outline of each marker kind, from values worked out by hand.
#include "graphics/TrendFunctions.h"

#include "graphics/MeshHolders.h"
#include "graphics/TrendFixtures.h"
#include "platform/gfx/null/NullDevice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using platform::math::Vec2;

// In pixels, and tight enough to tell the handlers' short constants from exact ones: 1.57 differs
// from a quarter turn by 0.0008, which at radius 50 moves a point by 0.04. That is why expected
// values such as 99.972 aren't round.
constexpr float kTolerance = 0.01f;

void ExpectPoint(const TrendPoint& actual, float x, float y, const char* what = "") {
  EXPECT_NEAR(actual.x, x, kTolerance) << what;
  EXPECT_NEAR(actual.y, y, kTolerance) << what;
}

float DistanceFrom(const TrendPoint& p, float x, float y) { return std::hypot(p.x - x, p.y - y); }

// Alpha is the top byte of the colour, so 0x80FF0000 gives 128.
uint32_t AlphaOf(uint32_t argb) { return argb >> 24; }

// Runs one marker handler at a time, without the overlay. A test makes a record with Marker, sets
// its state by hand where the overlay would move it on, and calls Draw. It then checks the
// returned TrendDraw and the points that the handler wrote into the record's block. The record
// keeps its points between calls, so the order of the Draw calls in a test matters.
class TrendKindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before the first Marker, which borrows a block from these pools.
    pools.Init();
    // Width and height differ so that a scale or centre taken from the wrong side shows up.
    textures.RegisterObject(trendtest::WhiteTexture(device, 10, 4), "whiteblock");
    textures.RegisterObject(trendtest::WhiteTexture(device, 32, 32), "whitearrow");
    textures.RegisterObject(trendtest::WhiteTexture(device, 8, 8), "crate");
  }

  // A red marker of the kind at (100, 80), size 1 (R = 50), with its pool's block.
  TrendRecord Marker(uint32_t kind, uint32_t state = TREND_WAITING, float t = 0.0f, float duration = 1.0f) {
    TrendRecord record;
    record.kind = kind;
    record.state = state;
    record.x = 100.0f;
    record.y = 80.0f;
    record.color = {1.0f, 0.0f, 0.0f, 0.25f};  // the record's alpha is never used
    record.duration = duration;
    record.elapsed = t * duration;
    // Kinds without a pool, such as the sprites, keep an empty block, so Points must not be read
    // for them.
    if (GFXMemoryManager* pool = PoolForKind(pools, kind)) record.points = PointBlock(*pool);
    return record;
  }
  // The handler's call at the record's state and time.
  TrendDraw Draw(TrendRecord& record, float t) {
    // Time is given as a fraction of the record's current duration: t = 0.5 with a duration of 8
    // means 4 elapsed. A test that changes the duration must do so before this call.
    record.elapsed = t * record.duration;
    // A fresh result for each call, so whatever the handler leaves alone shows its default, such
    // as a stripCount of 0 or a null sprite.
    TrendDraw draw;
    TrendHandlers()[record.kind](record, textures, draw);
    return draw;
  }
  const TrendPoint* Points(const TrendRecord& record) const { return record.points.Points(); }

  platform::gfx::NullDevice device;
  TextureRegistry textures;
  // The markers are locals of the tests, so their blocks are gone before the pools they came from.
  TrendPayloadPools pools;
};

TEST(TrendPointOperations, SquareSegmentArcsAndPolygon) {
  TrendPoint p[12] = {};
  MakeSquare({10, 20}, 5, p);
  // Five points for four corners: the last repeats the first to close the outline.
  const TrendPoint square[5] = {{5, 15}, {5, 25}, {15, 25}, {15, 15}, {5, 15}};
  for (int i = 0; i < 5; ++i) ExpectPoint(p[i], square[i].x, square[i].y);
  // The second argument is an offset, not an end point: (1, 2) + (3, 4) = (4, 6). The last one is
  // the index of the first point written.
  MakeSegment({1, 2}, {3, 4}, p, 6);
  ExpectPoint(p[6], 1, 2);
  ExpectPoint(p[7], 4, 6);
  MakeArcPoints({0, 0}, 10, 0, 3.14159265f, p, 2);  // n points, sweep / n apart
  ExpectPoint(p[0], 10, 0);
  ExpectPoint(p[1], 0, 10);
  MakeArcOffsets(10, 0, 3.14159265f, 3, 2, p);  // from first on, no centre
  ExpectPoint(p[3], 10, 0);
  ExpectPoint(p[4], 0, 10);
  // The end index is excluded, so only p[3] turns and p[4] stays at (0, 10). The translation over
  // 3 to 5 then moves both, to (1, 11), and the scale, given a pointer and a count of 1, doubles
  // p[3] alone.
  RotatePoints(1.57079633f, p, 3, 4);  // (x, y) to (-y, x)
  ExpectPoint(p[3], 0, 10);
  TranslatePoints({1, 1}, p, 3, 5);
  ScalePoints(2, p + 3, 1);
  ExpectPoint(p[3], 2, 22);
  ExpectPoint(p[4], 1, 11);
  // A square's 4 vertices, 2 of them, then the point halfway to the third.
  MakePolygonPoints({0, 0}, 10, 0, 0.5f, 4, 2, p);
  ExpectPoint(p[1], 0.01f, 10);
  // Halfway between the second vertex at about (0, 10) and the third at about (-10, 0).
  ExpectPoint(p[2], -5, 5);
}

TEST(TrendPointOperationsDeathTest, APolygonNeedsThreeVertices) {
  TrendPoint p[4] = {};
  // Two vertices are one too few for the assertion. gtest runs the call in a child process and
  // matches the text against its error output.
  EXPECT_DEATH(MakePolygonPoints({0, 0}, 10, 0, 1, 2, 2, p), "Expression: numVerts > 2");
}

TEST_F(TrendKindTest, Kind0SquareClosesInTurningAndFadesIn) {
  TrendRecord m = Marker(0);
  TrendDraw d = Draw(m, 0.5f);  // started on this call and drawn as appearing
  EXPECT_EQ(m.state, TREND_APPEARING);
  EXPECT_EQ(m.pointCount, 5u);
  EXPECT_EQ(d.stripCount, 1u);
  EXPECT_EQ(d.stripLength, 5u);
  // An alpha of 0.5 is 127.5 of 255, rounded to 0x80; the 0.25 in the record's own colour doesn't
  // enter.
  EXPECT_EQ(d.argb, 0x80FF0000u);
  // Half size 2 (1 - 0.5) R = 50, turned by 0.785.
  ExpectPoint(Points(m)[0], 99.972f, 9.289f);
  ExpectPoint(Points(m)[1], 29.289f, 80.028f);
  ExpectPoint(Points(m)[2], 100.028f, 150.711f);
  ExpectPoint(Points(m)[3], 170.711f, 79.972f);
  ExpectPoint(Points(m)[4], 99.972f, 9.289f);
  // Without the limit the half size would be 2 x 0.1 x 50 = 10. It stops at 25, which puts the
  // corners 25 x sqrt(2) = 35.36 from the centre at whatever angle.
  Draw(m, 0.9f);  // closing stops at a quarter of its start: half size R / 2
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(DistanceFrom(Points(m)[i], 100, 80), 25 * std::sqrt(2.0f), kTolerance);
  m.state = TREND_SHOWN;
  d = Draw(m, 0.3f);
  ExpectPoint(Points(m)[0], 75, 55);
  ExpectPoint(Points(m)[2], 125, 105);
  EXPECT_EQ(AlphaOf(d.argb), 255u);
  m.state = TREND_LEAVING;
  m.x = 300;  // the points stay where they were
  d = Draw(m, 0.25f);
  ExpectPoint(Points(m)[0], 75, 55);
  // Fading follows 1 - t: 0.75 x 255 = 191.25, cut to 191.
  EXPECT_EQ(AlphaOf(d.argb), 191u);
}

TEST_F(TrendKindTest, Kind1CircleIsDrawnAroundThenWipedFromItsStart) {
  TrendRecord m = Marker(1);
  TrendDraw d = Draw(m, 0.5f);
  EXPECT_EQ(m.pointCount, 60u);
  EXPECT_EQ(d.stripLength, 60u);
  EXPECT_EQ(d.argb, 0xFFFF0000u);
  for (int i = 0; i < 60; ++i) EXPECT_NEAR(DistanceFrom(Points(m)[i], 100, 80), 50, kTolerance) << i;
  ExpectPoint(Points(m)[0], 150, 80);
  ExpectPoint(Points(m)[59], 50.060f, 77.551f);  // a little past half way round
  m.state = TREND_LEAVING;
  // A start angle other than zero shows that the wipe begins from the marker's own angle. At t =
  // 0.25 a quarter turn, 1.57, has already gone from the start.
  m.angle = 0.3f;
  d = Draw(m, 0.25f);
  ExpectPoint(Points(m)[0], 85.262f, 127.779f);  // from angle + 1.57, three quarters round
  ExpectPoint(Points(m)[59], 148.813f, 90.829f);
  // This kind leaves by losing length, so its colour stays opaque.
  EXPECT_EQ(AlphaOf(d.argb), 255u);
}

// The ring's radius is R = 50 x size times t, then (1 - t) R leaving.
TEST_F(TrendKindTest, Kind2RingGrowsToFiftyTimesItsSize) {
  TrendRecord m = Marker(2);
  m.size = 2.0f;
  struct Case {
    uint32_t state;
    float t;
    float radius;
  } cases[] = {{TREND_WAITING, 0.5f, 50}, {TREND_APPEARING, 1.0f, 100}, {TREND_LEAVING, 0.25f, 75},
               {TREND_LEAVING, 1.0f, 0}};
  // One record goes through the cases in turn. Size 2 makes the full radius 100, so leaving at
  // 0.25 gives 0.75 x 100 = 75.
  for (const Case& c : cases) {
    m.state = c.state;
    TrendDraw d = Draw(m, c.t);
    EXPECT_EQ(d.stripLength, 60u);
    EXPECT_EQ(AlphaOf(d.argb), 255u);
    for (int i = 0; i < 60; ++i) EXPECT_NEAR(DistanceFrom(Points(m)[i], 100, 80), c.radius, kTolerance) << i;
    ExpectPoint(Points(m)[0], 100 + c.radius, 80);
  }
  // The last point passes the first, so the ring is closed.
  m.state = TREND_APPEARING;
  Draw(m, 1.0f);
  // The angle of the last point, measured from the first: just above zero means that it has gone
  // round and beyond. A ring with a gap would end just below, at a negative angle.
  EXPECT_GT(std::atan2(Points(m)[59].y - 80, Points(m)[59].x - 100), 0.05f);
}

// Kind 3 runs down and kind 4 to the right, both 100 long at size 2. Leaving at 0.25 moves the
// start on by 25 and keeps 75, so the far end stays at 180 or 200.
TEST_F(TrendKindTest, Kinds3And4StrokesGrowAndLeaveFromTheirStart) {
  struct Case {
    uint32_t kind;
    uint32_t state;
    float t;
    TrendPoint from, to;
  } cases[] = {
      {3, TREND_WAITING, 0.5f, {100, 80}, {100, 130}},     // size 2 below: 50 pixels
      {3, TREND_LEAVING, 0.25f, {100, 105}, {100, 180}},  // from y + R t by (1 - t) R
      {4, TREND_WAITING, 0.5f, {100, 80}, {150, 80}},
      {4, TREND_LEAVING, 0.25f, {125, 80}, {200, 80}},
  };
  for (const Case& c : cases) {
    TrendRecord m = Marker(c.kind, c.state);
    m.size = 2.0f;
    TrendDraw d = Draw(m, c.t);
    // The count is set when a waiting marker starts. A record put straight into leaving never had
    // that step and keeps 0, though the handler still writes two points.
    EXPECT_EQ(m.pointCount, c.state == TREND_WAITING ? 2u : 0u);
    EXPECT_EQ(d.stripLength, 2u);
    ExpectPoint(Points(m)[0], c.from.x, c.from.y, "from");
    ExpectPoint(Points(m)[1], c.to.x, c.to.y, "to");
  }
  TrendRecord m = Marker(3);
  m.size = 2.0f;
  Draw(m, 0.5f);
  m.state = TREND_SHOWN;
  // At 0.9 a growing stroke would be 90 long; a shown one keeps the 50 it had.
  Draw(m, 0.9f);  // kept
  EXPECT_NEAR(Points(m)[1].y - Points(m)[0].y, 50, kTolerance);
}

TEST_F(TrendKindTest, Kind5ThreeArcsPartAndSpinThenShrink) {
  TrendRecord m = Marker(5);
  TrendDraw d = Draw(m, 0.5f);
  EXPECT_EQ(m.pointCount, 60u);
  // Three strips of 20 points share the block of 60, so the arcs start at points 0, 20 and 40.
  EXPECT_EQ(d.stripCount, 3u);
  EXPECT_EQ(d.stripLength, 20u);
  ExpectPoint(Points(m)[0], 100.020f, 55.0f);  // radius R t = 25 from -1.57
  ExpectPoint(Points(m)[19], 78.261f, 92.346f);
  m.state = TREND_SHOWN;
  d = Draw(m, 0.25f);  // apart by 12.5, turned by 3.14
  ExpectPoint(Points(m)[0], 110.867f, 136.247f);
  ExpectPoint(Points(m)[20], 143.318f, 42.511f);
  ExpectPoint(Points(m)[59], 88.802f, 136.263f);
  EXPECT_EQ(AlphaOf(d.argb), 255u);
  m.state = TREND_LEAVING;
  // Measured before the two calls, because leaving shrinks the points already in the block instead
  // of working them out from t: 0.9 x 0.9 = 0.81.
  const float before = DistanceFrom(Points(m)[0], 100, 80);
  Draw(m, 0.5f);
  d = Draw(m, 0.5f);  // 0.9 in every call
  EXPECT_NEAR(DistanceFrom(Points(m)[0], 100, 80), before * 0.81f, kTolerance);
  EXPECT_EQ(AlphaOf(d.argb), 128u);
}

TEST_F(TrendKindTest, Kind6PolygonIsDrawnEdgeByEdge) {
  TrendRecord m = Marker(6);
  // At the origin the points are plain offsets from the centre.
  m.x = m.y = 0;
  m.countParam = 5;
  // Half of five edges is 2.5: three vertices and the halfway point make a strip of 4, while
  // pointCount already stands at 5 + 1 for the closed outline.
  TrendDraw d = Draw(m, 0.5f);
  EXPECT_EQ(m.pointCount, 6u);
  // Two full edges and half of the third.
  EXPECT_EQ(d.stripLength, 4u);
  ExpectPoint(Points(m)[0], 50, 0);
  ExpectPoint(Points(m)[1], 15.481f, 47.543f);
  ExpectPoint(Points(m)[2], -40.413f, 29.441f);
  ExpectPoint(Points(m)[3], -40.460f, 0.064f);
  m.state = TREND_SHOWN;
  d = Draw(m, 0.5f);
  EXPECT_EQ(d.stripLength, 6u);
  ExpectPoint(Points(m)[5], 50, 0);  // closed
  m.state = TREND_LEAVING;
  d = Draw(m, 0.5f);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(DistanceFrom(Points(m)[i], 0, 0), 25, kTolerance);
  EXPECT_EQ(AlphaOf(d.argb), 128u);
}

// v + 1 points and the point after a partial edge must fit the 10-point
// block: more than 8 vertices draw 8, and the next block is untouched.
TEST_F(TrendKindTest, Kind6VertexCountIsCappedAtEight) {
  TrendRecord m = Marker(6);
  TrendRecord neighbour = Marker(6);
  // The check on the neighbour means something only if its block follows directly, 10 points
  // further on.
  ASSERT_EQ(neighbour.points.Points(), m.points.Points() + 10);
  for (int i = 0; i < 10; ++i) neighbour.points.Points()[i] = TrendPoint(-7.0f);
  // Nine vertices would need 9 + 1 + 1 = 11 points, one more than the block holds. Eight need
  // exactly 10.
  m.countParam = 9;
  TrendDraw d = Draw(m, 1.0f);
  EXPECT_EQ(m.pointCount, 9u);
  EXPECT_EQ(d.stripLength, 9u);
  m.state = TREND_SHOWN;
  d = Draw(m, 0.5f);
  EXPECT_EQ(d.stripLength, 9u);
  ExpectPoint(Points(m)[8], Points(m)[0].x, Points(m)[0].y);
  // The fill value of -7 must be intact after both the partial and the closed drawing.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(neighbour.points.Points()[i], TrendPoint(-7.0f)) << i;
}

// The half size is 50 t while growing and 50 (1 - t) while leaving: 25 at 0.5, then 40 at 0.2,
// which puts the first corner at (60, 40).
TEST_F(TrendKindTest, Kind7SquareGrowsFromItsCentre) {
  TrendRecord m = Marker(7);
  TrendDraw d = Draw(m, 0.5f);
  EXPECT_EQ(m.pointCount, 5u);
  EXPECT_EQ(d.stripLength, 5u);
  ExpectPoint(Points(m)[0], 75, 55);
  ExpectPoint(Points(m)[2], 125, 105);
  m.state = TREND_LEAVING;
  d = Draw(m, 0.2f);
  ExpectPoint(Points(m)[0], 60, 40);
  EXPECT_EQ(AlphaOf(d.argb), 255u);
}

// Four strips of 15 points, so the arcs start at points 0, 15, 30 and 45, with radii of 50, 35, 10
// and 20.
TEST_F(TrendKindTest, Kind8FourNestedArcsGrowThenTheirTurnsAddUp) {
  TrendRecord m = Marker(8);
  m.x = m.y = 0;
  TrendDraw d = Draw(m, 1.0f);
  EXPECT_EQ(m.pointCount, 60u);
  EXPECT_EQ(d.stripCount, 4u);
  EXPECT_EQ(d.stripLength, 15u);
  ExpectPoint(Points(m)[0], 0.040f, -50.0f);  // R from -1.57
  ExpectPoint(Points(m)[15], -35.0f, -0.056f);  // 0.7 R from -3.14
  ExpectPoint(Points(m)[30], -0.024f, 10.0f);   // 0.2 R from -4.71
  ExpectPoint(Points(m)[45], 20.0f, 0.064f);    // 0.4 R from -6.28
  m.state = TREND_SHOWN;
  Draw(m, 0.5f);
  // Each call turns the points left by the one before. Two turns of 1.57 take the first point from
  // the top, y = -50, to the bottom, y = 50.
  Draw(m, 0.5f);  // 1.57 twice
  ExpectPoint(Points(m)[0], 0.040f, 50.0f);
  m.state = TREND_LEAVING;
  // Shrinks by 0.9 in the call, so 50 becomes 45, and 1 - t = 0 leaves no alpha.
  d = Draw(m, 1.0f);  // no turn at the end, but the shrink
  ExpectPoint(Points(m)[0], 0.036f, 45.0f);
  EXPECT_EQ(AlphaOf(d.argb), 0u);
}

TEST_F(TrendKindTest, Kind9TraceStartsAtTheNextBeatAndFollowsItsTurnBits) {
  TrendRecord m = Marker(9, TREND_WAITING, 0.0f, 8.0f);
  m.countParam = 4;  // bit 2: the first stroke goes down
  TrendDraw d = Draw(m, 0.25f);
  EXPECT_EQ(m.state, TREND_APPEARING);
  EXPECT_EQ(m.pointCount, 9u);
  // Setting elapsed to the full duration marks the phase as over at once, so the marker need not
  // sit through 8 more seconds before a beat can move it on.
  EXPECT_EQ(m.elapsed, m.duration);  // waits for the next beat
  EXPECT_EQ(d.stripCount, 0u);
  ExpectPoint(Points(m)[0], 100, 80);
  // The helper has just set elapsed to 4, and the handler puts it back to 8; nothing is drawn
  // until the shown state.
  d = Draw(m, 0.5f);
  EXPECT_EQ(d.stripCount, 0u);
  EXPECT_EQ(m.elapsed, m.duration);
  m.state = TREND_SHOWN;
  // Eight segments over the whole duration, so 1.5 / 8 draws one whole and half of the next: three
  // points.
  d = Draw(m, 1.5f / 8.0f);  // one segment and a half of eight
  EXPECT_EQ(d.stripLength, 3u);
  ExpectPoint(Points(m)[1], 100, 230);  // 150 down
  ExpectPoint(Points(m)[2], 187.5f, 230);  // half of 175 to the right
  d = Draw(m, 1.0f);
  EXPECT_EQ(d.stripLength, 9u);
  const TrendPoint ends[9] = {{100, 80},  {100, 230}, {275, 230}, {275, 155}, {450, 155},
                              {450, 80},  {625, 80},  {625, 5},   {800, 5}};
  for (int i = 0; i < 9; ++i) ExpectPoint(Points(m)[i], ends[i].x, ends[i].y);
  // Leaving over 1 second: 2 of 8 segments gone, the seventh at 0.6.
  m.state = TREND_LEAVING;
  m.duration = 1.0f;
  // 0.3 x 8 = 2.4: the whole 2 leaves six full segments, and the 0.4 left over puts the seventh at
  // 0.6. It runs from y = 80 to 5, so it ends at 80 - 0.6 x 75 = 35.
  d = Draw(m, 0.3f);
  EXPECT_EQ(d.stripLength, 8u);
  ExpectPoint(Points(m)[7], 625, 35);
  EXPECT_EQ(AlphaOf(d.argb), 255u);
}

// The arcs have the radii of kind 8, but each turns by its own step, the outermost fastest. Alpha
// follows t while appearing, so 0.25 x 255 gives 64.
TEST_F(TrendKindTest, Kind10ArcsTurnAtFourSpeeds) {
  TrendRecord m = Marker(10);
  m.x = m.y = 0;
  TrendDraw d = Draw(m, 0.25f);
  EXPECT_EQ(m.state, TREND_APPEARING);
  EXPECT_EQ(m.pointCount, 60u);
  EXPECT_EQ(d.stripCount, 4u);
  EXPECT_EQ(AlphaOf(d.argb), 64u);
  ExpectPoint(Points(m)[0], 2.039f, -49.958f);   // by 0.04
  ExpectPoint(Points(m)[15], -34.983f, -1.106f);  // by 0.03
  ExpectPoint(Points(m)[30], -0.224f, 9.997f);    // by 0.02
  ExpectPoint(Points(m)[45], 19.998f, 0.264f);    // by 0.01
  m.state = TREND_SHOWN;
  d = Draw(m, 0.25f);
  EXPECT_EQ(AlphaOf(d.argb), 255u);
  m.state = TREND_LEAVING;
  const float before = DistanceFrom(Points(m)[0], 0, 0);
  d = Draw(m, 0.5f);
  EXPECT_NEAR(DistanceFrom(Points(m)[0], 0, 0), before * 0.9f, kTolerance);
  EXPECT_EQ(AlphaOf(d.argb), 128u);
}

// "whiteblock" is 10 x 4 here: k = 50 / 10.
TEST_F(TrendKindTest, Kind11BlockOpensAsALineThenToFullHeight) {
  struct Case {
    uint32_t state;
    float t;
    Vec2 scale;
  } cases[] = {{TREND_WAITING, 0.25f, {2.5f, 1.0f}}, {TREND_APPEARING, 0.75f, {5.0f, 3.5f}},
               {TREND_SHOWN, 0.5f, {5.0f, 5.0f}},    {TREND_LEAVING, 0.25f, {5.0f, 3.5f}},
               {TREND_LEAVING, 0.75f, {2.5f, 1.0f}}};
  // Width is scaled during the first half and height during the second; leaving undoes this in
  // reverse order, so leaving at 0.25 matches appearing at 0.75.
  for (const Case& c : cases) {
    TrendRecord m = Marker(11, c.state);
    TrendDraw d = Draw(m, c.t);
    ASSERT_NE(d.sprite, nullptr);
    EXPECT_EQ(d.sprite, textures.Get("whiteblock"));
    EXPECT_EQ(d.stripCount, 0u);
    EXPECT_NEAR(d.transform(0, 0), c.scale.x, kTolerance) << c.t;
    EXPECT_NEAR(d.transform(1, 1), c.scale.y, kTolerance) << c.t;
    EXPECT_EQ(d.transform(3, 0), 100.0f);
    EXPECT_EQ(d.transform(3, 1), 80.0f);
    // Half of 10 x 4, so the block grows about the marker's position.
    EXPECT_EQ(d.centre, platform::math::Vec3(5, 2, 0));
    EXPECT_EQ(d.argb, 0xFFFF0000u);
  }
}

// The handlers are called straight from the table here. AddTrend itself stops on kinds 15 and 16,
// so those two can't reach them through the overlay.
TEST_F(TrendKindTest, Kinds12To16WithoutOutlineOnlyStart) {
  for (uint32_t kind : {12u, 15u, 16u}) {
    TrendRecord m = Marker(kind);
    TrendDraw d = Draw(m, 0.5f);
    EXPECT_EQ(m.state, TREND_APPEARING) << kind;
    EXPECT_EQ(d.stripCount, 0u) << kind;
    EXPECT_EQ(d.sprite, nullptr) << kind;
    m.state = TREND_SHOWN;
    d = Draw(m, 0.5f);
    EXPECT_EQ(d.stripCount, 0u) << kind;
  }
}

// The arrow texture points down; the marker only scales and moves it, so it
// keeps pointing down.
TEST_F(TrendKindTest, Kind13ArrowGrowsInASecondAndBobs) {
  TrendRecord m = Marker(13, TREND_WAITING, 0.0f, 1000.0f);
  m.size = 2.0f;
  TrendDraw d = Draw(m, 0.0f);
  // The starting call cuts the long duration to one second, so the next Draw at 0.5 means half a
  // second, and the scale is 2 x 0.5 = 1.
  EXPECT_EQ(m.duration, 1.0f);
  EXPECT_EQ(m.state, TREND_APPEARING);
  d = Draw(m, 0.5f);
  EXPECT_EQ(d.sprite, textures.Get("whitearrow"));
  EXPECT_EQ(d.centre, platform::math::Vec3(16, 16, 0));
  EXPECT_NEAR(d.transform(0, 0), 1.0f, kTolerance);
  EXPECT_NEAR(d.transform(1, 1), 1.0f, kTolerance);
  // Zero off the diagonal means no rotation, which keeps the arrow pointing the way its texture
  // does.
  EXPECT_EQ(d.transform(0, 1), 0.0f);
  EXPECT_EQ(d.transform(1, 0), 0.0f);
  m.state = TREND_SHOWN;
  m.duration = 1000.0f;
  // The sine is 1 at this moment, which moves the arrow by its full 20 pixels, from 80 to 100.
  d = Draw(m, 3.14159265f / 8.0f / 1000.0f);  // 4 elapsed = pi / 2
  EXPECT_NEAR(d.transform(0, 0), 2.0f, kTolerance);
  EXPECT_NEAR(d.transform(3, 1), 100.0f, kTolerance);
  EXPECT_EQ(d.transform(3, 0), 100.0f);
  m.state = TREND_LEAVING;
  m.duration = 1.0f;
  d = Draw(m, 0.75f);
  EXPECT_NEAR(d.transform(1, 1), 0.5f, kTolerance);
  EXPECT_EQ(d.argb, 0xFFFF0000u);
}

// The call that starts the marker draws it opaque even at t = 0.5, where an appearing one has 128.
// Its centre is zero and its scale 1, so the position is the quad's corner and the texture keeps
// its own size.
TEST_F(TrendKindTest, Kind14TexturedQuadFadesInAndOut) {
  struct Case {
    uint32_t state;
    float t;
    uint32_t alpha;
  } cases[] = {{TREND_WAITING, 0.5f, 255}, {TREND_APPEARING, 0.5f, 128}, {TREND_SHOWN, 0.1f, 255},
               {TREND_LEAVING, 0.25f, 191}};
  for (const Case& c : cases) {
    TrendRecord m = Marker(14, c.state);
    m.texture = "crate";
    TrendDraw d = Draw(m, c.t);
    ASSERT_EQ(d.sprite, textures.Get("crate"));
    EXPECT_EQ(AlphaOf(d.argb), c.alpha) << c.state;
    EXPECT_EQ(d.centre, platform::math::Vec3(0.0f));
    EXPECT_EQ(d.transform(0, 0), 1.0f);
    EXPECT_EQ(d.transform(3, 0), 100.0f);
    EXPECT_EQ(d.transform(3, 1), 80.0f);
  }
}

// A texture that can't be found leaves the sprite null, but the marker still starts, so its phases
// go on as usual.
TEST_F(TrendKindTest, ASpriteKindWithoutItsTextureDrawsNothing) {
  TrendRecord quad = Marker(14);
  quad.texture = "nothing";
  EXPECT_EQ(Draw(quad, 0.5f).sprite, nullptr);
  EXPECT_EQ(quad.state, TREND_APPEARING);
  textures.Unregister("whitearrow");
  TrendRecord arrow = Marker(13);
  EXPECT_EQ(Draw(arrow, 0.5f).sprite, nullptr);
}

TEST_F(TrendKindTest, PoolsOfTheKinds) {
  // Points in a block by kind, with 0 for a kind without a pool. A block must hold the most its
  // handler writes: kind 9 needs 9 of its 10, and kind 6 at its limit uses all 10.
  const uint32_t blockPoints[kTrendKindCount] = {10, 60, 60, 2, 2, 60, 10, 10, 60, 10, 60, 0, 60, 0, 0, 0, 0};
  for (uint32_t kind = 0; kind < kTrendKindCount; ++kind) {
    GFXMemoryManager* pool = PoolForKind(pools, kind);
    EXPECT_EQ(pool ? pool->BlockSize() : 0u, blockPoints[kind]) << kind;
    EXPECT_EQ(IsSpriteKind(kind), kind == 11 || kind == 13 || kind == 14) << kind;
  }
}

// Handlers take the states from waiting to leaving; a removed marker has to be out of the lists
// before the next draw.
TEST_F(TrendKindTest, AStateAboveLeavingStops) {
  TrendRecord m = Marker(0, TREND_REMOVED);
  EXPECT_DEATH(Draw(m, 0.5f), "Expression: false");
}

}  // namespace
