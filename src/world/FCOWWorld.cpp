/*
 * Builds a world as a chain of rooms joined by hallways, with m_rooms and m_links used as stacks
 * that grow and shrink at the back. Build walks at random: a free side of the last room is chosen,
 * a hallway goes there, then a room at its far end, and a piece that overlaps is taken off again
 * and its side blocked. Between steps there is one link fewer than rooms; while a hallway waits
 * for its room the two counts are equal, and the room code relies on that to find it.
 * BuildTutorial and BuildLobby lay fixed plans with the same creation helpers and no overlap test.
 * The three builders end in Finish.
 */
#include "world/FCOWWorld.h"

#include "FieldGenerator/ChamberGenerator.h"
#include "FieldGenerator/HallwayGenerator.h"
#include "core/Assert.h"
#include "core/DebugConsole.h"
#include "core/MersenneTwister.h"
#include "platform/sys/CRand.h"
#include "world/FCOWManager.h"

#include <algorithm>
#include <string>

namespace {

float DrawReal() { return static_cast<float>(g_Random.NextReal()); }
int32_t DrawWhole() { return platform::sys::CRand(); }

// minimum + r (maximum - minimum); the draw happens even for an empty range.
float DrawBetween(float minimum, float maximum) { return minimum + DrawReal() * (maximum - minimum); }

// minimum, plus R mod (maximum - minimum) when the two differ.
int32_t DrawCount(int32_t minimum, int32_t maximum) {
  // This return also keeps the modulo below from dividing by zero. A fixed range therefore uses up
  // no whole number, whereas DrawBetween still takes a real.
  if (maximum == minimum) return minimum;
  // The maximum itself is not reached: 7 and 12 give 7 to 11.
  return minimum + DrawWhole() % (maximum - minimum);
}

void Print(const std::string& line) {
  if (g_DebugConsole) g_DebugConsole->Print(line);
}

// The bend a hallway of the walk gets from R mod 4.
constexpr int32_t kWalkBends[4] = {BEND_RAMP_DOWN, BEND_RAMP_UP, BEND_ARCH, BEND_FLAT};

constexpr float kSplineFrequency = 0.8f;
constexpr int32_t kSplineOrder = 2;
constexpr float kFieldFrequency = 0.225f;

}  // namespace

// Popping from the back destroys the rooms newest first and then the links newest first. The
// vectors' own destructors would take the links before the rooms.
FCOWWorld::~FCOWWorld() {
  while (!m_rooms.empty()) m_rooms.pop_back();
  while (!m_links.empty()) m_links.pop_back();
}

void FCOWWorld::NormaliseParams(const FCOWParams& params) {
  m_params = params;
  NormaliseWeights(m_params);
}

void FCOWWorld::Build(const FCOWParams& params, uint32_t) {
  NormaliseParams(params);
  // A count below 1 would never end the walk: the first room already passes it.
  const int32_t wanted = std::clamp(m_params.roomCount, 1, kMaxRoomCount);
  if (wanted != m_params.roomCount) {
    Print("World room count " + std::to_string(m_params.roomCount) + " taken as " + std::to_string(wanted));
  }
  // TryAddRoom compares against the stored count to recognise the last two rooms, so it has to be
  // the clamped one or the special rooms would land at the wrong index.
  m_params.roomCount = wanted;
  // The first room hangs on no link, so its direction is not used for placing it.
  TryAddRoom(FCOW_DIR_UNDEFINED);
  int32_t failures = 0;
  while (static_cast<int32_t>(m_rooms.size()) < wanted) {
    const int32_t side = failures < kMaxFailedAttempts ? FindFreeSide(failures) : FCOW_DIR_UNDEFINED;
    if (side == FCOW_DIR_UNDEFINED) {
      const char* reason =
          failures >= kMaxFailedAttempts ? "too many rooms did not fit" : "the first room has no free side";
      Print("World stopped at " + std::to_string(m_rooms.size()) + " of " + std::to_string(wanted) +
            " rooms: " + reason);
      break;
    }
    // The room is tried only once its hallway stands. If the room fails, TryAddRoom takes the
    // hallway off too, so the chain is whole again before the next turn and the pair counts as one
    // failure.
    if (TryAddHallway(side) != 0 || TryAddRoom(side) != 0) ++failures;
  }
  Finish();
}

