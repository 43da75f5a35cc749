/*
 * Checks the matrix, colour, projection and ray helpers against values worked out by hand, with a
 * small tolerance where rounding matters. Vectors are rows multiplied from the left, so a matrix
 * keeps its translation in the fourth row. Larger tests run tables of named cases and put the name
 * in the failure trace. The camera tests share a fixture that builds the view-projection first and
 * then extracts the frustum planes, and they measure culling and screen projection from that one
 * starting pose.
 */
#include "graphics/GraphicsMath.h"

#include "graphics/Camera.h"
#include "platform/math/Matrix.h"
#include "platform/math/Plane.h"
#include "platform/math/Vector.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using platform::math::Mat4;
using platform::math::Vec2;
using platform::math::Vec3;
using platform::math::Vec4;
using mathexpect::ExpectNear;

constexpr float kPi = std::numbers::pi_v<float>;

// Zero, negative zero and NaN fall on the negative side, which is what a bare x > 0 comparison
// gives, since comparing with NaN is false. The 1e-30 case rules out a tolerance around zero.
TEST(GraphicsMathTest, FloatSignCountsOnlyPositiveAsPositive) {
  const std::pair<float, float> cases[] = {
      {2.0f, 1.0f}, {1e-30f, 1.0f}, {0.0f, -1.0f}, {-0.0f, -1.0f}, {-3.0f, -1.0f},
      {std::numeric_limits<float>::quiet_NaN(), -1.0f},
  };
  for (auto [x, sign] : cases) EXPECT_EQ(sign, FloatSign(x)) << x;
}

TEST(GraphicsMathTest, ComposeTransformScalesTheRotationRowsAndPlacesThePosition) {
  ExpectNear(Mat4(2, 0, 0, 0,
                  0, 3, 0, 0,
                  0, 0, 4, 0,
                  5, 6, 7, 1),
             ComposeTransform(Mat4::Identity(), {2, 3, 4}, {5, 6, 7}));
  // Each row of the rotation takes its own scale; a stray fourth column is dropped.
  Mat4 rotation = platform::math::MatrixRotationY(kPi / 2);
  // The 9 sits where an affine matrix has 0, so the later check of m(0, 3) would notice if the
  // column were copied through.
  rotation(0, 3) = 9;
  Mat4 m = ComposeTransform(rotation, {2, 1, 1}, {0, 0, 0});
  // A quarter turn about y sends +x to -z, and row 0 has scale 2, giving (0, 0, -2). Scaling
  // columns instead would give (0, 0, -1) here and (2, 0, 0) for +z on the next line, so the pair
  // tells the two orders apart.
  ExpectNear({0, 0, -2}, platform::math::Vec3TransformNormal({1, 0, 0}, m));
  ExpectNear({1, 0, 0}, platform::math::Vec3TransformNormal({0, 0, 1}, m));
  EXPECT_EQ(0.0f, m(0, 3));
  ExpectNear(MakeScaleMatrix(2, 3, 4), ComposeTransform(Mat4::Identity(), {2, 3, 4}, {0, 0, 0}));
}

