/*
 * Checks matrices, vectors, planes and colours against values small enough to work out by hand.
 * Points are row vectors multiplied from the left, so the translation sits in the last row and the
 * left factor of a product acts first; nearly every expected value here depends on that. Results
 * touched by trigonometry or division go through ExpectNear, expected value first, while
 * whole-number results are mostly compared exactly. The tests share no state and can run in any
 * order.
 */
#include "platform/math/Color.h"
#include "platform/math/Matrix.h"
#include "platform/math/Plane.h"
#include "platform/math/Vector.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace platform::math;

// Serves both as a quarter turn and as the 90 degree field of view, whose half angle has tangent
// 1.
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;
using mathexpect::ExpectNear;
using mathexpect::kEps;

TEST(MatrixTest, StorageIsRowMajorWithTranslationInLastRow) {
  Mat4 t = MatrixTranslation(5, 6, 7);
  EXPECT_EQ(t(3, 0), 5);
  EXPECT_EQ(t(3, 2), 7);
  EXPECT_EQ(t.Data()[12], 5);
  EXPECT_EQ(t.Data()[14], 7);
  // A column gathers the factors for one output coordinate. Here x' = 1*x + 0*y + 0*z + 5*w, so
  // the shift comes last.
  EXPECT_EQ(t.Column(0), Vec4(1, 0, 0, 5));
}

// The origin tells the two orders apart: shifted first it becomes (1, 2, 3) and is then doubled,
// while scaled first it stays at zero and only the shift remains.
TEST(MatrixTest, ProductAppliesLeftOperandFirst) {
  Mat4 t = MatrixTranslation(1, 2, 3);
  Mat4 s = MatrixScaling(2, 2, 2);
  ExpectNear({2, 4, 6}, Vec3TransformCoord({0, 0, 0}, t * s));
  ExpectNear({1, 2, 3}, Vec3TransformCoord({0, 0, 0}, s * t));
  ExpectNear({1, 2, 3}, Vec3TransformCoord({0, 0, 0}, MatrixMultiply(s, t)));
}

// The name goes to SCOPED_TRACE, so a failing row of the table identifies itself.
struct RotationCase {
  const char* name;
  Mat4 rotation;
  Vec3 input;
  Vec3 expected;
};

TEST(MatrixTest, RotationsTurnAxesAsInALeftHandedSystem) {
  const RotationCase cases[] = {
      {"x", MatrixRotationX(kHalfPi), {0, 1, 0}, {0, 0, 1}},
      {"y", MatrixRotationY(kHalfPi), {1, 0, 0}, {0, 0, -1}},
      {"z", MatrixRotationZ(kHalfPi), {1, 0, 0}, {0, 1, 0}},
      {"axis z, not unit", MatrixRotationAxis({0, 0, 2}, kHalfPi), {1, 0, 0}, {0, 1, 0}},
      {"axis y", MatrixRotationAxis({0, 1, 0}, kHalfPi), {1, 0, 0}, {0, 0, -1}},
      {"zero axis is identity", MatrixRotationAxis({0, 0, 0}, kHalfPi), {1, 2, 3}, {1, 2, 3}},
      // Roll turns x onto y first; the yaw about y then leaves it there.
      {"roll before yaw", MatrixRotationYawPitchRoll(kHalfPi, 0, kHalfPi), {1, 0, 0}, {0, 1, 0}},
      {"yaw alone", MatrixRotationYawPitchRoll(kHalfPi, 0, 0), {1, 0, 0}, {0, 0, -1}},
      {"pitch alone", MatrixRotationYawPitchRoll(0, kHalfPi, 0), {0, 1, 0}, {0, 0, 1}},
  };
  for (const RotationCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Expected directions are exact zeros and ones, but the sine and cosine of a float quarter
    // turn are not, hence the tolerance.
    ExpectNear(c.expected, Vec3TransformNormal(c.input, c.rotation));
  }
}

TEST(MatrixTest, AxisRotationMatchesTheAxisRotations) {
  ExpectNear(MatrixRotationX(0.3f), MatrixRotationAxis({1, 0, 0}, 0.3f));
  ExpectNear(MatrixRotationY(0.3f), MatrixRotationAxis({0, 1, 0}, 0.3f));
  ExpectNear(MatrixRotationZ(0.3f), MatrixRotationAxis({0, 0, 1}, 0.3f));
}

