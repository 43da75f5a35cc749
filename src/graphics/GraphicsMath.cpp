/*
 * Stateless helpers that build row-vector matrices, turn a hue into a colour, test spheres against
 * a view volume and carry points between world and screen. ColorFromHue works in 0..255 through
 * HueChannels, pulls stray channels back with ClipOnce and scales down at the end. IsSphereOutside
 * relies on the unit normals that ExtractFrustumPlanes gives its planes.
 */
#include "graphics/GraphicsMath.h"

#include "graphics/Camera.h"
#include "platform/math/Matrix.h"
#include "platform/math/Plane.h"
#include "platform/math/Vector.h"

#include <cmath>

using platform::math::Mat4;
using platform::math::Plane;
using platform::math::Vec2;
using platform::math::Vec3;
using platform::math::Vec4;

float FloatSign(float x) { return x > 0.0f ? 1.0f : -1.0f; }

Mat4 MakeScaleMatrix(float sx, float sy, float sz) { return platform::math::MatrixScaling(sx, sy, sz); }

Mat4 ComposeTransform(const Mat4& rotation, const Vec3& scale, const Vec3& position) {
  Mat4 m;
  for (int row = 0; row < 3; ++row) {
    // Scaling whole rows applies the scale before the rotation: with scale (2, 1, 1) the point (1,
    // 0, 0) lands on twice the rotation's first row, plus the position.
    for (int column = 0; column < 3; ++column) m(row, column) = rotation(row, column) * scale[row];
    m(row, 3) = 0.0f;
  }
  m(3, 0) = position.x;
  m(3, 1) = position.y;
  m(3, 2) = position.z;
  m(3, 3) = 1.0f;
  return m;
}

Mat4 RotationFromDirection(const Vec3& direction) {
  Vec3 f = platform::math::Vec3Normalize(direction);
  if (f == Vec3(0.0f)) return Mat4::Identity();
  Vec3 up{0.0f, 1.0f, 0.0f};
  // Along the y axis, either way, f x up vanishes: x serves as up there.
  if (platform::math::Vec3LengthSq(platform::math::Vec3Cross(f, up)) < 1e-12f) up = {1.0f, 0.0f, 0.0f};
  // For direction (1, 0, 0) r is (0, 0, 1) and u is (0, 1, 0), which makes the result the
  // identity.
  Vec3 r = platform::math::Vec3Cross(f, up);
  Vec3 u = platform::math::Vec3Cross(r, f);
  return Mat4(f.x, u.x, r.x, 0.0f,
              f.y, u.y, r.y, 0.0f,
              f.z, u.z, r.z, 0.0f,
              0.0f, 0.0f, 0.0f, 1.0f);
}

Mat4 Make2DTransform(float angle, bool angleSense, const Vec2& scale, const Vec2& position) {
  float a = angleSense ? angle : -angle;
  float c = std::cos(a), s = std::sin(a);
  // With a = pi/2 and scale (2, 1) the point (1, 0) goes to position + (0, 2).
  return Mat4(scale.x * c, scale.x * s, 0.0f, 0.0f,
              -scale.y * s, scale.y * c, 0.0f, 0.0f,
              0.0f, 0.0f, 0.0f, 0.0f,
              position.x, position.y, 0.0f, 1.0f);
}