TEST(GraphicsMathTest, RotationFromDirection) {
  struct Case {
    const char* name;
    Vec3 direction;
    Mat4 expected;
  };
  const float h = std::sqrt(0.5f);
  // The direction lands in the first column, u in the second and r in the third. For (1, 1, 0) the
  // unit direction is (h, h, 0); crossed with up (0, 1, 0) it gives r = (0, 0, h), and r crossed
  // with the direction gives u = (-0.5, 0.5, 0). Neither is stretched back to length 1, so a
  // tilted direction yields shortened axes.
  const Case cases[] = {
      {"+x is the identity", {1, 0, 0}, Mat4::Identity()},
      {"+z", {0, 0, 1}, Mat4(0, 0, -1, 0,  0, 1, 0, 0,  1, 0, 0, 0,  0, 0, 0, 1)},
      {"length does not matter", {0, 0, 7}, Mat4(0, 0, -1, 0,  0, 1, 0, 0,  1, 0, 0, 0,  0, 0, 0, 1)},
      {"+y takes x as up", {0, 1, 0}, Mat4(0, 1, 0, 0,  1, 0, 0, 0,  0, 0, -1, 0,  0, 0, 0, 1)},
      {"-y takes x as up too", {0, -1, 0}, Mat4(0, 1, 0, 0,  -1, 0, 0, 0,  0, 0, 1, 0,  0, 0, 0, 1)},
      {"any length along -y", {0, -0.2f, 0}, Mat4(0, 1, 0, 0,  -1, 0, 0, 0,  0, 0, 1, 0,  0, 0, 0, 1)},
      // 45 degrees from up: r and u are shorter by sin 45.
      {"tilted", {1, 1, 0}, Mat4(h, -0.5f, 0, 0,  h, 0.5f, 0, 0,  0, 0, h, 0,  0, 0, 0, 1)},
      {"zero is the identity", {0, 0, 0}, Mat4::Identity()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(c.expected, RotationFromDirection(c.direction));
  }
}

TEST(GraphicsMathTest, RotationFromDirectionAlongUpIsARotation) {
  for (Vec3 direction : {Vec3(0, 1, 0), Vec3(0, -1, 0), Vec3(0, -5, 0)}) {
    Mat4 m = RotationFromDirection(direction);
    // The product with the transpose shows the axes are unit and perpendicular, but a mirror image
    // would pass that too. The determinant of +1 below excludes it.
    ExpectNear(Mat4::Identity(), m * platform::math::MatrixTranspose(m));
    EXPECT_NEAR(1.0f, platform::math::MatrixDeterminant(m), 1e-5f);
  }
}

TEST(GraphicsMathTest, Make2DTransformScalesThenMoves) {
  Mat4 m = Make2DTransform(0, true, {2, 3}, {100, 50});
  // The third row is zero, so z is flattened. The point (1, 1, 0) becomes (1*2 + 100, 1*3 + 50, 0)
  // = (102, 53, 0); moving before scaling would give (202, 153, 0).
  ExpectNear(Mat4(2, 0, 0, 0,  0, 3, 0, 0,  0, 0, 0, 0,  100, 50, 0, 1), m);
  ExpectNear({102, 53, 0}, platform::math::Vec3TransformCoord({1, 1, 0}, m));
  // The sense flag turns the angle the other way.
  ExpectNear(Make2DTransform(-0.4f, true, {1, 1}, {0, 0}), Make2DTransform(0.4f, false, {1, 1}, {0, 0}));
  ExpectNear({0, 1, 0}, platform::math::Vec3TransformCoord({1, 0, 0}, Make2DTransform(kPi / 2, true, {1, 1}, {0, 0})));
}

TEST(GraphicsMathTest, ColorFromHue) {
  struct Case {
    const char* name;
    float hue, saturation, intensity;
    Vec4 expected;
  };
  // Hue is in radians. At saturation 0.3 red and green lie 0.31945 below and above the intensity
  // of 0.5, so the mean of the channels stays 0.5. At 0.5 they pass the ends of the range and are
  // cut to 0 and 1. Adding kPi to the hue swaps which of the two is low.
  const Case cases[] = {
      {"saturation 0 is grey", 0.0f, 0.0f, 0.2f, {0.2f, 0.2f, 0.2f, 1}},
      {"grey whatever the hue", 4.0f, 0.0f, 0.8f, {0.8f, 0.8f, 0.8f, 1}},
      {"black", 1.0f, 0.5f, 0.0f, {0, 0, 0, 1}},
      {"within range, no clip", 0.0f, 0.3f, 0.5f, {0.18055f, 0.81945f, 0.5f, 1}},
      {"red below 0 is clipped", 0.0f, 0.5f, 0.5f, {0, 1, 0.5f, 1}},
      {"green below 0 is clipped", kPi, 0.5f, 0.5f, {1, 0, 0.5f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(c.expected, ColorFromHue(c.hue, c.saturation, c.intensity), 1e-3f);
  }
}

TEST(GraphicsMathTest, ColorFromHueOutsideTheIntensityRangeGivesNumbers) {
  // Both values lie outside 0 to 1. The test asks just for finite channels, not for particular
  // colours.
  for (float intensity : {1.5f, -0.5f}) {
    Vec4 colour = ColorFromHue(0.0f, 0.0f, intensity);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(colour[i])) << intensity << " channel " << i;
  }
}

// The game camera at its start (origin, looking along +z), its frustum built.
class FrustumTest : public ::testing::Test {
 protected:
  // A new fixture is constructed for each test, so a roll set in one test does not carry over to
  // another.
  FrustumTest() {
    camera.BuildViewProjection();
    camera.ExtractFrustum();
  }
  Camera camera;
};

TEST_F(FrustumTest, PlanesAreUnitAndPointOut) {
  for (const platform::math::Plane& plane : camera.GetFrustumPlanes()) {
    EXPECT_NEAR(1.0f, platform::math::Vec3Length(plane.Normal()), 1e-5f);
    // With outward normals a negative distance means inside. The point lies straight ahead on the
    // view axis.
    EXPECT_LT(platform::math::PlaneDotCoord(plane, {0, 0, 100}), 0.0f);  // a point in view is inside all six
  }
}

TEST_F(FrustumTest, ASphereIsCulledOnceItsCentreIsTwoRadiiOutASidePlane) {
  // The left side plane at depth 100 and its outward normal.
  float halfWidth = std::atan(std::tan(Camera::kFieldOfView / 2) * Camera::kAspect);
  // The point is on the plane because its dot product with the normal is 100 sin - 100 sin = 0.
  // The normal has length 1, so the multiplier used below is a true distance.
  Vec3 onLeftPlane{-100 * std::tan(halfWidth), 0, 100};
  Vec3 outward{-std::cos(halfWidth), 0, -std::sin(halfWidth)};
  struct Case {
    float radiiOutside;
    bool culled;
  };
  // At 1.5 radii the sphere is wholly outside yet is kept, because the cull limit is two radii.
  // Trying two radii shows that the margin grows with the sphere: for radius 4 the limit is 8
  // units, so 6 units out is kept and 10 is culled.
  const Case cases[] = {{-1.0f, false}, {0.5f, false}, {1.5f, false}, {2.5f, true}};
  for (float radius : {1.0f, 4.0f}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "radius " << radius << ", " << c.radiiOutside << " radii out");
      EXPECT_EQ(c.culled, camera.IsSphereCulled(onLeftPlane + outward * (c.radiiOutside * radius), radius));
    }
  }
}

