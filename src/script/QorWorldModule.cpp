#include "FieldGenerator/ChamberGenerator.h"
#include "FieldGenerator/WorldPartMesh.h"
#include "core/DebugConsole.h"
#include "core/MersenneTwister.h"
#include "graphics/CGraphics.h"
#include "graphics/GraphicsManager.h"
#include "graphics/MeshHolders.h"
#include "graphics/MeshStorage.h"
#include "graphics/TrendWhore.h"
#include "physics/PhysicsManager.h"
#include "platform/math/Vector.h"
#include "platform/sys/CRand.h"
#include "script/Bindings.h"
#include "script/ScriptModules.h"
#include "script/WorldRooms.h"
#include "world/FCOWManager.h"
#include "world/WorldTypes.h"

#include <cmath>
#include <optional>
#include <string>

// QorWorld: generating, showing and destroying worlds, and the rooms of the
// current world by physics index: sizes, neighbours, sockets, portals and
// the textures and culling of their surfaces, and the doors that show an
// overlay frame in a portal. An index, portal or socket that names nothing,
// or a name no graphics component or door frame has, gives no values and
// changes nothing.
namespace {

FCOWManager* Worlds() { return FCOWManager::GetInstance(); }

void Print(const std::string& line) {
  if (g_DebugConsole) g_DebugConsole->Print(line);
}

void SeedBoth(uint32_t seed) {
  platform::sys::CSRand(seed);
  g_Random.Seed(seed);
}

// A known world type, or a console line naming the call and the type.
bool KnownType(int32_t type, const char* call) {
  if (IsKnownWorldType(type)) return true;
  Print(std::string("QorWorld.") + call + ": there is no world type " + std::to_string(type));
  return false;
}

// The graphics component registered under the name the argument holds, or null.
CGraphics* ArgGraphics(lua_State* L, int index) {
  GraphicsManager* graphics = GraphicsManager::GetInstance();
  return graphics ? graphics->GraphicsComponents().Get(script::ArgString(L, index)) : nullptr;
}

// ---- worlds ----

int GenerateWorld(lua_State* L) {
  const int32_t rooms = script::ArgInt(L, 1);
  const int32_t type = script::ArgInt(L, 2);
  const auto seed = static_cast<uint32_t>(script::ArgInt(L, 3));
  if (!KnownType(type, "generateWorld")) return 0;
  if (seed != 0) SeedBoth(seed);
  FCOWParams params = FCOWManager::GetWorldParams(type, rooms);
  params.specialEndRooms = script::ArgBool(L, 4);
  params.bossKind = script::ArgInt(L, 5);
  Worlds()->GenerateWorld(params, seed);
  return 0;
}

int GenerateBossWorld(lua_State*) {
  FCOWParams params = FCOWManager::GetWorldParams(FCOW_WORLD_BOSS, 1);
  params.specialEndRooms = true;
  params.bossKind = FCOW_BOSS_FIELD;
  Worlds()->GenerateWorld(params, 0);
  return 0;
}

int GenerateLobbyWorld(lua_State*) {
  Worlds()->GenerateLobbyWorld(FCOWManager::GetWorldParams(FCOW_WORLD_LOBBY, 0));
  return 0;
}

int GenerateTutorialWorld(lua_State* L) {
  Worlds()->GenerateTutorialWorld(FCOWManager::GetWorldParams(FCOW_WORLD_TUTORIAL, script::ArgInt(L, 1)));
  return 0;
}

// Test rooms keep cells of this size at most, so their extents stay whole numbers.
constexpr float kMaxTestCellSize = 1000.0f;

// A one-room world, always from seed 2048: a field (of the given cell size,
// when one is given) or a chamber, drawn with the type's new textures
// except for type 4.
int GenerateTestRoom(lua_State* L) {
  const int32_t type = script::ArgInt(L, 1);
  if (!KnownType(type, "generateTestRoom")) return 0;
  const bool field = script::ArgBool(L, 2);
  // A missing cell size is "none given", so the type's own stands.
  const float cellSize = lua_isnoneornil(L, 3) ? -1.0f : script::ArgFloat(L, 3);
  SeedBoth(2048);
  FCOWParams params = FCOWManager::GetWorldParams(type, 1);
  params.fieldWeight = field ? 1.0f : 0.0f;
  params.chamberWeight = field ? 0.0f : 1.0f;
  if (field && cellSize != -1.0f) {
    if (std::isfinite(cellSize) && cellSize > 0.0f && cellSize <= kMaxTestCellSize) {
      params.cellSize = cellSize;
    } else {
      Print("QorWorld.generateTestRoom: cell size " + std::to_string(cellSize) + " is not above 0 and at most 1000");
    }
  }
  if (type != FCOW_WORLD_VOXCHAM_4) {
    for (int i = 0; i < kFCOWTexturePairCount; ++i) params.TexturePairs(i)->oldName = params.TexturePairs(i)->newName;
  }
  Worlds()->GenerateWorld(params, 2048);
  return 0;
}

int DestroyWorld(lua_State*) {
  Worlds()->DestroyWorld();
  return 0;
}

int SetVisible(lua_State* L) {
  if (FCOWWorld* world = Worlds()->GetCurrentWorld()) world->SetVisible(script::ArgBool(L, 1));
  return 0;
}

// ---- rooms ----

int GetRoomLength(lua_State* L) {
  PhysicsRoom* room = ArgPhysicsRoom(L, 1);
  if (!room) return 0;
  script::PushNumber(L, room->GetRows());
  return 1;
}

int GetRoomWidth(lua_State* L) {
  PhysicsRoom* room = ArgPhysicsRoom(L, 1);
  if (!room) return 0;
  script::PushNumber(L, room->GetColumns());
  return 1;
}

// The side of room B that holds room A, or -1.
int GetRoomAlignment(lua_State* L) {
  FCOWObject* a = ArgWorldObject(L, 1);
  FCOWObject* b = ArgWorldObject(L, 2);
  if (!a || !b) return 0;
  script::PushNumber(L, b->SideHolding(a));
  return 1;
}

FCOWRoom* AsRoom(FCOWObject* object) { return object && !object->IsLink() ? static_cast<FCOWRoom*>(object) : nullptr; }

// Links have no sockets.
int GetNumSockets(lua_State* L) {
  FCOWObject* object = ArgWorldObject(L, 1);
  if (!object) return 0;
  const FCOWRoom* room = AsRoom(object);
  script::PushNumber(L, room ? static_cast<double>(room->GetSockets().size()) : 0.0);
  return 1;
}

// A socket drawn with rand, taken out with remove; with none left, the
// room's middle.
int GetRandomSocket(lua_State* L) {
  FCOWObject* object = ArgWorldObject(L, 1);
  if (!object) return 0;
  FCOWRoom* room = AsRoom(object);
  if (!room || room->GetSockets().empty()) {
    script::PushVec3(L, object->GetOrigin() + object->GetPhysicsRoom().GetCenterOffset());
    return 3;
  }
  std::vector<platform::math::Vec3>& sockets = room->GetSockets();
  const auto k = static_cast<size_t>(platform::sys::CRand()) % sockets.size();
  const platform::math::Vec3 socket = sockets[k];
  if (script::ArgBool(L, 2)) sockets.erase(sockets.begin() + static_cast<std::ptrdiff_t>(k));
  script::PushVec3(L, socket);
  return 3;
}

int AddSocket(lua_State* L) {
  if (FCOWRoom* room = AsRoom(ArgWorldObject(L, 1))) room->GetSockets().push_back(script::ArgVec3(L, 2));
  return 0;
}

int GetNumPortals(lua_State* L) {
  PhysicsRoom* room = ArgPhysicsRoom(L, 1);
  if (!room) return 0;
  script::PushNumber(L, static_cast<double>(room->GetLinks().size()));
  return 1;
}

// The portal that the room index at index and the portal index after it
// name, or null.
const physics::Segment* ArgPortal(lua_State* L, int index) {
  PhysicsRoom* room = ArgPhysicsRoom(L, index);
  const int32_t portal = script::ArgInt(L, index + 1);
  if (!room || portal < 0 || static_cast<size_t>(portal) >= room->GetLinks().size()) return nullptr;
  return &room->GetLinks()[static_cast<size_t>(portal)].segment;
}

int GetPortal(lua_State* L) {
  const physics::Segment* portal = ArgPortal(L, 1);
  if (!portal) return 0;
  script::PushVec3(L, portal->p0);
  script::PushVec3(L, portal->p1);
  return 6;
}

// The portals between the room and its hallways and between those hallways
// and the rooms beyond them, from both sides. Nothing for a link.
void SetNeighborPortals(lua_State* L, bool open) {
  PhysicsRoom* room = ArgPhysicsRoom(L, 1);
  if (!room || room->GetKind() == ROOM_KIND_LINK) return;
  for (PhysicsLink& toHallway : room->GetLinks()) {
    toHallway.open = open;
    PhysicsRoom* hallway = toHallway.roomB;
    if (!hallway) continue;
    for (PhysicsLink& out : hallway->GetLinks()) {
      out.open = open;
      if (!out.roomB) continue;
      for (PhysicsLink& back : out.roomB->GetLinks()) {
        if (back.roomB == hallway) back.open = open;
      }
    }
  }
}

int UnlockNeighbors(lua_State* L) {
  SetNeighborPortals(L, true);
  return 0;
}

int LockNeighbors(lua_State* L) {
  SetNeighborPortals(L, false);
  return 0;
}

// ---- doors ----

// Markers scattered into a door's frame (a square of this many pixels):
// when the door is made, and each time it is refreshed.
constexpr int32_t kDoorMarkers = 50;
constexpr int32_t kRefreshMarkers = 3;
constexpr float kDoorFrameSize = 512.0f;
// How tall a field's doors are; a chamber's are as tall as the chamber.
constexpr float kFieldDoorHeight = 20.0f;

// The game's own overlay, which holds the door frames; null without it.
TrendWhore* Overlay() {
  GraphicsManager* graphics = GraphicsManager::GetInstance();
  return graphics ? graphics->GetTrendWhore() : nullptr;
}

// A door's frame has a name of its own: never empty, never the overlay's
// frames behind and in front of the scene.
bool IsDoorFrameName(const std::string& name) {
  return !name.empty() && name != TrendWhore::kBackFrame && name != TrendWhore::kFrontFrame;
}

// The door frame named by the argument, or "" for a name that is not one.
std::string ArgDoorFrame(lua_State* L, int index) {
  std::string name = script::ArgString(L, index);
  return IsDoorFrameName(name) ? name : std::string();
}

// A hallway's doors have no height.
float DoorHeight(const FCOWObject& object) {
  if (object.IsLink()) return 0.0f;
  if (object.GetType() == FCOW_ROOM_FIELD) return kFieldDoorHeight;
  const ChamberGeometry* geometry = static_cast<const FCOWChamber&>(object).GetGeometry();
  return geometry ? geometry->height : 0.0f;
}

// The door fills the portal up to the height, faces along it and shows the
// render target that its holder names.
void PlaceDoor(CGraphics& door, const physics::Segment& portal, float height) {
  const platform::math::Vec3 span = portal.p1 - portal.p0;
  door.SetScale({platform::math::Vec3Length(span) * 0.5f, height * 0.5f, 1.0f});
  door.SetPosition(portal.p0 + span * 0.5f + platform::math::Vec3(0.0f, height * 0.5f, 0.0f));
  door.SetDirection(span);
  if (door.GetHolderKind() == MESH_HOLDER_TEXTURE) static_cast<TexHolder*>(door.GetHolder())->renderTarget = true;
}

void ScatterIntoDoor(const std::string& frame, int32_t count) {
  GraphicsManager::GetInstance()->ScatterTrends(frame, count, kDoorFrameSize, kDoorFrameSize, false);
}

// The door component in the portal, with a fresh frame of white markers.
int CreateDoor(lua_State* L, TrendWhore& overlay) {
  PhysicsRoom* room = ArgPhysicsRoom(L, 1);
  const FCOWObject* object = room ? WorldObjectOf(*room) : nullptr;
  const physics::Segment* portal = ArgPortal(L, 1);
  CGraphics* door = ArgGraphics(L, 3);
  const std::string frame = ArgDoorFrame(L, 4);
  if (!object || !portal || !door || frame.empty()) return 0;
  PlaceDoor(*door, *portal, DoorHeight(*object));
  overlay.CreateFrame(frame);
  ScatterIntoDoor(frame, kDoorMarkers);
  script::PushComponent(L, door);
  return 1;
}

int RefreshDoor(lua_State* L, TrendWhore&) {
  const std::string frame = ArgDoorFrame(L, 1);
  if (!frame.empty()) ScatterIntoDoor(frame, kRefreshMarkers);
  return 0;
}

// True once no door frame has the name (its countdown ran out, or it never was).
int DeadDoor(lua_State* L, TrendWhore& overlay) {
  const std::string frame = ArgDoorFrame(L, 1);
  script::PushBool(L, frame.empty() || !overlay.FrameExists(frame));
  return 1;
}

int KillDoorFrame(lua_State* L, TrendWhore& overlay) {
  const std::string frame = ArgDoorFrame(L, 1);
  if (!frame.empty()) overlay.KillDoorFrame(frame);
  return 0;
}

// The door bindings act only on the game's own overlay.
template <int (*Binding)(lua_State*, TrendWhore&)>
int WithOverlay(lua_State* L) {
  TrendWhore* overlay = Overlay();
  return overlay ? Binding(L, *overlay) : 0;
}

int DestroyDoor(lua_State*) { return 0; }

// ---- surfaces ----

// The registry names of the room's surface components, keys 1 on.
int GetTerrainGfx(lua_State* L) {
  FCOWObject* object = ArgWorldObject(L, 1);
  if (!object) return 0;
  lua_newtable(L);
  int key = 1;
  for (const WorldPart& part : object->Parts()) {
    if (const CGraphics* component = PartGraphics(part)) {
      script::PushString(L, component->GetName());
      lua_rawseti(L, -2, key++);
    }
  }
  return 1;
}

// The texture a surface of the room takes for the mode: "" for a holder
// without texture, nothing for a mode or part that changes nothing.
std::optional<std::string> SurfaceTexture(const FCOWObject& object, int32_t part, const std::string& mode,
                                          const FCOWParams& params) {
  if (mode != "old" && mode != "new" && mode != "antechamber") return std::nullopt;
  const auto pick = [&](const FCOWTexturePair& pair) { return mode == "old" ? pair.oldName : pair.newName; };
  if (object.IsLink()) {
    if (mode == "antechamber") return std::nullopt;
    return pick(part == 1 ? params.hallwayFloor : params.hallwayWalls);
  }
  if (object.GetType() == FCOW_ROOM_FIELD) return mode == "antechamber" ? params.antechamber : pick(params.fieldFloor);
  const FCOWTexturePair* chamberPairs[] = {&params.chamberFloor, &params.chamberCeiling, &params.chamberWall};
  if (part < 1 || part > 3) return std::string();
  return mode == "old" ? chamberPairs[part - 1]->oldName : chamberPairs[part - 1]->newName;
}

int SetTerrainTex(lua_State* L) {
  CGraphics* component = ArgGraphics(L, 1);
  FCOWObject* object = ArgWorldObject(L, 3);
  FCOWWorld* world = Worlds()->GetCurrentWorld();
  if (!component || !object || !world || !component->GetHolder()) return 0;
  const std::optional<std::string> texture =
      SurfaceTexture(*object, script::ArgInt(L, 2), script::ArgString(L, 4), world->GetParams());
  if (!texture) return 0;
  auto* storage =
      dynamic_cast<StdMeshStorage*>(component->GetHolder()->GetStorage(GraphicsManager::GetInstance()->Resources()));
  if (storage) RetextureStorage(*storage, *texture);
  return 0;
}

// 2 and 3 cull clockwise or counter-clockwise faces; anything else none.
int SetRoomCulling(lua_State* L) {
  CGraphics* component = ArgGraphics(L, 1);
  if (!component) return 0;
  const int32_t mode = script::ArgInt(L, 2);
  component->SetCullMode(mode == 2 || mode == 3 ? static_cast<uint32_t>(mode) : 1u);
  return 0;
}

int GetRoomCulling(lua_State* L) {
  CGraphics* component = ArgGraphics(L, 1);
  if (!component) return 0;
  script::PushNumber(L, component->GetCullMode());
  return 1;
}

// Only a field's own floor component is stretched (one texture over the
// field); any other component, and a field of one row or column, stay.
int StretchTextureCoords(lua_State* L) {
  CGraphics* component = ArgGraphics(L, 1);
  FCOWObject* object = ArgWorldObject(L, 2);
  if (!component || !object || object->IsLink() || object->GetType() != FCOW_ROOM_FIELD) return 0;
  auto& field = static_cast<FCOWField&>(*object);
  if (field.Parts().empty() || PartGraphics(field.Parts()[0]) != component) return 0;
  field.StretchTextureCoords();
  return 0;
}

// Every binding needs the world manager; without it, none acts.
template <lua_CFunction Binding>
int WhileWorldsRun(lua_State* L) {
  return Worlds() ? Binding(L) : 0;
}

const luaL_Reg kFunctions[] = {
    {"generateWorld", WhileWorldsRun<GenerateWorld>},
    {"generateBossWorld", WhileWorldsRun<GenerateBossWorld>},
    {"generateLobbyWorld", WhileWorldsRun<GenerateLobbyWorld>},
    {"generateTutorialWorld", WhileWorldsRun<GenerateTutorialWorld>},
    {"generateTestRoom", WhileWorldsRun<GenerateTestRoom>},
    {"destroyWorld", WhileWorldsRun<DestroyWorld>},
    {"setVisible", WhileWorldsRun<SetVisible>},
    {"getRoomLength", WhileWorldsRun<GetRoomLength>},
    {"getRoomWidth", WhileWorldsRun<GetRoomWidth>},
    {"getRoomAlignment", WhileWorldsRun<GetRoomAlignment>},
    {"getNumSockets", WhileWorldsRun<GetNumSockets>},
    {"getRandomSocket", WhileWorldsRun<GetRandomSocket>},
    {"addSocket", WhileWorldsRun<AddSocket>},
    {"getNumPortals", WhileWorldsRun<GetNumPortals>},
    {"getPortal", WhileWorldsRun<GetPortal>},
    {"unlockNeighbors", WhileWorldsRun<UnlockNeighbors>},
    {"lockNeighbors", WhileWorldsRun<LockNeighbors>},
    {"createDoor", WhileWorldsRun<WithOverlay<CreateDoor>>},
    {"refreshDoor", WhileWorldsRun<WithOverlay<RefreshDoor>>},
    {"deadDoor", WhileWorldsRun<WithOverlay<DeadDoor>>},
    {"killDoorFrame", WhileWorldsRun<WithOverlay<KillDoorFrame>>},
    {"destroyDoor", WhileWorldsRun<DestroyDoor>},
    {"getTerrainGfx", WhileWorldsRun<GetTerrainGfx>},
    {"setTerrainTex", WhileWorldsRun<SetTerrainTex>},
    {"setRoomCulling", WhileWorldsRun<SetRoomCulling>},
    {"getRoomCulling", WhileWorldsRun<GetRoomCulling>},
    {"stretchTextureCoords", WhileWorldsRun<StretchTextureCoords>},
    {nullptr, nullptr},
};

}  // namespace

const luaL_Reg* QorWorldFunctions() { return kFunctions; }