namespace {

// One channel of ColorFromHue at the chroma share k: I - (A + B) k, I + (A - B) k, I + 2 B k.
struct HueChannels {
  // The three channels add up to 3 i for every k, so changing k moves the colour toward or away
  // from grey without changing its mean.
  float i, a, b;
  float Red(float k) const { return i - (a + b) * k; }
  float Green(float k) const { return i + (a - b) * k; }
  float Blue(float k) const { return i + 2.0f * b * k; }
};

// numerator / denominator, or 0 where the channel does not depend on k.
float ChromaShare(float numerator, float denominator) {
  return denominator != 0.0f ? numerator / denominator : 0.0f;
}

// Brings the first channel (in the order red, green, blue) that lies beyond
// the bound back onto it by shrinking the chroma; below is the lower clip.
void ClipOnce(const HueChannels& h, float bound, bool below, Vec3& rgb) {
  auto beyond = [&](float value) { return below ? value < bound : value > bound; };
  float k;
  if (beyond(rgb.r)) {
    // Each branch solves its channel for the k that meets the bound and recomputes the others from
    // h. With i 100, a 200 and b 0, red starts at -100, k is 100 / 200 = 0.5 and the colour
    // becomes (0, 200, 100).
    k = ChromaShare(h.i - bound, h.a + h.b);
    rgb = {bound, h.Green(k), h.Blue(k)};
  } else if (beyond(rgb.g)) {
    k = ChromaShare(bound - h.i, h.a - h.b);
    rgb = {h.Red(k), bound, h.Blue(k)};
  } else if (beyond(rgb.b)) {
    k = ChromaShare(bound - h.i, 2.0f * h.b);
    rgb = {h.Red(k), h.Green(k), bound};
  }
}

}  // namespace

Vec4 ColorFromHue(float hue, float saturation, float intensity) {
  float i = 255.0f * intensity;
  float chroma = std::tan(2.449f * saturation) * i;
  HueChannels h{i, std::cos(hue) * chroma / 1.414f, std::sin(hue) * chroma / 2.449f};
  Vec3 rgb{h.Red(1.0f), h.Green(1.0f), h.Blue(1.0f)};
  ClipOnce(h, 0.0f, true, rgb);
  ClipOnce(h, 255.0f, false, rgb);
  return Vec4(rgb / 255.0f, 1.0f);
}

FrustumPlanes ExtractFrustumPlanes(const Mat4& viewProjection) {
  Vec4 c1 = viewProjection.Column(0), c2 = viewProjection.Column(1);
  Vec4 c3 = viewProjection.Column(2), c4 = viewProjection.Column(3);
  // A point's clip x is its dot product with c1 and its w the one with c4, so x < -w is where -(c1
  // + c4) turns positive. The near plane likewise sits at z = -w.
  const Vec4 planes[6] = {-(c1 + c4), c1 - c4, -(c3 + c4), c3 - c4, -(c2 + c4), c2 - c4};
  FrustumPlanes result;
  for (int i = 0; i < 6; ++i) {
    result[i] = platform::math::PlaneNormalize({planes[i].x, planes[i].y, planes[i].z, planes[i].w});
  }
  return result;
}

bool IsSphereOutside(const FrustumPlanes& planes, const Vec3& centre, float radius) {
  for (const Plane& plane : planes) {
    // With radius 5 a centre 8 outside a plane is still kept and one 11 outside is rejected.
    if (platform::math::PlaneDotCoord(plane, centre) > 2.0f * radius) return true;
  }
  return false;
}

Vec3 ProjectToScreen(Camera& camera, const platform::math::Viewport& viewport, const Vec3& worldPoint) {
  return platform::math::Vec3Project(worldPoint, viewport, camera.GetProjection(), camera.GetView(true),
                                     Mat4::Identity());
}

Vec3 Unproject(Camera& camera, const platform::math::Viewport& viewport, const Vec3& screenPoint) {
  return platform::math::Vec3Unproject(screenPoint, viewport, camera.GetProjection(), camera.GetView(true),
                                       Mat4::Identity());
}

Vec3 RayAtHeight(const Vec3& eye, const Vec3& through, float height) {
  const float rise = through.y - eye.y;
  if (rise == 0.0f) return eye;
  // t is not limited to 0..1: eye height 10, through 5 and height 0 give t = 2, and a plane on the
  // other side of the eye gives a negative t.
  const float t = (height - eye.y) / rise;
  return std::isfinite(t) ? eye + (through - eye) * t : eye;
}
