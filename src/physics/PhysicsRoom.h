#pragma once

#include "physics/Sweeps.h"

#include <cstdint>
#include <span>
#include <vector>

class CNewtonian;
class FCOWRoom;
class FCOWLink;
class PhysicsRoom;

// A straight piece of a room's border: closed it is a wall, open it leads
// into room B.
struct PhysicsLink {
  PhysicsLink(float x0, float y0, float z0, float x1, float y1, float z1, PhysicsRoom* roomA, PhysicsRoom* roomB,
              bool open)
      : segment{{x0, y0, z0}, {x1, y1, z1}}, roomA(roomA), roomB(roomB), open(open) {}

  physics::Segment segment;
  PhysicsRoom* roomA;  // the room whose link list holds this record
  PhysicsRoom* roomB;  // the room on the other side
  bool open;
};

enum PhysicsWallKind : int32_t { WALL_SEGMENT = 0, WALL_POST = 1 };

// One obstacle of a room: a round post (kind 1) or a straight segment (any
// other kind).
struct PhysicsWall {
  PhysicsWall(int32_t kind, float x0, float y0, float z0, float x1, float y1, float z1)
      : kind(kind), segment{{x0, y0, z0}, {x1, y1, z1}} {}

  bool IsPost() const { return kind == WALL_POST; }

  int32_t kind;
  physics::Segment segment;
  physics::Sphere post{physics::Vec3(0.0f), 1.0f};
};

// Names one wall or link record of a room in the physics manager's table by
// position, with the table's generation: once the table is cleared it names
// nothing, so a body never reads the records of a world that is gone.
struct RoomRecordRef {
  uint32_t generation = 0;
  int32_t room = -1;
  int32_t record = -1;

  bool IsSet() const { return room >= 0; }
  bool operator==(const RoomRecordRef&) const = default;
};

enum PhysicsRoomKind : int32_t { ROOM_KIND_UNSET = 0, ROOM_KIND_ROOM = 1, ROOM_KIND_LINK = 2 };

// The collision object of one world room or link: its walls, its links
// (portals), its height grid and the bodies in it. Owned by the world
// object it belongs to; the physics manager only lists it.
class PhysicsRoom {
 public:
  PhysicsRoom() = default;
  // A room still in the physics manager's table takes the whole table with
  // it, so no body or active list is left naming a room that is gone.
  ~PhysicsRoom();
  PhysicsRoom(const PhysicsRoom&) = delete;
  PhysicsRoom& operator=(const PhysicsRoom&) = delete;

  // Stores the grid's shape and placement; a grid is copied only when it
  // holds exactly columns x rows heights (element (c, r) at columns * r + c).
  void SetHeightfield(std::span<const float> grid, uint32_t columns, uint32_t rows, float originX, float baseHeight,
                      float originZ, float cellSizeX, float cellSizeZ);
  // The ground's height at (x, z): bilinear within the grid, the nearest
  // border cell's beyond it, the base height without a grid.
  float GetHeight(float x, float z) const;

  void AddBody(CNewtonian* body);
  // With neighbours, the body also leaves room B of every link of this room.
  void RemoveBody(CNewtonian* body, bool neighbours);
  bool ContainsBody(const CNewtonian* body) const;
  const std::vector<CNewtonian*>& GetBodies() const { return m_bodies; }
  // The room leaves the table: each listed body forgets it, the list empties.
  void DetachBodies();

  std::vector<PhysicsLink>& GetLinks() { return m_links; }
  const std::vector<PhysicsLink>& GetLinks() const { return m_links; }
  std::vector<PhysicsWall>& GetWalls() { return m_walls; }
  const std::vector<PhysicsWall>& GetWalls() const { return m_walls; }

  uint32_t GetRows() const { return m_rows; }
  uint32_t GetColumns() const { return m_columns; }
  float GetOriginX() const { return m_originX; }
  float GetBaseHeight() const { return m_baseHeight; }
  float GetOriginZ() const { return m_originZ; }

  int32_t GetIndex() const { return m_index; }
  void SetIndex(int32_t index) { m_index = index; }
  int32_t GetKind() const { return m_kind; }
  const physics::Vec3& GetCenterOffset() const { return m_centerOffset; }
  void SetCenterOffset(const physics::Vec3& offset) { m_centerOffset = offset; }

  // The world object that owns the room; it also sets the kind.
  void SetOwner(FCOWRoom* room);
  void SetOwner(FCOWLink* link);
  FCOWRoom* GetOwnerRoom() const { return m_ownerRoom; }
  FCOWLink* GetOwnerLink() const { return m_ownerLink; }

 private:
  float GridAt(uint32_t column, uint32_t row) const { return m_grid[static_cast<size_t>(m_columns) * row + column]; }

  std::vector<PhysicsLink> m_links;
  std::vector<PhysicsWall> m_walls;
  std::vector<float> m_grid;  // empty: no grid
  uint32_t m_rows = 0;
  uint32_t m_columns = 0;
  float m_cellSizeZ = 1.0f;
  float m_cellSizeX = 1.0f;
  float m_originX = 0.0f;
  float m_baseHeight = 0.0f;
  float m_originZ = 0.0f;
  std::vector<CNewtonian*> m_bodies;
  int32_t m_index = -1;
  int32_t m_kind = ROOM_KIND_UNSET;
  physics::Vec3 m_centerOffset{0.0f};
  FCOWRoom* m_ownerRoom = nullptr;
  FCOWLink* m_ownerLink = nullptr;
};
