/*
 * Builds worlds on the null graphics device and checks that the geometry kept by rooms and
 * hallways is what their meshes, storages and graphics components carry. Each check starts from a
 * WorldPart: PartStorage leads to its mesh storage and PartGraphics to the component that draws
 * it. The worlds belong to the world manager, so the tests hold references only until
 * DestroyWorld. Generate seeds both random generators first, which makes seed 2, used by several
 * tests here, give the same rooms and links in each of them.
 */
#include "graphics/DrawLists.h"
#include "platform/gfx/Mesh.h"
#include "support/MathExpect.h"
#include "world/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace worldtest;
using platform::math::Vec3;

namespace {

// Compares addresses, so it asks for this very component and not for one with equal settings.
bool InList(const DrawList& list, const CGraphics* component) {
  return std::find(list.members.begin(), list.members.end(), component) != list.members.end();
}

// The part's mesh holds exactly the part's vertices and indices.
void ExpectMeshHoldsPart(const WorldPart& part) {
  // A failed ASSERT returns from this helper only; the test that called it goes on with its next
  // part.
  const StdMeshStorage* storage = PartStorage(part);
  ASSERT_NE(storage, nullptr);
  ASSERT_NE(storage->mesh, nullptr);
  const auto vertices = storage->mesh->VerticesAs<platform::gfx::WorldVertex>();
  ASSERT_EQ(vertices.size(), part.vertices.size());
  // The size check above must come first, since memcmp reads the mesh's byte count from both
  // arrays. Being bytewise, it demands identical floats, with no tolerance for rounding.
  EXPECT_EQ(std::memcmp(vertices.data(), part.vertices.data(), vertices.size_bytes()), 0);
  const auto indices = storage->mesh->Indices16();
  ASSERT_EQ(indices.size(), part.indices.size());
  // This form of std::equal takes no end for the second range, so it too relies on the counts
  // having matched.
  EXPECT_TRUE(std::equal(indices.begin(), indices.end(), part.indices.begin()));
}

}  // namespace

// Every part of every room and hallway is a one-subset storage, white and
// textured with its old name, drawn by a static-mesh graphics component in
// draw list 3 at the object's place; the chamber's ceiling starts hidden.
TEST_F(WorldGraphicsTest, EveryPartIsDrawnInTheTerrainList) {
  FCOWWorld& world = Generate(FCOW_WORLD_VOXCHAM, 10, 2);
  const DrawList& terrain = graphics->DrawLists().GetList(DRAW_LIST_TERRAIN);
  size_t parts = 0;
  // Takes the common base class, so rooms and links go through the same checks. An ASSERT that
  // fails in here leaves the lambda for this object only, and the loops below carry on with the
  // next one.
  const auto check = [&](FCOWObject& object) {
    for (int32_t index = 0; index < static_cast<int32_t>(object.Parts().size()); ++index) {
      const WorldPart& part = object.Parts()[static_cast<size_t>(index)];
      ++parts;
      const StdMeshStorage* storage = PartStorage(part);
      ASSERT_NE(storage, nullptr);
      EXPECT_EQ(storage->subsetCount, 1u);
      ASSERT_EQ(storage->materials.size(), 1u);
      EXPECT_EQ(storage->materials[0].diffuse, platform::math::Vec4(1.0f));
      EXPECT_EQ(storage->materials[0].specular, platform::math::Vec4(0.0f));
      ASSERT_EQ(storage->subsetTextures.size(), 1u);
      EXPECT_EQ(storage->subsetTextures[0].name, "wireframe");
      ExpectMeshHoldsPart(part);
      const CGraphics* component = PartGraphics(part);
      ASSERT_NE(component, nullptr);
      EXPECT_TRUE(InList(terrain, component));
      EXPECT_TRUE(component->IsHomeLayer3());
      EXPECT_EQ(component->GetCullMode(), 1u);
      EXPECT_EQ(component->GetEffectName(), "default");
      EXPECT_EQ(component->GetHolderKind(), MESH_HOLDER_STATIC);
      EXPECT_EQ(component->GetHolder()->name, part.meshName);
      EXPECT_EQ(component->GetPosition(), object.GetOrigin());
      // All three conditions are needed: a part index means one thing in a chamber and another in
      // a hallway, so the index alone could pick out a hallway part that should be visible.
      const bool ceiling = object.GetType() == FCOW_ROOM_CHAMBER && !object.IsLink() && index == CHAMBER_CEILING;
      EXPECT_EQ(component->IsVisible(), !ceiling);
    }
  };
  for (const auto& room : world.GetRooms()) check(*room);
  for (const auto& link : world.GetLinks()) check(*link);
  // Each part's component was found in the list above; equal totals then show that the list holds
  // nothing besides them.
  EXPECT_EQ(terrain.members.size(), parts);
}

