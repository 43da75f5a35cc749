/*
 * Checks the holders that objects use to refer to textures and meshes, and the storage behind
 * them. A holder has a name and its own playback state, while the geometry and frames it refers to
 * sit in shared storage found through GraphicsResources. The tests step animation clocks, copy and
 * release storage in both orders, and replace a mesh under a name still in use. The null device
 * stands in for a real one.
 */
#include "graphics/GraphicsResources.h"
#include "graphics/MeshHolders.h"
#include "graphics/MeshStorage.h"
#include "graphics/PrimitiveMeshes.h"
#include "graphics/SkinnedMesh.h"

#include "platform/gfx/null/NullDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Fields not set here keep their defaults, so playback starts at frame 0 with an empty clock.
TexHolder Animation(int frames, float frameTime, bool loop) {
  TexHolder holder;
  holder.frameCount = frames;
  holder.frameTime = frameTime;
  holder.loop = loop;
  return holder;
}

// The frame shown after each step.
std::vector<int> Steps(TexHolder& holder, float dt, int steps) {
  std::vector<int> frames;
  for (int i = 0; i < steps; ++i) {
    holder.Advance(dt);
    frames.push_back(holder.currentFrame);
  }
  return frames;
}

TEST(TexHolderAdvance, MovesOneFrameOnceTheFrameTimeIsReached) {
  TexHolder holder = Animation(4, 0.1f, false);
  EXPECT_EQ(Steps(holder, 0.04f, 3), std::vector<int>({0, 0, 1}));  // 0.12 >= 0.1, clock back to 0
  EXPECT_EQ(holder.frameClock, 0.0f);
  // The clock restarts at 0 rather than keeping the surplus 0.02, so a move takes three steps of
  // 0.04 every time. The third move due in these nine steps finds the last frame, and without
  // looping the frame stays at 3.
  EXPECT_EQ(Steps(holder, 0.04f, 9), std::vector<int>({1, 1, 2, 2, 2, 3, 3, 3, 3}));
  EXPECT_TRUE(holder.stopped);
  EXPECT_EQ(Steps(holder, 0.04f, 3), std::vector<int>({3, 3, 3}));
}

TEST(TexHolderAdvance, LoopingAnimationWrapsAndNeverStops) {
  TexHolder holder = Animation(4, 0.1f, true);
  EXPECT_EQ(Steps(holder, 0.1f, 6), std::vector<int>({1, 2, 3, 0, 1, 2}));
  EXPECT_FALSE(holder.stopped);
}

TEST(TexHolderAdvance, EdgeCasesOfTheClock) {
  struct Case {
    const char* what;
    TexHolder holder;
    float dt;
    int steps;
    std::vector<int> frames;
  };
  TexHolder stoppedHolder = Animation(4, 0.1f, true);
  stoppedHolder.stopped = true;  // single frames and render targets
  // Ordered comparisons with NaN are false, so the test of the clock against the frame time fails
  // whichever side is NaN.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each case has its own holder because Steps changes it. A step of 5 s would cover 50 frames of
  // 0.1 s but moves one, and with frame time 0 even a step of 0 reaches the limit, since 0 >= 0
  // holds.
  std::vector<Case> cases = {
      {"a huge step moves one frame", Animation(4, 0.1f, false), 5.0f, 1, {1}},
      {"frame time 0 moves every step", Animation(3, 0.0f, true), 0.0f, 4, {1, 2, 0, 1}},
      {"a stopped holder stays", stoppedHolder, 1.0f, 3, {0, 0, 0}},
      {"a NaN step never moves", Animation(4, 0.1f, true), nan, 3, {0, 0, 0}},
      {"a NaN frame time never moves", Animation(4, nan, true), 1.0f, 3, {0, 0, 0}},
  };
  for (Case& c : cases) EXPECT_EQ(Steps(c.holder, c.dt, c.steps), c.frames) << c.what;
}

