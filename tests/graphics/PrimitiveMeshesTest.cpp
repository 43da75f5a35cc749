/*
 * Checks the built-in meshes and the instance batches made from them, on a null device that
 * records its calls. Sphere geometry and face normals are tested as plain data; the other meshes
 * are built on the device and read back through their vertices and indices. A batch holds fifty
 * copies of its parent mesh and queues instances, and its tests judge it by the recorded draws.
 * The registry tests go through GraphicsResources, which keeps meshes and batches by name.
 */
#include "graphics/GraphicsResources.h"
#include "graphics/InstanceBatch.h"
#include "graphics/PrimitiveMeshes.h"

#include "platform/gfx/Effect.h"
#include "platform/gfx/VertexFormats.h"
#include "platform/gfx/null/NullDevice.h"
#include "platform/math/Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using platform::gfx::IndexSet;
using platform::gfx::InstancingVertex;
using platform::gfx::NullDevice;
using platform::math::Vec3;

void ExpectNear(const Vec3& actual, const Vec3& expected, const char* what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " axis " << i;
}

TEST(SphereGeometry, TheGamesSphere) {
  SphereGeometry sphere;
  ASSERT_EQ(BuildSphereGeometry(2.0f, 5, 8, sphere), kPrimitiveOk);
  // Two poles and four rings of eight vertices make 2 + 4 * 8 = 34. Each of the eight segments has
  // a triangle at either pole and two in each of the three bands: 8 * (2 + 3 * 2) = 64.
  EXPECT_EQ(sphere.positions.size(), 34u);
  EXPECT_EQ(sphere.faces.size(), 64u);
  ExpectNear(sphere.positions.front(), {0, 2, 0}, "top");
  ExpectNear(sphere.positions.back(), {0, -2, 0}, "bottom");
  // Ring 1, segment 0: the angles are fractions of the turn, not whole numbers.
  ExpectNear(sphere.positions[1], {0.0f, 2.0f * std::cos(0.628f), -2.0f * std::sin(0.628f)}, "ring 1");
  // Index 3 is segment 2, a quarter turn on from segment 0, which leads from -z to -x. The angles
  // must be 0.628 and 1.57 as written: pi / 5 in full precision would move y by about 0.0004, far
  // beyond the tolerance of 1e-5.
  ExpectNear(sphere.positions[3], {-2.0f * std::sin(0.628f) * std::sin(1.57f), 2.0f * std::cos(0.628f),
                                   -2.0f * std::sin(0.628f) * std::cos(1.57f)}, "ring 1 segment 2");
  for (const Vec3& normal : sphere.normals) EXPECT_NEAR(platform::math::Vec3Length(normal), 1.0f, 1e-5f);
  // Every face is wound so that its normal points out of the sphere.
  for (const MeshFace& face : sphere.faces) {
    // The sphere is centred on the origin, so the middle of a face also gives its outward
    // direction.
    Vec3 centre = (sphere.positions[face.indices[0]] + sphere.positions[face.indices[1]] +
                   sphere.positions[face.indices[2]]) / 3.0f;
    EXPECT_GT(platform::math::Vec3Dot(face.normal, centre), 0.0f);
  }
}

TEST(SphereGeometry, RingsAndArguments) {
  struct Case {
    float radius;
    uint16_t rings, segments;
    int result;
    size_t vertices, faces;
  };
  // Vertices are 2 + (rings - 1) * segments and faces 2 * (rings - 1) * segments, so 3 rings of 4
  // segments give 10 and 16. The last case would need 2 + 999 * 1000 = 999002 vertices, where
  // 16-bit indices reach 65536.
  const Case cases[] = {
      {1.0f, 1, 6, kPrimitiveOk, 2, 0},     // only the poles
      {1.0f, 2, 6, kPrimitiveOk, 8, 12},    // the two caps, no bands
      {1.0f, 3, 4, kPrimitiveOk, 10, 16},
      {0.0f, 5, 8, kPrimitiveBadArguments, 0, 0},
      {-1.0f, 5, 8, kPrimitiveBadArguments, 0, 0},
      {NAN, 5, 8, kPrimitiveBadArguments, 0, 0},
      {1.0f, 0, 8, kPrimitiveBadArguments, 0, 0},
      {1.0f, 5, 0, kPrimitiveBadArguments, 0, 0},
      {1.0f, 1000, 1000, kPrimitiveBadArguments, 0, 0},  // more vertices than 16-bit indices name
  };
  for (const Case& c : cases) {
    SphereGeometry sphere;
    EXPECT_EQ(BuildSphereGeometry(c.radius, c.rings, c.segments, sphere), c.result) << c.rings << "x" << c.segments;
    EXPECT_EQ(sphere.positions.size(), c.vertices);
    EXPECT_EQ(sphere.faces.size(), c.faces);
  }
}

