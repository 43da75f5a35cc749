/*
 * Loads .x models through SkinnedMesh on a null device and checks frames, palettes, animation,
 * drawing and failure. The fixture builds a scratch asset folder and compiles the effect; its Load
 * fills radius and centre, and PoseAndDraw then runs UpdateFrames before Draw, because a mesh
 * without a camera draws nothing. Results are read back from the mesh's own frame tree, from the
 * values left in the effect, or by counting the DrawIndexed calls that the device recorded. The
 * generated characters serve for whole-model checks, and small files written by a test serve for
 * exact numbers.
 */
#include "graphics/SkinnedMesh.h"

#include "support/ScratchAssets.h"
#include "graphics/GraphicsResources.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/null/NullDevice.h"
#include "platform/math/Matrix.h"
#include "platform/mesh/SkinnedXFile.h"
#include "platform/sys/AssetPath.h"
#include "support/MathExpect.h"
#include "support/SkinnedTestFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace platform;
using math::Mat4;
using math::Vec3;
using math::Vec4;
using mathexpect::ExpectNear;

// Counts by recursion: each frame adds one plus the count of its children, and an empty list ends
// it with 0. A root with two childless children gives 1 + (1 + 1) = 3.
size_t CountFrames(const std::vector<std::unique_ptr<Frame>>& frames) {
  size_t n = 0;
  for (const auto& frame : frames) n += 1 + CountFrames(frame->children);
  return n;
}

// Depth first, with a frame's own containers visited before those of its children. The visitor
// gets a reference, so the list must hold no null container.
void ForEachContainer(const std::vector<std::unique_ptr<Frame>>& frames, const std::function<void(MeshContainer&)>& visit) {
  for (const auto& frame : frames) {
    for (const auto& container : frame->meshContainers) visit(*container);
    ForEachContainer(frame->children, visit);
  }
}

// With a null buffer getcwd allocates the result itself, so it has to be released with free once
// copied. A failed call yields an empty string, and free accepts the null pointer.
std::string WorkingDirectory() {
  char* cwd = getcwd(nullptr, 0);
  std::string out = cwd ? cwd : "";
  std::free(cwd);
  return out;
}

// A scratch asset folder with the game's skinning effect and models.
class SkinnedMeshTest : public qortest::ScratchAssets {
 protected:
  // A failed assertion here makes gtest skip the test body, so the tests can use the effect
  // without checking it.
  void SetUp() override {
    ScratchAssets::SetUp();
    CopyFromRepository("Assets/Shaders/SkinnedMesh.fx");
    CopyFromRepository("Assets/Models");
    gfx::LoadResult loaded = gfx::Effect::Load(device, "Assets\\Shaders\\SkinnedMesh.fx", effect);
    ASSERT_TRUE(loaded) << loaded.message;
  }

  // Returns void because the ASSERT macros need a function without a result. The sphere goes to
  // the fixture's radius and centre, so a second load overwrites the first.
  void Load(SkinnedMesh& mesh, const std::string& file) {
    gfx::LoadResult loaded = mesh.Load(device, file, radius, centre);
    ASSERT_TRUE(loaded) << loaded.message;
  }

  // Poses and draws the mesh as the draw of a component does.
  void PoseAndDraw(SkinnedMesh& mesh, const Vec4& tint = {1, 1, 1, 1}) {
    // The pose comes first because Draw needs the camera given here. Clearing the calls afterwards
    // makes a later count cover this one draw and not earlier ones.
    mesh.UpdateFrames(world, &view, projection, {0, 0, 1});
    device.ClearCalls();
    mesh.Draw(effect.get(), tint);
  }

  // Declared before the effect, so it is destroyed after it; the meshes are locals of the tests
  // and go before both.
  gfx::NullDevice device{64, 64};
  std::unique_ptr<gfx::Effect> effect;
  // No real sphere has a negative radius, so a check such as radius > 1 can pass only once a load
  // has written it.
  float radius = -1;
  Vec3 centre{-1};
  Mat4 world = math::MatrixTranslation(10, 0, 0);
  Mat4 view = math::MatrixLookAtLH({0, 2, -10}, {0, 2, 0}, {0, 1, 0});
  Mat4 projection = math::MatrixPerspectiveFovLH(0.8f, 1.0f, 0.5f, 100.0f);
};