// Starts at a random side and goes round from there, one draw per room looked at: with four sides
// and first = 2 the order is 2, 3, 0, 1. A room with no free side is popped, which frees the side
// of the room before it rather than blocking it, so the walk may go that way again. The failure
// count, shared with Build by reference, is what bounds this.
int32_t FCOWWorld::FindFreeSide(int32_t& failures) {
  for (;;) {
    const FCOWRoom& last = *m_rooms.back();
    const int32_t first = DrawWhole() % kFCOWDirectionCount;
    for (int32_t i = 0; i < kFCOWDirectionCount; ++i) {
      const int32_t side = (first + i) % kFCOWDirectionCount;
      if (last.neighbors[side].IsFree()) return side;
    }
    // The first room has no link to go with it: it is never popped.
    if (m_rooms.size() == 1 || failures >= kMaxFailedAttempts) return FCOW_DIR_UNDEFINED;
    PopLastRoom();
    ++failures;
  }
}

void FCOWWorld::BuildTutorial(const FCOWParams& params) {
  NormaliseParams(params);
  const int32_t wanted = std::clamp(m_params.roomCount, 1, kMaxRoomCount);
  CreateField();
  while (static_cast<int32_t>(m_rooms.size()) < wanted) {
    // The reference outlives the growth of m_rooms below: the vector moves its pointers, not the
    // rooms they own.
    FCOWRoom& last = *LastRoom();
    FCOWHallway& hallway = CreateHallway(false, BEND_RAMP_UP, -1.0f, -1, -1.0f);
    PlaceLink(hallway, last, FCOW_DIR_EAST);
    hallway.neighbors[FCOW_DIR_WEST].Hold(&last);
    last.neighbors[FCOW_DIR_EAST].Hold(&hallway);
    FCOWField& field = CreateField();
    PlaceFieldAtLink(field, hallway, FCOW_DIR_EAST);
    field.neighbors[FCOW_DIR_WEST].Hold(&hallway);
    hallway.neighbors[FCOW_DIR_EAST].Hold(&field);
  }
  Finish();
}

void FCOWWorld::BuildLobby(const FCOWParams& params) {
  NormaliseParams(params);
  FCOWField& hub = CreateField();
  hub.Realise();
  // Set after the hub is made, so the hub keeps the size from the caller's parameters while the
  // four outer fields become 7 by 7.
  m_params.fieldColumnsMin = m_params.fieldColumnsMax = 7;
  m_params.fieldRowsMin = m_params.fieldRowsMax = 7;
  struct Branch {
    int32_t direction;
    int32_t bend;
    int32_t segments;
    const char* hallwayTexture;
    const char* fieldTexture;
  };
  // A segment count of -1 makes CreateHallway draw one; the west hallway has 100 fixed.
  const Branch branches[] = {
      {FCOW_DIR_NORTH, BEND_RAMP_DOWN, -1, "qorHallway1", "qorFloorF1"},
      {FCOW_DIR_EAST, BEND_ARCH, -1, "dovHallway1", "dovFloorF1"},
      {FCOW_DIR_SOUTH, BEND_RAMP_DOWN, -1, "tavHallway1", "tavFloorF1"},
      {FCOW_DIR_WEST, BEND_RAMP_UP, 100, "finalField", "finalField"},
  };
  for (const Branch& branch : branches) {
    FCOWHallway& hallway = CreateHallway(IsAlongZ(branch.direction), branch.bend, -1.0f, branch.segments, -1.0f);
    hallway.Realise();
    SetHallwayTexture(hallway, branch.hallwayTexture);
    PlaceLink(hallway, hub, branch.direction);
    hallway.neighbors[OppositeDir(branch.direction)].Hold(&hub);
    hub.neighbors[branch.direction].Hold(&hallway);
    FCOWField& field = CreateField();
    field.Realise();
    SetFieldTexture(field, branch.fieldTexture);
    ConnectRoom(field, hallway, branch.direction);
  }
  Finish();
}

// Creates and links the hallway first and tests it in place. On an overlap the side is blocked
// before the hallway is destroyed, so the room is not left holding a dead pointer and FindFreeSide
// passes over that side from then on.
int FCOWWorld::TryAddHallway(int32_t direction) {
  FCOWRoom& last = *LastRoom();
  const int32_t bend = kWalkBends[DrawWhole() % 4];
  FCOWHallway& hallway = CreateHallway(IsAlongZ(direction), bend, -1.0f, -1, -1.0f);
  PlaceLink(hallway, last, direction);
  hallway.neighbors[OppositeDir(direction)].Hold(&last);
  last.neighbors[direction].Hold(&hallway);
  if (!LinkOverlaps(hallway)) return 0;
  last.neighbors[direction].Block();
  m_links.pop_back();
  return 1;
}

