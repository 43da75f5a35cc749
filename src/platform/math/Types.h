#pragma once

#include <glm/glm.hpp>

#include <cstdint>

// Vector and matrix types of the engine. Vectors are row vectors: a point is
// transformed as v * M, the translation sits in the last row, the coordinate
// system is left-handed and clip depth runs from 0 to 1.
namespace platform::math {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;

// A 4x4 matrix for row vectors. (r, c) is row r, column c, both 0-based, so
// (3, 0..2) is the translation. The sixteen floats lie row after row in
// memory (Data()), the order in which the shaders' uploads expect them.
struct Mat4 {
  // Stored as a glm matrix whose glm "columns" are our rows, so the memory
  // order is row-major and glm's products can be reused (see Matrix.cpp).
  glm::mat4 rows{1.0f};

  Mat4() = default;
  explicit Mat4(const glm::mat4& rowsAsColumns) : rows(rowsAsColumns) {}
  Mat4(float m00, float m01, float m02, float m03,
       float m10, float m11, float m12, float m13,
       float m20, float m21, float m22, float m23,
       float m30, float m31, float m32, float m33);

  static Mat4 Identity() { return Mat4(); }

  float& operator()(int row, int column) { return rows[row][column]; }
  float operator()(int row, int column) const { return rows[row][column]; }
  Vec4 Row(int row) const { return rows[row]; }
  Vec4 Column(int column) const;
  const float* Data() const { return &rows[0][0]; }

  bool operator==(const Mat4& other) const { return rows == other.rows; }
  bool operator!=(const Mat4& other) const { return rows != other.rows; }
};

// a * b applies a first, then b (row-vector order).
Mat4 operator*(const Mat4& a, const Mat4& b);
// The row vector v times m.
Vec4 operator*(const Vec4& v, const Mat4& m);

// A plane a x + b y + c z + d = 0.
struct Plane {
  float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
  Vec3 Normal() const { return {a, b, c}; }
  bool operator==(const Plane& other) const = default;
};

// A viewport in pixels (x, y from the top-left corner) and its depth range.
struct Viewport {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  float minZ = 0.0f;
  float maxZ = 1.0f;
  bool operator==(const Viewport& other) const = default;
};

}  // namespace platform::math
