/*
 * Exercises the .x mesh import at three depths: ReadXMesh on bytes in memory, LoadStaticXMesh on a
 * NullDevice whose recorded calls can be inspected, and the same load on a window's GL device with
 * the pixels read back. The tests of good files mostly use one cube, which is read and parsed
 * afresh in each of them, so none depends on another's geometry. Small meshes written inline cover
 * what the cube doesn't, such as nested frames, a missing material list and input that must be
 * refused.
 */
#include "platform/mesh/StaticXMesh.h"

#include "platform/app/App.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/gl/GlDevice.h"
#include "platform/gfx/null/NullDevice.h"
#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"
#include "platform/sys/AssetPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

using namespace platform;
using gfx::LoadError;
using math::Vec3;
using mesh::XMeshGeometry;

// Relative to the working directory, so the tests have to be started from the folder that holds
// tests/.
constexpr const char* kCube = "tests/platform/mesh/data/cube.x";

// A failed read is recorded but doesn't end the test: the ASSERT macros return without a value,
// which a function returning a string can't do.
std::string ReadCube() {
  std::string text;
  EXPECT_TRUE(sys::ReadAssetFile(kCube, text));
  return text;
}

XMeshGeometry ReadCubeGeometry() {
  std::string text = ReadCube();
  XMeshGeometry geometry;
  gfx::LoadResult result = mesh::ReadXMesh(text.data(), text.size(), geometry);
  EXPECT_TRUE(result) << result.message;
  return geometry;
}

// Follows the index list from corner k (0 to 2) of a triangle to its position; face 8, corner 1 is
// index 25. Nothing checks the range, so face must be below indices.size() / 3.
Vec3 Corner(const XMeshGeometry& g, size_t face, int k) { return g.vertices[g.indices[face * 3 + k]].position; }

TEST(XMeshReadTest, TheCubeHasItsTwoMaterialsAndSortedSubsets) {
  XMeshGeometry cube = ReadCubeGeometry();
  // The sides can't share corners because their normals differ: 6 sides of 4 vertices make 24, and
  // 6 sides of 2 triangles make 36 indices.
  EXPECT_EQ(24u, cube.vertices.size());
  // Asserted, not merely expected, because the loop at the end reads up to index 33 (face 11,
  // corner 0).
  ASSERT_EQ(36u, cube.indices.size());
  ASSERT_EQ(2u, cube.materials.size());

  const gfx::Material& crate = cube.materials[0];
  EXPECT_EQ(math::Vec4(1, 1, 1, 1), crate.diffuse);
  // The .x material stores specular and emissive as RGB without alpha, so their alpha of 1 is
  // filled in by the import.
  EXPECT_EQ(math::Vec4(0.25f, 0.25f, 0.25f, 1), crate.specular);
  EXPECT_EQ(math::Vec4(0, 0.1f, 0, 1), crate.emissive);
  EXPECT_FLOAT_EQ(12.5f, crate.power);
  EXPECT_EQ("crate.png", crate.textureFile);
  const gfx::Material& paint = cube.materials[1];
  EXPECT_EQ(math::Vec4(0.8f, 0.15f, 0.1f, 1), paint.diffuse);
  EXPECT_EQ("", paint.textureFile);

  // The file interleaves them; here the eight side faces come first, then top and bottom.
  EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}), cube.faceAttributes);
  for (size_t f = 8; f < 12; ++f) EXPECT_NEAR(1.0f, std::fabs(Corner(cube, f, 0).y), 1e-6) << f;
}

TEST(XMeshReadTest, CoordinatesWindingAndTextureCoordinatesAreTheFilesOwn) {
  XMeshGeometry cube = ReadCubeGeometry();
  // The first face in the file: (-1, 1, -1), (1, 1, -1), (1, -1, -1), front, normal -z.
  EXPECT_EQ(Vec3(-1, 1, -1), Corner(cube, 0, 0));
  EXPECT_EQ(Vec3(1, 1, -1), Corner(cube, 0, 1));
  EXPECT_EQ(Vec3(1, -1, -1), Corner(cube, 0, 2));
  const gfx::StaticVertex& first = cube.vertices[cube.indices[0]];
  EXPECT_EQ(Vec3(0, 0, -1), first.normal);
  EXPECT_EQ(math::Vec2(0, 0), first.uv);
  // This corner is the bottom right of the front face, so v grows downward from (0, 0) at the top
  // left and isn't flipped on import.
  EXPECT_EQ(math::Vec2(1, 1), cube.vertices[cube.indices[2]].uv);
  // Every face is clockwise seen from outside: in left-handed coordinates the
  // cross product of its edges points out of the cube, along its normals.
  for (size_t f = 0; f < 12; ++f) {
    Vec3 a = Corner(cube, f, 0), b = Corner(cube, f, 1), c = Corner(cube, f, 2);
    // For face 0, b - a is (2, 0, 0) and c - a is (2, -2, 0), which gives (0, 0, -4).
    Vec3 out = math::Vec3Cross(b - a, c - a);
    // The cube is centred on the origin, so the centre of a face points outward too. For face 0
    // the centre is (1/3, 1/3, -1) and the dot product is 4; swapping two corners would make it
    // -4.
    EXPECT_GT(math::Vec3Dot(out, (a + b + c) / 3.0f), 0.0f) << "face " << f;
    EXPECT_GT(math::Vec3Dot(out, cube.vertices[cube.indices[f * 3]].normal), 0.0f) << "face " << f;
  }
}

