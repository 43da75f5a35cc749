#pragma once

#include "FieldGenerator/WorldGenerator.h"
#include "FieldGenerator/WorldPart.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::gfx {
class Device;
}
struct FCOWParams;

// The terrain of one field: a grid of columns x rows points, cellSize apart,
// with heights from lattice noise, as one triangle mesh and as the height
// grid the physics room samples. Point (column i, row j) is vertex and
// height j * columns + i.
struct FieldGeometry {
  int32_t columns = 0;
  int32_t rows = 0;
  float cellSize = 0.0f;
  float frequency = 0.0f;
  float heightScale = 0.0f;
  int32_t noiseOffset = 0;  // drawn by Generate
  bool filled = false;      // the heights, vertices and indices are made
  WorldPart floor;
  std::vector<float> heights;
  // For each floor vertex past the grid (a point split at a crease), the point it copies.
  std::vector<uint32_t> copiedPoints;

  size_t PointIndex(int32_t column, int32_t row) const { return static_cast<size_t>(row) * columns + column; }
};

// Makes and keeps the fields' geometry records under the names "field0",
// "field1", ... (never reused while the program runs).
class FieldGenerator : public WorldGenerator<FieldGeometry> {
 public:
  // Grids are kept between 1 and this many points a side, so that 16-bit
  // indices name every point.
  static constexpr int32_t kMaxPointsPerSide = 256;

  explicit FieldGenerator(platform::gfx::Device* device) : WorldGenerator(device) {}

  // A new record; one rand draw (the noise offset). Its name. Unless asked
  // to fill it, the heights, vertices and indices wait for Fill (a field
  // that is tried and dropped never costs its grid).
  std::string Generate(int32_t columns, int32_t rows, float cellSize, float heightScale, float frequency,
                       bool fill = true);
  // Makes the heights, vertices and indices of a record that has none yet.
  void Fill(const std::string& name);
  // The record's mesh (under the record's name, or the next free field name
  // when a loaded mesh has it), textured with the old field-floor name, and
  // its graphics component.
  void CreateMesh(const FCOWParams& params, const std::string& name);
};

// The heights of a grid: per point the scaled noise at ((i + offset) f,
// (j + offset) f) with the record's noise offset, clamped to 0 .. height scale.
void MakeFieldHeights(FieldGeometry& field);
// The vertices and indices of the grid from its heights.
void MakeFieldMesh(FieldGeometry& field);
// One texture over the whole field: the first texture coordinates of point
// (c, r) become (c / (columns - 1), r / (rows - 1)), and its copies take
// the same. False (nothing changed)
// for a field of one row or column.
bool StretchFieldTexture(FieldGeometry& field);