int FCOWWorld::TryAddRoom(int32_t direction) {
  // The index the new room will get. With a count of 5, index 3 is the final field and index 4 the
  // boss room; with a count of 1 the first room is already the boss room.
  const auto n = static_cast<int32_t>(m_rooms.size());
  FCOWRoom* room = nullptr;
  if (m_params.specialEndRooms && n == m_params.roomCount - 2) {
    room = &CreateFinalField();
  } else if (m_params.specialEndRooms && n == m_params.roomCount - 1) {
    room = CreateBossRoom();
  }
  // A boss kind that names no room: an ordinary room stands in its place.
  if (!room) room = CreateOrdinaryRoom();
  // The new room is counted by now, hence the minus one. The link is read here and not earlier
  // because CreateChamber may have replaced it.
  if (!m_links.empty() && m_links.size() == m_rooms.size() - 1) ConnectRoom(*room, *m_links.back(), direction);
  if (!RoomOverlaps(*room)) return 0;
  // The order matters: PopLastRoom frees the side that held the hallway, so blocking it first
  // would be undone.
  PopLastRoom();
  LastRoom()->neighbors[direction].Block();
  return 1;
}

FCOWRoom* FCOWWorld::CreateOrdinaryRoom() {
  // With a weight of 0.7 a draw of 0.6 gives a field and 0.8 a chamber.
  if (DrawReal() <= m_params.fieldWeight) return &CreateField();
  return &CreateChamber();
}

FCOWChamber* FCOWWorld::LastChamber() const {
  FCOWRoom* last = LastRoom();
  return last && last->GetType() == FCOW_ROOM_CHAMBER ? static_cast<FCOWChamber*>(last) : nullptr;
}

FCOWHallway& FCOWWorld::CreateHallway(bool alongZ, int32_t bendKind, float width, int32_t segments, float wallHeight) {
  auto hallway = std::make_unique<FCOWHallway>(*this);
  // Wall height, width, then segments: changing this order changes the world a seed gives.
  if (wallHeight < 0.0f) wallHeight = DrawBetween(m_params.wallHeightMin, m_params.wallHeightMax);
  if (width < 0.0f) width = DrawBetween(m_params.hallwayWidthMin, m_params.hallwayWidthMax);
  if (segments < 0) {
    segments = DrawCount(m_params.hallwaySegmentsMin, m_params.hallwaySegmentsMax);
    // Drawn counts are made even, so a fixed range of 75 gives 76. A count passed in is kept as it
    // is.
    if (segments % 2 != 0) ++segments;
  }
  // A hallway leaving a chamber fits its doors.
  if (const FCOWChamber* chamber = LastChamber()) width = chamber->GetGeometry()->doorWidth;
  hallway->Generate(segments, wallHeight, width, bendKind, alongZ, m_params.step, kSplineOrder, kSplineFrequency);
  FCOWHallway& made = *hallway;
  m_links.push_back(std::move(hallway));
  made.SetPosition(platform::math::Vec3(0.0f));
  return made;
}

FCOWField& FCOWWorld::CreateField() {
  // Two statements fix which draw comes first; as arguments of one call their order would be
  // unspecified.
  const int32_t columns = DrawCount(m_params.fieldColumnsMin, m_params.fieldColumnsMax);
  const int32_t rows = DrawCount(m_params.fieldRowsMin, m_params.fieldRowsMax);
  return AppendField(columns, rows, m_params.heightScale);
}

FCOWField& FCOWWorld::AppendField(int32_t columns, int32_t rows, float heightScale) {
  auto field = std::make_unique<FCOWField>(*this);
  field->Generate(columns, rows, m_params.cellSize, heightScale, kFieldFrequency);
  FCOWField& made = *field;
  m_rooms.push_back(std::move(field));
  made.SetPosition(platform::math::Vec3(0.0f));
  return made;
}

