// The enemy kinds' meshes of the game's mesh list, drawn on the real GL
// device (SDL's offscreen driver) through "default". With QOR_TEST_PICTURES
// set to a folder, the pictures are saved there as PNG files.
#include "graphics/Drawing.h"
#include "graphics/GraphicsResources.h"

#include "platform/gfx/Effect.h"
#include "platform/gfx/GfxTestSupport.h"
#include "platform/math/Matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using platform::gfx::Image;
using platform::math::Mat4;
using platform::math::Vec3;

constexpr uint32_t kBackground = 0xFF000000;

class GlEnemyMeshesTest : public gfxtest::GlTestOfSize<160, 160> {
 protected:
  // The mesh seen from the front (-z), a little from its right and above,
  // from far enough away that a mesh of the radius fills most of the view.
  Image Draw(GraphicsResources& resources, const StdMeshStorage& mesh) {
    CommonDrawParams params;
    params.Build(kWidth, kHeight);
    const float distance = 2.5f * mesh.boundingRadius;
    const Vec3 eye = mesh.boundingCentre + Vec3(0.45f, 0.55f, -1.0f) * distance;
    const Mat4 view = platform::math::MatrixLookAtLH(eye, mesh.boundingCentre, {0, 1, 0});
    const Mat4 projection = platform::math::MatrixPerspectiveFovLH(0.7854f, 1.0f, 0.1f, 100.0f);
    params.SetMatrix(PARAM_WORLD, Mat4());
    params.SetMatrix(PARAM_VIEW, view);
    params.SetMatrix(PARAM_WORLD_VIEW_PROJECTION, view * projection);
    EffectEntry* entry = resources.effects.Get("default");
    EXPECT_NE(entry, nullptr);
    device->Clear(platform::gfx::kClearTarget | platform::gfx::kClearDepth, kBackground);
    if (!entry) return Read();
    params.Apply(*entry);
    entry->effect->SetTechnique("simple");
    entry->effect->SetFloat("lighthack", 0.3f);  // as the frame draws meshes
    uint32_t passes = 0;
    EXPECT_TRUE(entry->effect->Begin(&passes));
    DrawMeshSubsets(resources, passes, mesh, *entry->effect, {1, 1, 1, 1});
    entry->effect->End();
    return Read();
  }

  static void Save(const Image& image, const std::string& name) {
    const char* folder = std::getenv("QOR_TEST_PICTURES");
    if (!folder) return;
    const std::string path = std::string(folder) + "/" + name + ".png";
    stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4);
  }
};

std::vector<bool> Silhouette(const Image& image) {
  std::vector<bool> covered;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) covered.push_back(image.ArgbAt(x, y) != kBackground);
  }
  return covered;
}

// Every kind's mesh is listed and loads, about as large as its body (the
// wanderer's body is nearly three times the others'), and shows a
// silhouette of its own.
TEST_F(GlEnemyMeshesTest, EveryKindHasItsOwnMeshOfItsBodysSize) {
  GraphicsResources resources(*device);
  ASSERT_TRUE(resources.LoadEffects().failed.empty());
  const AssetListReport report = resources.LoadMeshes();
  ASSERT_TRUE(report.listRead);
  const struct {
    const char* handle;
    float radius;
  } kinds[] = {{"enemy", 1.0f},  {"kamikaze", 1.0f}, {"rookami", 1.0f},   {"spiral", 1.0f},
               {"sweep", 1.0f},  {"charger", 1.0f},  {"wanderer", 2.75f}};
  std::vector<std::vector<bool>> silhouettes;
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.handle);
    const StdMeshStorage* mesh = resources.meshes.Get(kind.handle);
    ASSERT_NE(mesh, nullptr);
    EXPECT_GT(mesh->boundingRadius, kind.radius * 0.8f);
    EXPECT_LT(mesh->boundingRadius, kind.radius * 2.0f);
    const Image picture = Draw(resources, *mesh);
    Save(picture, std::string("enemy_mesh_") + kind.handle);
    silhouettes.push_back(Silhouette(picture));
    EXPECT_GT(std::count(silhouettes.back().begin(), silhouettes.back().end(), true), 2000);
  }
  for (size_t a = 0; a < silhouettes.size(); ++a) {
    for (size_t b = a + 1; b < silhouettes.size(); ++b) {
      size_t differing = 0;
      for (size_t i = 0; i < silhouettes[a].size(); ++i) differing += silhouettes[a][i] != silhouettes[b][i];
      EXPECT_GT(differing, 1000u) << kinds[a].handle << " and " << kinds[b].handle;
    }
  }
}

}  // namespace