TEST(MatrixTest, LookAtPutsTheTargetOnThePositiveZAxis) {
  Mat4 view = MatrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0});
  ExpectNear({0, 0, 5}, Vec3TransformCoord({0, 0, 0}, view));
  // The eye looks straight down +z, so x and y pass through unchanged and only the depth gains the
  // 5 units to the eye.
  ExpectNear({1, 2, 5}, Vec3TransformCoord({1, 2, 0}, view));

  Mat4 fromSide = MatrixLookAtLH({5, 0, 0}, {0, 0, 0}, {0, 1, 0});
  ExpectNear({0, 0, 5}, Vec3TransformCoord({0, 0, 0}, fromSide));
  // Seen from +x looking towards -x, the right-hand direction is up x forward = (0, 1, 0) x (-1,
  // 0, 0) = (0, 0, 1). World +z therefore comes out as view +x.
  ExpectNear({1, 0, 5}, Vec3TransformCoord({0, 0, 1}, fromSide));
}

// With eye and target equal the viewing direction has zero length, and normalising it by plain
// division would spread NaN through the matrix. The test fixes only that no element is NaN, not
// which matrix results.
TEST(MatrixTest, LookAtWithEyeOnTargetHasNoNaN) {
  Mat4 view = MatrixLookAtLH({1, 1, 1}, {1, 1, 1}, {0, 1, 0});
  for (int i = 0; i < 16; ++i) EXPECT_FALSE(std::isnan(view.Data()[i]));
}

struct ProjectionCase {
  const char* name;
  Mat4 projection;
  Vec3 input;
  Vec3 expected;  // after the divide by w
};

TEST(MatrixTest, ProjectionsMapTheViewVolumeToClipSpace) {
  // At 90 degrees the half width equals the distance, so the near plane at z = 1 spans -1 to 1
  // both ways.
  const Mat4 fov90 = MatrixPerspectiveFovLH(kHalfPi, 1.0f, 1.0f, 100.0f);
  // An aspect of 2 doubles the visible width and leaves the height alone, so x = 1 lands at 0.5
  // while y = 1 stays at the edge.
  const Mat4 wide = MatrixPerspectiveFovLH(kHalfPi, 2.0f, 1.0f, 100.0f);
  // Both orthographic forms map the edges of their box to -1 and 1: width 4 and height 2 put the
  // corner at (2, 1). The off-centre calls pass bottom = 480 and top = 0, which turns y over so
  // that pixel (0, 0) becomes the upper left corner (-1, 1).
  const ProjectionCase cases[] = {
      {"near plane to depth 0", fov90, {0, 0, 1}, {0, 0, 0}},
      {"far plane to depth 1", fov90, {0, 0, 100}, {0, 0, 1}},
      {"corner of the near plane", fov90, {1, 1, 1}, {1, 1, 0}},
      {"aspect narrows x", wide, {1, 1, 1}, {0.5f, 1, 0}},
      {"from width and height", MatrixPerspectiveLH(2, 2, 1, 100), {1, -1, 1}, {1, -1, 0}},
      {"ortho far corner", MatrixOrthoLH(4, 2, 0, 10), {2, 1, 10}, {1, 1, 1}},
      {"ortho near", MatrixOrthoLH(4, 2, 2, 10), {0, 0, 2}, {0, 0, 0}},
      {"screen ortho top-left", MatrixOrthoOffCenterLH(0, 640, 480, 0, 0, 1), {0, 0, 0}, {-1, 1, 0}},
      {"screen ortho bottom-right", MatrixOrthoOffCenterLH(0, 640, 480, 0, 0, 1), {640, 480, 1}, {1, -1, 1}},
  };
  for (const ProjectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(c.expected, Vec3TransformCoord(c.input, c.projection));
  }
}

TEST(MatrixTest, InverseTransposeAndDeterminant) {
  // Rotation and translation both have determinant 1, so the product's determinant is that of the
  // scaling alone: 2 * 3 * 4 = 24.
  Mat4 m = MatrixRotationYawPitchRoll(0.3f, -0.7f, 1.1f) * MatrixScaling(2, 3, 4) * MatrixTranslation(5, -6, 7);
  float det = 0;
  std::optional<Mat4> inverse = MatrixInverse(m, &det);
  ASSERT_TRUE(inverse);
  EXPECT_NEAR(24.0f, det, 1e-3f);
  // Errors of three products and an inversion add up here, so the tolerance is wider than the
  // default.
  ExpectNear(Mat4::Identity(), m * *inverse, 1e-4f);
  ExpectNear(MatrixTranslation(-1, -2, -3), *MatrixInverse(MatrixTranslation(1, 2, 3)));

  // A zero scale flattens y and can't be undone. The determinant is still written when no inverse
  // is returned, so callers can read it either way.
  EXPECT_FALSE(MatrixInverse(MatrixScaling(1, 0, 1), &det));
  EXPECT_EQ(0.0f, det);

  Mat4 t = MatrixTranspose(MatrixTranslation(1, 2, 3));
  EXPECT_EQ(t(0, 3), 1);
  EXPECT_EQ(t(2, 3), 3);
  EXPECT_EQ(t(3, 0), 0);
}

