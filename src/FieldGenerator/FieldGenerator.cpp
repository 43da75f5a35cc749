/*
 * Turns lattice noise into a terrain grid in two stages, so a record can exist before its arrays
 * do. Generate stores the clamped settings and a random noise offset; Fill then derives the
 * heights and, from them, the vertices and triangles. CreateMesh and StretchFieldTexture work on
 * those arrays without building them, so a field generated with fill off needs Fill first.
 */
#include "FieldGenerator/FieldGenerator.h"

#include "FieldGenerator/LatticeNoise.h"
#include "FieldGenerator/WorldPartMesh.h"
#include "world/FCOWParams.h"
#include "platform/sys/CRand.h"

#include <algorithm>
#include <cmath>

namespace {
uint32_t g_fieldRecordCounter = 0;
}  // namespace

std::string FieldGenerator::Generate(int32_t columns, int32_t rows, float cellSize, float heightScale, float frequency,
                                     bool fill) {
  auto field = std::make_unique<FieldGeometry>();
  field->columns = std::clamp(columns, 1, kMaxPointsPerSide);
  field->rows = std::clamp(rows, 1, kMaxPointsPerSide);
  field->cellSize = cellSize;
  field->frequency = frequency;
  field->heightScale = heightScale;
  // Drawn even when fill is off, so a later Fill takes no random number and gives the same terrain
  // as an immediate one.
  field->noiseOffset = platform::sys::CRand() % 5000;
  const std::string name = Add(std::move(field), "field", g_fieldRecordCounter);
  if (fill) Fill(name);
  return name;
}

void FieldGenerator::Fill(const std::string& name) {
  FillOnce(name, [](FieldGeometry& field) {
    // Heights come first because MakeFieldMesh copies them into the vertex positions.
    MakeFieldHeights(field);
    MakeFieldMesh(field);
  });
}
void FieldGenerator::CreateMesh(const FCOWParams& params, const std::string& name) {
  FieldGeometry* field = Find(name);
  if (!field || !m_device) return;
  const float width = static_cast<float>(field->columns) * field->cellSize;
  const float depth = static_cast<float>(field->rows) * field->cellSize;
  const PartBounds bounds{{width / 2.0f, 0.0f, depth / 2.0f}, 0.5f * std::sqrt(width * width + depth * depth)};
  MakePartMesh(field->floor, *m_device, FreeMeshName("field", g_fieldRecordCounter, name), params.fieldFloor.oldName,
               bounds, false);
}

void MakeFieldHeights(FieldGeometry& field) {
  const int32_t offset = field.noiseOffset;
  field.heights.assign(static_cast<size_t>(field.columns) * field.rows, 0.0f);
  for (int32_t j = 0; j < field.rows; ++j) {
    for (int32_t i = 0; i < field.columns; ++i) {
      // The cast drops the fraction, so a frequency below 1 gives neighbouring points the same
      // height: at 0.25 with offset 0, columns 0 to 3 read lattice 0 and columns 4 to 7 read
      // lattice 1.
      const auto x = static_cast<int32_t>(static_cast<float>(i + offset) * field.frequency);
      const auto z = static_cast<int32_t>(static_cast<float>(j + offset) * field.frequency);
      // Maps noise from (-1, 1] to 0 .. 1: noise -0.5 becomes 0.25, which a height scale of 8
      // turns into height 2.
      const float unit = std::clamp(0.5f * LatticeNoise(x, z) + 0.5f, 0.0f, 1.0f);
      field.heights[field.PointIndex(i, j)] = field.heightScale * unit;
    }
  }
}

void MakeFieldMesh(FieldGeometry& field) {
  const int32_t C = field.columns;
  const int32_t R = field.rows;
  const float c = field.cellSize;
  field.floor.vertices.assign(static_cast<size_t>(C) * R, {});
  field.copiedPoints.clear();
  for (int32_t j = 0; j < R; ++j) {
    for (int32_t i = 0; i < C; ++i) {
      platform::gfx::WorldVertex& vertex = field.floor.vertices[field.PointIndex(i, j)];
      vertex.position = {static_cast<float>(i) * c, field.heights[field.PointIndex(i, j)], static_cast<float>(j) * c};
      vertex.normal = platform::math::Vec3(0.0f);
      vertex.uv0 = {static_cast<float>(i), static_cast<float>(j)};
      vertex.uv1 = {static_cast<float>(i % 2), static_cast<float>(j % 2)};
    }
  }
  std::vector<uint16_t>& indices = field.floor.indices;
  indices.clear();
  if (C < 2 || R < 2) return;
  indices.reserve(static_cast<size_t>(6) * (C - 1) * (R - 1));
  for (int32_t i = 0; i + 1 < C; ++i) {
    for (int32_t j = 0; j + 1 < R; ++j) {
      // The cell's corners are a, b one column on, e one row on and f diagonal to a. With C = 4,
      // cell (1, 2) has a = 9, b = 10, e = 13, f = 14. Both triangles face up when read as
      // Winding::Clockwise.
      const auto a = static_cast<uint16_t>(j * C + i);
      const auto b = static_cast<uint16_t>(a + 1);
      const auto e = static_cast<uint16_t>(a + C);
      const auto f = static_cast<uint16_t>(e + 1);
      indices.insert(indices.end(), {a, b, e, b, f, e});
    }
  }
}

bool StretchFieldTexture(FieldGeometry& field) {
  if (field.columns < 2 || field.rows < 2) return false;
  for (int32_t r = 0; r < field.rows; ++r) {
    for (int32_t c = 0; c < field.columns; ++c) {
      field.floor.vertices[field.PointIndex(c, r)].uv0 = {static_cast<float>(c) / static_cast<float>(field.columns - 1),
                                                          static_cast<float>(r) / static_cast<float>(field.rows - 1)};
    }
  }
  // One row past the grid is the index of the first appended copy. Copies are updated after the
  // grid so that they read the stretched coordinates.
  const size_t points = field.PointIndex(0, field.rows);
  for (size_t k = 0; k < field.copiedPoints.size() && points + k < field.floor.vertices.size(); ++k) {
    field.floor.vertices[points + k].uv0 = field.floor.vertices[field.copiedPoints[k]].uv0;
  }
  return true;
}
