// The animated characters drawn on the real GL device (SDL's offscreen
// driver) with the game's "skinning" effect. With QOR_TEST_PICTURES set to
// a folder, the pictures are saved there as PNG files.
#include "graphics/SkinnedMesh.h"

#include "platform/gfx/Effect.h"
#include "platform/gfx/GfxTestSupport.h"
#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using platform::gfx::Effect;
using platform::gfx::Image;
using platform::math::Mat4;
using platform::math::Vec3;
using platform::mesh::AnimationController;

constexpr uint32_t kBackground = 0xFF000000;

class GlSkinnedMeshTest : public gfxtest::GlTestOfSize<200, 200> {
 protected:
  void SetUp() override {
    GlTestOfSize::SetUp();
    if (HasFatalFailure()) return;
    platform::gfx::LoadResult loaded = Effect::Load(*device, "Assets\\Shaders\\SkinnedMesh.fx", effect);
    ASSERT_TRUE(loaded) << loaded.message;
  }

  void Load(const std::string& file) {
    float radius = 0;
    Vec3 centre;
    platform::gfx::LoadResult loaded = mesh.Load(*device, file, radius, centre);
    ASSERT_TRUE(loaded) << loaded.message;
    ASSERT_NE(mesh.Controller(), nullptr);
    const AnimationController& source = *mesh.Controller();
    controller = source.Clone(source.MaxAnimationOutputs(), source.MaxAnimationSets(), source.MaxTracks(),
                              source.MaxEvents());
    ASSERT_NE(controller, nullptr);
  }

  // The figure in the pose of the set at that position, seen from the front
  // and a little to its left, above.
  Image Draw(const std::string& set, double position, const Vec3& eye = {5.5f, 3.5f, -8.0f},
             const Vec3& at = {0, 2, 0}) {
    const platform::mesh::AnimationSet* animation = controller->GetAnimationSetByName(set);
    EXPECT_NE(animation, nullptr) << set;
    controller->SetTrackAnimationSet(0, animation);
    controller->SetTrackPosition(0, position);
    controller->AdvanceTime(0.0);
    view = platform::math::MatrixLookAtLH(eye, at, {0, 1, 0});
    Mat4 projection = platform::math::MatrixPerspectiveFovLH(0.7854f, 1.0f, 0.5f, 100.0f);
    device->Clear(platform::gfx::kClearTarget | platform::gfx::kClearDepth, kBackground);
    mesh.UpdateFrames(Mat4(), &view, projection, at - eye);
    mesh.Draw(effect.get(), {1, 1, 1, 1});
    return Read();
  }

  void Save(const Image& image, const std::string& name) {
    const char* folder = std::getenv("QOR_TEST_PICTURES");
    if (!folder) return;
    std::string path = std::string(folder) + "/" + name + ".png";
    stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4);
  }

  std::unique_ptr<Effect> effect;
  SkinnedMesh mesh;
  std::unique_ptr<AnimationController> controller;
  Mat4 view;
};

// Which pixels the figure covers.
std::vector<bool> Silhouette(const Image& image) {
  std::vector<bool> covered;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) covered.push_back(image.ArgbAt(x, y) != kBackground);
  }
  return covered;
}

size_t Count(const std::vector<bool>& covered) { return std::count(covered.begin(), covered.end(), true); }

size_t Differing(const std::vector<bool>& a, const std::vector<bool>& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? 1 : 0;
  return n;
}

TEST_F(GlSkinnedMeshTest, TwoTimesOfRunningShowTwoSilhouettesAndOneTimeTheSamePixels) {
  Load("Assets\\Models\\tolvemar2.x");
  double period = controller->GetAnimationSetByName("Running")->Period();
  Image stride = Draw("Running", period * 0.25);
  Image passing = Draw("Running", period * 0.5);
  Image again = Draw("Running", period * 0.25);
  Save(stride, "tolvemar_running_quarter");
  Save(passing, "tolvemar_running_half");

  std::vector<bool> first = Silhouette(stride), second = Silhouette(passing);
  EXPECT_GT(Count(first), 2000u);  // the figure fills a good part of the picture
  EXPECT_GT(Differing(first, second), 300u);
  EXPECT_EQ(gfxtest::ArgbOf(stride), gfxtest::ArgbOf(again));
}

// The eight sets the player plays, a third into each: no two poses alike.
TEST_F(GlSkinnedMeshTest, EveryPlayerSetPosesTheFigureItsOwnWay) {
  Load("Assets\\Models\\tolvemar2.x");
  const char* sets[] = {"Idle", "Running", "Hammer", "BackStep", "backflip", "backspin", "worm", "pivots"};
  std::vector<std::vector<bool>> silhouettes;
  for (const char* set : sets) {
    Image picture = Draw(set, controller->GetAnimationSetByName(set)->Period() * 0.3);
    Save(picture, std::string("tolvemar_") + set);
    silhouettes.push_back(Silhouette(picture));
    EXPECT_GT(Count(silhouettes.back()), 1000u) << set;
  }
  for (size_t a = 0; a < silhouettes.size(); ++a) {
    for (size_t b = a + 1; b < silhouettes.size(); ++b) {
      EXPECT_GT(Differing(silhouettes[a], silhouettes[b]), 200u) << sets[a] << " and " << sets[b];
    }
  }
}

// The boss's 40 bones are drawn over several palettes of 26: in its bind
// pose, seen from its left, the horns, a claw, a foot and the end of its
// tail, each of another palette, all show.
TEST_F(GlSkinnedMeshTest, TheBossIsDrawnWholeOverItsPalettes) {
  Load("Assets\\Models\\colossus.x");
  Vec3 eye(16, 4, 3), at(0, 4, 3);
  view = platform::math::MatrixLookAtLH(eye, at, {0, 1, 0});
  Mat4 projection = platform::math::MatrixPerspectiveFovLH(0.8f, 1.0f, 0.5f, 100.0f);
  mesh.UpdateFrames(Mat4(), &view, projection, at - eye);
  mesh.Draw(effect.get(), {1, 1, 1, 1});
  Image picture = Read();
  Save(picture, "colossus_bind_pose");
  const struct {
    const char* part;
    Vec3 point;
  } parts[] = {{"horn", {0.45f, 8.0f, -0.6f}},
               {"claw", {1.62f, 2.6f, -0.42f}},
               {"foot", {0.6f, 0.15f, -0.25f}},
               {"tail", {0, 2.74f, 5.1f}}};
  for (const auto& part : parts) {
    Vec3 pixel = platform::math::Vec3Project(part.point, device->GetViewport(), projection, view, Mat4());
    EXPECT_NE(kBackground, picture.ArgbAt(int(pixel.x), int(pixel.y))) << part.part;
  }
  EXPECT_GT(Count(Silhouette(picture)), 3000u);
}

}  // namespace
