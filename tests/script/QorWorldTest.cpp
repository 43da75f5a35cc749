/*
 * Lua snippets go through Eval, which hands back the script's return values as strings, and the
 * tests compare those strings or the resulting C++ state of worlds, physics rooms and graphics
 * parts. Most tests first build the six-room world of seed 2024, where one index space covers both
 * kinds of object: 0 to 5 are rooms, and hallways start at 6. An empty result means that a binding
 * returned no value, which the tests keep apart from values such as 0, -1 or false. Door tests use
 * a second fixture that also starts the graphics overlay, since door bindings work on frames kept
 * there. Log lines pile up between reads, so a test that counts them empties the list first.
 */
#include "WorldScriptFixture.h"

#include "FieldGenerator/WorldPartMesh.h"
#include "core/MersenneTwister.h"
#include "graphics/CGraphics.h"
#include "graphics/MeshHolders.h"
#include "graphics/TrendWhore.h"
#include "platform/math/Vector.h"
#include "platform/sys/CRand.h"
#include "script/Bindings.h"
#include "support/MathExpect.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace qortest {
namespace {

// The helpers translate between the three views of a world: a script index, the world object
// behind it, and the graphics component or stored texture of one of its parts. A part's graphics
// name is what scripts pass to the texture, culling and stretch bindings.
class QorWorldTest : public WorldScriptTest {
 protected:
  // Every vertex and index of the current world's parts, every room origin.
  static std::vector<float> Shape() {
    // Flattening everything to one float list lets two worlds be compared with ==, without a
    // tolerance. Only origins, positions and indices go in, so differences in textures or texture
    // coordinates do not show.
    std::vector<float> shape;
    const auto add = [&](FCOWObject& object) {
      shape.insert(shape.end(), {object.GetOrigin().x, object.GetOrigin().y, object.GetOrigin().z});
      for (const WorldPart& part : object.Parts()) {
        for (const auto& v : part.vertices) shape.insert(shape.end(), {v.position.x, v.position.y, v.position.z});
        // A 16-bit index fits a float exactly, so two different indices cannot become equal here.
        for (uint16_t i : part.indices) shape.push_back(i);
      }
    };
    // Rooms come before links and both keep their stored order, so the same shapes made in another
    // order would count as a different world.
    for (const auto& room : World()->GetRooms()) add(*room);
    for (const auto& link : World()->GetLinks()) add(*link);
    return shape;
  }
  static int32_t FirstOfType(int32_t type) {
    // The null check has to come first: a hallway's physics room belongs to a link and has no
    // owner room to ask for a type.
    return FindRoom([type](const PhysicsRoom& r) { return r.GetOwnerRoom() && r.GetOwnerRoom()->GetType() == type; });
  }
  static std::string GraphicsName(FCOWObject& object, size_t part) {
    return PartGraphics(object.Parts()[part])->GetName();
  }
  static const std::string& TextureOf(FCOWObject& object, size_t part) {
    // This reads the part's storage at the time of the call, so a texture set by a script in
    // between is seen. Only the first subset is looked at.
    return PartStorage(object.Parts()[part])->subsetTextures[0].name;
  }
  // The index must name an existing room or hallway, because both lookups are dereferenced
  // directly.
  FCOWObject& ObjectAt(int32_t index) { return *WorldObjectOf(*Physics().GetRoom(index)); }

