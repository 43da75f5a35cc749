/*
 * Checks in which order components are drawn and which lists hold them. Components are made
 * through the manager, which files them, and the tests then read the lists back as sequences of
 * ids. Lists 0 to 6 exist from the start and named ones are appended, while emitters go into
 * separate maps keyed by id. Membership is recorded both in the list and in the component, and the
 * tests look at both sides because every move has to keep them in step.
 */
#include "graphics/DrawLists.h"

#include "graphics/GraphicsManagerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qortest::GraphicsManagerTest;

// The keys hold kind, effect name, cull mode and id, in the order in which they are compared.
struct OrderCase {
  const char* what;
  DrawOrderKey a;
  DrawOrderKey b;
  bool aFirst;
};

TEST(DrawOrderLessTest, OrdersByKindThenEffectThenCullModeThenId) {
  // Each case gives the later fields the opposite order, so just the field under test can decide.
  // 0xE9 is 233 as an unsigned byte and sorts after 'z' (122), but as a signed char it would be
  // -23 and sort before it. The cull mode 0xFFFFFFFF counts as -1 and so comes before 1.
  const OrderCase cases[] = {
      {"the older of two alike", {1, "default", 1, 3}, {1, "default", 1, 7}, true},
      {"the newer of two alike", {1, "default", 1, 7}, {1, "default", 1, 3}, false},
      {"skinned before static, whatever the effect", {0, "zzz", 3, 9}, {1, "aaa", 1, 1}, true},
      {"static before textured", {1, "zzz", 3, 9}, {2, "aaa", 1, 1}, true},
      {"batching before default", {1, "batching", 1, 9}, {1, "default", 1, 1}, true},
      {"effect bytes compared unsigned", {1, "z", 1, 9}, {1, "\xE9", 1, 1}, true},
      {"cull mode 2 before 3", {1, "default", 2, 9}, {1, "default", 3, 1}, true},
      {"cull modes compared signed", {1, "default", 0xFFFFFFFFu, 9}, {1, "default", 1, 1}, true},
  };
  for (const OrderCase& c : cases) {
    EXPECT_EQ(DrawOrderLess{}(c.a, c.b), c.aFirst) << c.what;
    // A key must not be less than itself, or a sorted container could not recognise equal keys.
    EXPECT_FALSE(DrawOrderLess{}(c.a, c.a)) << c.what;
  }
}

class DrawListsTest : public GraphicsManagerTest {
 protected:
  void SetUp() override {
    // The base fixture has to set up the manager before draw lists and textures can be added to
    // it.
    GraphicsManagerTest::SetUp();
    MakeDrawLists();
    AddTexture("sprite", 8, 8);
  }
  DrawListSet& lists() { return manager->DrawLists(); }
  std::vector<uint32_t> IdsIn(int32_t index) {
    std::vector<uint32_t> ids;
    // Keeps the order of the list, so the comparisons check the drawing order as well as the
    // membership.
    for (const CGraphics* member : lists().GetList(index).members) ids.push_back(member->GetID());
    return ids;
  }
  std::vector<uint32_t> SpriteIds() {
    std::vector<uint32_t> ids;
    for (const CGraphics* sprite : lists().GetSpriteLayer()) ids.push_back(sprite->GetID());
    return ids;
  }
};

TEST_F(DrawListsTest, ACullModeChangeResortsTheMember) {
  CGraphics* a = MakeGraphics("m", GRAPHICS_STATIC_MESH, 0, 1);
  CGraphics* b = MakeGraphics("m", GRAPHICS_STATIC_MESH, 0, 2);
  CGraphics* c = MakeGraphics("m", GRAPHICS_STATIC_MESH, 0, 1);
  ASSERT_TRUE(a && b && c);
  // Ids grow with creation, so A < B < C decides between equal cull modes.
  const uint32_t A = a->GetID(), B = b->GetID(), C = c->GetID();
  EXPECT_EQ(IdsIn(0), (std::vector<uint32_t>{A, C, B}));
  // The cull mode is part of the sort key, so the member has to be filed anew. Changing it in
  // place would leave the list out of order and a later search by key could miss it.
  c->SetCullMode(3);
  EXPECT_EQ(IdsIn(0), (std::vector<uint32_t>{A, B, C}));
  // A and C now both have cull mode 3, so the lower id puts A before C, and B with mode 2 leads.
  a->SetCullMode(3);
  EXPECT_EQ(IdsIn(0), (std::vector<uint32_t>{B, A, C}));
  // Found by id after its key changed: removal leaves the others.
  manager->DestroyComponent(a);
  EXPECT_EQ(IdsIn(0), (std::vector<uint32_t>{B, C}));
}