// Bounds are in the mesh's own space, so no expected centre includes the object's origin. A
// chamber is centred on its origin in x and z, while a field and a hallway start at a corner and
// have their centre half their extent away.
TEST_F(WorldGraphicsTest, StorageBounds) {
  FCOWWorld& world = Generate(FCOW_WORLD_VOXCHAM, 10, 2);
  for (const auto& room : world.GetRooms()) {
    const StdMeshStorage& storage = *PartStorage(room->Parts()[0]);
    if (room->GetType() == FCOW_ROOM_CHAMBER) {
      const ChamberGeometry& chamber = *static_cast<FCOWChamber&>(*room).GetGeometry();
      mathexpect::ExpectNear({0, chamber.height / 2, 0}, storage.boundingCentre);
      // The larger of the two whole values, not half the height: radius 60 with height 40 gives
      // 60, and radius 20 with height 75 gives 75.
      EXPECT_EQ(storage.boundingRadius, std::max(chamber.radius, chamber.height));
    } else {
      const FieldGeometry& field = *static_cast<FCOWField&>(*room).GetGeometry();
      // The number of columns is multiplied as it stands, without taking one off for the gaps
      // between points. A field of 13 x 12 with cells of 8 gives 104 by 96, a centre of (52, 0,
      // 48) and a radius of about 70.8.
      const float width = static_cast<float>(field.columns) * field.cellSize;
      const float depth = static_cast<float>(field.rows) * field.cellSize;
      mathexpect::ExpectNear({width / 2, 0, depth / 2}, storage.boundingCentre);
      EXPECT_FLOAT_EQ(storage.boundingRadius, 0.5f * std::sqrt(width * width + depth * depth));
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(room->Parts()[0].meshName.rfind("field", 0), 0u);
    }
  }
  for (const auto& link : world.GetLinks()) {
    const HallwayGeometry& hallway = *static_cast<FCOWHallway&>(*link).GetGeometry();
    // One wall is enough to show the rule: its bounds are expected to span the whole hallway, both
    // length and width, and not just the wall itself.
    const StdMeshStorage& storage = *PartStorage(link->Parts()[HALLWAY_WALL_B]);
    const float L = hallway.Length();
    const float w = hallway.width;
    // The direction swaps the axes. A length of 48 and a width of 16 give a centre of (24, 0, 8)
    // along x or (8, 0, 24) along z, with radius 24 both times.
    mathexpect::ExpectNear(hallway.alongZ ? Vec3(w / 2, 0, L / 2) : Vec3(L / 2, 0, w / 2), storage.boundingCentre);
    EXPECT_EQ(storage.boundingRadius, std::max(L, w) / 2);
  }
}

