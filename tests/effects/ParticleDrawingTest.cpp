#include "effects/ParticleDrawing.h"

#include "effects/EmitterFixture.h"
#include "graphics/GraphicsResources.h"
#include "graphics/InstanceBatch.h"
#include "platform/gfx/Resources.h"
#include "platform/gfx/SpriteBatch.h"
#include "platform/gfx/null/NullDevice.h"
#include "platform/math/Matrix.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using platform::math::Mat4;
using platform::math::Vec3;
using qortest::EmitterTest;

// Particles queued on the null device, seen by a camera at the origin
// looking along +z.
class ParticleDrawingTest : public EmitterTest {
 protected:
  void SetUp() override {
    EmitterTest::SetUp();
    ASSERT_EQ(resources.CreateParticleMesh(), 0);
    ASSERT_GE(resources.LoadBatches(), 1);
    batch = resources.batches.Get("particle");
    mesh = resources.meshes.Get("particle");
    ASSERT_NE(batch, nullptr);
    ASSERT_NE(mesh, nullptr);
    const Mat4 view = platform::math::MatrixLookAtLH(Vec3(0.0f), Vec3(0, 0, 1), Vec3(0, 1, 0));
    const Mat4 projection = platform::math::MatrixPerspectiveFovLH(1.57f, 1.0f, 0.1f, 100.0f);
    planes = ExtractFrustumPlanes(view * projection);
  }
  // A kind-14 emitter at the point: one streak of length 2 at the point + (2, 0, 0).
  CParticleEmitter* Beam(const Vec3& at, uint32_t particles = 1) {
    CParticleEmitterArgList record = Record(PB_BEAM, particles, static_cast<float>(particles));
    record.params.direction = Vec3(1, 0, 0);
    record.params.maxSpeed = 2.0f;
    record.params.spawnRegionW = 0.0f;
    CParticleEmitter* emitter = Make(record);
    emitter->position = at;
    emitter->Update(0.0f);
    return emitter;
  }
  uint32_t Queued(const CParticleEmitter& emitter) {
    batch->Flush();
    DrawEmitterParticles(emitter, *batch, *mesh, planes);
    return batch->QueuedCount();
  }

  platform::gfx::NullDevice device;
  GraphicsResources resources{device};
  InstanceBatch* batch = nullptr;
  StdMeshStorage* mesh = nullptr;
  FrustumPlanes planes{};
};

// Visible particles are queued; those outside the view, of length 0, or
// of an inactive emitter are not.
TEST_F(ParticleDrawingTest, QueuesVisibleParticles) {
  EXPECT_EQ(Queued(*Beam(Vec3(0, 0, 10), 3)), 3u);
  EXPECT_EQ(Queued(*Beam(Vec3(0, 0, -50))), 0u);
  CParticleEmitter* off = Beam(Vec3(0, 0, 10));
  off->Deactivate();
  EXPECT_EQ(Queued(*off), 0u);
  // A still trail particle has no length: never queued.
  CParticleEmitter* trail = Make(Record(PB_TRAIL));
  trail->position = Vec3(0, 0, 10);
  trail->Update(0.1f);
  ASSERT_EQ(trail->GetLiveCount(), 1u);
  EXPECT_EQ(Queued(*trail), 0u);
}

// An emitter with a positive cull radius is skipped whole when its sphere
// is outside the view; with -1 each particle is still tested.
TEST_F(ParticleDrawingTest, CullRadiusSkipsTheWholeEmitter) {
  CParticleEmitter* beam = Beam(Vec3(0, 0, 10));
  beam->SetCullRadius(1.0f);
  beam->position = Vec3(0, 0, -50);  // its particle stays in view
  EXPECT_EQ(Queued(*beam), 0u);
  beam->SetCullRadius(-1.0f);
  EXPECT_EQ(Queued(*beam), 1u);
}

// Electricity picks the batch's linked indices.
TEST_F(ParticleDrawingTest, ElectricityLinksTheBatch) {
  CParticleEmitter* beam = Beam(Vec3(0, 0, 10));
  Queued(*beam);
  EXPECT_FALSE(batch->UsesLinkedIndices());
  beam->params.electricity = 1;
  Queued(*beam);
  EXPECT_TRUE(batch->UsesLinkedIndices());
}

// A star particle's sprite is scaled by length and thickness and centred
// on its position; an index with no texture draws nothing.
TEST_F(ParticleDrawingTest, StarSpritesCentreOnTheirParticles) {
  Particle star;
  star.position = Vec3(100.0f, 50.0f, 0.0f);
  star.length = 2.0f;
  star.thickness = 0.5f;
  const Mat4 transform = StarSpriteTransform(star, 32.0f, 16.0f);
  EXPECT_FLOAT_EQ(transform(0, 0), 2.0f);
  EXPECT_FLOAT_EQ(transform(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(transform(3, 0), 100.0f - 32.0f);
  EXPECT_FLOAT_EQ(transform(3, 1), 50.0f - 4.0f);

  std::unique_ptr<platform::gfx::SpriteBatch> sprite = platform::gfx::SpriteBatch::Create(device);
  ASSERT_NE(sprite, nullptr);
  platform::gfx::TextureDesc desc;
  desc.width = desc.height = 4;
  const std::vector<uint8_t> white(4 * 4 * 4, 255);
  std::unique_ptr<platform::gfx::Texture> texture = device.CreateTexture(desc, white.data());
  ASSERT_NE(texture, nullptr);
  g_ParticleEnvironment.particleTextureCount = 2;
  CParticleEmitter* stars = Make(Record(PB_SPRITE, 20, 20.0f));
  stars->Update(0.1f);
  std::vector<const platform::gfx::Texture*> textures = {texture.get()};  // index 1 has none
  uint32_t withTexture = 0;
  for (uint32_t i = 0; i < 20; ++i) withTexture += stars->GetParticles()[i].textureIndex == 0;
  ASSERT_TRUE(sprite->Begin());
  DrawStarParticles(*stars, *sprite, textures);
  EXPECT_EQ(sprite->QueuedSprites(), withTexture);
  sprite->End();
}

}  // namespace
