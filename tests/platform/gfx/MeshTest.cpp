/*
 * Exercises Mesh mostly against a NullDevice, whose recorded calls show which index ranges were
 * drawn and which buffers were made, and once on a GL device by reading pixels back. The null
 * fixture binds a shader program first, builds small meshes by writing indices and then face ids,
 * and compares the DrawIndexed calls with the expected runs. Attribute tables, index limits, the
 * second index set and a lost device are covered there too. Two further groups check the bounding
 * sphere and the byte layouts of the vertex structs.
 */
#include "GfxTestSupport.h"

#include "platform/gfx/Effect.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/VertexFormats.h"
#include "platform/gfx/null/NullDevice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace platform::gfx;
using platform::math::Vec3;

// The members are doubles because the device records its call arguments as doubles, so they
// compare without conversion.
struct DrawnRange {
  double startIndex;
  double primitives;
  bool operator==(const DrawnRange&) const = default;
};

// Arguments 2 and 3 of a recorded DrawIndexed are the first index and the number of primitives.
// The order of the draws is kept, so a test also checks the order in which the runs were issued.
std::vector<DrawnRange> DrawnRanges(const NullDevice& device) {
  std::vector<DrawnRange> out;
  for (const RecordedCall& call : device.Calls()) {
    if (call.name == "DrawIndexed") out.push_back({call.args[2], call.args[3]});
  }
  return out;
}

class NullMeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The null device refuses a draw when no program is bound, so one is set before any mesh is
    // drawn.
    program = device.CreateShaderProgram("p", "v", "f");
    device.SetShaderProgram(program.get());
  }
  // faces.size() faces over 12 vertices, face i using vertices faces[i]..+2.
  std::unique_ptr<Mesh> MakeMesh(const std::vector<uint32_t>& attributes, std::vector<uint32_t> firstVertex = {}) {
    auto mesh = Mesh::Create(device, StaticVertexLayout(), static_cast<uint32_t>(attributes.size()), 12);
    EXPECT_TRUE(mesh);
    std::vector<uint32_t> indices;
    for (size_t f = 0; f < attributes.size(); ++f) {
      // Without firstVertex each face uses vertices 0, 1 and 2, for tests where only the face ids
      // matter. When it is given, it needs one entry per attribute.
      uint32_t v = firstVertex.empty() ? 0 : firstVertex[f];
      indices.insert(indices.end(), {v, v + 1, v + 2});
    }
    EXPECT_TRUE(mesh->SetIndices(0, indices.data(), static_cast<uint32_t>(indices.size())));
    std::span<uint32_t> ids = mesh->LockFaceAttributes();
    // The ids are written through the locked span, which has one entry per face. The mesh derives
    // its attribute table from them.
    std::copy(attributes.begin(), attributes.end(), ids.begin());
    return mesh;
  }

  NullDevice device;
  // Declared after the device, so it is destroyed first.
  std::unique_ptr<ShaderProgram> program;
};

TEST_F(NullMeshTest, SubsetsDrawTheirRunsOfFaces) {
  // Each run of equal ids becomes one range: id, first face, face count, first vertex, vertex
  // count. Faces 2 and 3 have id 1 and use vertices 3..5 and 6..8, giving {1, 2, 2, 3, 6}. Id 0
  // returns at face 4 and gets a second range, because the faces are not sorted.
  auto mesh = MakeMesh({0, 0, 1, 1, 0, 2}, {0, 1, 3, 6, 9, 2});
  std::vector<AttributeRange> expected = {
      {0, 0, 2, 0, 4}, {1, 2, 2, 3, 6}, {0, 4, 1, 9, 3}, {2, 5, 1, 2, 3}};
  EXPECT_EQ(expected, mesh->AttributeTable());

  struct Case {
    uint32_t subset;
    std::vector<DrawnRange> ranges;
  } cases[] = {{0, {{0, 2}, {12, 1}}}, {1, {{6, 2}}}, {2, {{15, 1}}}, {7, {}}};
  // A range starts at index 3 * first face. Subset 0 therefore takes two draws, at index 0 for two
  // triangles and at index 12 for one. Subset 7 has no range, which counts as success with nothing
  // drawn.
  for (const Case& c : cases) {
    device.ClearCalls();
    EXPECT_TRUE(mesh->DrawSubset(c.subset));
    EXPECT_EQ(c.ranges, DrawnRanges(device)) << "subset " << c.subset;
  }
  device.ClearCalls();
  // DrawFaces ignores the ids: faces 1..3 cross from id 0 to id 1 and still go out as one draw
  // from index 3.
  EXPECT_TRUE(mesh->DrawFaces(1, 3));
  EXPECT_EQ((std::vector<DrawnRange>{{3, 3}}), DrawnRanges(device));
  // Faces 5 and 6 are asked for, but the last of the six faces is number 5.
  EXPECT_FALSE(mesh->DrawFaces(5, 2));
}

