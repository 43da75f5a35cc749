#pragma once

#include <cstdint>
#include <string>

// The world types scripts ask for.
enum FCOWWorldType : int32_t {
  FCOW_WORLD_VOXCHAM = 0,
  FCOW_WORLD_STABCHAM = 1,
  FCOW_WORLD_VIZCHAM = 2,
  FCOW_WORLD_VOXCHAM_3 = 3,
  FCOW_WORLD_VOXCHAM_4 = 4,
  FCOW_WORLD_TUTORIAL = 5,
  FCOW_WORLD_LOBBY = 6,
  FCOW_WORLD_BOSS = 7,
};
constexpr int32_t kFCOWWorldTypeCount = 8;

// The boss room that special end rooms finish with.
enum FCOWBossKind : int32_t { FCOW_BOSS_FIELD = 0, FCOW_BOSS_CHAMBER = 1 };

// A surface's texture names: the one it is made with and the one scripts
// switch it to.
struct FCOWTexturePair {
  std::string oldName = "wireframe";
  std::string newName = "wireframe";
  bool operator==(const FCOWTexturePair&) const = default;
};

// Everything a builder needs: the room count, the chances of fields and
// chambers, the ranges room and hallway sizes are drawn from, and the
// texture names of every surface. Numbers are zero until a world type or a
// caller fills them.
struct FCOWParams {
  int32_t roomCount = 0;
  float fieldWeight = 0.0f;
  float chamberWeight = 0.0f;
  float spareWeights[3] = {0.0f, 0.0f, 0.0f};  // drawn and normalised; nothing reads them
  int32_t fieldColumnsMin = 0;
  int32_t fieldColumnsMax = 0;
  int32_t fieldRowsMin = 0;
  int32_t fieldRowsMax = 0;
  float cellSize = 0.0f;
  float heightScale = 0.0f;
  float chamberRadiusMin = 0.0f;
  float chamberRadiusMax = 0.0f;
  float chamberHeightMin = 0.0f;
  float chamberHeightMax = 0.0f;
  int32_t hallwaySegmentsMin = 0;
  int32_t hallwaySegmentsMax = 0;
  float hallwayWidthMin = 0.0f;
  float hallwayWidthMax = 0.0f;
  float wallHeightMin = 0.0f;
  float wallHeightMax = 0.0f;
  float step = 0.0f;
  bool centredLinks = false;
  bool specialEndRooms = false;
  int32_t bossKind = FCOW_BOSS_FIELD;
  FCOWTexturePair fieldFloor;
  FCOWTexturePair hallwayFloor;
  FCOWTexturePair hallwayWalls;
  FCOWTexturePair chamberFloor;
  FCOWTexturePair chamberCeiling;
  FCOWTexturePair chamberWall;
  std::string antechamber = "wireframe";

  bool operator==(const FCOWParams&) const = default;

  // Each texture pair, in the record's order.
  FCOWTexturePair* TexturePairs(int index);
};
constexpr int kFCOWTexturePairCount = 6;

// Both weight groups divided by their sums, as every builder first does.
void NormaliseWeights(FCOWParams& params);
