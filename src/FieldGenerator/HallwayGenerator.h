#pragma once

#include "FieldGenerator/WorldGenerator.h"
#include "FieldGenerator/WorldPart.h"
#include "platform/math/Types.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::gfx {
class Device;
}

// The parts of a hallway.
enum HallwayPart : int32_t { HALLWAY_FLOOR = 0, HALLWAY_WALL_A = 1, HALLWAY_WALL_B = 2 };
constexpr int32_t kHallwayPartCount = 3;

// How a hallway's floor runs from its origin end to its far end.
enum HallwayBend : int32_t { BEND_FLAT = 0, BEND_RAMP_UP = 1, BEND_RAMP_DOWN = 2, BEND_ARCH = 3 };

// A hallway: a centre line of `segments` samples that wobbles sideways, and
// a floor and two walls along it. It runs along x, or along z when alongZ is
// set, from its origin over segments * step, and covers 0 .. width across.
struct HallwayGeometry {
  int32_t segments = 0;
  float width = 0.0f;
  float wallHeight = 0.0f;
  int32_t order = 0;
  float frequency = 0.0f;
  float step = 0.0f;
  bool alongZ = false;
  int32_t bendKind = BEND_FLAT;
  int32_t noiseOffset = 0;  // drawn by Generate
  bool filled = false;      // the centre line, vertices and indices are made
  std::array<WorldPart, kHallwayPartCount> parts;
  std::vector<platform::math::Vec2> centreLine;  // (x, z) per sample

  float Length() const { return static_cast<float>(segments) * step; }
  // How much higher the far end's floor is than the origin end's.
  float Rise() const;
  // The floor's height at sample i.
  float FloorHeight(int32_t i) const;
};

struct FCOWParams;

// Makes and keeps the hallways' geometry records under the names
// "hallway0", "hallway1", ... (never reused while the program runs).
class HallwayGenerator : public WorldGenerator<HallwayGeometry> {
 public:
  // Segment counts are kept in this range: at least one quad, and 16-bit
  // indices that name every vertex.
  static constexpr int32_t kMinSegments = 2;
  static constexpr int32_t kMaxSegments = 32768;

  explicit HallwayGenerator(platform::gfx::Device* device) : WorldGenerator(device) {}

  // A new record; one rand draw (the noise offset of the centre line). Its
  // name. Unless asked to fill it, the centre line, vertices and indices
  // wait for Fill (a hallway that is tried and dropped never costs them).
  std::string Generate(int32_t segments, float wallHeight, float width, int32_t bendKind, bool alongZ, float step,
                       int32_t order, float frequency, bool fill = true);
  // Makes the centre line, vertices and indices of a record that has none yet.
  void Fill(const std::string& name);
  // The record's meshes ("hallway" and the mesh counter), textured with the
  // old hallway floor and walls names, and their graphics components.
  void CreateMesh(const FCOWParams& params, const std::string& name);
};

// The three steps of Fill; the centre line's noise starts at the record's offset.
void MakeHallwayCentreLine(HallwayGeometry& hallway);
void MakeHallwayVertices(HallwayGeometry& hallway);
void MakeHallwayIndices(HallwayGeometry& hallway);
