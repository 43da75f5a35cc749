#pragma once

#include "FieldGenerator/WorldGenerator.h"
#include "FieldGenerator/WorldPart.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::gfx {
class Device;
}

// The parts of a chamber.
enum ChamberPart : int32_t { CHAMBER_FLOOR = 0, CHAMBER_CEILING = 1, CHAMBER_WALL = 2 };
constexpr int32_t kChamberPartCount = 3;

// A round room: a regular polygon of `sides` corners at `radius` from the
// centre, extruded to `height`, as a floor fan, a ceiling fan and a wall
// strip. With sides a multiple of 4, side 1 is centred on +x and side
// 1 + d * sides / 4 faces direction d.
struct FCOWParams;

struct ChamberGeometry {
  float radius = 0.0f;
  float height = 0.0f;
  int32_t sides = 0;
  float doorDistance = 0.0f;  // centre to the middle of a side
  float doorWidth = 0.0f;     // length of a side
  std::array<WorldPart, kChamberPartCount> parts;
};

// Makes and keeps the chambers' geometry records under the names
// "chamber0", "chamber1", ... (never reused while the program runs).
class ChamberGenerator : public WorldGenerator<ChamberGeometry> {
 public:
  static constexpr int32_t kMinSides = 3;
  static constexpr int32_t kMaxSides = 4096;

  explicit ChamberGenerator(platform::gfx::Device* device) : WorldGenerator(device) {}

  // A new record (sides kept between kMinSides and kMaxSides); its name.
  std::string Generate(float radius, float height, int32_t sides);
  // The record's meshes ("chamber" and the mesh counter), textured with the
  // old chamber floor, ceiling and wall names, and their graphics
  // components; the ceiling's starts hidden.
  void CreateMesh(const FCOWParams& params, const std::string& name);
};

// The angle between corners and the first corner's angle (half a step
// before 0 when the sides are a multiple of 4, else 0).
float ChamberAngleStep(int32_t sides);
float ChamberStartAngle(int32_t sides);
// The door measures, the vertices and the indices of the three parts.
void MakeChamberGeometry(ChamberGeometry& chamber);