  static FCOWObject* WorldObjectOf(const PhysicsRoom& room) {
    // The owning room is tried first and the link is the fallback, so one index can stand for
    // either kind of object.
    if (room.GetOwnerRoom()) return room.GetOwnerRoom();
    return room.GetOwnerLink();
  }
};

// A non-zero seed reseeds both generators, so it rebuilds the world; seed
// 0 leaves them where they are.
TEST_F(QorWorldTest, SeedsReproduceWorlds) {
  ASSERT_THAT(Eval("QorWorld.generateWorld(6, 0, 99)"), IsEmpty());
  const std::vector<float> first = Shape();
  // Destroying the first world before building again shows that the second shape comes from seed
  // 99 and not from a world still standing.
  ASSERT_THAT(Eval("QorWorld.destroyWorld() QorWorld.generateWorld(6, 0, 99)"), IsEmpty());
  EXPECT_EQ(Shape(), first);
  // Seed 0 leaves the generators alone, so both are put in a known state by hand. The same two
  // calls are repeated before the next world; seeding just one would let the other carry on from
  // where the last build left it.
  platform::sys::CSRand(5);
  g_Random.Seed(5);
  ASSERT_THAT(Eval("QorWorld.generateWorld(6, 1, 0)"), IsEmpty());
  const std::vector<float> unseeded = Shape();
  platform::sys::CSRand(5);
  g_Random.Seed(5);
  // Leaving the seed out has to act like passing 0, hence the comparison with the world made just
  // before.
  ASSERT_THAT(Eval("QorWorld.generateWorld(6, 1)"), IsEmpty());
  EXPECT_EQ(Shape(), unseeded);
  // One world was built and destroyed, then three were built on top of each other: 1 - 1 + 3 = 3.
  // A new world does not replace the one before it.
  EXPECT_EQ(FCOWManager::GetInstance()->GetWorldCount(), 3u);
}

TEST_F(QorWorldTest, UnknownWorldTypesAreRefused) {
  // Taking the lines here drops whatever setup logged, so the check below sees just the two
  // refusals, in the order of the calls.
  TakeLines();
  ASSERT_THAT(Eval("QorWorld.generateWorld(5, 8, 3) QorWorld.generateTestRoom(-2, true)"), IsEmpty());
  // No world existed before the two calls, so a null world shows that neither of them left
  // anything behind.
  EXPECT_EQ(World(), nullptr);
  EXPECT_THAT(TakeLines(), ElementsAre("QorWorld.generateWorld: there is no world type 8",
                                       "QorWorld.generateTestRoom: there is no world type -2"));
}

TEST_F(QorWorldTest, TestRooms) {
  ASSERT_THAT(Eval("QorWorld.generateTestRoom(1, true)"), IsEmpty());
  const std::vector<float> first = Shape();
  ASSERT_EQ(World()->GetRooms().size(), 1u);
  // The cast is valid because type 1 gives a field, which the next check confirms.
  const auto& field = static_cast<const FCOWField&>(*World()->GetRooms()[0]);
  EXPECT_EQ(field.GetType(), FCOW_ROOM_FIELD);
  EXPECT_EQ(field.GetGeometry()->cellSize, 8.0f);  // the type's own: no cell size given
  EXPECT_EQ(World()->GetParams().fieldFloor.oldName, "tavFloorF1");
  // No seed is passed for a test room, yet building it twice must give the same shape.
  ASSERT_THAT(Eval("QorWorld.generateTestRoom(1, true)"), IsEmpty());
  EXPECT_EQ(Shape(), first);
  // An explicit cell size of 4 replaces the type's own 8.
  ASSERT_THAT(Eval("QorWorld.generateTestRoom(0, true, 4)"), IsEmpty());
  EXPECT_EQ(static_cast<const FCOWField&>(*World()->GetRooms()[0]).GetGeometry()->cellSize, 4.0f);
  // -1 acts like leaving the cell size out: the field gets 8 again. Lines logged up to this point
  // are dropped afterwards, so they do not enter the count below.
  ASSERT_THAT(Eval("QorWorld.generateTestRoom(0, true, -1)"), IsEmpty());
  EXPECT_EQ(static_cast<const FCOWField&>(*World()->GetRooms()[0]).GetGeometry()->cellSize, 8.0f);
  TakeLines();
  // In Lua 0/0 is not a number and 1/0 is infinite, so the list covers zero, a negative, both
  // special values and one that is far too large. A room is still built for every entry, with the
  // type's cell size of 8.
  for (const char* bad : {"0", "-3", "0/0", "1/0", "1e9"}) {
    ASSERT_THAT(Eval(std::string("QorWorld.generateTestRoom(0, true, ") + bad + ")"), IsEmpty());
    EXPECT_EQ(static_cast<const FCOWField&>(*World()->GetRooms()[0]).GetGeometry()->cellSize, 8.0f) << bad;
  }
  // Five refused sizes leave five lines.
  EXPECT_EQ(TakeLines().size(), 5u);
  // Type 4 keeps its old textures; type 5's chamber has radius 0 and still has sides.
  ASSERT_THAT(Eval("QorWorld.generateTestRoom(4, false)"), IsEmpty());
  EXPECT_EQ(World()->GetParams().chamberWall.oldName, "wireframe");
  EXPECT_EQ(World()->GetRooms()[0]->GetType(), FCOW_ROOM_CHAMBER);
  ASSERT_THAT(Eval("QorWorld.generateTestRoom(5, false)"), IsEmpty());
  EXPECT_EQ(static_cast<const FCOWChamber&>(*World()->GetRooms()[0]).GetGeometry()->sides, 4);
}

TEST_F(QorWorldTest, OtherBuilders) {
  ASSERT_THAT(Eval("QorWorld.generateBossWorld()"), IsEmpty());
  ASSERT_EQ(World()->GetRooms().size(), 1u);
  EXPECT_EQ(static_cast<const FCOWField&>(*World()->GetRooms()[0]).GetGeometry()->columns, 12);
  ASSERT_THAT(Eval("QorWorld.generateLobbyWorld()"), IsEmpty());
  EXPECT_EQ(World()->GetRooms().size(), 5u);
  ASSERT_THAT(Eval("QorWorld.generateTutorialWorld(3)"), IsEmpty());
  EXPECT_EQ(World()->GetRooms().size(), 3u);
  // There is one destroy for each of the three builders plus one more, which finds no world and
  // must return quietly.
  ASSERT_THAT(Eval("QorWorld.destroyWorld() QorWorld.destroyWorld() QorWorld.destroyWorld() QorWorld.destroyWorld()"),
              IsEmpty());
  EXPECT_EQ(World(), nullptr);
}

TEST_F(QorWorldTest, RoomSizesAndAlignment) {
  ASSERT_THAT(Eval("QorWorld.generateWorld(6, 0, 2024)"), IsEmpty());
  const int32_t field = FirstOfType(FCOW_ROOM_FIELD);
  const PhysicsRoom& grid = *Physics().GetRoom(field);
  // Length goes with rows and width with columns; the pair is easy to swap by mistake.
  EXPECT_THAT(Eval("return QorWorld.getRoomLength(" + Index(field) + ")"), ElementsAre(std::to_string(grid.GetRows())));
  EXPECT_THAT(Eval("return QorWorld.getRoomWidth(" + Index(field) + ")"),
              ElementsAre(std::to_string(grid.GetColumns())));
  // An index that names nothing gives no value, so a script can tell it from a size of 0.
  EXPECT_THAT(Eval("return QorWorld.getRoomLength(-1)"), IsEmpty());
  EXPECT_THAT(Eval("return QorWorld.getRoomWidth(11)"), IsEmpty());
  // Hallway 0 (index 6) joins rooms 0 and 1.
  const int32_t side = World()->GetRooms()[0]->SideHolding(World()->GetLinks()[0].get());
  // The answer is the side of the second argument on which the first one lies. Swapping the
  // arguments therefore gives the opposite direction.
  EXPECT_THAT(Eval("return QorWorld.getRoomAlignment(6, 0)"), ElementsAre(std::to_string(side)));
  EXPECT_THAT(Eval("return QorWorld.getRoomAlignment(0, 6)"), ElementsAre(std::to_string(OppositeDir(side))));
  // Two rooms that exist but do not touch give -1, while an index that names nothing gives no
  // value at all.
  EXPECT_THAT(Eval("return QorWorld.getRoomAlignment(3, 0)"), ElementsAre("-1"));
  EXPECT_THAT(Eval("return QorWorld.getRoomAlignment(0, 40)"), IsEmpty());
}

// Taking the last socket leaves none; then the room's middle comes back.
TEST_F(QorWorldTest, Sockets) {
  ASSERT_THAT(Eval("QorWorld.generateWorld(6, 0, 2024)"), IsEmpty());
  // Passing true removes the socket that is returned, which is what ends this loop. Emptying the
  // room first makes the counts below independent of the sockets it was generated with.
  ASSERT_THAT(Eval("while QorWorld.getNumSockets(1) > 0 do QorWorld.getRandomSocket(1, true) end"), IsEmpty());
  ASSERT_THAT(Eval("QorWorld.addSocket(1, 1.5, 2, 3)"), IsEmpty());
  EXPECT_THAT(Eval("return QorWorld.getNumSockets(1)"), ElementsAre("1"));
  // With false the socket stays, so the next call can still find it; with true it is handed out
  // once more and the count falls from 1 to 0.
  EXPECT_THAT(Eval("return QorWorld.getRandomSocket(1, false)"), ElementsAre("1.5", "2", "3"));
  EXPECT_THAT(Eval("return QorWorld.getRandomSocket(1, true)"), ElementsAre("1.5", "2", "3"));
  EXPECT_THAT(Eval("return QorWorld.getNumSockets(1)"), ElementsAre("0"));
  const FCOWObject& room = ObjectAt(1);
  // The expected middle is built from the room's origin and its physics centre offset, the point
  // returned when no socket is left.
  const platform::math::Vec3 middle = room.GetOrigin() + room.GetPhysicsRoom().GetCenterOffset();
  const std::vector<std::string> centre = Eval("return QorWorld.getRandomSocket(1, true)");
  ASSERT_EQ(centre.size(), 3u);
  // The numbers have been through text, so they are compared with a small tolerance. Height is not
  // compared.
  EXPECT_NEAR(std::stod(centre[0]), middle.x, 1e-3);
  EXPECT_NEAR(std::stod(centre[2]), middle.z, 1e-3);
  // Links have no sockets; indices that name nothing give nothing.
  ASSERT_THAT(Eval("QorWorld.addSocket(6, 1, 1, 1)"), IsEmpty());
  EXPECT_THAT(Eval("return QorWorld.getNumSockets(6)"), ElementsAre("0"));
  EXPECT_THAT(Eval("return QorWorld.getNumSockets(-3)"), IsEmpty());
  EXPECT_THAT(Eval("return QorWorld.getRandomSocket(99, true)"), IsEmpty());
}

TEST_F(QorWorldTest, PortalsAndTheirLocks) {
  ASSERT_THAT(Eval("QorWorld.generateWorld(6, 0, 2024)"), IsEmpty());
  PhysicsRoom& room1 = *Physics().GetRoom(1);
  EXPECT_THAT(Eval("return QorWorld.getNumPortals(1)"), ElementsAre("2"));
  // Portals count from 0, and the six numbers are the two end points of the segment one after the
  // other, so entry 3 is the x of the second point.
  const std::vector<std::string> portal = Eval("return QorWorld.getPortal(1, 1)");
  ASSERT_EQ(portal.size(), 6u);
  EXPECT_NEAR(std::stod(portal[3]), room1.GetLinks()[1].segment.p1.x, 1e-3);
  // Room 1 has two portals, so 2 is the first number past the end.
  for (const char* call : {"QorWorld.getPortal(1, 2)", "QorWorld.getPortal(1, -1)", "QorWorld.getPortal(50, 0)"}) {
    EXPECT_THAT(Eval(std::string("return ") + call), IsEmpty()) << call;
  }
  // Unlocking room 1 opens its portals, its hallways' portals and the
  // portals of rooms 0 and 2 into those hallways.
  ASSERT_THAT(Eval("QorWorld.unlockNeighbors(1)"), IsEmpty());
  // With a null target every portal of the room must be open; otherwise only those leading to that
  // target count. A room with no portal to the target would pass, so the targets used below are
  // real neighbours.
  const auto allOpen = [](const PhysicsRoom& r, const PhysicsRoom* to) {
    for (const PhysicsLink& link : r.GetLinks()) {
      if ((!to || link.roomB == to) && !link.open) return false;
    }
    return true;
  };
  EXPECT_TRUE(allOpen(room1, nullptr));
  EXPECT_TRUE(allOpen(*Physics().GetRoom(6), nullptr));
  EXPECT_TRUE(allOpen(*Physics().GetRoom(7), nullptr));
  EXPECT_TRUE(allOpen(*Physics().GetRoom(0), Physics().GetRoom(6)));
  EXPECT_TRUE(allOpen(*Physics().GetRoom(2), Physics().GetRoom(7)));
  // This marks where unlocking stops: room 2 opens towards room 1 but stays shut on its far side.
  EXPECT_FALSE(Physics().GetRoom(2)->GetLinks().back().open);  // room 2's way on to hallway 8
  // Locking from a link does nothing; from the room it closes them all again.
  ASSERT_THAT(Eval("QorWorld.lockNeighbors(6)"), IsEmpty());
  EXPECT_TRUE(allOpen(room1, nullptr));
  ASSERT_THAT(Eval("QorWorld.lockNeighbors(1)"), IsEmpty());
  for (const PhysicsLink& link : room1.GetLinks()) EXPECT_FALSE(link.open);
  // The hallway was closed again by the lock on room 1, so finding it still closed shows that
  // unlocking from a link does nothing.
  ASSERT_THAT(Eval("QorWorld.unlockNeighbors(6) QorWorld.unlockNeighbors(-1)"), IsEmpty());
  for (const PhysicsLink& link : Physics().GetRoom(6)->GetLinks()) EXPECT_FALSE(link.open);
}

TEST_F(QorWorldTest, TerrainGraphics) {
  ASSERT_THAT(Eval("QorWorld.generateWorld(6, 0, 2024)"), IsEmpty());
  const int32_t field = FirstOfType(FCOW_ROOM_FIELD);
  const int32_t chamber = FirstOfType(FCOW_ROOM_CHAMBER);
  ASSERT_GE(chamber, 0);
  // Lua tables count from 1 and parts from 0, so t[1] is matched with part 0. A field has one
  // part; chambers and hallways have three.
  EXPECT_THAT(Eval("local t = QorWorld.getTerrainGfx(" + Index(field) + ") return #t, t[1]"),
              ElementsAre("1", GraphicsName(ObjectAt(field), 0)));
  EXPECT_THAT(Eval("local t = QorWorld.getTerrainGfx(" + Index(chamber) + ") return #t, t[1], t[2], t[3]"),
              ElementsAre("3", GraphicsName(ObjectAt(chamber), 0), GraphicsName(ObjectAt(chamber), 1),
                          GraphicsName(ObjectAt(chamber), 2)));
  EXPECT_THAT(Eval("return #QorWorld.getTerrainGfx(6)"), ElementsAre("3"));
  EXPECT_THAT(Eval("return QorWorld.getTerrainGfx(-1)"), IsEmpty());
}

TEST_F(QorWorldTest, TerrainTextures) {
  ASSERT_THAT(Eval("QorWorld.generateWorld(6, 0, 2024)"), IsEmpty());
  const int32_t field = FirstOfType(FCOW_ROOM_FIELD);
  const int32_t chamber = FirstOfType(FCOW_ROOM_CHAMBER);
  FCOWObject& fieldObject = ObjectAt(field);
  FCOWObject& chamberObject = ObjectAt(chamber);
  FCOWObject& hallway = ObjectAt(6);
  // Generated component names are put in Lua globals so that the scripts can use them without
  // quoting. In chambers and hallways part 0 is the floor, 1 the ceiling and 2 the walls.
  SetGlobal("fieldGfx", GraphicsName(fieldObject, 0).c_str());
  SetGlobal("ceilingGfx", GraphicsName(chamberObject, 1).c_str());
  SetGlobal("hallFloor", GraphicsName(hallway, 0).c_str());
  SetGlobal("hallWall", GraphicsName(hallway, 2).c_str());
  const std::string f = Index(field);
  const std::string c = Index(chamber);
  ASSERT_THAT(Eval("QorWorld.setTerrainTex(fieldGfx, 1, " + f + ", 'new')"), IsEmpty());
  EXPECT_EQ(TextureOf(fieldObject, 0), "qorFloorF1");
  // For a field the component number does not matter: 9 changes the floor just as 1 did.
  ASSERT_THAT(Eval("QorWorld.setTerrainTex(fieldGfx, 9, " + f + ", 'antechamber')"), IsEmpty());
  EXPECT_EQ(TextureOf(fieldObject, 0), "voxcham");
  // An unknown set name leaves the texture from the call before in place.
  ASSERT_THAT(Eval("QorWorld.setTerrainTex(fieldGfx, 1, " + f + ", 'sideways')"), IsEmpty());
  EXPECT_EQ(TextureOf(fieldObject, 0), "voxcham");
  ASSERT_THAT(Eval("QorWorld.setTerrainTex(ceilingGfx, 2, " + c + ", 'antechamber')"), IsEmpty());
  EXPECT_EQ(TextureOf(chamberObject, 1), "qorFloorC1");
  // In a chamber the number picks the texture and the name picks the component that gets it.
  // Number 3 is used on the ceiling here, and the ceiling changes.
  ASSERT_THAT(Eval("QorWorld.setTerrainTex(ceilingGfx, 3, " + c + ", 'old')"), IsEmpty());
  EXPECT_EQ(TextureOf(chamberObject, 1), "wireframe");
  ASSERT_THAT(Eval("QorWorld.setTerrainTex(ceilingGfx, 7, " + c + ", 'new')"), IsEmpty());
  EXPECT_EQ(TextureOf(chamberObject, 1), "");  // a holder without texture
  ASSERT_THAT(Eval("QorWorld.setTerrainTex(hallFloor, 1, 6, 'new') QorWorld.setTerrainTex(hallWall, 3, 6, 'new')"),
              IsEmpty());
  EXPECT_EQ(TextureOf(hallway, 0), "qorHallway1");
  EXPECT_EQ(TextureOf(hallway, 2), "qorHallway1");
  // The hallway wall ends up with the old texture after both calls, so 'antechamber' brings in no
  // texture of its own there.
  ASSERT_THAT(
      Eval("QorWorld.setTerrainTex(hallWall, 3, 6, 'old') QorWorld.setTerrainTex(hallWall, 3, 6, 'antechamber')"),
      IsEmpty());
  EXPECT_EQ(TextureOf(hallway, 2), "wireframe");
  EXPECT_THAT(Eval("QorWorld.setTerrainTex('nobody', 1, 0, 'new') QorWorld.setTerrainTex(fieldGfx, 1, 99, 'new')"),
              IsEmpty());
}

TEST_F(QorWorldTest, CullingAndStretch) {
  ASSERT_THAT(Eval("QorWorld.generateWorld(6, 0, 2024)"), IsEmpty());
  const int32_t field = FirstOfType(FCOW_ROOM_FIELD);
  const int32_t chamber = FirstOfType(FCOW_ROOM_CHAMBER);
  SetGlobal("fieldGfx", GraphicsName(ObjectAt(field), 0).c_str());
  SetGlobal("wallGfx", GraphicsName(ObjectAt(chamber), 2).c_str());
  // A mode outside the known ones is stored as 1, while 2 and 3 below read back unchanged.
  EXPECT_THAT(Eval("QorWorld.setRoomCulling(fieldGfx, 7) return QorWorld.getRoomCulling(fieldGfx)"), ElementsAre("1"));
  EXPECT_THAT(Eval("QorWorld.setRoomCulling(fieldGfx, 3) return QorWorld.getRoomCulling(fieldGfx)"), ElementsAre("3"));
  EXPECT_THAT(Eval("QorWorld.setRoomCulling(fieldGfx, 2) return QorWorld.getRoomCulling(fieldGfx)"), ElementsAre("2"));
  EXPECT_THAT(Eval("QorWorld.setRoomCulling('nobody', 2) return QorWorld.getRoomCulling('nobody')"), IsEmpty());
  // Stretching the field's floor spans its texture over it; any other
  // component, or a room that is not a field, changes nothing.
  const auto& fieldObject = static_cast<FCOWField&>(ObjectAt(field));
  const FieldGeometry& grid = *fieldObject.GetGeometry();
  // The vertices are copied, because a reference would follow any change and the comparison below
  // could not fail.
  const std::vector<platform::gfx::WorldVertex> wallBefore = ObjectAt(chamber).Parts()[2].vertices;
  // The first call names a room that is not a field; the second names a field but passes a
  // component that is not its floor. Both must leave the coordinates alone.
  ASSERT_THAT(Eval("QorWorld.stretchTextureCoords(wallGfx, " + Index(chamber) + ")"), IsEmpty());
  ASSERT_THAT(Eval("QorWorld.stretchTextureCoords(wallGfx, " + Index(field) + ")"), IsEmpty());
  EXPECT_EQ(ObjectAt(chamber).Parts()[2].vertices.back().uv0, wallBefore.back().uv0);
  // Before stretching, the last vertex carries its grid position, so a floor of 12 columns would
  // end at 11. Afterwards it ends at 1 both ways, one texture across the whole floor.
  EXPECT_EQ(grid.floor.vertices.back().uv0, platform::math::Vec2(grid.columns - 1, grid.rows - 1));
  ASSERT_THAT(Eval("QorWorld.stretchTextureCoords(fieldGfx, " + Index(field) + ")"), IsEmpty());
  EXPECT_EQ(grid.floor.vertices.back().uv0, platform::math::Vec2(1.0f, 1.0f));
  // The change has to reach the mesh that is drawn as well as the part's own vertices, so both are
  // checked.
  const auto mesh = PartStorage(grid.floor)->mesh->VerticesAs<platform::gfx::WorldVertex>();
  EXPECT_EQ(mesh.back().uv0, platform::math::Vec2(1.0f, 1.0f));
}

// Every binding with arguments that name nothing, with and without a
// world: no value where one is asked for, no error, no change.
TEST_F(QorWorldTest, BadArgumentsAndNoWorld) {
  // With a world, 0/0, 'x' and false read as index 0, a room.
  const auto calls = [](const std::string& arguments) {
    // The script tries the bindings with each argument and collects the names of those that return
    // something. select('#', ...) counts returned values including nil, so even a binding that
    // returns nil is reported. Bindings that return nothing by design are simply called, to show
    // that they raise no error. An empty string at the end means that no name was collected.
    return "local r = {} "
           "for _, a in ipairs({" +
           arguments +
           "}) do "
           "  for _, name in ipairs({'getRoomLength', 'getRoomWidth', 'getNumSockets', 'getRandomSocket', "
           "      'getNumPortals', 'getTerrainGfx', 'getRoomCulling'}) do "
           "    if select('#', QorWorld[name](a, a)) > 0 then r[#r + 1] = name end "
           "  end "
           "  if select('#', QorWorld.getPortal(a, a)) > 0 then r[#r + 1] = 'getPortal' end "
           "  if select('#', QorWorld.getRoomAlignment(a, a)) > 0 then r[#r + 1] = 'getRoomAlignment' end "
           "  for _, name in ipairs({'getRoomType', 'getRoomCenter', 'getRoomOffset', 'getRoomBounds'}) do "
           "    if select('#', QorPhysics[name](a)) > 0 then r[#r + 1] = name end "
           "  end "
           "  QorWorld.addSocket(a, 1, 2, 3) QorWorld.unlockNeighbors(a) QorWorld.lockNeighbors(a) "
           "  QorWorld.setTerrainTex(a, a, a, a) QorWorld.setRoomCulling(a, a) QorWorld.stretchTextureCoords(a, a) "
           "  QorWorld.setVisible(a) QorWorld.destroyDoor(a) QorPhysics.setActiveRoom(a) "
           "  QorPhysics.addPhysicsComponent(a, a, a, a, a) QorPhysics.destroyPhysicsComponent(a) "
           "end "
           "return table.concat(r, ' ')";
  };
  // No world has been built yet in this test, so 0/0, 'x' and false can be used here without
  // reaching a room.
  EXPECT_THAT(Eval(calls("-1, 1e9, 0/0, 'x', false")), ElementsAre(""));
  ASSERT_THAT(Eval("QorWorld.destroyWorld() QorWorld.setVisible(true)"), IsEmpty());
  ASSERT_THAT(Eval("QorWorld.generateWorld(6, 0, 2024)"), IsEmpty());
  // Of these, 11 lies past the last hallway, and 1e9 and -1e12 are far outside; the last does not
  // even fit a 32-bit index.
  EXPECT_THAT(Eval(calls("-1, 11, 1e9, -1e12")), ElementsAre(""));
  EXPECT_EQ(World()->GetRooms().size(), 6u);
}

// Without the world manager every binding returns at once.
TEST_F(QorWorldTest, NothingWithoutTheWorldManager) {
  FCOWManager::DeleteInstance();
  EXPECT_THAT(Eval("QorWorld.generateWorld(6, 0, 3) return QorWorld.getNumSockets(0)"), IsEmpty());
  // The manager is a singleton deleted above, so it is made again and given the device before the
  // test ends.
  FCOWManager::CreateInstance()->Init(&device);
}

// Without the game's overlay there are no door frames: the door bindings
// give nothing and leave the component where it is.
TEST_F(QorWorldTest, DoorsNeedTheOverlay) {
  // This is the precondition of the test: the plain fixture does not create the overlay, and the
  // door fixture below does so by initialising the graphics manager.
  ASSERT_EQ(GraphicsManager::GetInstance()->GetTrendWhore(), nullptr);
  ASSERT_THAT(Eval("QorWorld.generateWorld(6, 0, 2024)"), IsEmpty());
  CGraphics& floor = *PartGraphics(ObjectAt(0).Parts()[0]);
  SetGlobal("floor", floor.GetName().c_str());
  const platform::math::Vec3 scale = floor.GetScale();
  // Room, portal and component are valid in the first call, so only the missing overlay can
  // explain that no value comes back. Even deadDoor gives nothing here, although with an overlay
  // it answers true for an unknown frame.
  for (const char* call : {"createDoor(0, 0, floor, 'door')", "refreshDoor('door')", "deadDoor('door')",
                           "killDoorFrame('door')"}) {
    EXPECT_THAT(Eval(std::string("return QorWorld.") + call), IsEmpty()) << call;
  }
  EXPECT_EQ(floor.GetScale(), scale);
}

// ---- doors

// The world of seed 2024 with the game's own overlay, and "door", the name
// of a component showing the render target "door1".
class QorWorldDoorTest : public QorWorldTest {
 protected:
  // The order matters: the base fixture comes first, then Init creates the overlay, and then the
  // world and the render target are made. The chamber can only be looked up once the world exists.
  void SetUp() override {
    QorWorldTest::SetUp();
    GraphicsManager* graphics = GraphicsManager::GetInstance();
    graphics->Init();
    overlay = graphics->GetTrendWhore();
    ASSERT_NE(overlay, nullptr);
    ASSERT_THAT(Eval("QorWorld.generateWorld(6, 0, 2024) door = QorGfx.createRenderTarget('door1', 512, 512)"),
                IsEmpty());
    door = graphics->GraphicsComponents().Get(Eval("return door").at(0));
    ASSERT_NE(door, nullptr);
    // The script handle of the component is kept as a global so that a test can check in Lua that
    // createDoor returns this very component.
    script::PushComponent(L(), door);
    lua_setglobal(L(), "doorHandle");
    chamber = FirstOfType(FCOW_ROOM_CHAMBER);
    ASSERT_GE(chamber, 0);
  }