// The ceiling keeps its own flag when the world is shown or hidden.
TEST_F(WorldGraphicsTest, VisibilitySwitch) {
  FCOWWorld& world = Generate(FCOW_WORLD_VOXCHAM, 10, 2);
  world.SetVisible(false);
  for (const auto& room : world.GetRooms()) {
    for (size_t i = 0; i < room->Parts().size(); ++i) {
      EXPECT_FALSE(PartGraphics(room->Parts()[i])->IsVisible());
    }
  }
  // Showing the world must not simply set each flag to true, or the ceilings hidden since their
  // creation would appear here.
  world.SetVisible(true);
  for (const auto& room : world.GetRooms()) {
    if (room->GetType() != FCOW_ROOM_CHAMBER) continue;
    EXPECT_TRUE(PartGraphics(room->Parts()[CHAMBER_FLOOR])->IsVisible());
    EXPECT_TRUE(PartGraphics(room->Parts()[CHAMBER_WALL])->IsVisible());
    EXPECT_FALSE(PartGraphics(room->Parts()[CHAMBER_CEILING])->IsVisible());
  }
  for (const auto& link : world.GetLinks()) {
    for (const WorldPart& part : link->Parts()) EXPECT_TRUE(PartGraphics(part)->IsVisible());
  }
}

// Meshes loaded under names the generators would use stay; the world's
// meshes take the next free names.
TEST_F(WorldGraphicsTest, GeneratedNamesStepOverLoadedMeshes) {
  std::vector<const StdMeshStorage*> loaded;
  for (const char* prefix : {"field", "chamber", "hallway"}) {
    for (int i = 0; i < 400; ++i) {
      auto storage = std::make_unique<StdMeshStorage>();
      // The plain pointer is taken before the move, which hands the storage to the mesh table and
      // leaves the local pointer null.
      loaded.push_back(storage.get());
      ASSERT_EQ(graphics->Resources().meshes.RegisterObject(std::move(storage), prefix + std::to_string(i)), 0);
    }
  }
  FCOWWorld& world = Generate(FCOW_WORLD_VOXCHAM, 10, 2);
  size_t i = 0;
  for (const char* prefix : {"field", "chamber", "hallway"}) {
    // The counter i runs on across the prefixes in the order the loop above filled the list, so
    // "hallway7" is compared with entry 2 * 400 + 7 = 807.
    for (int n = 0; n < 400; ++n) EXPECT_EQ(graphics->Resources().meshes.Get(prefix + std::to_string(n)), loaded[i++]);
  }
  for (const auto& room : world.GetRooms()) {
    for (const WorldPart& part : room->Parts()) {
      EXPECT_NE(PartStorage(part), nullptr);
      // A part that had taken over a loaded mesh of the same name would have its storage in this
      // list.
      EXPECT_EQ(std::find(loaded.begin(), loaded.end(), PartStorage(part)), loaded.end());
    }
  }
}

// Doorways and normals reach the meshes: the chamber's door quads are gone,
// the floors face up.
TEST_F(WorldGraphicsTest, FinishingPassesReachTheMeshes) {
  FCOWWorld& world = Generate(FCOW_WORLD_VOXCHAM, 10, 2);
  for (const auto& room : world.GetRooms()) {
    for (const WorldPart& part : room->Parts()) ExpectMeshHoldsPart(part);
    if (room->GetType() == FCOW_ROOM_FIELD) {
      for (const auto& vertex : room->Parts()[0].vertices) EXPECT_GT(vertex.normal.y, 0.0f);
    } else {
      // A vector of (1, 1, 1) is not of unit length, so a pass that computed normals for the walls
      // would show up as a mismatch.
      for (const auto& vertex : room->Parts()[CHAMBER_WALL].vertices) EXPECT_EQ(vertex.normal, Vec3(1.0f));
    }
  }
  for (const auto& link : world.GetLinks()) {
    for (const WorldPart& part : link->Parts()) ExpectMeshHoldsPart(part);
    for (const auto& vertex : link->Parts()[HALLWAY_FLOOR].vertices) EXPECT_GT(vertex.normal.y, 0.0f);
  }
}

