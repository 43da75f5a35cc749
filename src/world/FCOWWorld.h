#pragma once

#include "world/FCOWParams.h"
#include "world/FCOWRoom.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FCOWManager;

// One generated world: its rooms and links in creation order and the
// parameters it was built from. The random walk builds a single chain:
// link k joins room k (which it leaves in some direction d) and room k + 1.
// Every builder ends with the same finishing passes, which cut the doorways,
// register the rooms and then the links with the physics module (so room i
// has physics index i and link k index rooms + k), and build collision,
// height grids, spawn points and normals.
//
// Random draws: reals from the program-wide Mersenne Twister, whole numbers
// from the C library's rand, in a fixed order, so that a seed (given to both
// by the caller) rebuilds the same world.
class FCOWWorld {
 public:
  // No world has more rooms than this; larger counts are cut with a console line.
  static constexpr int32_t kMaxRoomCount = 256;
  // The walk gives up after this many hallways, rooms and backtracks that
  // did not fit, keeping the rooms it has.
  static constexpr int32_t kMaxFailedAttempts = 2000;

  explicit FCOWWorld(FCOWManager& manager) : m_manager(manager) {}
  ~FCOWWorld();
  FCOWWorld(const FCOWWorld&) = delete;
  FCOWWorld& operator=(const FCOWWorld&) = delete;

  // The random walk (ordinary worlds, the boss world, test rooms). The
  // seed is not used: the caller seeds the generators.
  void Build(const FCOWParams& params, uint32_t seed);
  // Fields in a straight line along +x, each a hallway's rise higher.
  void BuildTutorial(const FCOWParams& params);
  // A hub field with four hallways and fields, one on each side.
  void BuildLobby(const FCOWParams& params);

  const FCOWParams& GetParams() const { return m_params; }
  FCOWManager& GetManager() const { return m_manager; }
  const std::vector<std::unique_ptr<FCOWRoom>>& GetRooms() const { return m_rooms; }
  const std::vector<std::unique_ptr<FCOWLink>>& GetLinks() const { return m_links; }
  void SetVisible(bool visible);
  // The physics module's room table gets this world's rooms, then its links.
  void RegisterRooms();

  // Retexturing: every part of the field or hallway gets one holder bound to the texture.
  static void SetFieldTexture(FCOWField& field, const std::string& texture);
  static void SetHallwayTexture(FCOWHallway& hallway, const std::string& texture);

  // ---- the builders' steps
  // 0 when a hallway was placed in direction d of the last room, 1 when it did not fit.
  int TryAddHallway(int32_t direction);
  // 0 when a room was placed at the far end of the last link (or as the
  // first room), 1 when it did not fit.
  int TryAddRoom(int32_t direction);
  // Negative width, segments or wall height: drawn from the parameters.
  FCOWHallway& CreateHallway(bool alongZ, int32_t bendKind, float width, int32_t segments, float wallHeight);
  FCOWField& CreateField();
  FCOWChamber& CreateChamber();
  FCOWField& CreateFinalField();
  // Null for a boss kind other than field or chamber.
  FCOWRoom* CreateBossRoom();
  // Takes the last room and the last link off, freeing the sides that held them.
  void PopLastRoom();
  bool RoomOverlaps(const FCOWRoom& room) const;
  bool LinkOverlaps(const FCOWLink& link) const;
  void PlaceLink(FCOWLink& link, FCOWRoom& room, int32_t direction);
  void PlaceChamberAtLink(FCOWChamber& chamber, FCOWLink& link, int32_t direction);
  void PlaceFieldAtLink(FCOWField& field, FCOWLink& link, int32_t direction);
  void ConnectRoom(FCOWRoom& room, FCOWLink& link, int32_t direction);

  // ---- the finishing passes, in order
  void OpenDoorways();
  void BuildCollision();
  void BuildHeightfields();
  void PlaceSockets();
  void ComputeTangents();
  // The doorway steps of the first pass: a field's ground under each
  // hallway's mouth is flattened; a chamber's wall quad at each link is taken out.
  static void OpenFieldDoorways(FCOWField& field);
  static void OpenChamberDoorways(FCOWChamber& chamber);

 private:
  void NormaliseParams(const FCOWParams& params);
  void Finish();
  // A free side of the last room, popping rooms without one; FCOW_DIR_UNDEFINED
  // when even the first room has none.
  int32_t FindFreeSide(int32_t& failures);
  FCOWRoom* CreateOrdinaryRoom();
  FCOWField& AppendField(int32_t columns, int32_t rows, float heightScale);
  void ReplaceHallwayForChamber(FCOWChamber& chamber);
  FCOWRoom* LastRoom() const { return m_rooms.empty() ? nullptr : m_rooms.back().get(); }
  FCOWChamber* LastChamber() const;
  float FieldAcrossOffset(const FCOWField& field, const FCOWHallway& hallway, int32_t direction);

  FCOWManager& m_manager;
  std::vector<std::unique_ptr<FCOWRoom>> m_rooms;
  std::vector<std::unique_ptr<FCOWLink>> m_links;
  FCOWParams m_params;
};

// Single precision: (b - a)^2 <= (ra + rb)^2 over the centres.
bool SpheresOverlap(const FCOWSphere& a, const FCOWSphere& b);
