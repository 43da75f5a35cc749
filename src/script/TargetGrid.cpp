/*
 * Scores the 16 directions around the player and picks one. AddEnemy and AddInput add weight to
 * sectors, then BestSector biases the sums in place and returns the heaviest. A grid serves one
 * decision: a second BestSector call would apply the bias again.
 */
#include "script/TargetGrid.h"

#include "core/Assert.h"

#include <cmath>

namespace {

// Single-precision pi and 3 pi / 16: the sectors of enemies start half a
// sector and a whole one off the axis.
constexpr float kPi = 3.1415927410125732f;
constexpr float kEnemySectorStart = 0.5890486240386963f;
constexpr float kEighthTurn = 0.7853982f;
constexpr float kInputWeight = 0.005f;
constexpr float kNearBias = 1.5f;
constexpr float kFarBias = 1.0f;
constexpr float kBiasStep = 0.0625f;

// floor(angle x 8 / pi) + 8, wrapped into 0 to 15.
int32_t SectorOf(float angle) {
  const auto step = static_cast<int32_t>(std::floor(angle * 8.0f / kPi)) + 8;
  // The % operator keeps the sign, hence the second wrap: an enemy at (1, 0) gives step -2, which
  // becomes 14.
  return ((step % TargetGrid::kSectorCount) + TargetGrid::kSectorCount) % TargetGrid::kSectorCount;
}

}  // namespace

int32_t TargetGrid::EnemySector(float dx, float dz) { return SectorOf(std::atan2(-dz, -dx) - kEnemySectorStart); }

int32_t TargetGrid::InputSector(float ix, float iz, bool rotate) {
  return SectorOf(std::atan2(-iz, ix) + (rotate ? kEighthTurn : 0.0f));
}

void TargetGrid::AddEnemy(float dx, float dz, float weight) {
  const float q = dx * dx + dz * dz;
  // A NaN offset would otherwise reach the integer cast in SectorOf and spoil a sum.
  if (q == 0.0f || !std::isfinite(q)) return;
  m_weights[EnemySector(dx, dz)] += weight / (q / 10.0f);
}

void TargetGrid::AddInput(float ix, float iz, bool rotate) {
  if (ix == 0.0f && iz == 0.0f) return;
  m_weights[InputSector(ix, iz, rotate)] += kInputWeight;
}

int32_t TargetGrid::BestSector(int32_t current) {
  QOR_CHECK(current >= 0 && current < kSectorCount);
  const int32_t half = kSectorCount / 2;
  for (int32_t k = 0; k < half; ++k) {
    // Each sector is scaled once: with current 3 and k = 2, sector 5 gets 1.375 and sector 13 gets
    // 1.125.
    m_weights[(current + k) % kSectorCount] *= kNearBias - kBiasStep * static_cast<float>(k);
    m_weights[(current + half + k) % kSectorCount] *= kFarBias + kBiasStep * static_cast<float>(k);
  }
  int32_t best = current;
  for (int32_t i = 0; i < kSectorCount; ++i) {
    if (m_weights[i] > m_weights[best]) best = i;
  }
  return best;
}
