/*
 * Reads skinned .x models, from disk and from short texts held in memory, and checks the plain
 * data that comes out: frames, mesh containers with their bones, and animation sets. These refer
 * to each other by index or by name, so many checks are about order and about names surviving
 * unchanged. Most tests parse the same text of three small meshes and look at a different part of
 * it. The last one feeds broken input and expects an error with a message and an empty result.
 */
#include "platform/mesh/SkinnedXFile.h"

#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"
#include "support/MathExpect.h"
#include "support/SkinnedTestFiles.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace platform;
using gfx::LoadError;
using math::Vec3;
using mathexpect::ExpectNear;
using mesh::SkinnedXFile;

// Uses EXPECT because ASSERT needs a function returning void. After a failure the file is returned
// as it stands and the calling test goes on.
SkinnedXFile Read(const std::string& text) {
  SkinnedXFile file;
  gfx::LoadResult result = mesh::ReadSkinnedX(text.data(), text.size(), file);
  EXPECT_TRUE(result) << result.message;
  return file;
}

// Collecting the names lets a test compare order and count at once, and a failure prints the whole
// list.
std::vector<std::string> FrameNames(const SkinnedXFile& file) {
  std::vector<std::string> names;
  for (const mesh::XFrame& frame : file.frames) names.push_back(frame.name);
  return names;
}

std::vector<std::string> SetNames(const SkinnedXFile& file) {
  std::vector<std::string> names;
  for (const mesh::XAnimationSet& set : file.animationSets) names.push_back(set.name);
  return names;
}

