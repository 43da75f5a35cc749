/*
 * Fills the parameter record that the world builders read, chosen by world type. The mixed types
 * draw minimum and maximum pairs from the two random generators, while the tutorial, lobby and
 * boss types copy one row of constants into both ends of each range. The mixed and boss types then
 * take their texture names from a theme. The sequence of draws is part of the result: adding,
 * dropping or moving one changes the later values for the same seed.
 */
#include "world/WorldTypes.h"

#include "core/MersenneTwister.h"
#include "platform/sys/CRand.h"

namespace {

float DrawReal() { return static_cast<float>(g_Random.NextReal()); }
int32_t DrawWhole() { return platform::sys::CRand(); }

void DrawSpareWeights(FCOWParams& params) {
  // Three reals, one for each spare weight.
  for (float& weight : params.spareWeights) weight = DrawReal();
}

// A grid range: extents of 60 to 119 world units, the maximum at least the
// minimum, as grid points of the cell size.
void DrawGridRange(int32_t& minimum, int32_t& maximum, int32_t cell) {
  // With a cell of 8 and a = 100, the minimum is 100 / 8 = 12, b falls in 100 to 119 and the
  // maximum in 12 to 14. Since a is at most 119, the modulo below is at least 1.
  const int32_t a = DrawWhole() % 60 + 60;
  minimum = a / cell;
  const int32_t b = DrawWhole() % (120 - a) + a;
  maximum = b / cell;
}

// minimum = scale r + base; maximum = minimum + r (top - minimum).
void DrawRealRange(float& minimum, float& maximum, float scale, float base, float top) {
  // The minimum has to be drawn first because the maximum starts from it. For the stabcham radius
  // (20, 30, 100), draws of 0.5 and 0.25 give 40 and 40 + 0.25 * 60 = 55.
  minimum = scale * DrawReal() + base;
  maximum = minimum + DrawReal() * (top - minimum);
}

// The names that give a world its look. The one hallway name serves both the floor and the walls.
struct Theme {
  const char* fieldFloor;
  const char* hallway;
  const char* chamberFloor;
  const char* chamberCeiling;
  const char* chamberWall;
  const char* antechamber;
};

constexpr Theme kVoxcham{"qorFloorF1", "qorHallway1", "qorFloorC1", "qorFloorC1", "qorWallC1", "voxcham"};
constexpr Theme kStabcham{"tavFloorF1", "tavHallway1", "tavFloorC1", "tavFloorC1", "tavWallC1", "stabcham"};
constexpr Theme kVizcham{"dovFloorF1", "dovHallway1", "dovFloorC1", "dovWallC1", "dovWallC1", "vizcham"};
constexpr Theme kBoss{"finalField", "qorHallway1", "qorFloorC1", "qorFloorC1", "qorWallC1", "voxcham"};

// Writes just the new names; the old names in the record stay as they were.
void SetTheme(FCOWParams& params, const Theme& theme) {
  params.fieldFloor.newName = theme.fieldFloor;
  params.hallwayFloor.newName = theme.hallway;
  params.hallwayWalls.newName = theme.hallway;
  params.chamberFloor.newName = theme.chamberFloor;
  params.chamberCeiling.newName = theme.chamberCeiling;
  params.chamberWall.newName = theme.chamberWall;
  params.antechamber = theme.antechamber;
}

// Types 0 to 2: twelve reals and six whole numbers, in this order.
void DrawMixedWorld(FCOWParams& params, int32_t type) {
  params.fieldWeight = DrawReal();
  // The two weights add up to 1, so one draw settles both.
  params.chamberWeight = 1.0f - params.fieldWeight;
  DrawSpareWeights(params);
  params.cellSize = 8.0f;
  params.heightScale = 8.0f;
  const auto cell = static_cast<int32_t>(params.cellSize);
  DrawGridRange(params.fieldColumnsMin, params.fieldColumnsMax, cell);
  DrawGridRange(params.fieldRowsMin, params.fieldRowsMax, cell);
  // The branches here and below differ in their numbers, not in their draws: either way two reals
  // are used, so the draws that follow keep their places in the sequence.
  if (type == FCOW_WORLD_STABCHAM) {
    DrawRealRange(params.chamberRadiusMin, params.chamberRadiusMax, 20.0f, 30.0f, 100.0f);
  } else {
    DrawRealRange(params.chamberRadiusMin, params.chamberRadiusMax, 80.0f, 20.0f, 100.0f);
  }
  if (type == FCOW_WORLD_VIZCHAM) {
    DrawRealRange(params.chamberHeightMin, params.chamberHeightMax, 25.0f, 20.0f, 30.0f);
  } else {
    DrawRealRange(params.chamberHeightMin, params.chamberHeightMax, 80.0f, 20.0f, 100.0f);
  }
  // Gives 30 to 74, which keeps the modulo of the next line between 1 and 45. A minimum of 60
  // leads to a maximum of 60 to 74.
  params.hallwaySegmentsMin = DrawWhole() % 45 + 30;
  params.hallwaySegmentsMax = DrawWhole() % (75 - params.hallwaySegmentsMin) + params.hallwaySegmentsMin;
  DrawRealRange(params.hallwayWidthMin, params.hallwayWidthMax, 10.0f, 10.0f, 20.0f);
  DrawRealRange(params.wallHeightMin, params.wallHeightMax, 2.0f, 3.0f, 5.0f);
  params.step = 1.0f;
  params.centredLinks = false;
  // Indexed by the type itself, so the order must follow the type numbers, and no type beyond the
  // first three may get here.
  const Theme* themes[] = {&kVoxcham, &kStabcham, &kVizcham};
  SetTheme(params, *themes[type]);
}

// One value per measure, where the record has a range. The rows below are filled by position, so a
// new member must go into each of them at the same place.
struct FixedWorld {
  int32_t columns;
  int32_t rows;
  float cellSize;
  float heightScale;
  float chamberRadius;
  float chamberHeight;
  int32_t segments;
  float hallwayWidth;
  float wallHeight;
  bool centredLinks;
};

constexpr FixedWorld kTutorial{10, 10, 8.0f, 2.0f, 0.0f, 0.0f, 30, 15.0f, 3.0f, true};
constexpr FixedWorld kLobby{10, 10, 8.0f, 0.0f, 25.0f, 25.0f, 30, 15.0f, 3.0f, true};
constexpr FixedWorld kBossWorld{200, 140, 10.0f, 1.0f, 100.0f, 100.0f, 75, 40.0f, 5.0f, false};

void SetFixedWorld(FCOWParams& params, const FixedWorld& world) {
  params.fieldWeight = 1.0f;
  params.chamberWeight = 0.0f;
  // Equal ends make the world builder's DrawCount return the value without drawing, while its
  // DrawBetween uses up a real and still arrives at the same number.
  params.fieldColumnsMin = params.fieldColumnsMax = world.columns;
  params.fieldRowsMin = params.fieldRowsMax = world.rows;
  params.cellSize = world.cellSize;
  params.heightScale = world.heightScale;
  params.chamberRadiusMin = params.chamberRadiusMax = world.chamberRadius;
  params.chamberHeightMin = params.chamberHeightMax = world.chamberHeight;
  params.hallwaySegmentsMin = params.hallwaySegmentsMax = world.segments;
  params.hallwayWidthMin = params.hallwayWidthMax = world.hallwayWidth;
  params.wallHeightMin = params.wallHeightMax = world.wallHeight;
  params.step = 1.0f;
  params.centredLinks = world.centredLinks;
}

}  // namespace

