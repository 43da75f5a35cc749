/*
 * Checks how bone weights are gathered per vertex and how a skinned mesh is split into pieces that
 * each use a limited palette of bones. The first test covers cleaning, sorting and cutting of
 * weights; the conversion tests build a strip of segments, convert it on a null device and read
 * the result back. Split meshes can order and copy vertices freely, so the main test doesn't
 * compare buffers: it skins both source and result on the CPU and compares where the corners of
 * each face end up.
 */
#include "platform/mesh/SkinInfo.h"

#include "platform/gfx/VertexFormats.h"
#include "platform/gfx/null/NullDevice.h"
#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace {

using namespace platform;
using gfx::LoadError;
using math::Mat4;
using math::Vec3;
using mathexpect::ExpectNear;
using mesh::BoneCombination;
using mesh::SkinInfo;
using mesh::XBone;
using mesh::XMeshGeometry;

// The offset is the identity, so a bone's matrix can be applied straight to a mesh position in the
// helpers below.
XBone Bone(const std::string& name, std::vector<uint32_t> vertices, std::vector<float> weights) {
  return {name, Mat4(), std::move(vertices), std::move(weights)};
}

TEST(SkinInfoTest, WeightsAddUpToOneHeaviestFirstAndAtMostFourPerVertex) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<XBone> bones = {
      Bone("a", {0, 1, 2, 3}, {0.2f, 1.0f, 0.0f, 0.1f}),
      Bone("b", {0, 1, 2, 3}, {0.2f, 0.5f, -1.0f, 0.2f}),
      Bone("c", {1, 2, 3, 9}, {2.5f, nan, 0.3f, 1.0f}),  // vertex 9 is not there
      Bone("d", {3}, {0.4f}),
      Bone("e", {3}, {0.5f}),
  };
  // Five vertices, 0 to 4: bone c's entry for vertex 9 is dropped, and no bone names vertex 4.
  SkinInfo skin(5, bones);
  EXPECT_EQ(5u, skin.NumBones());
  EXPECT_EQ("c", skin.BoneName(2));

  const mesh::VertexInfluences& two = skin.Influences(0);
  ASSERT_EQ(2u, two.count);
  // 0.2 and 0.2 add up to 0.4, and dividing by that sum gives 0.5 each.
  EXPECT_FLOAT_EQ(0.5f, two.weights[0]);
  EXPECT_FLOAT_EQ(0.5f, two.weights[1]);

  const mesh::VertexInfluences& three = skin.Influences(1);
  ASSERT_EQ(3u, three.count);
  EXPECT_EQ(2u, three.bones[0]);  // 2.5 of 4
  EXPECT_FLOAT_EQ(0.625f, three.weights[0]);
  // The order follows the weights, not the bone numbers: c with 2.5, a with 1.0, b with 0.5.
  EXPECT_EQ(0u, three.bones[1]);
  EXPECT_EQ(1u, three.bones[2]);

  // Five bones: the lightest (a, 0.1) gives way.
  const mesh::VertexInfluences& four = skin.Influences(3);
  ASSERT_EQ(4u, four.count);
  // A set leaves the order aside and checks only which bones survive.
  std::set<uint32_t> kept(four.bones, four.bones + 4);
  EXPECT_EQ((std::set<uint32_t>{1, 2, 3, 4}), kept);
  float total = 0;
  // The kept weights 0.2, 0.3, 0.4 and 0.5 add up to 1.4, so the total is 1 only if scaling comes
  // after the cut.
  for (float w : four.weights) total += w;
  EXPECT_FLOAT_EQ(1.0f, total);

  // Vertex 2's weights are 0, negative and NaN, and vertex 4 has none: both follow bone 0.
  for (uint32_t v : {2u, 4u}) {
    EXPECT_EQ(1u, skin.Influences(v).count) << v;
    EXPECT_EQ(0u, skin.Influences(v).bones[0]) << v;
    EXPECT_FLOAT_EQ(1.0f, skin.Influences(v).weights[0]) << v;
  }
  // The largest count over all vertices, here that of vertex 3.
  EXPECT_EQ(4u, skin.MaxVertexInfluences());
}

// A strip of `bones` segments up the y axis, rows of two vertices between
// them: row r follows bones r - 1 and r half and half (the end rows their
// one bone). Segments below `split` are of material 0, the others of 1.
struct Strip {
  XMeshGeometry geometry;
  std::vector<XBone> bones;
};