TEST(SkinnedXFileTest, TheGeneratedCharactersLoad) {
  const struct {
    const char* file;
    size_t frames, bones;
    std::vector<std::string> sets;
  } cases[] = {
      {"Assets\\Models\\tolvemar2.x", 28, 26,
       {"Idle", "Running", "Hammer", "BackStep", "backflip", "backspin", "worm", "pivots"}},
      {"Assets\\Models\\colossus.x", 42, 40, {"Idle", "Attack", "Roar", "Hurt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    SkinnedXFile file;
    gfx::LoadResult result = mesh::ReadSkinnedXFile(c.file, file);
    // Stops the test on a failed read, because the next lines index the first frame.
    ASSERT_TRUE(result) << result.message;
    // Both models have two frames more than bones. Their sets have one channel fewer than frames:
    // 27 for 28 frames, 41 for 42.
    EXPECT_EQ(c.frames, file.frames.size());
    EXPECT_EQ("Root", file.frames[0].name);
    ASSERT_EQ(1u, file.containers.size());
    EXPECT_EQ(c.bones, file.containers[0].bones.size());
    EXPECT_FALSE(file.containers[0].normalsComputed);
    EXPECT_EQ(c.sets, SetNames(file));
    // Every set animates every bone of the skin.
    for (const mesh::XAnimationSet& set : file.animationSets) EXPECT_EQ(c.frames - 1, set.channels.size()) << set.name;
  }
}

TEST(SkinnedXFileTest, FramesComeParentsFirstAndTopLevelFramesAreSiblings) {
  SkinnedXFile file = Read(skintest::kThreeMeshes);
  // Each subtree is finished before the next top-level frame, so a parent's index is lower than
  // its child's and one forward pass can combine the matrices.
  EXPECT_EQ((std::vector<std::string>{"Root", "Arm", "Hand", "Loose"}), FrameNames(file));
  // -1 marks a frame without a parent; Root and Loose both have it.
  EXPECT_EQ(-1, file.frames[0].parent);
  EXPECT_EQ(0, file.frames[1].parent);
  EXPECT_EQ(1, file.frames[2].parent);
  EXPECT_EQ(-1, file.frames[3].parent);
  // The file's matrices, for row vectors: the translation in the last row.
  ExpectNear({0, 1, 0}, Vec3(file.frames[1].transformation.Row(3)));
  ASSERT_EQ(3u, file.containers.size());
  // The lists hold indices into file.containers, which a frame may own none, one or several of.
  EXPECT_EQ(std::vector<uint32_t>{0}, file.frames[0].containers);
  EXPECT_EQ(std::vector<uint32_t>{1}, file.frames[2].containers);
  EXPECT_EQ(std::vector<uint32_t>{2}, file.frames[3].containers);
}

TEST(SkinnedXFileTest, SkinKeepsBoneNamesOffsetsAndWeightsEvenOfBonesWithoutFrames) {
  SkinnedXFile file = Read(skintest::kThreeMeshes);
  const mesh::XMeshContainer& skinned = file.containers[0];
  ASSERT_EQ(2u, skinned.bones.size());
  EXPECT_EQ("Arm", skinned.bones[0].name);
  EXPECT_EQ("Ghost", skinned.bones[1].name);  // names no frame: the reader keeps it
  // The offset leads from the mesh to the bone, so it reverses the (0, 1, 0) by which the Arm
  // frame is shifted.
  ExpectNear(math::MatrixTranslation(0, -1, 0), skinned.bones[0].offset);
  // Summed over both bones, because a vertex may divide its weight between them.
  float total = 0;
  for (float w : skinned.bones[0].weights) total += w;
  for (float w : skinned.bones[1].weights) total += w;
  EXPECT_FLOAT_EQ(3.0f, total);  // three vertices, each weighted 1 in all
  ASSERT_EQ(1u, file.containers[1].bones.size());
  EXPECT_EQ("Hand", file.containers[1].bones[0].name);
  EXPECT_TRUE(file.containers[2].bones.empty());
}

TEST(SkinnedXFileTest, AMeshWithoutNormalsGetsThemFromItsFaces) {
  SkinnedXFile file = Read(skintest::kThreeMeshes);
  const mesh::XMeshContainer& skinned = file.containers[0];
  // The flag tells computed normals from those read from the file; the third mesh brings its own
  // and leaves it false.
  EXPECT_TRUE(skinned.normalsComputed);
  // The triangle faces -z (clockwise seen from there).
  for (const gfx::StaticVertex& v : skinned.geometry.vertices) ExpectNear({0, 0, -1}, v.normal);
  EXPECT_FALSE(file.containers[2].normalsComputed);
}

TEST(SkinnedXFileTest, AMeshWithoutMaterialsGetsTheOpaqueGreyDefault) {
  SkinnedXFile file = Read(skintest::kThreeMeshes);
  for (const mesh::XMeshContainer& container : file.containers) {
    // A default is put in so that the material list is never empty for these meshes.
    ASSERT_EQ(1u, container.geometry.materials.size());
    const gfx::Material& grey = container.geometry.materials[0];
    EXPECT_EQ(math::Vec4(0.5f, 0.5f, 0.5f, 1.0f), grey.diffuse);
    EXPECT_EQ(math::Vec4(0.5f, 0.5f, 0.5f, 1.0f), grey.specular);
    EXPECT_EQ(math::Vec4(0, 0, 0, 0), grey.emissive);
    EXPECT_EQ("", grey.textureFile);
  }
}

TEST(SkinnedXFileTest, AnimationKeysKeepTheirTicksAndTurnAsTheFileMeans) {
  SkinnedXFile file = Read(skintest::kThreeMeshes);
  ASSERT_EQ(1u, file.animationSets.size());
  const mesh::XAnimationSet& wave = file.animationSets[0];
  EXPECT_EQ("Wave", wave.name);
  EXPECT_EQ(4800.0, wave.ticksPerSecond);
  ASSERT_EQ(1u, wave.channels.size());
  const mesh::XAnimationChannel& arm = wave.channels[0];
  EXPECT_EQ("Arm", arm.frameName);
  ASSERT_EQ(2u, arm.rotationKeys.size());
  // Times stay in ticks as written: 9600 at 4800 per second is two seconds in.
  EXPECT_EQ(9600.0, arm.rotationKeys[1].time);
  // The format stores a key's rotation inverted: (w, x, y, z) = (cos 45, 0, -sin 45, 0)
  // is a quarter turn about +y.
  ExpectNear(math::MatrixRotationY(std::numbers::pi_v<float> / 2),
             math::MatrixRotationQuaternion(arm.rotationKeys[1].value));
  ASSERT_EQ(2u, arm.positionKeys.size());
  ExpectNear({0, 2, 0}, arm.positionKeys[1].value);
}

// Broken files fail with a reason, in the helper or in the check of its
// answer, and leave nothing behind.
TEST(SkinnedXFileTest, BrokenFilesFailClearly) {
  std::string cut = skintest::kThreeMeshes;
  // Half of a valid text: it begins correctly and then ends partway through.
  cut.resize(cut.size() / 2);
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"no bytes", ""},
      {"not a .x file", "hello, world"},
      {"cut off", cut},
      {"a weight naming a vertex beyond the mesh", skintest::kWeightBeyondTheMesh},
      {"an absurd key count", skintest::kAbsurdKeyCount},
      {"no frames", skintest::kNoFrames},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SkinnedXFile file;
    // Pointer and length are passed separately, so the first case is a read of zero bytes.
    gfx::LoadResult result = mesh::ReadSkinnedX(c.text.data(), c.text.size(), file);
    EXPECT_FALSE(result);
    // Either error will do, since a bad count can be reported as too large or as corrupt.
    EXPECT_TRUE(result.error == LoadError::Corrupt || result.error == LoadError::TooLarge) << result.message;
    EXPECT_FALSE(result.message.empty());
    // All three lists have to be empty, so a caller never sees half a model.
    EXPECT_TRUE(file.frames.empty() && file.containers.empty() && file.animationSets.empty());
  }
  // A file that isn't there has an error of its own, distinct from one that can't be parsed.
  SkinnedXFile file;
  EXPECT_EQ(LoadError::NotFound, mesh::ReadSkinnedXFile("Assets\\Models\\nothing.x", file).error);
}

}  // namespace