FCOWParams MakeWorldParams(int32_t type, int32_t roomCount) {
  FCOWParams params;
  params.roomCount = roomCount;
  switch (type) {
    case FCOW_WORLD_VOXCHAM:
    case FCOW_WORLD_STABCHAM:
    case FCOW_WORLD_VIZCHAM:
      DrawMixedWorld(params, type);
      break;
    case FCOW_WORLD_VOXCHAM_3:
    case FCOW_WORLD_VOXCHAM_4:
      // The whole record is replaced, room count included, which is why the count is passed on.
      // The draws are those of type 0, so a seed gives the same record for either number.
      params = MakeWorldParams(FCOW_WORLD_VOXCHAM, roomCount);
      break;
    case FCOW_WORLD_TUTORIAL:
    case FCOW_WORLD_LOBBY:
      SetFixedWorld(params, type == FCOW_WORLD_TUTORIAL ? kTutorial : kLobby);
      // Set by hand in place of drawing, so these two types leave both generators untouched. They
      // get no theme either: their texture names stay as the fresh record has them.
      params.spareWeights[0] = params.spareWeights[1] = params.spareWeights[2] = 1.0f;
      break;
    case FCOW_WORLD_BOSS:
      SetFixedWorld(params, kBossWorld);
      // The boss world's numbers are fixed, but it still takes three reals from the generator.
      DrawSpareWeights(params);
      params.fieldFloor.oldName = "empty";
      SetTheme(params, kBoss);
      break;
    default:
      break;
  }
  return params;
}