TEST_F(NullMeshTest, AGivenAttributeTableIsKeptAndChecked) {
  auto mesh = MakeMesh({0, 0, 0, 0});
  EXPECT_FALSE(mesh->SetAttributeTable({{1, 3, 2, 0, 3}}));  // faces 3..4 of 4
  EXPECT_FALSE(mesh->SetAttributeTable({{1, 0, 1, 10, 3}}));  // vertices 10..12 of 12
  // Accepting a table also writes its ids back to the faces: range 5 covers face 0 and range 3
  // covers faces 1..3, hence the ids 5, 3, 3, 3 below.
  std::vector<AttributeRange> table = {{5, 0, 1, 0, 12}, {3, 1, 3, 0, 12}};
  ASSERT_TRUE(mesh->SetAttributeTable(table));
  EXPECT_EQ(table, mesh->AttributeTable());
  EXPECT_EQ((std::vector<uint32_t>{5, 3, 3, 3}),
            std::vector<uint32_t>(mesh->FaceAttributes().begin(), mesh->FaceAttributes().end()));
  mesh->LockIndices16();  // a given table stays when indices change
  EXPECT_EQ(table, mesh->AttributeTable());
  // All four ids are now 3, so the rebuilt table has a single range. Its vertex span comes from
  // the indices, 0..2, and no longer from the 0..11 that the given table claimed.
  mesh->LockFaceAttributes()[0] = 3;  // changed ids make the table again
  EXPECT_EQ((std::vector<AttributeRange>{{3, 0, 4, 0, 3}}), mesh->AttributeTable());
}

TEST_F(NullMeshTest, BuffersAreMadeOnceAndTheSecondIndicesBindTheirOwn) {
  auto mesh = MakeMesh({0, 1});
  EXPECT_FALSE(mesh->DrawFaces(0, 1, IndexSet::Second));  // not enabled yet
  EXPECT_TRUE(mesh->Indices16(IndexSet::Second).empty());
  mesh->EnableSecondIndices();
  // The second set has the same size as the first, two faces of three indices.
  ASSERT_EQ(6u, mesh->LockIndices16(IndexSet::Second).size());
  const uint32_t linked[3] = {9, 10, 11};
  // The first argument is a position in the index array, so this fills 3..5, the second face, and
  // index 4 becomes the middle value, 10.
  ASSERT_TRUE(mesh->SetIndices(3, linked, 3, IndexSet::Second));
  EXPECT_EQ(10u, mesh->IndexAt(4, IndexSet::Second));

  // The record is cleared after the mesh is set up and before its first draw. The creation counts
  // below thus show that buffers are made on drawing, one for vertices and one for each index set.
  device.ClearCalls();
  ASSERT_TRUE(mesh->DrawSubset(0));
  std::string primary = device.LastCall("SetIndexBuffer")->label;
  ASSERT_TRUE(mesh->DrawFaces(0, 2, IndexSet::Second));
  std::string second = device.LastCall("SetIndexBuffer")->label;
  EXPECT_NE(primary, second);
  // Locking after a draw means new contents to upload, yet the next draw reuses the vertex buffer,
  // so its creation count stays at 1.
  mesh->LockVertices();
  ASSERT_TRUE(mesh->DrawSubset(1));
  EXPECT_EQ(1u, device.CountCalls("CreateVertexBuffer"));
  EXPECT_EQ(2u, device.CountCalls("CreateIndexBuffer"));
  EXPECT_EQ(primary, device.LastCall("SetIndexBuffer")->label);
  // Argument 1 of SetVertexLayout is the stride, 32 bytes for the static layout.
  EXPECT_EQ(32.0, device.LastCall("SetVertexLayout")->args[1]);
}

