#pragma once

#include "FieldGenerator/WorldPart.h"
#include "physics/PhysicsRoom.h"
#include "platform/math/Types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class FCOWWorld;
struct ChamberGeometry;
struct FieldGeometry;
struct HallwayGeometry;

// The sides of a room or link. Scripts get these numbers.
enum FCOWDirection : int32_t {
  FCOW_DIR_UNDEFINED = -1,
  FCOW_DIR_EAST = 0,   // +x
  FCOW_DIR_NORTH = 1,  // +z
  FCOW_DIR_WEST = 2,   // -x
  FCOW_DIR_SOUTH = 3,  // -z
};
constexpr int32_t kFCOWDirectionCount = 4;

// (d + 2) mod 4; FCOW_DIR_UNDEFINED stays itself.
int32_t OppositeDir(int32_t direction);
// Hallways along x serve the sides 0 and 2, hallways along z the sides 1 and 3.
inline bool IsAlongZ(int32_t direction) { return direction == FCOW_DIR_NORTH || direction == FCOW_DIR_SOUTH; }

// What GetType answers: rooms are fields or chambers; every link is a hallway.
enum FCOWRoomType : int32_t { FCOW_ROOM_FIELD = 0, FCOW_ROOM_CHAMBER = 1 };
constexpr int32_t kFCOWLinkHallway = 0;

class FCOWObject;

// One side of a room or link: free, blocked (something was tried there and
// did not fit) or holding the link or room on that side.
class FCOWNeighbor {
 public:
  bool IsFree() const { return !m_object && !m_blocked; }
  bool IsBlocked() const { return m_blocked; }
  FCOWObject* Get() const { return m_object; }
  void Free() { *this = {}; }
  void Block() {
    m_object = nullptr;
    m_blocked = true;
  }
  void Hold(FCOWObject* object) {
    m_object = object;
    m_blocked = false;
  }

 private:
  FCOWObject* m_object = nullptr;
  bool m_blocked = false;
};

struct FCOWSphere {
  platform::math::Vec3 centre{0.0f};
  float radius = 0.0f;
};

// What rooms and links share: a place in the world, a bounding sphere, four
// sides and the physics room that the physics module simulates. Each turns
// its generator record into meshes, collision, a height grid and normals.
class FCOWObject {
 public:
  explicit FCOWObject(FCOWWorld& world);
  virtual ~FCOWObject();
  FCOWObject(const FCOWObject&) = delete;
  FCOWObject& operator=(const FCOWObject&) = delete;

  virtual bool IsLink() const = 0;
  // Rooms: FCOW_ROOM_FIELD or FCOW_ROOM_CHAMBER; links: kFCOWLinkHallway.
  virtual int32_t GetType() const = 0;
  // Once the object has found its place: what its tries left for later (a
  // field's grid), then its meshes, and their graphics moved to the origin.
  // Later calls do nothing.
  void Realise();
  bool IsRealised() const { return m_realised; }
  virtual void BuildMesh() = 0;
  // The origin and the sphere's centre move to the position, and the parts' graphics with them.
  void SetPosition(const platform::math::Vec3& position);
  // Walls and portals into the physics room; every portal starts closed.
  virtual void BuildCollision() = 0;
  virtual void BuildHeightfield() = 0;
  virtual void ComputeTangents() = 0;
  virtual void SetVisible(bool visible);
  virtual void ComputeBounds() = 0;
  // The drawable parts of the object's record (none without a record).
  virtual std::span<WorldPart> Parts() = 0;

  const platform::math::Vec3& GetOrigin() const { return m_origin; }
  const FCOWSphere& GetBounds() const { return m_bounds; }
  PhysicsRoom& GetPhysicsRoom() { return *m_physicsRoom; }
  const PhysicsRoom& GetPhysicsRoom() const { return *m_physicsRoom; }
  FCOWWorld& GetWorld() const { return m_world; }
  // The side whose slot holds the object, or FCOW_DIR_UNDEFINED.
  int32_t SideHolding(const FCOWObject* object) const;
  bool Holds(const FCOWObject* object) const { return SideHolding(object) != FCOW_DIR_UNDEFINED; }