TEST_F(FrustumTest, ProjectThenUnprojectReturnsThePoint) {
  platform::math::Viewport viewport{0, 0, 640, 480, 0.0f, 1.0f};
  // The eye is at the origin looking along +z, so a point on the axis lands in the middle of 640
  // by 480. The viewport's depth range of 0 to 1 leaves the projected z unchanged.
  ExpectNear({320, 240, platform::math::Vec3TransformCoord({0, 0, 50}, camera.GetProjection()).z},
             ProjectToScreen(camera, viewport, {0, 0, 50}));
  Vec3 screen = ProjectToScreen(camera, viewport, {10, 5, 50});
  EXPECT_GT(screen.x, 320);
  EXPECT_LT(screen.y, 240);  // up in the world is up the screen

  struct Case {
    const char* name;
    float roll;
    Vec3 point;
    float tolerance;  // depth resolution falls with distance
  };
  const Case cases[] = {{"plain", 0.0f, {3, -2, 50}, 1e-3f},
                        {"far off centre", 0.0f, {-40, 25, 300}, 5e-2f},
                        {"rolled", 0.4f, {3, -2, 50}, 1e-3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The roll is set before both conversions so that they work from the same camera pose.
    camera.SetRoll(c.roll);
    ExpectNear(c.point, Unproject(camera, viewport, ProjectToScreen(camera, viewport, c.point)), c.tolerance);
  }
}

// The ray from the eye through a point, met with a horizontal plane: the
// eye at the eye's own height, and for a ray parallel to the plane.
TEST(GraphicsMathTest, RayAtHeight) {
  const Vec3 eye(0.0f, 10.0f, -10.0f);
  struct Case {
    Vec3 through;
    float height;
    Vec3 expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The point is eye + t * (through - eye), with t = (height - eye.y) / (through.y - eye.y). For
  // the first row t = (0 - 10) / (9 - 10) = 10, which brings z from -10 to 0. A level ray divides
  // by zero, and a NaN height gives a NaN t; both fall back to the eye.
  const Case cases[] = {
      {{0.0f, 9.0f, -9.0f}, 0.0f, {0.0f, 0.0f, 0.0f}},
      {{1.0f, 9.0f, -10.0f}, 5.0f, {5.0f, 5.0f, -10.0f}},
      {{1.0f, 9.0f, -10.0f}, 10.0f, eye},        // t = 0
      {{3.0f, 10.0f, 4.0f}, 0.0f, eye},          // parallel
      {{3.0f, 10.0f, 4.0f}, 10.0f, eye},         // parallel, in the plane
      {{0.0f, 9.0f, -9.0f}, nan, eye},           // no finite t
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    ExpectNear(c.expected, RayAtHeight(eye, c.through, c.height));
  }
}

}  // namespace
