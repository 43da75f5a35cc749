/*
 * Builds a flower from boxes and a sphere, then reveals it one part at a time. The parts live in a
 * registered storage that is looked up by name on each use, so flowers of one name show the same
 * parts, while the stage counter belongs to the single flower. Reset hides everything, and each
 * Grow call shows the next part, then the bloom, and after that just picks something to flash.
 * Grow leaves a copy of the chosen part behind, which Flash hands to the manager as a fading copy.
 */
#include "effects/Flower.h"

#include "core/MersenneTwister.h"
#include "effects/Decorations.h"
#include "graphics/CGraphics.h"
#include "graphics/GraphicsManager.h"
#include "platform/math/Vector.h"

#include <cmath>
#include <memory>

using platform::math::Mat4;
using platform::math::Vec3;
using platform::math::Vec4;

namespace {

constexpr uint32_t kPartsGroup = 0;
constexpr uint32_t kBloomGroup = 1;
constexpr uint32_t kPetals = 4;
const Vec4 kGreen{0.2f, 0.7f, 0.2f, 1.0f};
// An all-zero matrix collapses a part to a single point, so it covers no area when drawn. Growing
// puts the identity matrix in its place.
const Mat4 kHidden(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

// A picked colour whose green is exactly full becomes red-pink instead.
Vec4 PetalColor(Vec4 color) {
  // For example (0, 1, 0.3) becomes (1, 0.2, 0.3), which keeps petals apart from the green stem
  // and leaves.
  if (color.g == 1.0f) {
    color.g = 0.2f;
    color.r = 1.0f;
  }
  return color;
}

Vec4 SchemeColor(GraphicsManager& manager) {
  Vec4 color;
  return PetalColor(manager.PickPaletteColor(color));
}

Vec4 RainbowColor(GraphicsManager& manager) {
  Vec4 color;
  return PetalColor(manager.PickColorFromScheme(color, "rainbow"));
}

MeshInstance Part(const Vec3& position, const Vec3& scale, const Vec4& color) {
  MeshInstance part;
  part.position = position;
  part.scale = scale;
  part.color = color;
  return part;
}

// The order of the slots is the order of growth: stem, 2n leaves, cup, four outer petals, four
// inner ones, 2n + 10 in all. With n = 3 the stem is 21 high, the leaves sit from 2.8 to 17.8, the
// cup is slot 7 and the petals fill 8 to 15.
void BuildParts(GraphicsManager& manager, std::vector<MeshInstance>& parts, uint32_t n) {
  const float stem = 7.0f * static_cast<float>(n);
  parts[0] = Part({0.0f, stem * 0.5f, -0.5f}, {1.0f, stem, 1.0f}, kGreen);
  for (uint32_t i = 1; i <= 2 * n; ++i) {
    // z is drawn before x; swapping the two lines would give other leaf directions for the same
    // random sequence.
    const float z = static_cast<float>(g_Random.NextReal()) - 0.5f;
    const float x = static_cast<float>(g_Random.NextReal()) - 0.5f;
    const Vec3 d = platform::math::Vec3Normalize({x, 0.0f, z});
    const float height = stem * static_cast<float>(i) / static_cast<float>(2 * n + 1) - 0.2f;
    parts[i] = Part({d.x, height, d.z * 0.5f - 0.5f}, {2.0f, 0.4f, 2.0f}, kGreen);
  }
  const uint32_t cup = 2 * n + 1;
  parts[cup] = Part({0.0f, stem + 0.2f, -1.5f}, {3.0f, 0.4f, 3.0f}, kGreen);
  for (uint32_t j = 0; j < kPetals; ++j) {
    // The extra 0.785 is an eighth of a turn, so the outer petals stand in the gaps between the
    // inner ones.
    const float a = static_cast<float>(j) * 6.28f * 0.25f + 0.785f;
    parts[cup + 1 + j] = Part({2.5f * std::cos(a), stem + 1.0f, 2.5f * std::sin(a) - 1.5f}, {3.0f, 0.5f, 3.0f},
                              SchemeColor(manager));
  }
  for (uint32_t j = 0; j < kPetals; ++j) {
    const float a = static_cast<float>(j) * 6.28f * 0.25f;
    parts[cup + 5 + j] = Part({2.0f * std::cos(a), stem + 1.5f, 2.0f * std::sin(a) - 1.0f}, {2.0f, 0.5f, 2.0f},
                              RainbowColor(manager));
  }
}

}  // namespace

std::string FlowerName(int32_t kind) {
  switch (kind) {
    case 2: return "flower2";
    case 3: return "flower3";
    default: return "flower1";
  }
}

// One stage for each part and one for the bloom: 16 parts give 17. The result 0 marks a storage
// that isn't laid out as a flower, and Storage relies on that to reject it.
uint32_t Flower::StageCountOf(const ConglomerateStorage& storage) {
  if (storage.groups.size() <= kBloomGroup || storage.groups[kBloomGroup].instances.empty()) return 0;
  return static_cast<uint32_t>(storage.groups[kPartsGroup].instances.size()) + 1;
}

bool Flower::Build(GraphicsManager& manager, const std::string& name, int32_t leafPairs) {
  // Checked before the cast, as a negative number would turn into a huge unsigned count.
  if (leafPairs < 0 || leafPairs > kMaxLeafPairs) return false;
  const auto n = static_cast<uint32_t>(leafPairs);
  const float stem = 7.0f * static_cast<float>(n);
  auto storage = std::make_unique<ConglomerateStorage>();
  BuildParts(manager, storage->AddGroup(kParticleBatch, 2 * n + 10), n);
  storage->AddGroup(kSphereBatch, 1)[0] = Part({0.0f, stem + 2.7f, 0.0f}, Vec3(0.7f), SchemeColor(manager));
  storage->boundingRadius = 2.0f * stem;
  m_name = name;
  m_stage = 0;
  m_bloomed = false;
  // A storage of the name registered before is shared, with its own stages.
  RegisterDecoration(manager, std::move(storage), name);
  // Looked up again because the storage was moved away and another may hold the name. If that one
  // has no flower layout the stage count is 0, and Build still returns true.
  const ConglomerateStorage* registered = Storage();
  m_stageCount = registered ? StageCountOf(*registered) : 0;
  return true;
}

ConglomerateStorage* Flower::Storage() const {
  ConglomerateStorage* storage = m_name.empty() ? nullptr : FindDecoration(m_name);
  return storage && StageCountOf(*storage) != 0 ? storage : nullptr;
}

void Flower::Reset() {
  ConglomerateStorage* storage = Storage();
  if (!storage) return;
  m_stage = 0;
  m_bloomed = false;
  for (MeshInstance& part : storage->groups[kPartsGroup].instances) part.rotation = kHidden;
  storage->groups[kBloomGroup].instances[0].rotation = kHidden;
}

void Flower::SetFlash(const MeshInstance& part, const char* batch) {
  m_flashPart = part;
  m_flashBatch = batch;
}

void Flower::Grow() {
  ConglomerateStorage* storage = Storage();
  if (!storage) return;
  std::vector<MeshInstance>& parts = storage->groups[kPartsGroup].instances;
  MeshInstance& bloom = storage->groups[kBloomGroup].instances[0];
  // The stage count follows the storage, so no stage reaches past its parts.
  m_stageCount = StageCountOf(*storage);
  // With 17 stages, m_stage 0 to 15 shows the part of that index; at 16 the test fails and the
  // bloom comes next.
  if (!m_bloomed && m_stage + 1 < m_stageCount) {
    MeshInstance& part = parts[m_stage++];
    part.rotation = Mat4();
    SetFlash(part, kParticleBatch);
    return;
  }
  if (!m_bloomed) {
    m_stage = m_stageCount;
    bloom.rotation = Mat4();
    SetFlash(bloom, kSphereBatch);
    m_bloomed = true;
    return;
  }
  // About half the calls flash a random part, the others the bloom. The m_stage > 1 test keeps the
  // modulo from dividing by zero, and the minimum keeps the index inside the parts.
  if (g_Random.NextUInt() % 2 == 1 && m_stage > 1) {
    SetFlash(parts[g_Random.NextUInt() % std::min<size_t>(m_stage - 1, parts.size())], kParticleBatch);
  } else {
    SetFlash(bloom, kSphereBatch);
  }
}

void Flower::Flash(GraphicsManager& manager, const CGraphics& component) const {
  // The batch is found by name at the time of the flash; before the first Grow, or with no such
  // batch registered, nothing is added.
  InstanceBatch* batch = m_flashBatch.empty() ? nullptr : manager.Resources().batches.Get(m_flashBatch);
  if (!batch) return;
  FadingCopy copy;
  copy.rotation = m_flashPart.rotation;
  copy.scale = m_flashPart.scale;
  copy.offset = m_flashPart.position;
  copy.color = m_flashPart.color;
  copy.batch = batch;
  copy.ownerId = component.GetID();
  manager.AddFadingCopy(copy);
}
