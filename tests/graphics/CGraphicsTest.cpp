/*
 * Drives graphics components through creation, setters and Update, then reads back the matrix, the
 * cull answer and the holder. Update is the step that matters: it works out whether the component
 * is culled, rebuilds its world matrix and moves a skinned figure's animation on, so the tests set
 * their state before it and look after it. The fixture supplies draw lists, a texture, a mesh and
 * a camera with a ready frustum. A second fixture adds a loaded skinned mesh, for the tests of
 * cloned animation controllers.
 */
#include "graphics/CGraphics.h"

#include "Components/Composite.h"
#include "graphics/GraphicsManagerFixture.h"
#include "graphics/GraphicsMath.h"
#include "graphics/SkinnedMesh.h"
#include "physics/CNewtonian.h"

#include <gtest/gtest.h>

namespace {

using platform::math::Mat4;
using platform::math::Vec3;
using platform::math::Vec4;

// Each test starts with the same small set of resources and a known camera, so the cull answers
// depend only on where the test puts its components.
class CGraphicsTest : public qortest::GraphicsManagerTest {
 protected:
  void SetUp() override {
    GraphicsManagerTest::SetUp();
    MakeDrawLists();
    // Twice as wide as it is high, so an anchor that mixed up width and height would show in the
    // expected offsets.
    AddTexture("tex64x32", 64, 32);
    AddMesh("ball", 1.0f);
    // The game camera at the origin looking along +z.
    Camera& camera = manager->GetCamera();
    // The matrix is built first and the frustum taken after it; in the other order the cull tests
    // would run against planes from an older matrix.
    camera.BuildViewProjection();
    camera.ExtractFrustum();
  }
};

struct AnchorCase {
  int32_t anchor;
  // The expected translation, found in row 3 of the world matrix.
  float x, y;
};

TEST_F(CGraphicsTest, SpriteAnchorsMoveByTheScaledTextureSize) {
  // At scale 2 the 64x32 texture covers 128x64. The centre anchor moves it back by half, 100 - 64
  // = 36 and 100 - 32 = 68; right and bottom move it by the whole, 100 - 128 = -28 and 100 - 64 =
  // 36. The number 17 is none of the anchors and moves nothing.
  const AnchorCase cases[] = {
      {SPRITE_ANCHOR_CENTRE, 36.0f, 68.0f},  {SPRITE_ANCHOR_TOP_LEFT, 100.0f, 100.0f},
      {SPRITE_ANCHOR_RIGHT, -28.0f, 100.0f}, {SPRITE_ANCHOR_BOTTOM, 100.0f, 36.0f},
      {SPRITE_ANCHOR_BOTTOM_RIGHT, -28.0f, 36.0f}, {17, 100.0f, 100.0f},
  };
  for (const AnchorCase& c : cases) {
    CGraphics* sprite = MakeGraphics("tex64x32", GRAPHICS_TEXTURE, DRAW_LIST_SPRITES);
    ASSERT_NE(sprite, nullptr);
    sprite->SetPosition({100.0f, 100.0f, 0.0f});
    sprite->SetSpriteScale(2.0f, 2.0f, c.anchor);
    sprite->Update(0.016f);
    EXPECT_FLOAT_EQ(sprite->GetWorldMatrix()(3, 0), c.x) << c.anchor;
    EXPECT_FLOAT_EQ(sprite->GetWorldMatrix()(3, 1), c.y) << c.anchor;
    EXPECT_FLOAT_EQ(sprite->GetWorldMatrix()(0, 0), 2.0f);
    EXPECT_FLOAT_EQ(sprite->GetWorldMatrix()(2, 2), 1.0f);  // not the anchor number
  }
  // A render target has no frame record: no offset.
  CGraphics* target = MakeGraphics("tex64x32", GRAPHICS_RENDER_TARGET, DRAW_LIST_SPRITES);
  target->SetPosition({100.0f, 100.0f, 0.0f});
  target->SetSpriteScale(2.0f, 2.0f, SPRITE_ANCHOR_CENTRE);
  target->Update(0.016f);
  // With the anchor applied this would be 36, as in the first case above.
  EXPECT_FLOAT_EQ(target->GetWorldMatrix()(3, 0), 100.0f);
}

TEST_F(CGraphicsTest, CullingFollowsVisibilityAlphaAndTheFrustum) {
  CGraphics* ahead = MakeGraphics("ball", GRAPHICS_STATIC_MESH, 0);
  CGraphics* behind = MakeGraphics("ball", GRAPHICS_STATIC_MESH, 0);
  CGraphics* clear = MakeGraphics("ball", GRAPHICS_STATIC_MESH, 0);
  CGraphics* hidden = MakeGraphics("ball", GRAPHICS_STATIC_MESH, 0);
  CGraphics* sprite = MakeGraphics("tex64x32", GRAPHICS_TEXTURE, DRAW_LIST_SPRITES);
  // No mesh has this name, yet the component is made. It stands behind the camera, where a loaded
  // ball would be culled.
  CGraphics* unloaded = MakeGraphics("no such mesh", GRAPHICS_STATIC_MESH, 0);
  // All three stand in plain view, so only the alpha of 0 or the call to Hide can cull the last
  // two.
  for (CGraphics* c : {ahead, clear, hidden}) c->SetPosition({0.0f, 0.0f, 50.0f});
  behind->SetPosition({0.0f, 0.0f, -50.0f});
  sprite->SetPosition({-5000.0f, -5000.0f, -5000.0f});
  unloaded->SetPosition({0.0f, 0.0f, -50.0f});
  clear->SetColor({1.0f, 1.0f, 1.0f, 0.0f});
  hidden->Hide();
  // Hidden and shown again before the update, so Show has to undo Hide.
  sprite->Hide();
  sprite->Show();
  for (CGraphics* c : {ahead, behind, clear, hidden, sprite, unloaded}) c->Update(0.016f);
  EXPECT_FALSE(ahead->IsCulled());
  EXPECT_TRUE(behind->IsCulled());
  EXPECT_TRUE(clear->IsCulled());
  EXPECT_TRUE(hidden->IsCulled());
  EXPECT_FALSE(sprite->IsCulled());    // screen space is never culled
  EXPECT_FALSE(unloaded->IsCulled());  // no storage: keeps its last answer
  // A culled component keeps its old matrix until it is seen again.
  EXPECT_EQ(behind->GetWorldMatrix(), Mat4::Identity());
  // Element (3, 2) is the z translation: the visible mesh took its new position in the same
  // update.
  EXPECT_EQ(ahead->GetWorldMatrix()(3, 2), 50.0f);
}

TEST_F(CGraphicsTest, WorldMatrixStartsAsIdentityAndFollowsChanges) {
  CGraphics* mesh = MakeGraphics("ball", GRAPHICS_STATIC_MESH, 0);
  CGraphics* fixed = MakeGraphics("ball", GRAPHICS_FIXED_MESH, 0);
  ASSERT_TRUE(mesh && fixed);
  EXPECT_EQ(mesh->GetWorldMatrix(), Mat4::Identity());
  // Both kinds get the same changes, but only the static mesh composes them into its matrix; the
  // fixed one stays at identity.
  for (CGraphics* c : {mesh, fixed}) {
    c->SetPosition({1.0f, 2.0f, 30.0f});
    c->SetScale({2.0f, 3.0f, 4.0f});
    c->SetOrientation({1.0f, 0.0f, 0.0f});
    c->Update(0.016f);
  }
  EXPECT_EQ(mesh->GetWorldMatrix(), ComposeTransform(Mat4::Identity(), {2.0f, 3.0f, 4.0f}, {1.0f, 2.0f, 30.0f}));
  EXPECT_EQ(fixed->GetWorldMatrix(), Mat4::Identity());
  EXPECT_TRUE(fixed->HasFixedMatrix());
  EXPECT_EQ(mesh->GetRotation(), Mat4::Identity());  // the orientation alone doesn't turn it

  mesh->SetDirection({1.0f, 0.0f, 0.0f});
  // The rotation follows SetDirection at once, before any Update.
  EXPECT_EQ(mesh->GetRotation(), RotationFromDirection({1.0f, 0.0f, 0.0f}));
  mesh->Update(0.016f);
  EXPECT_EQ(mesh->GetWorldMatrix(), ComposeTransform(mesh->GetRotation(), mesh->GetScale(), mesh->GetPosition()));
  // The offset is added to the component's own position, (1, 2, 30) + (1, 0, 0) = (2, 2, 30).
  // Rotation and scale come from the arguments, so its own scale of (2, 3, 4) plays no part.
  EXPECT_EQ(mesh->ComposeWorldAt(Mat4::Identity(), Vec3(1.0f), {1.0f, 0.0f, 0.0f}),
            ComposeTransform(Mat4::Identity(), Vec3(1.0f), {2.0f, 2.0f, 30.0f}));
}

TEST_F(CGraphicsTest, EachKindGetsItsHolder) {
  CGraphics* mesh = MakeGraphics("ball", GRAPHICS_STATIC_MESH, 0, 2, "batching");
  CGraphics* sprite = MakeGraphics("tex64x32", GRAPHICS_TEXTURE, DRAW_LIST_SPRITES);
  CGraphics* missing = MakeGraphics("no texture", GRAPHICS_TEXTURE, DRAW_LIST_SPRITES);
  CGraphics* target = MakeGraphics("rt", GRAPHICS_RENDER_TARGET, 0);
  ASSERT_TRUE(mesh && sprite && missing && target);
  EXPECT_EQ(mesh->GetHolderKind(), MESH_HOLDER_STATIC);
  EXPECT_EQ(mesh->GetHolder()->name, "ball");
  EXPECT_EQ(mesh->GetEffectName(), "batching");
  EXPECT_EQ(mesh->GetCullMode(), 2u);
  EXPECT_EQ(sprite->GetHolder()->name, "tex64x32");
  EXPECT_TRUE(static_cast<TexHolder*>(sprite->GetHolder())->stopped);  // one frame
  // A texture that isn't there still gives a component with a holder; the empty name is what marks
  // it.
  EXPECT_TRUE(missing->GetHolder()->name.empty());
  const auto* rt = static_cast<TexHolder*>(target->GetHolder());
  EXPECT_TRUE(rt->renderTarget && rt->stopped);
  EXPECT_EQ(rt->name, "rt");
  EXPECT_EQ(mesh->GetName(), MakeComponentName(mesh->GetID(), "ball"));

  CGraphicsArgList again(nullptr, 0, "other", GRAPHICS_STATIC_MESH, 0, 1, "default");
  // The second Init is refused with 1 and must leave the first holder in place.
  EXPECT_EQ(mesh->Init(&again), 1);  // once only
  EXPECT_EQ(mesh->GetHolder()->name, "ball");
  CGraphicsArgList skinned(nullptr, 0, "hero", GRAPHICS_SKINNED_MESH, 0, 1, "default");
  // Built directly instead of through MakeGraphics, so the test can see what Init returns. No mesh
  // is loaded as "hero", so Init fails, and Update must cope with the null holder.
  CGraphics bare(nullptr, 99);
  EXPECT_EQ(bare.Init(&skinned), 1);
  EXPECT_EQ(bare.GetHolder(), nullptr);
  bare.Update(0.016f);
  EXPECT_TRUE(bare.IsCulled());
}

TEST_F(CGraphicsTest, AGameObjectIsDrawnWhereItsBodyIs) {
  ComponentManager* components = ComponentManager::GetInstance();
  auto* object = static_cast<Composite*>(components->CreateComponent(CT_COMPOSITE, nullptr));
  CNewtonianArgList bodyRecord;
  bodyRecord.position = {3.0f, 4.0f, 60.0f};
  Component* body = components->CreateComponent(&bodyRecord);
  CGraphics* mesh = MakeGraphics("ball", GRAPHICS_STATIC_MESH, 0);
  ASSERT_TRUE(object && body && mesh);
  // The mesh never gets a position of its own. Once both are in the same composite, Update fetches
  // the body's position, and GetPosition and the matrix both show it.
  object->AddComponent(body);
  object->AddComponent(mesh);
  mesh->Update(0.016f);
  EXPECT_EQ(mesh->GetPosition(), Vec3(3.0f, 4.0f, 60.0f));
  EXPECT_EQ(mesh->GetWorldMatrix()(3, 2), 60.0f);
}

// Components of the player figure, each with its own clone of its controller.
class SkinnedGraphicsTest : public CGraphicsTest {
 protected:
  void SetUp() override {
    CGraphicsTest::SetUp();
    // Load returns 0 on success; a failure ends this SetUp before the storage is looked up.
    ASSERT_EQ(0, manager->Resources().skinnedMeshes.Load("Assets\\Models\\tolvemar2.x", "tolvemar"));
    storage = manager->Resources().skinnedMeshes.Get("tolvemar");
  }
  // Uses EXPECT because ASSERT can't be used in a function that returns a value. The caller may
  // get null and has to check.
  CGraphics* MakeFigure(const Vec3& position) {
    CGraphics* figure = MakeGraphics("tolvemar", GRAPHICS_SKINNED_MESH, 0);
    EXPECT_NE(figure, nullptr);
    if (figure) figure->SetPosition(position);
    return figure;
  }
  // The cast is unchecked: call it only for a component whose holder is a skinned one.
  static SkinnedMeshHolder& Holder(CGraphics* c) { return *static_cast<SkinnedMeshHolder*>(c->GetHolder()); }
  // Reads how far track 0 of the figure's own controller has run. The controller must exist.
  static double Position(CGraphics* c) {
    platform::mesh::TrackDesc desc;
    Holder(c).controller->GetTrackDesc(0, desc);
    return desc.position;
  }