TEST_F(NullMeshTest, CreationLimitsAndIndexRanges) {
  // A 16-bit index reaches vertices 0..65535, so 65536 vertices are the most a mesh can have
  // without Index32.
  EXPECT_TRUE(Mesh::Create(device, StaticVertexLayout(), 1, 65536));
  EXPECT_FALSE(Mesh::Create(device, StaticVertexLayout(), 1, 65537));
  EXPECT_TRUE(Mesh::Create(device, StaticVertexLayout(), 1, 65537, IndexFormat::Index32));
  EXPECT_FALSE(Mesh::Create(device, StaticVertexLayout(), 0, 3));
  EXPECT_FALSE(Mesh::Create(device, StaticVertexLayout(), 1, 0));
  EXPECT_FALSE(Mesh::Create(device, VertexLayout{}, 1, 3));
  // Three indices per face would make 6442450941, more than 32 bits hold. The count must be
  // refused, not wrapped to a smaller one.
  EXPECT_FALSE(Mesh::Create(device, StaticVertexLayout(), 0x7FFFFFFF, 3));

  auto mesh = Mesh::Create(device, StaticVertexLayout(), 1, 3);
  const uint32_t big[3] = {0, 1, 70000};
  // 70000 does not fit in a 16-bit index, so the call fails instead of storing a cut-off value.
  EXPECT_FALSE(mesh->SetIndices(0, big, 3));
  // Positions 2 and 3 are asked for, but one face has only positions 0..2.
  EXPECT_FALSE(mesh->SetIndices(2, big, 2));
  // A typed view that does not match the mesh is empty rather than reinterpreted: 32-bit indices
  // on a 16-bit mesh here, and the 40-byte WorldVertex on a 32-byte layout below.
  EXPECT_TRUE(mesh->Indices32().empty());
  EXPECT_EQ(3u, mesh->VerticesAs<StaticVertex>().size());
  EXPECT_TRUE(mesh->VerticesAs<WorldVertex>().empty());
}

TEST_F(NullMeshTest, IndicesBeyondTheVerticesAreNeverDrawn) {
  auto mesh = MakeMesh({0, 0});
  mesh->EnableSecondIndices();
  // Index 4 belongs to the second set only, so the first set still draws while the second is
  // refused. The single DrawIndexed shows that the refused draw never reached the device.
  mesh->LockIndices16(IndexSet::Second)[4] = 12;  // the mesh has vertices 0..11
  device.ClearCalls();
  EXPECT_TRUE(mesh->DrawSubset(0));
  EXPECT_FALSE(mesh->DrawFaces(0, 2, IndexSet::Second));
  EXPECT_EQ(1u, device.CountCalls("DrawIndexed"));
  // The indices are judged again after each lock, so putting the value back in range makes the set
  // drawable, and a bad value in the first set stops that one in turn.
  mesh->LockIndices16(IndexSet::Second)[4] = 11;
  EXPECT_TRUE(mesh->DrawFaces(0, 2, IndexSet::Second));
  mesh->LockIndices16()[0] = 40;
  EXPECT_FALSE(mesh->DrawSubset(0));
}

