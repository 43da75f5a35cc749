// Particles on the real GL device (SDL's offscreen driver): a burst and a
// beam queued into the particle batch and drawn through "batching".
#include "effects/ParticleDrawing.h"

#include "effects/EmitterFixture.h"
#include "graphics/Effects.h"
#include "graphics/GraphicsResources.h"
#include "graphics/InstanceBatch.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/GfxTestSupport.h"
#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::math::Mat4;
using platform::math::Vec3;
using platform::math::Vec4;

// Renders emitters into a 256 by 256 target and reads the pixels back. SetUp builds the component
// manager, the graphics resources and a fixed camera; Make creates emitters through that manager,
// Draw queues and flushes them, and Pixel maps world points to the pixels to check.
class GlParticlesTest : public gfxtest::GlTestOfSize<256, 256> {
 protected:
  void SetUp() override {
    GlTestOfSize::SetUp();
    ComponentManager::DeleteInstance();
    ComponentManager::CreateInstance()->Init(std::make_unique<StandardComponentFactory>());
    // A fixed seed gives the burst the same random draws on every run, so the pixel counts below
    // are repeatable.
    g_Random.InitGenrand(5489);
    resources = std::make_unique<GraphicsResources>(*device);
    resources->LoadEffects(1.0f);
    params.Build(kWidth, kHeight);
    ASSERT_EQ(resources->CreateParticleMesh(), 0);
    ASSERT_EQ(resources->LoadBatches(), 1);
    // From 20 units away with a field of view of 1 radian, half the image spans 20 * tan(0.5),
    // about 10.9 units, so one unit at z = 0 is about 11.7 pixels.
    view = platform::math::MatrixLookAtLH(Vec3(0, 0, -20), Vec3(0.0f), Vec3(0, 1, 0));
    projection = platform::math::MatrixPerspectiveFovLH(1.0f, 1.0f, 0.1f, 100.0f);
  }
  void TearDown() override {
    // The resources were built on *device, so they go before the base class tears down.
    resources.reset();
    ComponentManager::GetInstance()->DestroyAll();
    ComponentManager::DeleteInstance();
    GlTestOfSize::TearDown();
  }
  // The record is taken by value, so each emitter is set up from its own copy. The caller doesn't
  // own the result: TearDown destroys it through the manager. The position is set after Init so
  // that the setup can't override it.
  CParticleEmitter* Make(CParticleEmitterArgList record, const Vec3& at) {
    auto* emitter = static_cast<CParticleEmitter*>(ComponentManager::GetInstance()->CreateComponent(&record));
    emitter->Init(&record);
    emitter->position = at;
    return emitter;
  }
  void Draw(const std::vector<const CParticleEmitter*>& emitters) {
    InstanceBatch* batch = resources->batches.Get("particle");
    EffectEntry* batching = resources->effects.Get("batching");
    ASSERT_NE(batch, nullptr);
    ASSERT_NE(batching, nullptr);
    params.SetMatrix(PARAM_WORLD_VIEW_PROJECTION, view * projection);
    device->SetCullMode(platform::gfx::CullMode::None);
    ASSERT_TRUE(batching->effect->SetTechnique("unlit"));
    params.Apply(*batching);
    uint32_t passes = 0;
    ASSERT_TRUE(batching->effect->Begin(&passes));
    // Culling uses the same matrix as the shader, so both agree on what is in view.
    const FrustumPlanes planes = ExtractFrustumPlanes(view * projection);
    for (const CParticleEmitter* emitter : emitters) {
      DrawEmitterParticles(*emitter, *batch, *resources->meshes.Get("particle"), planes);
    }
    // DrawEmitterParticles only queues instances; they must be flushed before End, while the
    // effect is still active.
    batch->Flush();
    batching->effect->End();
  }
  // Where a world point lands on the back buffer.
  std::pair<int, int> Pixel(const Vec3& point) const {
    const Vec3 p = platform::math::Vec3Project(point, device->GetViewport(), projection, view, Mat4::Identity());
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
  }
  // Any nonzero value in the masked channel counts, however dim.
  static bool IsLit(uint32_t argb, uint32_t channelMask) { return (argb & channelMask) != 0; }

  std::unique_ptr<GraphicsResources> resources;
  CommonDrawParams params;
  Mat4 view, projection;
};

// A red burst about (-5, 0, 0) and a green beam from (6, 0, 0) back to the
// emitter at the origin: green along the beam, red around the burst's
// centre, black away from both.
TEST_F(GlParticlesTest, BurstAndBeam) {
  const float life[2] = {10.0f, 0.0f};
  CParticleEmitterArgList burstRecord(nullptr, 0, life, PB_BURST, 300, 300.0f, nullptr, 0, 0, "particle", "");
  burstRecord.params.minSpeed = 3.0f;
  burstRecord.params.maxSpeed = 4.0f;
  burstRecord.params.particleLife = 1.0f;
  burstRecord.params.thickness = 0.6f;
  burstRecord.params.color = Vec4(1, 0, 0, 1);
  CParticleEmitter* burst = Make(burstRecord, Vec3(-5, 0, 0));
  for (int i = 0; i < 6; ++i) burst->Update(0.05f);
  burst->spawnRate = 0.0f;

  CParticleEmitterArgList beamRecord(nullptr, 0, life, PB_BEAM, 2, 2.0f, nullptr, 0, 0, "particle", "");
  beamRecord.params.direction = Vec3(1, 0, 0);
  beamRecord.params.maxSpeed = 6.0f;
  beamRecord.params.spawnRegionW = 0.0f;
  beamRecord.params.particleLife = 1.0f;
  beamRecord.params.thickness = 0.5f;
  beamRecord.params.color = Vec4(0, 1, 0, 1);
  CParticleEmitter* beam = Make(beamRecord, Vec3(0.0f));
  // A zero step spawns the streak without ageing it, so it keeps its full length of 6, from (6, 0,
  // 0) back to the origin.
  beam->Update(0.0f);

  Draw({burst, beam});
  const platform::gfx::Image image = Read();
  // The outer samples lie half a unit, about 6 pixels, inside the beam's ends.
  for (float x : {0.5f, 3.0f, 5.5f}) {
    const auto [px, py] = Pixel(Vec3(x, 0, 0));
    EXPECT_TRUE(IsLit(image.ArgbAt(px, py), 0x0000ff00u)) << "beam at x " << x;
    EXPECT_FALSE(IsLit(image.ArgbAt(px, py), 0x00ff0000u)) << "beam at x " << x;
  }
  const auto [tipX, tipY] = Pixel(Vec3(7.0f, 0, 0));
  EXPECT_EQ(image.ArgbAt(tipX, tipY) & 0x00ffffffu, 0u);  // nothing past the beam's end
  int red = 0;
  const auto [cx, cy] = Pixel(Vec3(-5, 0, 0));
  // 30 pixels are about 2.6 units, while 0.3 seconds at speed 4 at most carry a particle 1.2 units
  // from the centre. More than 200 of the 61 * 61 = 3721 pixels must be red.
  for (int y = cy - 30; y <= cy + 30; ++y) {
    for (int x = cx - 30; x <= cx + 30; ++x) red += IsLit(image.ArgbAt(x, y), 0x00ff0000u);
  }
  EXPECT_GT(red, 200);
  // The mask drops alpha, so only the colour has to be black.
  for (auto [x, y] : {std::pair{5, 5}, std::pair{250, 5}, std::pair{5, 250}, std::pair{250, 250}}) {
    EXPECT_EQ(image.ArgbAt(x, y) & 0x00ffffffu, 0u) << x << "," << y;
  }
}

}  // namespace