TEST(TexHolderCopy, CopiesEveryField) {
  TexHolder source = Animation(5, 0.25f, true);
  source.name = "pulse";
  source.color = {0.5f, 0.25f, 1.0f, 0.75f};
  source.currentFrame = 3;
  source.frameClock = 0.125f;
  source.renderTarget = true;
  TexHolder copy(source);
  TexHolder assigned;
  assigned = source;
  // Copy construction and assignment are separate operations, so the same checks run on the result
  // of both.
  for (const TexHolder* holder : {&copy, &assigned}) {
    EXPECT_EQ(holder->name, "pulse");
    EXPECT_EQ(holder->color, source.color);
    EXPECT_EQ(holder->currentFrame, 3);
    EXPECT_EQ(holder->frameClock, 0.125f);
    EXPECT_TRUE(holder->renderTarget);
    EXPECT_TRUE(holder->loop);
    EXPECT_EQ(holder->frameCount, 5);
  }
  EXPECT_EQ(copy.GetKind(), static_cast<uint32_t>(MESH_HOLDER_TEXTURE));
}

TEST(TextureFramesDeathTest, FrameAtTheCountFiresTheCheck) {
  TextureFrames record;
  // Two frames make 0 and 1 the valid indices. FrameOrNull answers null outside that range, while
  // GetFrame treats such an index as a caller's error and ends the process.
  record.frames.resize(2);
  EXPECT_EQ(record.FrameOrNull(2), nullptr);
  EXPECT_EQ(record.FrameOrNull(-1), nullptr);
  // The text is a regular expression matched against the error output of the dying process, hence
  // the escaped parentheses.
  EXPECT_DEATH(record.GetFrame(2), "frame < FrameCount\\(\\)");
}

TEST(ConglomerateStorage, AddGroupAppendsDefaultCopies) {
  ConglomerateStorage storage;
  storage.AddGroup("particle", 0);
  std::vector<MeshInstance>& copies = storage.AddGroup("sphere", 3);
  ASSERT_EQ(storage.groups.size(), 2u);
  EXPECT_TRUE(storage.groups[0].instances.empty());
  EXPECT_EQ(storage.groups[1].batchName, "sphere");
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_EQ(copies[0].rotation, platform::math::Mat4::Identity());
  EXPECT_EQ(copies[0].scale, platform::math::Vec3(1.0f));
  EXPECT_EQ(copies[0].position, platform::math::Vec3(0.0f));
}

TEST(StdMeshStorage, ReleasingACloneLeavesTheSourceGeometry) {
  platform::gfx::NullDevice device;
  std::unique_ptr<StdMeshStorage> source;
  ASSERT_EQ(MakeParticleMesh(device, source), kPrimitiveOk);
  auto clone = std::make_unique<StdMeshStorage>();
  *clone = *source;
  // After the assignment both storages point at the same mesh object but hold separate material
  // lists, so the colour set on the clone below must not show in the source.
  clone->shared = true;
  clone->materials[0].diffuse = {1, 0, 0, 1};
  EXPECT_EQ(clone->mesh, source->mesh);
  EXPECT_EQ(source->materials[0].diffuse, platform::math::Vec4(0.5f, 0.5f, 0.5f, 1.0f));  // its own materials
  clone.reset();
  ASSERT_NE(source->mesh, nullptr);
  EXPECT_EQ(source->mesh->FaceCount(), 12u);
  // And the other way round: the geometry outlives its first owner.
  auto second = std::make_unique<StdMeshStorage>(*source);
  source.reset();
  EXPECT_EQ(second->mesh->VertexCount(), 8u);
  second->ClearSubsets();
  EXPECT_TRUE(second->materials.empty());
  EXPECT_EQ(second->DrawableSubsets(), 0u);
}