TEST_F(NullMeshTest, AMeshOutlivingItsDeviceDrawsNothing) {
  auto other = std::make_unique<NullDevice>();
  auto program2 = other->CreateShaderProgram("p", "v", "f");
  other->SetShaderProgram(program2.get());
  auto mesh = Mesh::Create(*other, StaticVertexLayout(), 1, 3);
  // Drawing once gives the mesh its buffers, so it still holds device resources when the device
  // goes away below.
  ASSERT_TRUE(mesh->DrawFaces(0, 1));
  program2.reset();
  other.reset();
  EXPECT_FALSE(mesh->HasDevice());
  EXPECT_FALSE(mesh->DrawFaces(0, 1));
  EXPECT_FALSE(mesh->DrawSubset(0));
  EXPECT_FALSE(mesh->Upload());
}

// The centre is the average of the points, not the middle of their extent. In the weighted case
// three points at 0 and one at 4 give x = 1 and radius 3, where the smallest enclosing sphere
// would have centre 2 and radius 2.
TEST(BoundingSphereTest, CentreIsTheMeanAndRadiusTheFarthestPoint) {
  struct Case {
    const char* name;
    std::vector<Vec3> points;
    Vec3 centre;
    float radius;
  } cases[] = {
      {"rectangle", {{0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {2, 4, 0}}, {1, 2, 0}, std::sqrt(5.0f)},
      {"weighted", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {4, 0, 0}}, {1, 0, 0}, 3},
      {"one point", {{5, -1, 2}}, {5, -1, 2}, 0},
  };
  for (const Case& c : cases) {
    // Positions 36 bytes apart, as in the instancing layout.
    std::vector<InstancingVertex> vertices;
    // The other fields hold 9, so stepping by a wrong stride would pull these values into the
    // result and miss the expected centre.
    for (const Vec3& p : c.points) vertices.push_back({p, Vec3(9), {9, 9}, 9});
    Vec3 centre;
    // Starts at -1 so that the one-point case, whose radius is 0, passes only if the function
    // writes the result.
    float radius = -1;
    ASSERT_TRUE(ComputeBoundingSphere(&vertices[0].position, static_cast<uint32_t>(vertices.size()),
                                      sizeof(InstancingVertex), centre, radius))
        << c.name;
    EXPECT_NEAR(c.centre.x, centre.x, 1e-6) << c.name;
    EXPECT_NEAR(c.centre.y, centre.y, 1e-6) << c.name;
    EXPECT_NEAR(c.centre.z, centre.z, 1e-6) << c.name;
    EXPECT_NEAR(c.radius, radius, 1e-6) << c.name;
  }
  Vec3 centre;
  float radius;
  EXPECT_FALSE(ComputeBoundingSphere(nullptr, 3, 12, centre, radius));
  Vec3 p(1, 2, 3);
  EXPECT_FALSE(ComputeBoundingSphere(&p, 0, 12, centre, radius));
  // A stride of 8 is smaller than the 12 bytes of one position, so points would overlap.
  EXPECT_FALSE(ComputeBoundingSphere(&p, 1, 8, centre, radius));
}

TEST(VertexFormatTest, LayoutsMatchTheStructs) {
  struct Case {
    const VertexLayout& layout;
    uint32_t stride;
    std::vector<uint32_t> offsets;
  } cases[] = {{InstancingVertexLayout(), 36, {0, 12, 24, 32}},
               {ScreenQuadVertexLayout(), 32, {0, 12, 20}},
               {WorldVertexLayout(), 40, {0, 12, 24, 32}},
               {StaticVertexLayout(), 32, {0, 12, 24}}};
  for (const Case& c : cases) {
    EXPECT_TRUE(c.layout.IsValid());
    EXPECT_EQ(c.stride, c.layout.stride);
    std::vector<uint32_t> offsets;
    for (const VertexElement& e : c.layout.elements) offsets.push_back(e.offset);
    EXPECT_EQ(c.offsets, offsets);
  }
  // The last instancing element is a second texture coordinate set at offset 32, one float wide,
  // which fills the stride of 36.
  EXPECT_EQ(VertexSemantic::TexCoord, InstancingVertexLayout().elements[3].semantic);
  EXPECT_EQ(1u, InstancingVertexLayout().elements[3].usageIndex);
  EXPECT_EQ(VertexSemantic::Normal, ScreenQuadVertexLayout().elements[2].semantic);
}