// Gives 2 * (bones + 1) vertices and 2 * bones faces: six bones make 14 vertices and 12 faces.
Strip MakeStrip(uint32_t bones, uint32_t split) {
  Strip strip;
  // All bones have to exist before the rows are built, because weigh indexes into the list.
  for (uint32_t b = 0; b < bones; ++b) strip.bones.push_back(Bone("bone" + std::to_string(b), {}, {}));
  auto weigh = [&](uint32_t bone, uint32_t vertex, float weight) {
    strip.bones[bone].vertices.push_back(vertex);
    strip.bones[bone].weights.push_back(weight);
  };
  for (uint32_t row = 0; row <= bones; ++row) {
    for (uint32_t x = 0; x < 2; ++x) {
      // Taken before the push, so it is the index the new vertex is about to get.
      uint32_t v = static_cast<uint32_t>(strip.geometry.vertices.size());
      strip.geometry.vertices.push_back({{float(x), float(row), 0.0f}, {0, 0, -1}, {float(x), float(row)}});
      // Each inner row hangs on two bones, so an inner segment needs three: its own and both
      // neighbours.
      if (row > 0 && row < bones) {
        weigh(row - 1, v, 0.5f);
        weigh(row, v, 0.5f);
      } else {
        weigh(row == 0 ? 0 : bones - 1, v, 1.0f);
      }
    }
  }
  for (uint32_t b = 0; b < bones; ++b) {
    // Segment b lies between vertices 2b and 2b + 3. Segment 3 gives the triangles 6, 8, 7 and 7,
    // 8, 9, wound the same way.
    for (uint32_t i : {0u, 2u, 1u, 1u, 2u, 3u}) strip.geometry.indices.push_back(b * 2 + i);
    // Attributes are kept per face, so each segment adds two.
    strip.geometry.faceAttributes.insert(strip.geometry.faceAttributes.end(), 2, b < split ? 0u : 1u);
  }
  strip.geometry.materials.resize(2);
  return strip;
}

// Some bone matrix for bone b: a turn and a shift of its own.
Mat4 BoneMatrix(uint32_t b) {
  // Every bone moves differently, so a vertex bound to the wrong palette entry lands in the wrong
  // place and is noticed.
  return math::MatrixRotationZ(0.1f * float(b)) * math::MatrixTranslation(float(b), -0.5f * float(b), 0.25f);
}

// The vertex as the skinning effect places it: the stored weights of all but
// the last bone, the last taking the rest.
Vec3 Skinned(const gfx::SkinnedVertex& v, uint32_t influences, const BoneCombination& combination) {
  Vec3 out(0.0f);
  float used = 0;
  for (uint32_t i = 0; i < influences; ++i) {
    // For a vertex with one bone in a mesh of two influences the stored weight is 1, leaving 1 - 1
    // = 0 for the second.
    float w = i + 1 < influences ? v.weights[i] : 1.0f - used;
    used += w;
    // Vertices hold palette slots, not bone numbers; the combination translates them, and at()
    // throws on a slot outside the palette.
    uint32_t bone = combination.boneIds.at(v.bones[i]);
    // An unused slot is acceptable only where its weight is zero, since it then adds nothing.
    if (w != 0.0f) {
      EXPECT_NE(mesh::kNoBone, bone);
    }
    if (bone != mesh::kNoBone) out += math::Vec3TransformCoord(v.position, BoneMatrix(bone)) * w;
  }
  return out;
}

// The reference for Skinned: the same blend taken from the skin itself, with real bone numbers and
// every weight stored.
Vec3 SkinnedSource(const SkinInfo& skin, const gfx::StaticVertex& v, uint32_t index) {
  Vec3 out(0.0f);
  const mesh::VertexInfluences& influences = skin.Influences(index);
  for (uint32_t i = 0; i < influences.count; ++i) {
    out += math::Vec3TransformCoord(v.position, BoneMatrix(influences.bones[i])) * influences.weights[i];
  }
  return out;
}