TEST(VectorTest, NormaliseGivesUnitLengthAndZeroForZero) {
  ExpectNear({0.6f, 0.8f, 0}, Vec3Normalize({3, 4, 0}));
  // Exact comparison also catches NaN, the result of dividing zero by a zero length, because NaN
  // equals nothing.
  EXPECT_EQ(Vec3(0, 0, 0), Vec3Normalize({0, 0, 0}));
  EXPECT_EQ(Vec2(0, 0), Vec2Normalize({0, 0}));
  EXPECT_EQ(Vec4(0, 0, 0, 0), Vec4Normalize({0, 0, 0, 0}));
  EXPECT_FLOAT_EQ(5.0f, Vec3Length({3, 4, 0}));
  EXPECT_FLOAT_EQ(25.0f, Vec3LengthSq({3, 4, 0}));
}

TEST(VectorTest, DotCrossLerpMinMax) {
  EXPECT_FLOAT_EQ(32.0f, Vec3Dot({1, 2, 3}, {4, 5, 6}));
  EXPECT_EQ(Vec3(0, 0, 1), Vec3Cross({1, 0, 0}, {0, 1, 0}));
  EXPECT_EQ(Vec3(2, 3, 4), Vec3Lerp({0, 1, 2}, {4, 5, 6}, 0.5f));
  // Minimum and maximum work on each component: (1, 2, 1) is neither of the two inputs.
  EXPECT_EQ(Vec3(1, 2, 1), Vec3Minimize({1, 5, 1}, {3, 2, 4}));
  EXPECT_EQ(Vec3(3, 5, 4), Vec3Maximize({1, 5, 1}, {3, 2, 4}));
}

TEST(VectorTest, TransformCoordDividesByWAndNormalIgnoresTranslation) {
  Mat4 m = MatrixScaling(2, 2, 2) * MatrixTranslation(1, 1, 1);
  ExpectNear({3, 5, 7}, Vec3TransformCoord({1, 2, 3}, m));
  ExpectNear({2, 4, 6}, Vec3TransformNormal({1, 2, 3}, m));
  // Vec3Transform takes the point with w = 1 and hands back all four components without dividing.
  EXPECT_EQ(Vec4(3, 5, 7, 1), Vec3Transform({1, 2, 3}, m));

  // w = 2 everywhere: the coordinates are halved.
  Mat4 halving = Mat4::Identity();
  // A point enters with w = 1, so this element alone becomes the resulting w.
  halving(3, 3) = 2;
  ExpectNear({0.5f, 1, 1.5f}, Vec3TransformCoord({1, 2, 3}, halving));
  // w = 0: left undivided instead of infinite.
  Mat4 atInfinity = Mat4::Identity();
  atInfinity(3, 3) = 0;
  ExpectNear({1, 2, 3}, Vec3TransformCoord({1, 2, 3}, atInfinity));
}

TEST(VectorTest, CatmullRomPassesThroughTheInnerPoints) {
  Vec3 p0{0, 0, 0}, p1{1, 0, 0}, p2{2, 0, 0}, p3{3, 0, 0};
  ExpectNear(p1, Vec3CatmullRom(p0, p1, p2, p3, 0));
  ExpectNear(p2, Vec3CatmullRom(p0, p1, p2, p3, 1));
  // Evenly spaced points on a line give even motion, so half the parameter is half the way from p1
  // to p2.
  ExpectNear({1.5f, 0, 0}, Vec3CatmullRom(p0, p1, p2, p3, 0.5f));
  // A bend: at s = 0.5 with p0 = p1 = (0,0,0), p2 = p3 = (0,1,0): 0.5 * (1*0.5 + 3*0.25 - 2*0.125) = 0.5.
  ExpectNear({0, 0.5f, 0}, Vec3CatmullRom({0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}, 0.5f));
  // Uneven neighbours: p0 = (0,0,0), p1 = (1,0,0), p2 = (1,1,0), p3 = (0,1,0), s = 0.5:
  // x = 0.5 * (2 + 0.5 + (0 - 5 + 4 - 0) * 0.25 + (0 + 3 - 3 + 0) * 0.125) = 1.125.
  ExpectNear({1.125f, 0.5f, 0}, Vec3CatmullRom({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, 0.5f));
}

TEST(VectorTest, ProjectMapsClipSpaceToViewportPixels) {
  const Mat4 identity;
  const Viewport vp{0, 0, 640, 480, 0, 1};
  // With identity matrices the input is already in clip space and only the viewport step is
  // tested. Clip y points up and pixel y down, so y = 1 becomes row 0 and y = -1 row 480.
  ExpectNear({320, 240, 0}, Vec3Project({0, 0, 0}, vp, identity, identity, identity));
  ExpectNear({640, 0, 0.5f}, Vec3Project({1, 1, 0.5f}, vp, identity, identity, identity));
  ExpectNear({0, 480, 1}, Vec3Project({-1, -1, 1}, vp, identity, identity, identity));

  // Centre of the shifted viewport: x = 10 + 100 / 2 = 60, y = 20 + 50 / 2 = 45, and depth 0.5
  // falls halfway between 0.5 and 1, at 0.75.
  const Viewport offset{10, 20, 100, 50, 0.5f, 1.0f};
  ExpectNear({60, 45, 0.75f}, Vec3Project({0, 0, 0.5f}, offset, identity, identity, identity));
}

TEST(VectorTest, UnprojectUndoesProject) {
  const Mat4 projection = MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 4, 4.0f / 3.0f, 1.0f, 3000.0f);
  const Mat4 view = MatrixLookAtLH({-40, 18, -30}, {0, 18, 10}, {0, 1, 0});
  const Mat4 world = MatrixTranslation(1, 2, 3);
  const Viewport vp{0, 0, 640, 480, 0, 1};
  const Vec3 points[] = {{0, 0, 0}, {5, -3, 20}, {-10, 30, 40}, {100, 0, 500}};
  for (const Vec3& p : points) {
    Vec3 screen = Vec3Project(p, vp, projection, view, world);
    // Perspective depth crowds towards 1 with distance. The farthest point lies about 477 units
    // ahead, where a float step of 6e-8 in depth is worth about 477 * 477 * 6e-8 = 0.014 units, so
    // a tight tolerance would fail.
    ExpectNear(p, Vec3Unproject(screen, vp, projection, view, world), 2e-2f);
  }
}