TEST_F(SkinnedMeshTest, TheGeneratedCharactersLoadForTheirPalettes) {
  const struct {
    const char* file;
    size_t frames;
    uint32_t bones, minCombinations;
    std::vector<std::string> sets;
  } cases[] = {
      {"Assets\\Models\\tolvemar2.x", 28, 26, 2,
       {"Idle", "Running", "Hammer", "BackStep", "backflip", "backspin", "worm", "pivots"}},
      // 40 bones: more combinations than its two materials, each of at most 26 bones.
      {"Assets\\Models\\colossus.x", 42, 40, 3, {"Idle", "Attack", "Roar", "Hurt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    SkinnedMesh mesh;
    Load(mesh, c.file);
    EXPECT_EQ(c.frames, CountFrames(mesh.Frames()));
    EXPECT_EQ("Root", mesh.FrameRoot()->name);
    // Follows the bones of the mesh and not the palette of one draw: 40 for the colossus, while
    // its paletteEntryCount below is 26.
    EXPECT_EQ(c.bones, mesh.PaletteCapacity());  // the allocator's palette, taken over
    size_t containers = 0;
    ForEachContainer(mesh.Frames(), [&](MeshContainer& container) {
      ++containers;
      ASSERT_NE(container.skinInfo, nullptr);
      EXPECT_EQ(c.bones, container.skinInfo->NumBones());
      EXPECT_EQ(26u, container.paletteEntryCount);
      EXPECT_EQ(2u, container.influenceCount);
      EXPECT_GE(container.attributeGroupCount, c.minCombinations);
      EXPECT_EQ(container.attributeGroupCount, container.boneCombinations.size());
      for (const auto& combination : container.boneCombinations) EXPECT_EQ(26u, combination.boneIds.size());
      EXPECT_EQ(c.bones, container.boneMatrixPointers.size());
    });
    // Also proves that the visitor ran, since the checks inside it would pass silently on a tree
    // without containers.
    EXPECT_EQ(1u, containers);
    ASSERT_NE(mesh.Controller(), nullptr);
    std::vector<std::string> sets;
    for (uint32_t i = 0; i < mesh.Controller()->NumAnimationSets(); ++i) {
      sets.push_back(mesh.Controller()->GetAnimationSet(i)->Name());
    }
    EXPECT_EQ(c.sets, sets);
    // Compares pointers: after a load, track 0 already plays the first set, with no call to
    // SetTrackAnimationSet.
    EXPECT_EQ(mesh.Controller()->GetAnimationSet(0), mesh.Controller()->GetTrackAnimationSet(0));
    EXPECT_GT(radius, 1.0f);
  }
}

TEST_F(SkinnedMeshTest, TheFiguresBoundingSphereHoldsItsBindPose) {
  SkinnedMesh mesh;
  Load(mesh, "Assets\\Models\\tolvemar2.x");
  // About four units tall, feet on the ground: the centre near half height.
  EXPECT_NEAR(2.0f, centre.y, 0.5f);
  // A sphere around a figure four units tall needs a radius of at least 2; the upper limit catches
  // one that is far too wide.
  EXPECT_GT(radius, 2.0f);
  EXPECT_LT(radius, 3.5f);
}

// Reads the same file twice, once through the mesh and once as raw keys, and compares the animated
// frames with matrices built straight from those keys.
TEST_F(SkinnedMeshTest, HalfAPeriodAtSpeedOneReachesTheKeyPoseOfThatTime) {
  SkinnedMesh mesh;
  Load(mesh, "Assets\\Models\\tolvemar2.x");
  mesh::SkinnedXFile file;
  ASSERT_TRUE(mesh::ReadSkinnedXFile("Assets\\Models\\tolvemar2.x", file));
  const mesh::XAnimationSet* running = nullptr;
  // Keeps the last set of that name. The pointer leads into the file object, which has to outlive
  // it.
  for (const auto& set : file.animationSets) running = set.name == "Running" ? &set : running;
  ASSERT_NE(running, nullptr);

  mesh::AnimationController& controller = *mesh.Controller();
  const mesh::AnimationSet* set = controller.GetAnimationSetByName("Running");
  ASSERT_TRUE(controller.SetTrackAnimationSet(0, set));
  controller.SetTrackSpeed(0, 1.0f);
  controller.AdvanceTime(set->Period() / 2);

  // Keys are timed in ticks while the controller counts seconds. A period of 2 s at 4800 ticks per
  // second would give 4800, the middle of 9600.
  double halfTicks = set->Period() / 2 * running->ticksPerSecond;
  for (const mesh::XAnimationChannel& channel : running->channels) {
    SCOPED_TRACE(channel.frameName);
    auto at = [&](const auto& keys) {
      for (const auto& key : keys) {
        // An exact comparison, so a moving channel needs a key precisely at half the period.
        // Without one the first key is taken, which is right only for a value that doesn't change.
        if (key.time == halfTicks) return key.value;
      }
      return keys.front().value;  // a kind held still: two keys of one value
    };
    Mat4 expected = math::MatrixScaleRotateTranslate(at(channel.scaleKeys), at(channel.rotationKeys),
                                                     at(channel.positionKeys));
    Frame* frame = mesh.FindFrame(channel.frameName);
    ASSERT_NE(frame, nullptr);
    // Checks the local transformation, not the combined one: AdvanceTime alone writes it, and
    // UpdateFrames hasn't run here.
    ExpectNear(expected, frame->transformation, 1e-4f);
  }
}

TEST_F(SkinnedMeshTest, UpdateFramesCombinesEachFrameWithItsParentsUnderTheWorld) {
  Write("Assets/three.x", skintest::kThreeMeshes);
  SkinnedMesh mesh;
  Load(mesh, "Assets\\three.x");
  mesh.UpdateFrames(world, &view, projection, {0, 0, 1});
  Frame* hand = mesh.FindFrame("Hand");
  ASSERT_NE(hand, nullptr);
  // The 10 in x comes from the world matrix. The 2 in y is Hand's own 1, seen alone further down,
  // plus 1 from the frames above it.
  ExpectNear({10, 2, 0}, Vec3(hand->combined.Row(3)));
  mesh.UpdateFrameMatrices(*hand, nullptr);
  ExpectNear({0, 1, 0}, Vec3(hand->combined.Row(3)));  // without a parent: its own transformation
}

TEST_F(SkinnedMeshTest, ABoneWithoutAFrameStaysAtIdentityAndTheOtherContainersStillGetTheirBones) {
  Write("Assets/three.x", skintest::kThreeMeshes);
  SkinnedMesh mesh;
  Load(mesh, "Assets\\three.x");
  MeshContainer* skinned = mesh.FrameRoot()->meshContainers.at(0).get();
  Frame* arm = mesh.FindFrame("Arm");
  Frame* hand = mesh.FindFrame("Hand");
  ASSERT_EQ(2u, skinned->boneMatrixPointers.size());
  // The container points at the frame's combined matrix itself, so a later UpdateFrames reaches
  // the draw without linking the bones again.
  EXPECT_EQ(&arm->combined, skinned->boneMatrixPointers[0]);
  EXPECT_EQ(Mat4(), *skinned->boneMatrixPointers[1]);  // "Ghost"
  // This container hangs on a deeper frame than the one with the missing bone, which shows that
  // linking carries on past "Ghost".
  MeshContainer* late = hand->meshContainers.at(0).get();
  ASSERT_EQ(1u, late->boneMatrixPointers.size());
  EXPECT_EQ(&hand->combined, late->boneMatrixPointers[0]);

  PoseAndDraw(mesh);
  EXPECT_EQ(2u, device.CountCalls("DrawIndexed"));  // "Skinned" and "Late"
  // A container left without its bones is not drawn.
  skinned->boneMatrixPointers.clear();
  PoseAndDraw(mesh);
  EXPECT_EQ(1u, device.CountCalls("DrawIndexed"));
}

TEST_F(SkinnedMeshTest, AContainerWithoutSkinIsLoadedButNeverDrawn) {
  Write("Assets/three.x", skintest::kThreeMeshes);
  SkinnedMesh mesh;
  Load(mesh, "Assets\\three.x");
  ASSERT_EQ(2u, mesh.Frames().size());
  MeshContainer* plain = mesh.Frames()[1]->meshContainers.at(0).get();
  EXPECT_EQ(nullptr, plain->skinInfo);
  // No skinned mesh is built for it, but the vertices read from the file stay in sourceMesh.
  EXPECT_EQ(nullptr, plain->mesh);
  EXPECT_EQ(3u, plain->sourceMesh.vertices.size());
  EXPECT_FALSE(plain->normalsComputed);
  PoseAndDraw(mesh);
  EXPECT_EQ(2u, device.CountCalls("DrawIndexed"));  // the two skinned ones only
  // Its vertices at z = 1 still count for the bounding sphere.
  EXPECT_GT(centre.z, 0.0f);
}

TEST_F(SkinnedMeshTest, AMeshWithoutNormalsIsDrawnWithComputedOnes) {
  Write("Assets/three.x", skintest::kThreeMeshes);
  SkinnedMesh mesh;
  Load(mesh, "Assets\\three.x");
  MeshContainer* skinned = mesh.FrameRoot()->meshContainers.at(0).get();
  EXPECT_TRUE(skinned->normalsComputed);
  ASSERT_NE(skinned->mesh, nullptr);
  for (const gfx::SkinnedVertex& v : skinned->mesh->VerticesAs<gfx::SkinnedVertex>()) ExpectNear({0, 0, -1}, v.normal);
}

TEST_F(SkinnedMeshTest, TheDrawSendsThePaletteCameraAndColours) {
  Write("Assets/three.x", skintest::kThreeMeshes);
  SkinnedMesh mesh;
  Load(mesh, "Assets\\three.x");
  // Colour and tint differ from 1 in different channels, so the product below shows that both were
  // applied.
  mesh.color = {2, 1, 1, 1};
  // Only "Skinned" is drawn, so the effect keeps its values.
  mesh.FindFrame("Hand")->meshContainers.clear();
  PoseAndDraw(mesh, {1, 0.5f, 1, 0.5f});
  ASSERT_EQ(1u, device.CountCalls("DrawIndexed"));

  Mat4 first;
  // Asks for the size of one matrix, so only the first entry of the array is read.
  ASSERT_TRUE(effect->GetValue("mWorldMatrixArray", &first, sizeof first));
  const Frame* arm = mesh.FindFrame("Arm");
  // Row vectors, so the order reads left to right: the bone's offset, then the arm's combined
  // matrix, then the view.
  ExpectNear(math::MatrixTranslation(0, -1, 0) * arm->combined * view, first);
  Mat4 sent;
  ASSERT_TRUE(effect->GetMatrix("mViewProj", sent));
  // Holds the projection alone, since the palette matrices already include the view. Sending both
  // would apply the camera twice.
  EXPECT_EQ(projection, sent);
  Vec4 diffuse, ambient;
  ASSERT_TRUE(effect->GetVector("g_MaterialDiffuseColor", diffuse));
  ASSERT_TRUE(effect->GetVector("g_MaterialAmbientColor", ambient));
  // Red is 0.5 x 2 x 1 = 1, green 0.5 x 1 x 0.5 = 0.25, blue 0.5 x 1 x 1 = 0.5; the alpha of 0.5
  // is the tint's.
  ExpectNear({0.5f * 2, 0.5f * 0.5f, 0.5f, 0.5f}, diffuse);  // grey x colour x tint
  ExpectNear({0, 0, 0, 0}, ambient);                          // emissive + colour x ambient, both 0
  // Starts as the opposite of the expected answer, so the false must have come from the effect.
  bool hasTexture = true;
  int32_t bones = 0;
  ASSERT_TRUE(effect->GetBool("g_hasTexture", hasTexture));
  ASSERT_TRUE(effect->GetInt("CurNumBones", bones));
  EXPECT_FALSE(hasTexture);  // untextured: the sampler would read black
  EXPECT_EQ(1, bones);       // two bones on a vertex: one weight
  EXPECT_FALSE(effect->IsBegun());
}

TEST_F(SkinnedMeshTest, NothingIsDrawnWithoutTheEffectOrACamera) {
  SkinnedMesh mesh;
  Load(mesh, "Assets\\Models\\tolvemar2.x");
  device.ClearCalls();
  mesh.Draw(effect.get(), {1, 1, 1, 1});  // no UpdateFrames yet
  mesh.UpdateFrames(world, &view, projection, {0, 0, 1});
  mesh.Draw(nullptr, {1, 1, 1, 1});
  // The calls aren't cleared between the two draws, so this one zero covers both the missing
  // camera and the missing effect.
  EXPECT_EQ(0u, device.CountCalls("DrawIndexed"));
}

TEST_F(SkinnedMeshTest, TexturesAreFoundBesideTheFileAndTheWorkingDirectoryStays) {
  Write("Assets/Other/note.txt", "here");
  CopyFromRepository("Assets/Models/tolvemar.png");
  std::string before = WorkingDirectory();
  SkinnedMesh mesh;
  Load(mesh, "assets\\models\\TOLVEMAR2.X");  // names are matched without regard to case
  EXPECT_EQ(before, WorkingDirectory());
  std::string text;
  // A path relative to the asset root still resolves after a load from another folder.
  EXPECT_TRUE(sys::ReadAssetFile("Assets\\Other\\note.txt", text));
  MeshContainer* body = nullptr;
  ForEachContainer(mesh.Frames(), [&](MeshContainer& c) { body = &c; });
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(2u, body->textures.size());
  EXPECT_NE(nullptr, body->textures[0]);  // "tolvemar.png", beside the file
  EXPECT_EQ(nullptr, body->textures[1]);  // the cloth has none
  // The name is emptied during the load; from then on the container's textures list, in material
  // order, tells which texture belongs where.
  for (const gfx::Material& m : body->materials) EXPECT_EQ("", m.textureFile);
}

TEST_F(SkinnedMeshTest, AFileThatCantBeLoadedKeepsNothingAndRegistersNoStorage) {
  Write("Assets/broken.x", skintest::kAbsurdKeyCount);
  SkinnedMesh mesh;
  // Calls the mesh directly because the fixture's Load asserts success.
  gfx::LoadResult result = mesh.Load(device, "Assets\\broken.x", radius, centre);
  EXPECT_FALSE(result);
  EXPECT_EQ(nullptr, mesh.FrameRoot());
  EXPECT_EQ(nullptr, mesh.Controller());

  GraphicsResources resources(device);
  std::string error;
  EXPECT_EQ(-1, resources.skinnedMeshes.Load("Assets\\Models\\missing.x", "missing", {}, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(nullptr, resources.skinnedMeshes.Get("missing"));
  EXPECT_EQ(-1, resources.skinnedMeshes.Load("Assets\\broken.x", "broken"));
  EXPECT_EQ(nullptr, resources.skinnedMeshes.Get("broken"));

  // The earlier failures leave the holder usable: Load returns 0 on success, against -1 above.
  ASSERT_EQ(0, resources.skinnedMeshes.Load("Assets\\Models\\tolvemar2.x", "tolvemar"));
  SkinnedMeshStorage* storage = resources.skinnedMeshes.Get("tolvemar");
  ASSERT_NE(storage, nullptr);
  ASSERT_NE(storage->skinnedMesh, nullptr);
  EXPECT_EQ(Vec4(1, 1, 1, 1), storage->skinnedMesh->color);
  EXPECT_GT(storage->boundingRadius, 2.0f);
}

}  // namespace