TEST(ComputeFaceNormal, CrossOfTheTwoEdges) {
  std::vector<Vec3> positions = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}};
  MeshFace face;
  face.indices[0] = 0;
  face.indices[1] = 1;
  face.indices[2] = 2;
  // The edges (2, 0, 0) and (0, 3, 0) cross to (0, 0, 6): the normal is not scaled to length one.
  ComputeFaceNormal(face, positions);
  EXPECT_EQ(face.normal, Vec3(0, 0, 6));
  face.indices[2] = 7;  // outside the positions
  ComputeFaceNormal(face, positions);
  // The face still held (0, 0, 6), so this shows that a bad index clears the normal instead of
  // leaving the old one.
  EXPECT_EQ(face.normal, Vec3(0.0f));
}

TEST(PrimitiveMeshes, ParticleBoxAndScreenQuadTables) {
  NullDevice device;
  std::unique_ptr<StdMeshStorage> particle, quad;
  ASSERT_EQ(MakeParticleMesh(device, particle), kPrimitiveOk);
  ASSERT_EQ(MakeQuadMesh(device, quad), kPrimitiveOk);

  auto vertices = particle->mesh->VerticesAs<InstancingVertex>();
  ASSERT_EQ(vertices.size(), 8u);
  // The box is centred in x and y but rises from z = 0 to z = 1, so its origin lies in its base.
  EXPECT_EQ(vertices[0].position, Vec3(-0.5f, -0.5f, 0.0f));
  EXPECT_EQ(vertices[7].position, Vec3(0.5f, 0.5f, 1.0f));
  EXPECT_EQ(vertices[3].normal, Vec3(1, -1, 1));
  EXPECT_EQ(vertices[5].uv, platform::math::Vec2(1, 1));
  const std::vector<uint32_t> boxIndices = {0, 3, 2, 3, 0, 1, 4, 7, 5, 7, 4, 6, 0, 5, 1, 5, 0, 4,
                                            1, 7, 3, 7, 1, 5, 3, 6, 2, 6, 3, 7, 2, 4, 0, 4, 2, 6};
  for (uint32_t i = 0; i < boxIndices.size(); ++i) EXPECT_EQ(particle->mesh->IndexAt(i), boxIndices[i]) << i;
  EXPECT_EQ(particle->materials[0].diffuse, platform::math::Vec4(0.5f, 0.5f, 0.5f, 1.0f));
  EXPECT_EQ(particle->materials[0].ambient, platform::math::Vec4(0.3f, 0.3f, 0.3f, 1.0f));
  EXPECT_TRUE(particle->subsetTextures[0].name.empty());
  EXPECT_GT(particle->boundingRadius, 0.0f);

  auto corners = quad->mesh->VerticesAs<platform::gfx::ScreenQuadVertex>();
  ASSERT_EQ(corners.size(), 4u);
  // Positions span -1 to 1 in x and y. Texture v runs downwards, so the top left corner has uv (0,
  // 0) and the bottom right (1, 1).
  EXPECT_EQ(corners[0].position, Vec3(-1, 1, 0));
  EXPECT_EQ(corners[0].uv, platform::math::Vec2(0, 0));
  EXPECT_EQ(corners[3].position, Vec3(1, -1, 0));
  EXPECT_EQ(corners[3].uv, platform::math::Vec2(1, 1));
  EXPECT_EQ(quad->mesh->FaceCount(), 2u);
  EXPECT_EQ(quad->mesh->IndexAt(3), 1u);
}

// A batching effect whose one pass draws with whatever program it has.
constexpr const char* kBatchingEffect = R"(<effect>
  <parameter name="g_InstanceMatrix" type="float4x4" count="50"/>
  <parameter name="g_InstanceColor" type="float4" count="50"/>
  <technique name="lit"><pass name="p">
    <vertex><![CDATA[in vec3 inPosition; void main() { gl_Position = vec4(inPosition, 1.0) * g_InstanceMatrix[0] + g_InstanceColor[0]; }]]></vertex>
    <fragment><![CDATA[void main() { outColor = vec4(1.0); }]]></fragment>
  </pass></technique>
</effect>)";