  std::array<FCOWNeighbor, kFCOWDirectionCount> neighbors;

 protected:
  virtual void CompleteGeometry() {}

  FCOWWorld& m_world;
  bool m_realised = false;
  platform::math::Vec3 m_origin{0.0f};
  FCOWSphere m_bounds;
  std::unique_ptr<PhysicsRoom> m_physicsRoom;
};

// A room: a field or a chamber, with its spawn points.
class FCOWRoom : public FCOWObject {
 public:
  explicit FCOWRoom(FCOWWorld& world);
  bool IsLink() const override { return false; }
  // Spawn points, after the height grids are in place.
  virtual void PlaceSockets() = 0;
  std::vector<platform::math::Vec3>& GetSockets() { return m_sockets; }
  const std::vector<platform::math::Vec3>& GetSockets() const { return m_sockets; }

 protected:
  std::vector<platform::math::Vec3> m_sockets;
};

// A link between two rooms: a hallway.
class FCOWLink : public FCOWObject {
 public:
  explicit FCOWLink(FCOWWorld& world);
  bool IsLink() const override { return true; }
};

// An open square of heightfield terrain; its origin is grid point (0, 0).
class FCOWField final : public FCOWRoom {
 public:
  explicit FCOWField(FCOWWorld& world) : FCOWRoom(world) {}
  ~FCOWField() override;

  // The record's shape and its noise draw; the grid itself waits for Realise.
  void Generate(int32_t columns, int32_t rows, float cellSize, float heightScale, float frequency);
  FieldGeometry* GetGeometry() const;
  // One texture over the whole field; nothing for a field of one row or column.
  void StretchTextureCoords();
  // The texture is stretched as soon as the grid is made (the final field).
  void StretchWhenRealised() { m_stretchWhenRealised = true; }
  // The extents along x and z: (points - 1) cells.
  float ExtentX() const;
  float ExtentZ() const;

  int32_t GetType() const override { return FCOW_ROOM_FIELD; }
  void BuildMesh() override;
  void BuildCollision() override;
  void BuildHeightfield() override;
  void PlaceSockets() override;
  void ComputeTangents() override;
  void ComputeBounds() override;
  std::span<WorldPart> Parts() override;

 private:
  void CompleteGeometry() override;

  std::string m_key;
  bool m_stretchWhenRealised = false;
};

// A round room with a wall and a ceiling; its origin is the floor's centre.
class FCOWChamber final : public FCOWRoom {
 public:
  explicit FCOWChamber(FCOWWorld& world) : FCOWRoom(world) {}
  ~FCOWChamber() override;

  void Generate(float radius, float height, int32_t sides);
  ChamberGeometry* GetGeometry() const;

  int32_t GetType() const override { return FCOW_ROOM_CHAMBER; }
  void BuildMesh() override;
  void BuildCollision() override;
  void BuildHeightfield() override;
  void PlaceSockets() override;
  void ComputeTangents() override;
  // The ceiling keeps its own flag.
  void SetVisible(bool visible) override;
  void ComputeBounds() override;
  std::span<WorldPart> Parts() override;

 private:
  std::string m_key;
};

// A hallway; its origin is the corner at the low end of its axis and of its width.
class FCOWHallway final : public FCOWLink {
 public:
  explicit FCOWHallway(FCOWWorld& world) : FCOWLink(world) {}
  ~FCOWHallway() override;

  // The record's measures and its noise draw; the centre line and the
  // meshes' vertices wait for Realise.
  void Generate(int32_t segments, float wallHeight, float width, int32_t bendKind, bool alongZ, float step,
                int32_t order, float frequency);
  HallwayGeometry* GetGeometry() const { return m_geometry; }

  int32_t GetType() const override { return kFCOWLinkHallway; }
  void BuildMesh() override;
  void BuildCollision() override;
  void BuildHeightfield() override;
  void ComputeTangents() override;
  void ComputeBounds() override;
  std::span<WorldPart> Parts() override;

 private:
  void CompleteGeometry() override;

  std::string m_key;
  HallwayGeometry* m_geometry = nullptr;
};