TEST_F(DrawListsTest, TexturedQuadsComeAfterMeshes) {
  // The quad would win on effect name, cull mode and id, so just its kind can place it after the
  // mesh.
  CGraphics* quad = MakeGraphics("sprite", GRAPHICS_TEXTURE, 0, 1, "batching");
  CGraphics* mesh = MakeGraphics("m", GRAPHICS_STATIC_MESH, 0, 3, "default");
  ASSERT_TRUE(quad && mesh);
  EXPECT_EQ(IdsIn(0), (std::vector<uint32_t>{mesh->GetID(), quad->GetID()}));
}

TEST_F(DrawListsTest, MovingToTheFadingListLeavesOnlyThatList) {
  CGraphics* c = MakeGraphics("m", GRAPHICS_STATIC_MESH, 0);
  ASSERT_TRUE(c);
  // Adding does not remove: the mesh is now in list 0 and in list 5, and the move has to take it
  // out of both.
  ASSERT_TRUE(lists().AddToDrawList(c, DRAW_LIST_DECORATIONS));
  lists().MoveToDrawList(c, DRAW_LIST_FADING);
  EXPECT_TRUE(IdsIn(0).empty());
  EXPECT_TRUE(IdsIn(5).empty());
  EXPECT_EQ(IdsIn(4), (std::vector<uint32_t>{c->GetID()}));
  EXPECT_EQ(c->GetDrawListIndices(), (std::vector<int32_t>{4}));
}

TEST_F(DrawListsTest, FadingReturnsToTheHomeList) {
  CGraphics* terrain = MakeGraphics("m", GRAPHICS_STATIC_MESH, DRAW_LIST_TERRAIN);
  CGraphics* mesh = MakeGraphics("m", GRAPHICS_STATIC_MESH, DRAW_LIST_MAIN);
  ASSERT_TRUE(terrain && mesh);
  EXPECT_TRUE(terrain->IsHomeLayer3());
  // The component has to remember its home while it fades. One that came back to list 0 regardless
  // would pass for the mesh but not for the terrain in list 3.
  for (CGraphics* c : {terrain, mesh}) {
    c->SetFading(true);
    c->SetFading(false);
  }
  EXPECT_EQ(IdsIn(3), (std::vector<uint32_t>{terrain->GetID()}));
  EXPECT_EQ(IdsIn(0), (std::vector<uint32_t>{mesh->GetID()}));
  EXPECT_TRUE(IdsIn(4).empty());
}

TEST_F(DrawListsTest, BringToFrontSwapsWithTheLastSprite) {
  CGraphics* first = MakeGraphics("sprite", GRAPHICS_TEXTURE, DRAW_LIST_SPRITES);
  CGraphics* middle = MakeGraphics("sprite", GRAPHICS_TEXTURE, DRAW_LIST_SPRITES);
  CGraphics* last = MakeGraphics("sprite", GRAPHICS_TEXTURE, DRAW_LIST_SPRITES);
  ASSERT_TRUE(first && middle && last);
  const uint32_t F = first->GetID(), M = middle->GetID(), L = last->GetID();
  last->BringToFront();
  EXPECT_EQ(SpriteIds(), (std::vector<uint32_t>{F, M, L}));
  // The sprite trades places with the last one and the others do not shift, so F M L becomes L M F
  // and not M L F.
  first->BringToFront();
  EXPECT_EQ(SpriteIds(), (std::vector<uint32_t>{L, M, F}));
  CGraphics* mesh = MakeGraphics("m", GRAPHICS_STATIC_MESH, 0);
  mesh->BringToFront();  // not a sprite: nothing
  EXPECT_EQ(SpriteIds(), (std::vector<uint32_t>{L, M, F}));
  EXPECT_TRUE(first->IsScreenSpace());
}