// Gives each test a batch of particle boxes and an effect that has not been begun. A box has 12
// faces, so n instances show up as a draw of n * 12 primitives.
class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(MakeParticleMesh(device, parent), kPrimitiveOk);
    ASSERT_TRUE(platform::gfx::Effect::CreateFromText(device, kBatchingEffect, "batching", effect).Ok());
    // The callback reads the effect member when it is called, and it captures the fixture, so the
    // batch must not outlive it.
    batch = InstanceBatch::FromParent(device, *parent, [this] { return effect.get(); });
    ASSERT_NE(batch, nullptr);
  }
  // Primitive counts of the draws since the last call.
  std::vector<double> Draws() {
    std::vector<double> counts;
    for (const auto& call : device.Calls()) {
      if (call.name == "DrawIndexed") counts.push_back(call.args.at(3));
    }
    device.ClearCalls();
    return counts;
  }
  // Adding can itself draw, since the batch empties a full queue on the way; counts above fifty
  // therefore need a begun effect to be drawn whole.
  void Queue(int instances) {
    for (int i = 0; i < instances; ++i) batch->AddInstance(platform::math::Mat4::Identity(), {1, 1, 1, 1});
  }

  // Members are destroyed in reverse order, so the device, declared first, outlives the mesh,
  // effect and batch made on it.
  NullDevice device;
  std::unique_ptr<StdMeshStorage> parent;
  std::unique_ptr<platform::gfx::Effect> effect;
  std::unique_ptr<InstanceBatch> batch;
};

TEST_F(BatchTest, OneHundredTwentyInstancesDrawAsFiftyFiftyAndTwenty) {
  uint32_t passes = 0;
  ASSERT_TRUE(effect->Begin(&passes));
  device.ClearCalls();
  Queue(120);
  // Two full loads of 50 have gone out during the queueing, before any Flush, which leaves 120 -
  // 100 = 20.
  EXPECT_EQ(batch->QueuedCount(), 20u);
  batch->Flush();
  effect->End();
  EXPECT_EQ(Draws(), std::vector<double>({50 * 12, 50 * 12, 20 * 12}));
  EXPECT_EQ(batch->QueuedCount(), 0u);
  batch->Flush();  // nothing queued: nothing drawn
  EXPECT_TRUE(Draws().empty());
}

TEST_F(BatchTest, SwitchingIndicesDrawsWhatIsQueuedFirst) {
  uint32_t passes = 0;
  ASSERT_TRUE(effect->Begin(&passes));
  Queue(3);
  device.ClearCalls();
  batch->SetLinkedIndices(false);  // no change: nothing drawn
  EXPECT_TRUE(Draws().empty());
  batch->SetLinkedIndices(true);
  EXPECT_EQ(Draws(), std::vector<double>({3 * 12}));
  EXPECT_TRUE(batch->UsesLinkedIndices());
  effect->End();
}

TEST_F(BatchTest, WithoutABegunEffectTheQueueIsDroppedUndrawn) {
  Queue(10);
  device.ClearCalls();
  // Flush empties the queue even when it cannot draw, so these ten do not turn up in a later draw.
  batch->Flush();
  EXPECT_TRUE(Draws().empty());
  EXPECT_EQ(batch->QueuedCount(), 0u);
}

TEST_F(BatchTest, CopiesAndLinkedIndexOffsets) {
  const platform::gfx::Mesh& mesh = batch->Mesh();
  // Fifty copies of 12 faces and 8 vertices; vertex v belongs to copy v / 8, so vertex 399 is in
  // copy 49.
  EXPECT_EQ(mesh.FaceCount(), 600u);
  EXPECT_EQ(mesh.VertexCount(), 400u);
  auto vertices = mesh.VerticesAs<InstancingVertex>();
  EXPECT_EQ(vertices[8].copyIndex, 1.0f);
  EXPECT_EQ(vertices[8].position, vertices[0].position);
  EXPECT_EQ(vertices[399].copyIndex, 49.0f);
  // Copy 1: own indices use vertices 8 to 15, linked ones 36 to 43.
  for (uint32_t j = 0; j < 36; ++j) {
    uint32_t parentIndex = parent->mesh->IndexAt(j);
    EXPECT_EQ(mesh.IndexAt(36 + j), parentIndex + 8);
    // The linked set moves on by the 36 indices of a copy, not by its 8 vertices, so copy 1 reads
    // vertices that belong to copies 4 and 5.
    EXPECT_EQ(mesh.IndexAt(36 + j, IndexSet::Second), parentIndex + 36);
  }
  // Copy 11: offset 396; corners 4 to 7 wrap round to 0 to 3.
  for (uint32_t j = 0; j < 36; ++j) {
    uint32_t parentIndex = parent->mesh->IndexAt(j);
    // The remainder keeps the indices inside the 400 vertices: corner 3 gives 399 and corner 4
    // gives 0.
    EXPECT_EQ(mesh.IndexAt(11 * 36 + j, IndexSet::Second), (parentIndex + 396) % 400);
  }
}