TEST(SkinConversionTest, FortyBonesSplitIntoPalettesOfTwentySixThatPlaceEveryVertexAlike) {
  // Segments 0 to 29 reach up to row 30, which also follows bone 30, so material 0 moves bones 0
  // to 30. Material 1 starts on that same row and moves bones 29 to 39.
  Strip strip = MakeStrip(40, 30);
  SkinInfo skin(uint32_t(strip.geometry.vertices.size()), strip.bones);
  gfx::NullDevice device(16, 16);
  mesh::IndexedBlendedMesh converted;
  gfx::LoadResult result = mesh::ConvertToIndexedBlendedMesh(device, strip.geometry, skin, 26, converted);
  ASSERT_TRUE(result) << result.message;
  ASSERT_NE(converted.mesh, nullptr);
  EXPECT_EQ(gfx::SkinnedVertexLayout(), converted.mesh->Layout());
  EXPECT_EQ(2u, converted.influenceCount);
  // Material 0 moves 31 bones: two palettes; material 1 moves 11: one.
  ASSERT_EQ(3u, converted.combinations.size());
  EXPECT_GT(converted.mesh->VertexCount(), strip.geometry.vertices.size());  // rows at the breaks are copied
  EXPECT_EQ(0u, converted.combinations.front().attributeId);
  EXPECT_EQ(1u, converted.combinations.back().attributeId);

  std::span<const gfx::SkinnedVertex> vertices = converted.mesh->VerticesAs<gfx::SkinnedVertex>();
  // One entry of nine floats per face, three placed corners. A multiset ignores the order of the
  // faces but still counts a face drawn twice.
  std::multiset<std::vector<float>> drawn, source;
  for (uint32_t g = 0; g < converted.combinations.size(); ++g) {
    const BoneCombination& c = converted.combinations[g];
    ASSERT_EQ(26u, c.boneIds.size());
    // The mesh's attribute table has one range per combination and numbers them by position; the
    // material is in the combination's own attributeId.
    const gfx::AttributeRange& range = converted.mesh->AttributeTable().at(g);
    EXPECT_EQ(g, range.attributeId);
    EXPECT_EQ(c.faceStart, range.faceStart);
    EXPECT_EQ(c.faceCount, range.faceCount);
    for (uint32_t f = c.faceStart; f < c.faceStart + c.faceCount; ++f) {
      std::vector<float> corners;
      for (int k = 0; k < 3; ++k) {
        uint32_t index = converted.mesh->IndexAt(f * 3 + k);
        // Indices are absolute within the mesh, yet each must stay inside the vertex range its
        // combination declares.
        ASSERT_GE(index, c.vertexStart);
        ASSERT_LT(index, c.vertexStart + c.vertexCount);
        Vec3 placed = Skinned(vertices[index], converted.influenceCount, c);
        corners.insert(corners.end(), {placed.x, placed.y, placed.z});
      }
      drawn.insert(corners);
    }
  }
  for (size_t f = 0; f < strip.geometry.faceAttributes.size(); ++f) {
    std::vector<float> corners;
    for (int k = 0; k < 3; ++k) {
      uint32_t index = strip.geometry.indices[f * 3 + k];
      Vec3 placed = SkinnedSource(skin, strip.geometry.vertices[index], index);
      corners.insert(corners.end(), {placed.x, placed.y, placed.z});
    }
    source.insert(corners);
  }
  // Every face is drawn once, its corners where the weights put them.
  ASSERT_EQ(source.size(), drawn.size());
  // The sizes were asserted equal, so one end check serves both iterators. Both sets are sorted,
  // and the corners are compared with a tolerance because the two sides add up their weights
  // differently.
  auto a = source.begin();
  for (auto b = drawn.begin(); b != drawn.end(); ++a, ++b) {
    for (size_t i = 0; i < a->size(); ++i) EXPECT_NEAR((*a)[i], (*b)[i], 1e-4f);
  }
}

TEST(SkinConversionTest, AFewBonesMakeOneCombinationPerMaterial) {
  // Material 0 covers segments 0 to 2 and moves bones 0 to 3; material 1 moves bones 2 to 5. Four
  // bones each fit a palette of six.
  Strip strip = MakeStrip(6, 3);
  SkinInfo skin(uint32_t(strip.geometry.vertices.size()), strip.bones);
  gfx::NullDevice device(16, 16);
  mesh::IndexedBlendedMesh converted;
  ASSERT_TRUE(mesh::ConvertToIndexedBlendedMesh(device, strip.geometry, skin, 6, converted));
  ASSERT_EQ(2u, converted.combinations.size());
  EXPECT_EQ(12u, converted.mesh->FaceCount());
  // The row at the material border is copied into both combinations.
  EXPECT_EQ(strip.geometry.vertices.size() + 2, converted.mesh->VertexCount());
  const BoneCombination& first = converted.combinations[0];
  // The palette keeps its full size, and the slots left over are filled with kNoBone.
  EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3, mesh::kNoBone, mesh::kNoBone}), first.boneIds);
}

TEST(SkinConversionTest, PalettesThatCantHoldAFaceAndMismatchedSkinsAreRefused) {
  Strip strip = MakeStrip(6, 3);
  SkinInfo skin(uint32_t(strip.geometry.vertices.size()), strip.bones);
  // Made for 3 vertices, while the strip has 14.
  SkinInfo shortSkin(3, strip.bones);
  SkinInfo noBones(uint32_t(strip.geometry.vertices.size()), {});
  gfx::NullDevice device(16, 16);
  const struct {
    const char* what;
    const SkinInfo& skin;
    // With a palette of 2 the strip can't be split finely enough: the first face of segment 1
    // touches rows 1 and 2, which follow bones 0, 1 and 2.
    uint32_t palette;
  } cases[] = {{"palette 0", skin, 0},
               {"palette beyond byte indices", skin, 257},
               {"a face needs three bones, the palette holds two", skin, 2},
               {"skin of another vertex count", shortSkin, 6},
               {"no bones", noBones, 6}};
  for (const auto& c : cases) {
    // A fresh target per case, so the checks below show that a refused conversion leaves nothing
    // in it.
    mesh::IndexedBlendedMesh converted;
    gfx::LoadResult result = mesh::ConvertToIndexedBlendedMesh(device, strip.geometry, c.skin, c.palette, converted);
    EXPECT_EQ(LoadError::InvalidArgument, result.error) << c.what;
    EXPECT_EQ(nullptr, converted.mesh) << c.what;
    EXPECT_TRUE(converted.combinations.empty()) << c.what;
  }
}

}  // namespace