TEST(XMeshReadTest, FramesMoveTheirMeshesInOrder) {
  // A child frame turned 90 degrees about y inside a parent moved by (10, 0, 0):
  // (1, 0, 0) turns to (0, 0, -1), then moves to (10, 0, -1).
  const std::string text = R"(xof 0303txt 0032
Frame Parent {
  FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 10.0,0.0,0.0,1.0;; }
  Frame Child {
    FrameTransformMatrix { 0.0,0.0,-1.0,0.0, 0.0,1.0,0.0,0.0, 1.0,0.0,0.0,0.0, 0.0,0.0,0.0,1.0;; }
    Mesh Tri { 3; 1.0;0.0;0.0;, 0.0;1.0;0.0;, 0.0;0.0;1.0;; 1; 3;0,1,2;; }
  }
})";
  XMeshGeometry g;
  gfx::LoadResult result = mesh::ReadXMesh(text.data(), text.size(), g);
  ASSERT_TRUE(result) << result.message;
  ASSERT_EQ(3u, g.vertices.size());
  auto near = [](Vec3 a, Vec3 b) { return math::Vec3Length(a - b) < 1e-5f; };
  // The child's matrix applies first, then the parent's. In the reverse order (1, 0, 0) would
  // become (11, 0, 0) and then turn to (0, 0, -11).
  EXPECT_TRUE(near(Vec3(10, 0, -1), Corner(g, 0, 0)));
  EXPECT_TRUE(near(Vec3(10, 1, 0), Corner(g, 0, 1)));
  // The third vertex (0, 0, 1) turns to (1, 0, 0) and then moves by 10.
  EXPECT_TRUE(near(Vec3(11, 0, 0), Corner(g, 0, 2)));
  // No material list: the importer's default grey, one subset; normals made.
  ASSERT_EQ(1u, g.materials.size());
  EXPECT_EQ(math::Vec4(0.5f, 0.5f, 0.5f, 1), g.materials[0].diffuse);
  EXPECT_NEAR(1.0f, math::Vec3Length(g.vertices[0].normal), 1e-5f);
}

TEST(XMeshReadTest, BadFilesGiveFailureCodes) {
  std::string cube = ReadCube();
  std::string corrupt = cube;
  // The first 400 bytes stay whole, so the header is still good and the damage is met further in.
  for (size_t i = 400; i < corrupt.size(); i += 7) corrupt[i] = '#';
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"header only", "xof 0303txt 0032\n"},
      {"no triangles", "xof 0303txt 0032\nMesh M { 2; 0.0;0.0;0.0;, 1.0;0.0;0.0;; 0;; }\n"},
      {"truncated", cube.substr(0, cube.size() / 2)},
      {"corrupt", corrupt},
      {"not a .x file", "this is not a mesh at all"},
      {"binary garbage", std::string("xof 0303bin 0032") + std::string(200, '\x07')},
      {"compressed garbage", std::string("xof 0303tzip0032") + std::string(64, '\x01')},
      // Crashes the importer's reader itself, which therefore runs apart from the game.
      {"faces without vertices", "xof 0303txt 0032\nMesh{0;2;0,2,0,0;}"},
  };
  for (const Case& c : cases) {
    // A new geometry for each case, so the check for no vertices can't be upset by an earlier one.
    XMeshGeometry g;
    gfx::LoadResult result = mesh::ReadXMesh(c.bytes.data(), c.bytes.size(), g);
    EXPECT_EQ(LoadError::Corrupt, result.error) << c.name;
    EXPECT_TRUE(g.vertices.empty()) << c.name;
  }
}

