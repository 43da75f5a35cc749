#pragma once

#include <array>
#include <cstdint>

// The grid the scripts aim the player with: 16 sectors of 22.5 degrees
// around the player, each with a weight. Enemies near the player weigh much,
// the held direction keys a little, and the sector aimed at now is favoured.
class TargetGrid {
 public:
  static constexpr int32_t kSectorCount = 16;

  // The sector of an enemy at (dx, dz) from the player.
  static int32_t EnemySector(float dx, float dz);
  // The sector of the direction keys' (ix, iz), turned by an eighth with rotate.
  static int32_t InputSector(float ix, float iz, bool rotate);

  // An enemy at (dx, dz) from the player adds weight / (q / 10), q its
  // squared distance; one standing on the player (q = 0) adds nothing.
  void AddEnemy(float dx, float dz, float weight);
  // Held keys (ix, iz) add a little to their sector; none held adds nothing.
  void AddInput(float ix, float iz, bool rotate);
  // The heaviest sector once every weight is scaled by its distance from
  // current (1.5 there, falling by 0.0625 a sector to 1.0 opposite); current
  // wins ties, then the lowest sector. current must lie in 0 to 15.
  int32_t BestSector(int32_t current);

  const std::array<float, kSectorCount>& Weights() const { return m_weights; }

 private:
  std::array<float, kSectorCount> m_weights{};
};