TEST(StdMeshHolder, StaticMeshWinsOverADecorationOfTheSameName) {
  platform::gfx::NullDevice device;
  GraphicsResources resources(device);
  auto decoration = std::make_unique<ConglomerateStorage>();
  // Registering moves the unique_ptr away, so the plain pointer is kept to compare with later.
  ConglomerateStorage* decorationRaw = decoration.get();
  resources.conglomerates.RegisterObject(std::move(decoration), "tree");
  StdMeshHolder holder;
  holder.name = "tree";
  EXPECT_EQ(holder.GetStorage(resources), decorationRaw);
  auto mesh = std::make_unique<StdMeshStorage>();
  StdMeshStorage* meshRaw = mesh.get();
  resources.meshes.RegisterObject(std::move(mesh), "tree");
  // The same holder gave the decoration a moment ago: the name is resolved on every call, and the
  // static meshes take precedence as soon as one has that name.
  EXPECT_EQ(holder.GetStorage(resources), meshRaw);
  holder.name = "none";
  EXPECT_EQ(holder.GetStorage(resources), nullptr);
  EXPECT_EQ(holder.GetKind(), static_cast<uint32_t>(MESH_HOLDER_STATIC));
}

// The player figure under "tolvemar", and two holders of it.
class SkinnedHolderTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can use storage and both
  // controllers without checking them.
  void SetUp() override {
    ASSERT_EQ(0, resources.skinnedMeshes.Load("Assets\\Models\\tolvemar2.x", "tolvemar"));
    storage = resources.skinnedMeshes.Get("tolvemar");
    for (SkinnedMeshHolder* holder : {&first, &second}) {
      holder->name = "tolvemar";
      ASSERT_TRUE(holder->CloneController(*storage->skinnedMesh));
    }
  }
  double Position(const SkinnedMeshHolder& holder) {
    platform::mesh::TrackDesc desc;
    holder.controller->GetTrackDesc(0, desc);
    return desc.position;
  }

  // The order of these members matters: resources is built on device, and destruction runs
  // backwards, so the holders with their controllers go first and the device last.
  platform::gfx::NullDevice device{64, 64};
  GraphicsResources resources{device};
  SkinnedMeshStorage* storage = nullptr;
  SkinnedMeshHolder first, second;
};

TEST_F(SkinnedHolderTest, EachHolderAdvancesItsOwnCloneOverTheSharedFrames) {
  EXPECT_EQ(storage, first.GetStorage(resources));
  EXPECT_NE(first.controller.get(), storage->skinnedMesh->Controller());
  // This frame belongs to the mesh, not to a holder. Its matrix is copied before the advance,
  // because the advance of a clone overwrites it in place.
  Frame* hips = storage->skinnedMesh->FindFrame("Hips");
  platform::math::Mat4 bind = hips->transformation;
  EXPECT_TRUE(first.Advance(storage, 0.3));
  EXPECT_DOUBLE_EQ(0.3, Position(first));
  EXPECT_DOUBLE_EQ(0.0, Position(second));
  EXPECT_NE(bind, hips->transformation);  // the clone writes the mesh's frames

  second.paused = true;
  EXPECT_FALSE(second.Advance(storage, 0.3));
  EXPECT_DOUBLE_EQ(0.0, Position(second));
}

TEST_F(SkinnedHolderTest, AHolderNeverWritesTheFramesOfAMeshLoadedSinceUnderItsName) {
  EXPECT_FALSE(first.Advance(nullptr, 0.1));
  // Loading again under the same name makes a different mesh. The clone in first was made for the
  // old one, so Advance refuses the new storage and leaves the track position at 0 until
  // CloneController is called again.
  resources.skinnedMeshes.Unregister("tolvemar");
  ASSERT_EQ(0, resources.skinnedMeshes.Load("Assets\\Models\\tolvemar2.x", "tolvemar"));
  SkinnedMeshStorage* again = resources.skinnedMeshes.Get("tolvemar");
  EXPECT_FALSE(first.Advance(again, 0.1));
  EXPECT_DOUBLE_EQ(0.0, Position(first));
  ASSERT_TRUE(first.CloneController(*again->skinnedMesh));  // a new clone of the new mesh moves
  EXPECT_TRUE(first.Advance(again, 0.1));
}

TEST(SkinnedHolder, AMeshWithoutAnimationsGivesNoController) {
  SkinnedMesh still;
  SkinnedMeshHolder holder;
  EXPECT_FALSE(holder.CloneController(still));
  EXPECT_EQ(nullptr, holder.controller);
}

}  // namespace