TEST(InstanceBatchParents, ParentsThatCannotBeCopiedFiftyTimesAreRefused) {
  NullDevice device;
  StdMeshStorage empty;
  // The sphere at the end is accepted with an empty callback too, so the refusals here are due to
  // the parents.
  EXPECT_EQ(InstanceBatch::FromParent(device, empty, {}), nullptr);
  std::unique_ptr<StdMeshStorage> quad;
  ASSERT_EQ(MakeQuadMesh(device, quad), kPrimitiveOk);
  EXPECT_EQ(InstanceBatch::FromParent(device, *quad, {}), nullptr);  // not the instancing layout
  std::unique_ptr<StdMeshStorage> big;
  // Fifty copies would need 72600 vertices, more than the 65536 that 16-bit indices can name. The
  // smaller sphere below needs 50 * 34 = 1700.
  ASSERT_EQ(MakeSphereMesh(device, 1.0f, 30, 50, big), kPrimitiveOk);  // 1452 vertices
  EXPECT_EQ(InstanceBatch::FromParent(device, *big, {}), nullptr);
  std::unique_ptr<StdMeshStorage> sphere;
  ASSERT_EQ(MakeSphereMesh(device, 2.0f, 5, 8, sphere), kPrimitiveOk);
  EXPECT_NE(InstanceBatch::FromParent(device, *sphere, {}), nullptr);
}

TEST(GraphicsResourcesPrimitives, RegisteredUnderTheirNamesWithBatches) {
  NullDevice device;
  GraphicsResources resources(device);
  EXPECT_EQ(resources.CreateParticleMesh(), kPrimitiveOk);
  EXPECT_EQ(resources.CreateSphereMesh(2.0f, 5, 8), kPrimitiveOk);
  EXPECT_EQ(resources.CreateSphereMesh(-2.0f, 5, 8), kPrimitiveBadArguments);
  EXPECT_EQ(resources.CreateQuadMesh(), kPrimitiveOk);
  EXPECT_EQ(resources.CreateQuadMesh(), kPrimitiveOk);  // rebuilt after a reset, under the same name
  EXPECT_NE(resources.meshes.Get("quad"), nullptr);
  EXPECT_EQ(resources.meshes.Size(), 3u);
  EXPECT_EQ(resources.CreateParticleMesh(), kPrimitiveDeviceFailed);  // made once: the name is taken
  // The particle and the sphere get a batch; the quad gets none, as its vertices are not in the
  // instancing layout.
  EXPECT_EQ(resources.LoadBatches(), 2);
  ASSERT_NE(resources.batches.Get("sphere"), nullptr);
  EXPECT_EQ(resources.batches.Get("sphere")->FacesPerCopy(), 64u);
  EXPECT_EQ(resources.batches.Get("particle")->VerticesPerCopy(), 8u);
}

TEST(PrimitiveMeshes, TheHexagonTile) {
  NullDevice device;
  std::unique_ptr<StdMeshStorage> hexagon;
  ASSERT_EQ(MakeHexagonMesh(device, hexagon), kPrimitiveOk);
  auto vertices = hexagon->mesh->VerticesAs<InstancingVertex>();
  ASSERT_EQ(vertices.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    const float angle = static_cast<float>(i) * 1.0471976f;
    ExpectNear(vertices[i].position, {std::cos(angle), std::sin(angle), 0.0f}, "corner");
    EXPECT_EQ(vertices[i].uv, platform::math::Vec2(static_cast<float>(i % 2), static_cast<float>((i + 1) % 2)));
    EXPECT_EQ(vertices[i].normal, Vec3(0.0f));
  }
  // Six corners without a centre vertex need four triangles, all starting at corner 0.
  const std::vector<uint16_t> fan = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5};
  auto indices = hexagon->mesh->Indices16();
  EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()), fan);
  EXPECT_EQ(hexagon->materials.front().diffuse, platform::math::Vec4(1.0f));
  EXPECT_NEAR(hexagon->boundingRadius, 1.0f, 0.01f);

  // Registered as "hexagon" with the white texture, in place of a loaded "hex".
  GraphicsResources resources(device);
  // An empty mesh takes the name "hex" first; without it the null check below would pass even if
  // nothing were removed.
  ASSERT_EQ(resources.meshes.RegisterObject(std::make_unique<StdMeshStorage>(), "hex"), 0);
  EXPECT_EQ(resources.CreateHexagonMesh(), kPrimitiveOk);
  EXPECT_EQ(resources.meshes.Get("hex"), nullptr);
  ASSERT_NE(resources.meshes.Get(kHexagonMesh), nullptr);
}

}  // namespace
