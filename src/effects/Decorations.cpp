/*
 * Builds the "fountain" out of stretched boxes and keeps the registry that holds it behind two
 * small functions. The builder fills a storage, measures it for the bounding sphere and only then
 * moves it into the manager's registry, because after the move its references into the storage may
 * no longer be used.
 */
#include "effects/Decorations.h"

#include "graphics/GraphicsManager.h"
#include "graphics/GraphicsMath.h"
#include "platform/math/Vector.h"

#include <algorithm>
#include <cmath>

using platform::math::Vec3;

bool RegisterDecoration(GraphicsManager& manager, std::unique_ptr<ConglomerateStorage> storage,
                        const std::string& name) {
  // RegisterObject gives 0 on success, so the comparison turns its status code into the bool that
  // callers expect.
  return manager.Resources().conglomerates.RegisterObject(std::move(storage), name) == 0;
}

ConglomerateStorage* FindDecoration(const std::string& name) {
  GraphicsManager* manager = GraphicsManager::GetInstance();
  return manager ? manager->Resources().conglomerates.Get(name) : nullptr;
}

namespace {

constexpr uint32_t kRingPillars = 40;
constexpr float kRingRadius = 15.0f;
const Vec3 kPillarStretch{2.0f, 4.0f, 2.0f};
const platform::math::Vec4 kPillarColor{0.2f, 0.3f, 0.2f, 1.0f};

// The farthest corner of any pillar from the ring's centre: the particle box
// spans -0.5..0.5 in x and y and 0..1 in z before the stretch.
float FarthestPillarCorner(const std::vector<MeshInstance>& pillars) {
  float farthest = 0.0f;
  for (const MeshInstance& pillar : pillars) {
    for (float x : {-0.5f, 0.5f}) {
      for (float y : {-0.5f, 0.5f}) {
        for (float z : {0.0f, 1.0f}) {
          // Rotation and position alone decide the corner, since BuildFountain puts the stretch
          // into the rotation matrix. Pillar 10 stands near (0, 0, 15), and its corner near (1, 2,
          // 17) is about 17.1 from the centre.
          const Vec3 corner = platform::math::Vec3TransformNormal({x, y, z}, pillar.rotation) + pillar.position;
          farthest = std::max(farthest, platform::math::Vec3Length(corner));
        }
      }
    }
  }
  return farthest;
}

}  // namespace

bool BuildFountain(GraphicsManager& manager) {
  auto storage = std::make_unique<ConglomerateStorage>();
  std::vector<MeshInstance>& pillars = storage->AddGroup(kParticleBatch, kRingPillars + 1);
  for (uint32_t i = 0; i < pillars.size(); ++i) {
    MeshInstance& pillar = pillars[i];
    // The extra last pillar skips the ring placement and keeps the position a new instance starts
    // with.
    if (i < kRingPillars) {
      const float a = static_cast<float>(i) * 6.28f / 40.0f;
      pillar.position = {kRingRadius * std::cos(a), 0.0f, kRingRadius * std::sin(a)};
    }
    pillar.color = kPillarColor;
    pillar.rotation = MakeScaleMatrix(kPillarStretch.x, kPillarStretch.y, kPillarStretch.z);
  }
  storage->boundingCentre = Vec3(0.0f);
  storage->boundingRadius = FarthestPillarCorner(pillars);
  return RegisterDecoration(manager, std::move(storage), kFountainStorage);
}