TEST_F(DrawListsTest, NamedListsAreFoundByExactName) {
  // The empty name stands for list 0, so creating a list with it adds nothing and the count stays
  // at 7.
  EXPECT_EQ(lists().FindDrawList(""), 0);
  lists().CreateDrawList("", true);
  EXPECT_EQ(lists().GetLists().size(), 7u);
  lists().CreateDrawList("door", true);
  // The name is taken, so this call changes nothing: the list keeps the screen-space flag of the
  // first call.
  lists().CreateDrawList("door", false);
  // Stops the test here if the list was not added, since the next line reads index 7.
  ASSERT_EQ(lists().GetLists().size(), 8u);
  EXPECT_TRUE(lists().GetLists()[7].screenSpace);
  EXPECT_EQ(lists().FindDrawList("door"), 7);
  EXPECT_EQ(lists().FindDrawList("Door"), -1);
  EXPECT_EQ(lists().FindDrawList("doo"), -1);

  // A record naming the list is filed there and takes its screen-space flag;
  // a name that names no list leaves the index.
  CGraphics* named = MakeGraphics("sprite", GRAPHICS_TEXTURE, 0, 1, "default", "door");
  CGraphics* unnamed = MakeGraphics("sprite", GRAPHICS_TEXTURE, 0, 1, "default", "nowhere");
  ASSERT_TRUE(named && unnamed);
  EXPECT_EQ(named->GetFilingIndex(), 7);
  EXPECT_TRUE(named->IsScreenSpace());
  EXPECT_EQ(unnamed->GetFilingIndex(), 0);
}

// A refused filing must leave the component's own indices as they were. Without a holder a
// component still exists, but no list takes it, not even one asked for by hand.
TEST_F(DrawListsTest, OnlyExistingListsAndComponentsWithHoldersAreFiled) {
  CGraphics* mesh = MakeGraphics("m", GRAPHICS_STATIC_MESH, 0);
  ASSERT_TRUE(mesh);
  EXPECT_FALSE(lists().AddToDrawList(mesh, 99));
  EXPECT_FALSE(lists().AddToDrawList(mesh, -1));
  EXPECT_EQ(mesh->GetDrawListIndices(), (std::vector<int32_t>{0}));

  CGraphics* unknownKind = MakeGraphics("m", 9, 0);
  CGraphics* skinned = MakeGraphics("m", GRAPHICS_SKINNED_MESH, 0);
  ASSERT_TRUE(unknownKind && skinned);
  for (CGraphics* c : {unknownKind, skinned}) {
    EXPECT_EQ(c->GetHolder(), nullptr);
    EXPECT_TRUE(c->GetDrawListIndices().empty());
    EXPECT_FALSE(lists().AddToDrawList(c, DRAW_LIST_SPRITES));
  }
  EXPECT_EQ(IdsIn(0), (std::vector<uint32_t>{mesh->GetID()}));
}

struct MapCase {
  const char* what;
  uint32_t behavior;
  bool notDrawn, particleTextures, vizier;
  EmitterDrawMap map;
};

// The order of precedence is not drawn, beam, sprite, vizier, particle. The first three cases also
// set flags of a later map, so a wrong order would show.
TEST(EmitterDrawMapTest, TheFirstMapThatApplies) {
  const MapCase cases[] = {
      {"not drawn", kBeamBehavior, true, true, true, EmitterDrawMap::None},
      {"a beam with the vizier flag", kBeamBehavior, false, false, true, EmitterDrawMap::Beam},
      {"star sprites", 6, false, true, true, EmitterDrawMap::Sprite},
      {"vizier", 0, false, false, true, EmitterDrawMap::Vizier},
      {"plain particles", 0, false, false, false, EmitterDrawMap::Particle},
  };
  for (const MapCase& c : cases) {
    EXPECT_EQ(ChooseEmitterDrawMap(c.notDrawn, c.behavior, c.particleTextures, c.vizier), c.map) << c.what;
  }
}

TEST_F(DrawListsTest, EmittersLeaveEveryDrawMap) {
  qortest::FakeEmitterArgList beam;
  beam.behavior = kBeamBehavior;
  qortest::FakeEmitterArgList hidden;
  hidden.notDrawn = true;
  qortest::FakeEmitter* drawn = MakeEmitter(beam);
  qortest::FakeEmitter* undrawn = MakeEmitter(hidden);
  ASSERT_TRUE(drawn && undrawn);
  EXPECT_EQ(lists().GetMap(EmitterDrawMap::Beam).count(drawn->GetID()), 1u);
  // An emitter that is not drawn is still registered and can be reached by its handle. It is just
  // absent from the four draw maps.
  EXPECT_EQ(manager->Emitters().Get(undrawn->GetHandle()), undrawn);
  for (EmitterDrawMap map : {EmitterDrawMap::Beam, EmitterDrawMap::Sprite, EmitterDrawMap::Vizier,
                             EmitterDrawMap::Particle}) {
    EXPECT_EQ(lists().GetMap(map).count(undrawn->GetID()), 0u);
  }
  manager->DestroyComponent(drawn);
  EXPECT_TRUE(lists().GetMap(EmitterDrawMap::Beam).empty());
  EXPECT_EQ(manager->Emitters().Get(drawn->GetHandle()), nullptr);
}

}  // namespace