  // The markers of the frame; -1 for no frame of that name.
  int Markers(const std::string& frame) const {
    // A missing frame gives -1, which keeps it apart from a frame that exists but holds no
    // markers.
    const TrendFrame* found = overlay->GetFrame(frame);
    return found ? static_cast<int>(found->MarkerCount()) : -1;
  }
  std::vector<std::string> Call(const std::string& call) { return Eval("return QorWorld." + call); }

  // Both pointers are borrowed from the graphics manager, and the tests do not delete them.
  TrendWhore* overlay = nullptr;
  CGraphics* door = nullptr;
  int32_t chamber = -1;
};

// The door spans its portal from the floor up (a chamber's height, 20 in a
// field, nothing in a hallway), faces along it and shows a render target;
// its frame holds 50 white markers at least 50 pixels inside 512 x 512.
// Made again on a frame that exists, the frame is emptied and filled anew.
TEST_F(QorWorldDoorTest, ADoorFillsItsPortalAndGetsAFrameOfItsOwn) {
  const float chamberHeight = static_cast<FCOWChamber&>(ObjectAt(chamber)).GetGeometry()->height;
  // The last entry repeats the first one's frame name. Its frame must again hold 50 markers and
  // not 100, which shows that it was emptied before being filled.
  const struct {
    int32_t room;
    float height;
    const char* frame;
  } cases[] = {{chamber, chamberHeight, "chamberDoor"},
               {FirstOfType(FCOW_ROOM_FIELD), 20.0f, "fieldDoor"},
               {6, 0.0f, "hallwayDoor"},
               {chamber, chamberHeight, "chamberDoor"}};
  for (const auto& c : cases) {
    const std::vector<PhysicsLink>& links = Physics().GetRoom(c.room)->GetLinks();
    ASSERT_FALSE(links.empty());
    const auto last = static_cast<int32_t>(links.size() - 1);
    const physics::Segment& portal = links.back().segment;
    // The flag is cleared before each case, because it would otherwise still be set from the
    // previous one and the check further down would prove nothing.
    static_cast<TexHolder*>(door->GetHolder())->renderTarget = false;
    EXPECT_THAT(Call("createDoor(" + Index(c.room) + ", " + Index(last) + ", door, '" + c.frame + "') == doorHandle"),
                ElementsAre("true"))
        << c.frame;
    const platform::math::Vec3 span = portal.p1 - portal.p0;
    // Scale holds half extents: a portal 10 long in a field of height 20 gives (5, 10, 1). The
    // position is the middle of the portal raised by half the height, so the lower edge rests on
    // the floor.
    mathexpect::ExpectNear(platform::math::Vec3(0.5f * platform::math::Vec3Length(span), 0.5f * c.height, 1.0f),
                           door->GetScale());
    mathexpect::ExpectNear(portal.p0 + 0.5f * span + platform::math::Vec3(0.0f, 0.5f * c.height, 0.0f),
                           door->GetPosition());
    // The orientation is the portal's full span, not brought to unit length.
    EXPECT_EQ(door->GetOrientation(), span) << c.frame;
    EXPECT_TRUE(static_cast<TexHolder*>(door->GetHolder())->renderTarget) << c.frame;
    const TrendFrame& frame = *overlay->GetFrame(c.frame);
    ASSERT_EQ(frame.MarkerCount(), 50u) << c.frame;
    // Markers are split over two lists, and the limits hold in both: 512 - 50 = 462 is the upper
    // bound.
    for (const auto* markers : {&frame.lineMarkers, &frame.spriteMarkers}) {
      for (const TrendRecord& marker : *markers) {
        EXPECT_EQ(marker.color, platform::math::Vec4(1.0f));
        EXPECT_GE(marker.x, 50.0f);
        EXPECT_LE(marker.x, 462.0f);
        EXPECT_GE(marker.y, 50.0f);
        EXPECT_LE(marker.y, 462.0f);
      }
    }
  }
  // The hallway's frame was made before the last case, so making a door on an existing frame
  // leaves that frame current again.
  EXPECT_EQ(overlay->CurrentFrameName(), "chamberDoor");
}

// A door is refreshed with 3 more markers; killed, its markers leave and
// the arrow shows; once the frame has been empty for two minutes it goes,
// the door is dead, and refreshing or killing it changes nothing.
TEST_F(QorWorldDoorTest, ADoorRefreshedKilledAndDead) {
  ASSERT_THAT(Call("createDoor(" + Index(chamber) + ", 0, door, 'door1')"), ElementsAre(::testing::_));
  ASSERT_EQ(Markers("door1"), 50);
  ASSERT_THAT(Call("refreshDoor('door1')"), IsEmpty());
  EXPECT_EQ(Markers("door1"), 53);
  EXPECT_THAT(Call("deadDoor('door1')"), ElementsAre("false"));
  ASSERT_THAT(Call("killDoorFrame('door1')"), IsEmpty());
  const TrendFrame& frame = *overlay->GetFrame("door1");
  // Leaving markers stay in the frame until their phase is over, so the count is 50 + 3 + 1 for
  // the arrow.
  ASSERT_EQ(frame.MarkerCount(), 54u);
  for (const TrendRecord& marker : frame.lineMarkers) EXPECT_EQ(marker.state, TREND_LEAVING);
  EXPECT_EQ(frame.spriteMarkers.back().kind, kTrendKindWhiteArrow);
  EXPECT_EQ(frame.spriteMarkers.back().state, TREND_WAITING);
  // A killed door is not dead yet; it counts as dead only when its frame is gone.
  EXPECT_THAT(Call("deadDoor('door1')"), ElementsAre("false"));
  // With gating the markers move on as soon as each phase is over: the
  // leaving ones go, the arrow lives its 1000-second phases, then the
  // empty frame counts down.
  overlay->SetGating(true);
  // The step of 1001 seconds outlasts both a 1000-second phase and the two-minute countdown. The
  // limit of 10 steps makes the test fail instead of hanging if the frame stays. The frame
  // reference taken above must not be used after this loop.
  for (int frameStep = 0; frameStep < 10 && overlay->FrameExists("door1"); ++frameStep) {
    overlay->RenderFrameTextures();
    overlay->Update(1001.0f);
  }
  EXPECT_THAT(Call("deadDoor('door1')"), ElementsAre("true"));
  ASSERT_THAT(Eval("QorWorld.refreshDoor('door1') QorWorld.killDoorFrame('door1')"), IsEmpty());
  // Refreshing a dead door must not bring its frame back.
  EXPECT_EQ(Markers("door1"), -1);
  // With the frame gone, no point buffer may still be on loan from the three pools.
  EXPECT_EQ(overlay->Pools().sixtyPoints.LoanedCount() + overlay->Pools().tenPoints.LoanedCount() +
                overlay->Pools().twoPoints.LoanedCount(),
            0u);
}

// Rooms, portals, components and frames that name nothing, and the
// overlay's own frames, give no value and change nothing; deadDoor says a
// door frame that does not exist is dead.
TEST_F(QorWorldDoorTest, DoorBindingsWithNamesThatNameNothingGiveNoValue) {
  const std::string c = Index(chamber);
  // The number of portals is also the first portal index past the end.
  const std::string n = Index(static_cast<int32_t>(Physics().GetRoom(chamber)->GetLinks().size()));
  const std::string calls[] = {
      "createDoor(-1, 0, door, 'f')",  "createDoor(99, 0, door, 'f')",     "createDoor(" + c + ", -1, door, 'f')",
      "createDoor(" + c + ", " + n + ", door, 'f')", "createDoor(" + c + ", 1e9, door, 'f')",
      "createDoor(" + c + ", 0, 'nobody', 'f')",     "createDoor(" + c + ", 0, nil, 'f')",
      "createDoor(" + c + ", 0, door, '')",          "createDoor(" + c + ", 0, door)",
      "createDoor(" + c + ", 0, door, '_back')",     "createDoor(" + c + ", 0, door, '_front')",
      "refreshDoor('f')",  "refreshDoor()",  "refreshDoor('_back')",  "refreshDoor('_front')",
      "killDoorFrame('f')", "killDoorFrame()", "killDoorFrame('_back')", "killDoorFrame('_front')"};
  ASSERT_THAT(Eval("QorGfx.setTrendWhore(true)"), IsEmpty());
  // Running for just over a second puts markers in the overlay's own frame, so a call that wrongly
  // emptied or filled it would show in the count.
  GraphicsManager::GetInstance()->Update(1.01f);  // background markers in "_back"
  const int back = Markers("_back"), front = Markers("_front");
  ASSERT_GT(back, 0);
  // Frame name and scale are copied before the calls, so that they can be compared after every
  // single one and a failure points at the call behind it.
  const std::string current = overlay->CurrentFrameName();
  const platform::math::Vec3 scale = door->GetScale();
  for (const std::string& call : calls) {
    EXPECT_THAT(Call(call), IsEmpty()) << call;
    EXPECT_FALSE(overlay->FrameExists("f")) << call;
    EXPECT_FALSE(overlay->FrameExists("")) << call;
    EXPECT_EQ(Markers("_back"), back) << call;
    EXPECT_EQ(Markers("_front"), front) << call;
    EXPECT_EQ(overlay->CurrentFrameName(), current) << call;
    EXPECT_EQ(door->GetScale(), scale) << call;
  }
  // deadDoor always answers here, even with no argument. The overlay's own '_back' exists but is
  // not a door frame, so it counts as dead too.
  for (const char* call : {"deadDoor('f')", "deadDoor()", "deadDoor('')", "deadDoor('_back')", "deadDoor(12)"}) {
    EXPECT_THAT(Call(call), ElementsAre("true")) << call;
  }
}

}  // namespace
}  // namespace qortest