TEST(VectorTest, UnprojectWithoutInverseOrViewportGivesZero) {
  const Mat4 identity;
  // A matrix scaled to nothing has no inverse; the next call has a viewport of zero width and
  // height, by which the pixel position can't be divided.
  EXPECT_EQ(Vec3(0), Vec3Unproject({1, 1, 0}, {0, 0, 640, 480, 0, 1}, MatrixScaling(0, 0, 0), identity, identity));
  EXPECT_EQ(Vec3(0), Vec3Unproject({1, 1, 0}, {0, 0, 0, 0, 0, 1}, identity, identity, identity));
}

TEST(PlaneTest, FromPointsNormaliseAndDot) {
  // The order of the points sets the side: (0, 0, 1) x (1, 0, 0) = (0, 1, 0), so the normal points
  // up. Swapping the last two would turn it down.
  Plane ground = PlaneFromPoints({0, 2, 0}, {0, 2, 1}, {1, 2, 0});
  EXPECT_EQ((Plane{0, 1, 0, -2}), ground);
  // The point form adds d, 7 - 2 = 5, the height above the plane; the normal form leaves it out
  // and gives 7.
  EXPECT_FLOAT_EQ(5.0f, PlaneDotCoord(ground, {5, 7, 5}));
  EXPECT_FLOAT_EQ(7.0f, PlaneDotNormal(ground, {5, 7, 5}));
  // The distance term is divided by the normal's length as well, 4 / 2 = 2, or the plane would
  // move.
  EXPECT_EQ((Plane{0, 1, 0, 2}), PlaneNormalize({0, 2, 0, 4}));
  EXPECT_EQ(Plane{}, PlaneNormalize({0, 0, 0, 4}));
  EXPECT_EQ((Plane{0, 0, 1, -3}), PlaneFromPointNormal({1, 1, 3}, {0, 0, 1}));
}

TEST(ColorTest, ChannelsPackAsArgbWithRoundingAndClamping) {
  struct Case {
    float value;
    uint8_t byte;
  };
  // 0.5 * 255 = 127.5 rounds up to 128, and 0.2 * 255 is 51. NaN needs a fixed answer because
  // converting it to an integer is undefined.
  const Case cases[] = {{1.2f, 255}, {1.0f, 255}, {-0.1f, 0}, {0.0f, 0}, {0.5f, 128}, {0.2f, 51}, {NAN, 0}};
  for (const Case& c : cases) EXPECT_EQ(c.byte, ColorChannelToByte(c.value)) << c.value;
  EXPECT_EQ(0xFFFF8000u, ColorToArgb({1.0f, 0.5f, 0.0f, 1.0f}));
  EXPECT_EQ(0x00000000u, ColorToArgb({0, 0, 0, 0}));
  // From the top byte down: alpha 0x80 = 128, red 0xFF, green 0, blue 0x40 = 64. The vector keeps
  // them in the order r, g, b, a.
  Vec4 back = ColorFromArgb(0x80FF0040u);
  EXPECT_FLOAT_EQ(1.0f, back.r);
  EXPECT_FLOAT_EQ(0.0f, back.g);
  EXPECT_NEAR(64.0f / 255.0f, back.b, 1e-6f);
  EXPECT_NEAR(128.0f / 255.0f, back.a, 1e-6f);
}

}  // namespace