  // Borrowed from the manager's resources; don't use it once the mesh has been unregistered.
  SkinnedMeshStorage* storage = nullptr;
};

TEST_F(SkinnedGraphicsTest, EachFigureAdvancesItsOwnCloneByAFixedStepUnlessPausedOrHidden) {
  CGraphics* moving = MakeFigure({0, 0, 50});
  CGraphics* paused = MakeFigure({0, 0, 50});
  CGraphics* hidden = MakeFigure({0, 0, 50});
  CGraphics* clear = MakeFigure({0, 0, 50});
  ASSERT_TRUE(moving && paused && hidden && clear);
  EXPECT_EQ(MESH_HOLDER_SKINNED, moving->GetHolderKind());
  EXPECT_EQ("tolvemar", moving->GetHolder()->name);
  EXPECT_EQ(Vec4(1, 1, 1, 1), moving->GetColor());
  ASSERT_NE(Holder(moving).controller, nullptr);
  // Neither the stored mesh's controller nor another figure's: a shared one would move every
  // figure whenever one was updated.
  EXPECT_NE(Holder(moving).controller.get(), storage->skinnedMesh->Controller());
  EXPECT_NE(Holder(moving).controller.get(), Holder(paused).controller.get());
  EXPECT_FALSE(Holder(moving).paused);

  Holder(paused).paused = true;
  hidden->Hide();
  clear->SetColor({1, 1, 1, 0});
  // Three very different frame times, one of them zero, each add exactly one step.
  for (float dt : {0.016f, 1.0f, 0.0f}) {
    for (CGraphics* c : {moving, paused, hidden, clear}) c->Update(dt);
  }
  EXPECT_NEAR(3 * kSkinnedAnimationStep, Position(moving), 1e-12);  // whatever the frame time
  EXPECT_EQ(0.0, Position(paused));
  EXPECT_EQ(0.0, Position(hidden));
  EXPECT_EQ(0.0, Position(clear));
  EXPECT_FALSE(moving->IsCulled());
  // Pausing stops the animation only; the figure is still drawn.
  EXPECT_FALSE(paused->IsCulled());
}

TEST_F(SkinnedGraphicsTest, AFigureIsCulledByItsMeshesSphereUnlessItSkipsTheTest) {
  CGraphics* behind = MakeFigure({0, 0, -50});
  CGraphics* always = MakeFigure({0, 0, -50});
  ASSERT_TRUE(behind && always);
  always->SetNoCull(true);
  behind->Update(0.016f);
  always->Update(0.016f);
  EXPECT_TRUE(behind->IsCulled());
  EXPECT_FALSE(always->IsCulled());
  EXPECT_NEAR(kSkinnedAnimationStep, Position(behind), 1e-12);  // culled by the camera: still animated

  // With its mesh gone a figure keeps its last answer and nothing moves.
  manager->Resources().skinnedMeshes.Unregister("tolvemar");
  behind->Update(0.016f);
  always->Update(0.016f);
  EXPECT_TRUE(behind->IsCulled());
  EXPECT_FALSE(always->IsCulled());
  // Still a single step after two updates, so the second one moved nothing.
  EXPECT_NEAR(kSkinnedAnimationStep, Position(behind), 1e-12);
}

TEST_F(SkinnedGraphicsTest, AMeshThatCouldNotLoadGivesNoHolderAndNothingToMove) {
  EXPECT_EQ(-1, manager->Resources().skinnedMeshes.Load("Assets\\Models\\missing.x", "ghost"));
  CGraphicsArgList record(nullptr, 0, "ghost", GRAPHICS_SKINNED_MESH, 0, 1, "default");
  CGraphics ghost(nullptr, 98);
  // The failed load left nothing to clone, so Init reports 1 and sets no holder.
  EXPECT_EQ(1, ghost.Init(&record));
  EXPECT_EQ(nullptr, ghost.GetHolder());
  ghost.Update(0.016f);
  EXPECT_TRUE(ghost.IsCulled());
}

TEST(MakeComponentNameTest, TheIdEndsAtTheFirstColon) {
  EXPECT_EQ(MakeComponentName(12, "x"), "12:x");
  // Without the colon both names would be "12x". The next pair would likewise both be "12:x", but
  // come out as "1:2:x" and "12::x".
  EXPECT_NE(MakeComponentName(1, "2x"), MakeComponentName(12, "x"));
  EXPECT_NE(MakeComponentName(1, "2:x"), MakeComponentName(12, ":x"));
  EXPECT_EQ(MakeComponentName(0, ""), "0:");
}

}  // namespace
