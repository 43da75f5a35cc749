/*
 * Draws meshes, quads and a skinned figure with effects on a null device, then reads back the
 * parameters left on the effect. An effect keeps what was last set, so after a draw it shows the
 * values of the last subset or bone combination, and the tests arrange their data so that this
 * last one is telling. The draw functions fill in the parameters and draw between the effect's
 * Begin and End. The skinned tests load real assets and also count the indexed draws.
 */
#include "graphics/Drawing.h"

#include "graphics/EffectFromText.h"
#include "graphics/GraphicsManagerFixture.h"
#include "graphics/SkinnedMesh.h"
#include "support/MathExpect.h"
#include "graphics/GraphicsResources.h"
#include "graphics/PrimitiveMeshes.h"
#include "platform/gfx/null/NullDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

using platform::gfx::Effect;
using platform::gfx::NullDevice;
using platform::math::Vec4;

// Two subsets, textured then untextured, drawn with one effect.
class SubsetTextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Declares the parameters that the checks read back, so an effect without real shader code is
    // enough.
    effect = qortest::EffectFromText(device, R"(<parameter name="MainTexture" type="texture"/>
                                 <parameter name="g_hasTexture" type="bool"/>
                                 <parameter name="lighthack" type="float"/>
                                 <parameter name="superTint" type="float4"/>
                                 <parameter name="g_MaterialDiffuseColor" type="float4"/>)");
    auto record = std::make_unique<TextureFrames>();
    const uint32_t white = 0xffffffff;
    record->frames.push_back(device.CreateTexture({1, 1}, &white));
    // Taken before the record is moved into the registry. The frame's texture stays the same
    // object, so the pointer can serve for comparison later.
    texture = record->frames[0].get();
    resources.textures.RegisterObject(std::move(record), "white");
    ASSERT_EQ(MakeParticleMesh(device, storage), kPrimitiveOk);
    TexHolder textured;
    resources.BindTexture(textured, "white", false);
    TexHolder untextured;
    // A frame of -1 marks a subset without a texture.
    untextured.currentFrame = -1;
    storage->subsetTextures = {textured, untextured};
    storage->materials.resize(2);
    storage->subsetCount = 2;
  }
  // Declared first because the resources refer to it, so it is destroyed after them.
  NullDevice device;
  GraphicsResources resources{device};
  CommonDrawParams params;
  std::unique_ptr<Effect> effect;
  std::unique_ptr<StdMeshStorage> storage;
  const platform::gfx::Texture* texture = nullptr;
};

TEST_F(SubsetTextureTest, UntexturedSubsetClearsTheTextureOfTheOneBefore) {
  uint32_t passes = 0;
  effect->Begin(&passes);
  // The untextured subset is drawn last. If it did not reset the texture and the flag, it would
  // show the white texture of the subset before it.
  DrawMeshSubsets(resources, passes, *storage, *effect, Vec4(1, 0.5f, 1, 1));
  effect->End();
  bool hasTexture = true;
  EXPECT_TRUE(effect->GetBool("g_hasTexture", hasTexture));
  EXPECT_FALSE(hasTexture);
  EXPECT_EQ(effect->GetTexture("MainTexture"), nullptr);
  Vec4 color;
  effect->GetVector("g_MaterialDiffuseColor", color);
  EXPECT_EQ(color, Vec4(1, 0.5f, 1, 1));  // white material times the tint

  // With the textured subset last, the texture has to be set again, which shows that the clearing
  // is done for each subset and does not stick.
  std::swap(storage->subsetTextures[0], storage->subsetTextures[1]);
  effect->Begin(&passes);
  DrawMeshSubsets(resources, passes, *storage, *effect, Vec4(1));
  effect->End();
  EXPECT_EQ(effect->GetTexture("MainTexture"), texture);
}

TEST_F(SubsetTextureTest, TexturedQuadUsesLighthackByKindAndNeverTheTint) {
  resources.CreateQuadMesh();
  EffectEntry entry;
  // The entry owns the effect from here on and the fixture's pointer is empty, so the rest of the
  // test goes through the entry.
  entry.effect = std::move(effect);
  TexHolder sprite;
  resources.BindTexture(sprite, "white", false);
  // A half-transparent red, which must not reach superTint: a textured quad is drawn with a tint
  // of all ones.
  sprite.color = {1, 0, 0, 0.5f};
  uint32_t passes = 0;
  entry.effect->Begin(&passes);
  EXPECT_TRUE(DrawTexturedQuad(resources, params, passes, sprite, platform::math::Mat4::Identity(), platform::math::Mat4::Identity(), entry));
  float lighthack = 0;
  entry.effect->GetFloat("lighthack", lighthack);
  EXPECT_FLOAT_EQ(lighthack, 0.3f);
  Vec4 tint;
  entry.effect->GetVector("superTint", tint);
  EXPECT_EQ(tint, Vec4(1.0f));

  auto target = std::make_unique<RenderTarget>();
  target->target = device.CreateRenderTarget(8, 8);
  resources.renderTargets.RegisterObject(std::move(target), "view");
  TexHolder view;
  // The flag sends the name lookup to the render targets instead of the textures, and this kind
  // gets a lighthack of 1.5 instead of 0.3.
  view.renderTarget = true;
  view.name = "view";
  EXPECT_TRUE(DrawTexturedQuad(resources, params, passes, view, platform::math::Mat4::Identity(), platform::math::Mat4::Identity(), entry));
  entry.effect->GetFloat("lighthack", lighthack);
  EXPECT_FLOAT_EQ(lighthack, 1.5f);
  EXPECT_EQ(entry.effect->GetTexture("MainTexture"), &resources.renderTargets.Get("view")->Texture());

  // An unknown name is reported with false, and the draw does not fall back on the texture of the
  // quad before.
  TexHolder missing;
  missing.name = "nothing";
  EXPECT_FALSE(DrawTexturedQuad(resources, params, passes, missing, platform::math::Mat4::Identity(), platform::math::Mat4::Identity(), entry));
  entry.effect->End();
}