// Terrain folded sharper than the crease keeps a hard edge: the field's
// floor gains copies of grid points after the grid, and its mesh is made
// again with them.
TEST_F(WorldGraphicsTest, CreasedFieldsGetTheirSplitVertices) {
  size_t splitFields = 0;
  for (uint32_t seed = 17; seed <= 23; ++seed) {  // seeds 19 and 23 make one such fold
    FCOWWorld& world = Generate(FCOW_WORLD_VOXCHAM, 8, seed);
    for (const auto& room : world.GetRooms()) {
      if (room->GetType() != FCOW_ROOM_FIELD) continue;
      const FieldGeometry& field = *static_cast<const FCOWField&>(*room).GetGeometry();
      // The index that the first point of a row after the last would have, which equals the number
      // of grid points: 156 for 13 columns and 12 rows.
      const size_t points = field.PointIndex(0, field.rows);
      ASSERT_EQ(field.floor.vertices.size(), points + field.copiedPoints.size());
      // Copy k sits at index points + k and copiedPoints[k] names the point it came from, so both
      // lists must keep the same order. The source is required to be a grid point, never another
      // copy. Only positions are compared, because a hard edge needs the copies to differ in their
      // normals.
      for (size_t k = 0; k < field.copiedPoints.size(); ++k) {
        ASSERT_LT(field.copiedPoints[k], points);
        EXPECT_EQ(field.floor.vertices[points + k].position, field.floor.vertices[field.copiedPoints[k]].position);
      }
      ExpectMeshHoldsPart(field.floor);
      // Adds one for a field with copies, however many it has.
      splitFields += !field.copiedPoints.empty();
    }
    Worlds().DestroyWorld();
  }
  // Guards the loop above: if no seed made a fold, the checks on copies would pass without having
  // looked at one.
  EXPECT_EQ(splitFields, 2u);
}

TEST_F(WorldGraphicsTest, DestroyingAWorldDropsItsMeshesAndComponents) {
  // The table is compared with its earlier size, so whatever was registered before the world does
  // not matter.
  const size_t meshesBefore = graphics->Resources().meshes.Size();
  Generate(FCOW_WORLD_VOXCHAM, 10, 2);
  EXPECT_GT(graphics->Resources().meshes.Size(), meshesBefore);
  EXPECT_GT(graphics->GraphicsComponents().Size(), 0u);
  Worlds().DestroyWorld();
  // Component deletion is deferred, so the pending ones must be flushed before the counts below
  // can be expected to reach zero.
  Flush();
  EXPECT_EQ(graphics->Resources().meshes.Size(), meshesBefore);
  EXPECT_EQ(graphics->GraphicsComponents().Size(), 0u);
  EXPECT_TRUE(graphics->DrawLists().GetList(DRAW_LIST_TERRAIN).members.empty());
  EXPECT_EQ(ComponentManager::GetInstance()->GetLiveCount(), 0u);
}

// The lobby's branches carry their own textures.
TEST_F(WorldGraphicsTest, LobbyTextures) {
  FCOWWorld& world = *Worlds().GenerateLobbyWorld(FCOWManager::GetWorldParams(FCOW_WORLD_LOBBY, 0));
  // Both arrays follow the branch order: entry b belongs to link b and to room b + 1, as room 0 is
  // the hub. The fixture registers a texture under each of these names.
  const char* hallways[] = {"qorHallway1", "dovHallway1", "tavHallway1", "finalField"};
  const char* fields[] = {"qorFloorF1", "dovFloorF1", "tavFloorF1", "finalField"};
  EXPECT_EQ(PartStorage(world.GetRooms()[0]->Parts()[0])->subsetTextures[0].name, "wireframe");
  for (size_t b = 0; b < 4; ++b) {
    for (const WorldPart& part : world.GetLinks()[b]->Parts()) {
      EXPECT_EQ(PartStorage(part)->subsetTextures[0].name, hallways[b]);
    }
    EXPECT_EQ(PartStorage(world.GetRooms()[b + 1]->Parts()[0])->subsetTextures[0].name, fields[b]);
  }
}