TEST(StaticXMeshTest, LoadsAMeshWithSubsetsAndItsBoundingSphere) {
  gfx::NullDevice device;
  mesh::StaticXMesh cube;
  // The name differs from the file's in case and slashes, so the load also depends on the asset
  // path lookup.
  gfx::LoadResult result = mesh::LoadStaticXMesh(device, "TESTS\\platform\\mesh\\data\\Cube.X", cube);
  ASSERT_TRUE(result) << result.message;
  ASSERT_TRUE(cube.mesh);
  EXPECT_EQ(2u, cube.SubsetCount());
  EXPECT_EQ(gfx::IndexFormat::Index16, cube.mesh->Format());
  // Each range reads as subset, first face, face count, first vertex, vertex count. The four sides
  // give 8 triangles on 16 vertices; top and bottom follow with 4 triangles on 8.
  EXPECT_EQ((std::vector<gfx::AttributeRange>{{0, 0, 8, 0, 16}, {1, 8, 4, 16, 8}}), cube.mesh->AttributeTable());
  EXPECT_NEAR(0.0f, math::Vec3Length(cube.centre), 1e-6f);
  // The distance from the centre to a corner such as (1, 1, 1).
  EXPECT_NEAR(std::sqrt(3.0f), cube.radius, 1e-6f);

  auto program = device.CreateShaderProgram("p", "v", "f");
  device.SetShaderProgram(program.get());
  // Forgets the calls made while loading, so the count below belongs to DrawSubset alone.
  device.ClearCalls();
  EXPECT_TRUE(cube.mesh->DrawSubset(1));
  ASSERT_EQ(1u, device.CountCalls("DrawIndexed"));
  // Subset 1 starts at face 8, so its first index is 8 * 3 = 24.
  EXPECT_EQ((std::vector<double>{4, 0, 24, 4}), device.LastCall("DrawIndexed")->args);

  // A load that fails into a filled StaticXMesh also drops the mesh it held, so a caller can't go
  // on drawing the old one.
  EXPECT_EQ(LoadError::NotFound, mesh::LoadStaticXMesh(device, "tests/platform/mesh/data/none.x", cube).error);
  EXPECT_FALSE(cube.mesh);
}

// ---- the winding on the GL device: with back faces culled the cube shows its front.

const char* const kNormalEffect = R"(<effect>
  <parameter name="g_mWorldViewProjection" type="float4x4"/>
  <technique name="normals"><pass>
    <state cull="ccw" depthTest="true"/>
    <vertex><![CDATA[
in vec3 inPosition; in vec3 inNormal; out vec3 vNormal;
void main() { gl_Position = vec4(inPosition, 1.0) * g_mWorldViewProjection; vNormal = inNormal; }
]]></vertex>
    <fragment><![CDATA[ in vec3 vNormal; void main() { outColor = vec4(vNormal * 0.5 + 0.5, 1.0); } ]]></fragment>
  </pass></technique>
</effect>)";

TEST(GlStaticXMeshTest, TheFrontFacesFaceTheCamera) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // SDL looks at SDL_VIDEODRIVER when its video starts, so the variable has to be set before
  // Create. The final 0 keeps a driver already chosen in the environment.
  app::App window;
  app::AppSettings settings;
  settings.width = 64;
  settings.height = 64;
  ASSERT_EQ(app::CreateStatus::Ok, window.Create(settings, nullptr));
  gfx::Device& device = *window.GetDevice();
  // The cube and the effect are declared after window and so are destroyed before it; both were
  // made on its device.
  mesh::StaticXMesh cube;
  ASSERT_TRUE(mesh::LoadStaticXMesh(device, kCube, cube));
  std::unique_ptr<gfx::Effect> effect;
  gfx::LoadResult result = gfx::Effect::CreateFromText(device, kNormalEffect, "normals", effect);
  ASSERT_TRUE(result) << result.message;

  // Looking from -z toward the origin, so the front face (normal -z) is nearest.
  math::Mat4 view = math::MatrixLookAtLH({0, 0, -6}, {0, 0, 0}, {0, 1, 0});
  math::Mat4 projection = math::MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 4, 1.0f, 1.0f, 20.0f);
  // The shader puts the position on the left of the matrix, so view has to come before projection
  // in the product.
  effect->SetMatrix("g_mWorldViewProjection", view * projection);
  device.Clear(gfx::kClearTarget | gfx::kClearDepth, 0xFF000000);
  uint32_t passes = 0;
  ASSERT_TRUE(effect->Begin(&passes));
  ASSERT_TRUE(effect->BeginPass(0));
  for (uint32_t subset = 0; subset < cube.SubsetCount(); ++subset) ASSERT_TRUE(cube.mesh->DrawSubset(subset));
  effect->End();
  gfx::Image image;
  ASSERT_TRUE(device.ReadPixels(nullptr, image));
  // Normal (0, 0, -1) shows as (0.5, 0.5, 0); the back face's (0, 0, 1) would be (0.5, 0.5, 1).
  EXPECT_EQ(0xFF808000u, image.ArgbAt(32, 32));
  // The front face is 5 units from the eye, where half the view height is 5 * tan(22.5 degrees),
  // about 2.07. The face therefore covers roughly pixels 17 to 47 of 64, and this one keeps the
  // clear colour.
  EXPECT_EQ(0xFF000000u, image.ArgbAt(2, 2));
  auto* gl = dynamic_cast<gfx::GlDevice*>(&device);
  ASSERT_TRUE(gl);
  EXPECT_EQ(0, gl->ErrorsSeen());
}

}  // namespace