// ---- on the GL device

const char* const kFlatEffect = R"(<effect>
  <parameter name="g_colour" type="float4" default="1 1 1 1"/>
  <technique name="flat"><pass>
    <state cull="none" depthTest="false"/>
    <vertex><![CDATA[ in vec3 inPosition; void main() { gl_Position = vec4(inPosition, 1.0); } ]]></vertex>
    <fragment><![CDATA[ void main() { outColor = g_colour; } ]]></fragment>
  </pass></technique>
</effect>)";

class GlMeshTest : public gfxtest::GlTest {};

TEST_F(GlMeshTest, SubsetsDrawTheirOwnQuadsAndChangesUploadAtTheNextDraw) {
  std::unique_ptr<Effect> effect;
  ASSERT_TRUE(Effect::CreateFromText(*device, kFlatEffect, "flat", effect));
  // Quad 0 on the left half, quad 1 on the right half, in the 40-byte layout.
  auto mesh = Mesh::Create(*device, WorldVertexLayout(), 4, 8);
  // The vertex shader passes positions through, so these are clip coordinates with y up. The
  // corners go top left, top right, bottom left, bottom right.
  std::span<WorldVertex> v = mesh->LockVerticesAs<WorldVertex>();
  const float xs[2][2] = {{-1, 0}, {0, 1}};
  for (int q = 0; q < 2; ++q) {
    v[q * 4 + 0].position = {xs[q][0], 1, 0};
    v[q * 4 + 1].position = {xs[q][1], 1, 0};
    v[q * 4 + 2].position = {xs[q][0], -1, 0};
    v[q * 4 + 3].position = {xs[q][1], -1, 0};
  }
  const uint32_t indices[12] = {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6};
  ASSERT_TRUE(mesh->SetIndices(0, indices, 12));
  // Subset 1 is faces 2 and 3, indices 6..11, on vertices 4..7.
  ASSERT_TRUE(mesh->SetAttributeTable({{0, 0, 2, 0, 4}, {1, 2, 2, 4, 4}}));

  // ASSERT macros return from the enclosing function, so the lambda must return void, and a
  // failure leaves only the lambda. The colour has to be set before the call, since the draw
  // happens inside it.
  auto draw = [&](uint32_t subset) {
    uint32_t passes = 0;
    ASSERT_TRUE(effect->Begin(&passes));
    ASSERT_TRUE(effect->BeginPass(0));
    ASSERT_TRUE(mesh->DrawSubset(subset));
    effect->End();
  };
  effect->SetVector("g_colour", {0, 1, 0, 1});
  draw(1);
  gfxtest::Image image = Read();
  EXPECT_EQ(0xFF000000u, image.ArgbAt(kWidth / 4, kHeight / 2));
  EXPECT_EQ(0xFF00FF00u, image.ArgbAt(3 * kWidth / 4, kHeight / 2));

  // Quad 0 moved to the bottom half of the right side.
  v = mesh->LockVerticesAs<WorldVertex>();
  // Only the system copy changes here. Drawing subset 0 must upload it again, although the mesh
  // already has a vertex buffer from the first draw.
  v[0].position = {0, 0, 0};
  v[1].position = {1, 0, 0};
  v[2].position = {0, -1, 0};
  v[3].position = {1, -1, 0};
  // Removes the green quad, so the black pixel in the upper right shows that the red quad covers
  // only the lower half.
  device->Clear(kClearTarget, 0xFF000000);
  effect->SetVector("g_colour", {1, 0, 0, 1});
  draw(0);
  image = Read();
  EXPECT_EQ(0xFF000000u, image.ArgbAt(kWidth / 4, kHeight / 2));
  EXPECT_EQ(0xFF000000u, image.ArgbAt(3 * kWidth / 4, kHeight / 4));
  EXPECT_EQ(0xFFFF0000u, image.ArgbAt(3 * kWidth / 4, 3 * kHeight / 4));
}

}  // namespace