// The player figure in front of the game camera, with the game's effects.
class SkinnedDrawTest : public qortest::GraphicsManagerTest {
 protected:
  void SetUp() override {
    GraphicsManagerTest::SetUp();
    MakeDrawLists();
    GraphicsResources& resources = manager->Resources();
    ASSERT_TRUE(resources.LoadEffects().failed.empty());
    ASSERT_EQ(0, resources.skinnedMeshes.Load("Assets\\Models\\tolvemar2.x", "tolvemar"));
    // A borrowed pointer: the mesh stays owned by the resources, and the figure draws this same
    // object, so a change to its colour shows in the draw.
    mesh = resources.skinnedMeshes.Get("tolvemar")->skinnedMesh.get();
    CGraphicsArgList record(nullptr, 0, "tolvemar", GRAPHICS_SKINNED_MESH, 0, 1, "default");
    figure = dynamic_cast<CGraphics*>(manager->CreateComponent(&record));
    ASSERT_NE(figure, nullptr);
    figure->SetPosition({0, 0, 30});
    figure->Update(0.016f);
    for (const auto& frame : mesh->Frames()) {
      // Keeps the last mesh container found in the frames. The later draw count is compared with
      // the groups of this one alone.
      for (const auto& c : frame->meshContainers) body = c.get();
    }
    ASSERT_NE(body, nullptr);
  }

  SkinnedMesh* mesh = nullptr;
  CGraphics* figure = nullptr;
  const MeshContainer* body = nullptr;
};

TEST_F(SkinnedDrawTest, AFigureIsPosedWithTheViewWithoutRollAndShakeAndTintedByItsHolder) {
  Camera& camera = manager->GetCamera();
  // Roll and shake make the two views differ, so a figure posed with the wrong one would fail the
  // matrix check. The assertion below makes sure that they really do.
  camera.SetRoll(0.7f);
  camera.SetShake(5.0f, 3.0f);
  ASSERT_NE(camera.GetView(true), camera.GetView(false));
  mesh->color = {2, 1, 1, 1};
  figure->SetColor({0.5f, 1, 1, 1});
  device.ClearCalls();
  ASSERT_TRUE(DrawSkinnedComponent(manager->Resources(), camera, *figure));
  // One indexed draw for each attribute group of the body.
  EXPECT_EQ(body->attributeGroupCount, device.CountCalls("DrawIndexed"));

  // The root frame stands where the component is.
  EXPECT_EQ(platform::math::Vec3(0, 0, 30), platform::math::Vec3(mesh->FrameRoot()->combined.Row(3)));
  // What the last bone combination left on the effect.
  Effect* skinning = manager->Resources().GetEffect("skinning");
  const platform::mesh::BoneCombination& last = body->boneCombinations.back();
  uint32_t bone = last.boneIds[0];
  platform::math::Mat4 first, projection;
  // Reads just the first matrix of the array, which belongs to the first bone of the last
  // combination.
  ASSERT_TRUE(skinning->GetValue("mWorldMatrixArray", &first, sizeof first));
  // Read from left to right with row vectors: from the mesh into the bone's space, by the bone's
  // combined matrix into the world, then into view space.
  mathexpect::ExpectNear(body->boneOffsetMatrices[bone] * *body->boneMatrixPointers[bone] * camera.GetView(false),
                         first, 1e-4f);
  ASSERT_TRUE(skinning->GetMatrix("mViewProj", projection));
  // The bone matrices already contain the view, so mViewProj holds the projection alone. Putting
  // the view in here as well would apply it twice.
  EXPECT_EQ(camera.GetProjection(), projection);
  Vec4 diffuse;
  ASSERT_TRUE(skinning->GetVector("g_MaterialDiffuseColor", diffuse));
  const Vec4 material = body->materials[last.attributeId].diffuse;
  // Material, holder colour and component colour are multiplied per channel. In red the last two
  // give 2 * 0.5 = 1, so leaving out either one would change the result.
  mathexpect::ExpectNear(material * Vec4(2, 1, 1, 1) * Vec4(0.5f, 1, 1, 1), diffuse);
}

TEST_F(SkinnedDrawTest, NothingIsDrawnForAnotherKindOrWithoutTheMeshOrTheEffect) {
  AddMesh("ball");
  CGraphicsArgList record(nullptr, 0, "ball", GRAPHICS_STATIC_MESH, 0, 1, "default");
  auto* ball = dynamic_cast<CGraphics*>(manager->CreateComponent(&record));
  ASSERT_NE(ball, nullptr);
  Camera& camera = manager->GetCamera();
  device.ClearCalls();
  EXPECT_FALSE(DrawSkinnedComponent(manager->Resources(), camera, *ball));
  // The figure is complete apart from this, so the refusal below can come just from the missing
  // effect.
  manager->Resources().effects.Unregister("skinning");
  EXPECT_FALSE(DrawSkinnedComponent(manager->Resources(), camera, *figure));
  // Checked on the device too, so a false result after a partial draw would not pass.
  EXPECT_EQ(0u, device.CountCalls("DrawIndexed"));
}

}  // namespace
