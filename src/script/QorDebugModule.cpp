#include "Components/CAllegiance.h"
#include "core/DebugConsole.h"
#include "graphics/GraphicsManager.h"
#include "physics/CNewtonian.h"
#include "physics/PhysicsManager.h"
#include "script/Bindings.h"
#include "script/CompositeParts.h"
#include "script/PlayerInput.h"
#include "script/ScriptModules.h"

// QorDebug: console output and debugging aids.
namespace {

using platform::math::Vec3;

bool g_debugFilter = false;

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kPostColor = 0xFF00FFFFu;
constexpr uint32_t kWallColor = 0xFF0000FFu;
constexpr uint32_t kLinkColor = 0xFFFF0000u;
// Post lines are drawn this far above the post's centre.
constexpr float kPostLineLift = 2.0f;

// Prints a string or a number as one console line; while the debug filter is
// set, only when the second argument is true.
int Print(lua_State* L) {
  std::string text;
  if (!script::ValueText(L, 1, text)) return 0;
  if (g_debugFilter && !script::ArgBool(L, 2)) return 0;
  ConsolePrint(text);
  return 0;
}

int SetDebugFilterBinding(lua_State* L) {
  if (lua_type(L, 1) == LUA_TBOOLEAN) g_debugFilter = script::ArgBool(L, 1);
  return 0;
}

// warningLog, successLog, errorLog and examine are accepted and ignored.
int Ignore(lua_State*) { return 0; }

int ToggleDebugCamera(lua_State*) {
  if (GraphicsManager* graphics = GraphicsManager::GetInstance()) graphics->GetCamera().ToggleDebugCamera();
  return 0;
}

void AddDebugLine(const DebugLine& line) {
  if (GraphicsManager* graphics = GraphicsManager::GetInstance()) graphics->AddDebugLine(line.from, line.to, line.color);
}

// The seventh argument, a colour in the callers' minds, is not read.
int DrawLine(lua_State* L) {
  AddDebugLine({script::ArgVec3(L, 1), script::ArgVec3(L, 4), kWhite});
  return 0;
}

int DrawPlayerRoomLines(lua_State* L) {
  CNewtonian* body = script::PlayerBody(L);
  PhysicsManager* physics = PhysicsManager::GetInstance();
  if (!body || !physics) return 0;
  for (const DebugLine& line : PlayerRoomLines(*physics, *body)) AddDebugLine(line);
  return 0;
}

// A bare body of the player's side at the origin, held one unit above the ground.
int Make3DCursor(lua_State* L) {
  Composite* cursor = script::MakeComposite();
  if (!cursor) return 0;
  CAllegianceArgList side;
  side.owner = cursor;
  side.allegiance = ALLEGIANCE_PLAYER;
  script::AddPart(*cursor, side);
  CNewtonianArgList body;
  body.owner = cursor;
  body.verticalOffset = 1.0f;
  body.mass = 1.0f;
  body.radius = 1.0f;
  body.collisions = true;
  body.room = kNoRoom;
  script::AddPart(*cursor, body);
  script::PushComponent(L, cursor);
  return 1;
}

const luaL_Reg kFunctions[] = {
    {"print", Print},
    {"setDebugFilter", SetDebugFilterBinding},
    {"warningLog", Ignore},
    {"successLog", Ignore},
    {"errorLog", Ignore},
    {"examine", Ignore},
    {"toggleDebugCamera", ToggleDebugCamera},
    {"drawLine", DrawLine},
    {"drawPlayerRoomLines", DrawPlayerRoomLines},
    {"make3Dcursor", Make3DCursor},
    {nullptr, nullptr},
};

}  // namespace

const luaL_Reg* QorDebugFunctions() { return kFunctions; }

bool IsDebugFilterSet() { return g_debugFilter; }
void SetDebugFilter(bool on) { g_debugFilter = on; }

// Each post gives two lines across it along x, each wall one line, each
// portal one line, for every room that lists the body, in index order.
std::vector<DebugLine> PlayerRoomLines(const PhysicsManager& physics, const CNewtonian& body) {
  std::vector<DebugLine> lines;
  for (size_t index = 0; index < physics.GetRoomCount(); ++index) {
    const PhysicsRoom* room = physics.GetRoom(static_cast<int32_t>(index));
    if (!room || !room->ContainsBody(&body)) continue;
    for (const PhysicsWall& wall : room->GetWalls()) {
      if (wall.IsPost()) {
        const Vec3 centre = wall.post.center + Vec3(0.0f, kPostLineLift, 0.0f);
        lines.push_back({centre, centre + Vec3(wall.post.radius, 0.0f, 0.0f), kPostColor});
        lines.push_back({centre, centre - Vec3(wall.post.radius, 0.0f, 0.0f), kPostColor});
      } else {
        lines.push_back({wall.segment.p0, wall.segment.p1, kWallColor});
      }
    }
    for (const PhysicsLink& link : room->GetLinks()) lines.push_back({link.segment.p0, link.segment.p1, kLinkColor});
  }
  return lines;
}
