#pragma once

#include "platform/math/Types.h"

#include <cstdint>
#include <functional>
#include <vector>

class InstanceBatch;

// One flash of a decoration: a copy of one of its instances, drawn through a
// batch at its owner's position while its alpha runs down.
struct FadingCopy {
  platform::math::Mat4 rotation;
  platform::math::Vec3 scale{1.0f};
  platform::math::Vec3 offset{0.0f};  // added to the owner's position
  platform::math::Vec4 color{1.0f};   // alpha: the life left
  InstanceBatch* batch = nullptr;     // batches live as long as the graphics manager
  uint32_t ownerId = 0;               // the graphics component it flashes, looked up before each use
};

// The queue of fading copies. Every update takes 0.2 off each copy's alpha,
// and a copy lives as many updates as whole steps of 0.2 fit its alpha when
// it was queued, rounded up: 5 updates for alpha 1.0, so the count never
// hangs on a float that misses 0 by a rounding error.
class FadingCopies {
 public:
  static constexpr float kAlphaStep = 0.2f;

  struct Entry {
    FadingCopy copy;
    int32_t updatesLeft = 0;
  };

  void Add(const FadingCopy& copy);
  // One update. Copies whose life is over, and copies whose owner is gone
  // (ownerAlive false), leave the queue; the others keep their order.
  void Step(const std::function<bool(uint32_t ownerId)>& ownerAlive);
  const std::vector<Entry>& Entries() const { return m_entries; }
  bool Empty() const { return m_entries.empty(); }
  void Clear() { m_entries.clear(); }

 private:
  std::vector<Entry> m_entries;
};