FCOWChamber& FCOWWorld::CreateChamber() {
  auto chamber = std::make_unique<FCOWChamber>(*this);
  // A chamber following a chamber copies its measures and draws nothing. The hallway between them
  // has one width for both ends, and CreateHallway takes it from the earlier chamber.
  if (const FCOWChamber* previous = LastChamber()) {
    const ChamberGeometry& same = *previous->GetGeometry();
    chamber->Generate(same.radius, same.height, same.sides);
  } else {
    const float radius = DrawBetween(m_params.chamberRadiusMin, m_params.chamberRadiusMax);
    const float height = DrawBetween(m_params.chamberHeightMin, m_params.chamberHeightMax);
    // Radii below 4 count as 4 here, so the modulo never divides by zero.
    const float sidesRadius = std::max(radius, 4.0f);
    const int32_t spread = static_cast<int32_t>(sidesRadius / 4.0f);
    // Clearing the low two bits gives a multiple of 4. Radius 40 has a spread of 10, so the sum
    // runs from 13 to 22 and the result is 12, 16 or 20; radius 4 gives 0 + 3 + 1 = 4, the
    // smallest.
    const int32_t sides =
        (DrawWhole() % spread + 3 + static_cast<int32_t>(sidesRadius / 2.0f - sidesRadius / 4.0f)) & ~3;
    chamber->Generate(radius, height, sides);
  }
  // Must run before the chamber is pushed: equal counts mean a hallway is waiting, and the
  // replacement looks for the room it leaves with LastRoom.
  if (!m_links.empty() && m_links.size() == m_rooms.size()) ReplaceHallwayForChamber(*chamber);
  FCOWChamber& made = *chamber;
  m_rooms.push_back(std::move(chamber));
  made.SetPosition(platform::math::Vec3(0.0f));
  return made;
}

// The hallway just placed for the chamber is made again as wide as its doors.
void FCOWWorld::ReplaceHallwayForChamber(FCOWChamber& chamber) {
  FCOWRoom& last = *LastRoom();
  std::unique_ptr<FCOWLink> old = std::move(m_links.back());
  m_links.pop_back();
  const HallwayGeometry& geometry = *static_cast<FCOWHallway&>(*old).GetGeometry();
  // Copied by value, since the geometry goes away with the old hallway. Passing segments and wall
  // height on keeps CreateHallway from drawing them again.
  const int32_t segments = geometry.segments;
  const float wallHeight = geometry.wallHeight;
  const bool alongZ = geometry.alongZ;
  const int32_t bend = geometry.bendKind;
  const int32_t side = last.SideHolding(old.get());
  QOR_CHECK(side != FCOW_DIR_UNDEFINED);
  last.neighbors[side].Free();
  old.reset();
  FCOWHallway& replacement = CreateHallway(alongZ, bend, chamber.GetGeometry()->doorWidth, segments, wallHeight);
  PlaceLink(replacement, last, side);
  replacement.neighbors[OppositeDir(side)].Hold(&last);
  last.neighbors[side].Hold(&replacement);
}

// Flat, 80 units a side, one texture over it.
FCOWField& FCOWWorld::CreateFinalField() {
  // A cell size of 8 gives 10 columns and rows; a fraction is cut off.
  const auto n = static_cast<int32_t>(80.0f / m_params.cellSize);
  FCOWField& field = AppendField(n, n, 0.0f);
  field.StretchWhenRealised();
  return field;
}

FCOWRoom* FCOWWorld::CreateBossRoom() {
  if (m_params.bossKind == FCOW_BOSS_FIELD) {
    const auto n = static_cast<int32_t>(120.0f / m_params.cellSize);
    return &AppendField(n, n, 2.0f);
  }
  if (m_params.bossKind != FCOW_BOSS_CHAMBER) return nullptr;
  auto chamber = std::make_unique<FCOWChamber>(*this);
  chamber->Generate(60.0f, 40.0f, 24);
  FCOWChamber& made = *chamber;
  m_rooms.push_back(std::move(chamber));
  made.SetPosition(platform::math::Vec3(0.0f));
  return &made;
}

void FCOWWorld::PopLastRoom() {
  if (m_rooms.size() < 2 || m_links.empty()) return;
  // Both pieces are held in locals until the sides are freed, because the loop still reads their
  // neighbours.
  std::unique_ptr<FCOWRoom> room = std::move(m_rooms.back());
  m_rooms.pop_back();
  std::unique_ptr<FCOWLink> link = std::move(m_links.back());
  m_links.pop_back();
  // A joint is recorded at both ends under opposite directions. Whichever end comes up first frees
  // the other, and the checks stop on a joint whose ends disagree.
  for (int32_t side = 0; side < kFCOWDirectionCount; ++side) {
    if (FCOWObject* neighbor = room->neighbors[side].Get()) {
      QOR_CHECK(neighbor->neighbors[OppositeDir(side)].Get() == room.get());
      neighbor->neighbors[OppositeDir(side)].Free();
    }
    if (FCOWObject* neighbor = link->neighbors[side].Get()) {
      QOR_CHECK(neighbor->neighbors[OppositeDir(side)].Get() == link.get());
      neighbor->neighbors[OppositeDir(side)].Free();
    }
  }
}

void FCOWWorld::SetVisible(bool visible) {
  for (const auto& room : m_rooms) room->SetVisible(visible);
  for (const auto& link : m_links) link->SetVisible(visible);
}
