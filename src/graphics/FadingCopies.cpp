#include "graphics/FadingCopies.h"

#include <algorithm>
#include <cmath>

namespace {

// Whole steps of 0.2 in the alpha, rounded up, with slack for the rounding
// of the division (1.0 gives 5). Not a number and huge alphas stay in range.
int32_t UpdatesFor(float alpha) {
  if (!(alpha > 0.0f)) return 0;
  const float steps = std::min(alpha / FadingCopies::kAlphaStep, 1.0e6f);
  return static_cast<int32_t>(std::ceil(steps - 1e-4f));
}

}  // namespace

void FadingCopies::Add(const FadingCopy& copy) { m_entries.push_back({copy, UpdatesFor(copy.color.a)}); }

void FadingCopies::Step(const std::function<bool(uint32_t)>& ownerAlive) {
  for (Entry& entry : m_entries) {
    entry.copy.color.a -= kAlphaStep;
    --entry.updatesLeft;
  }
  auto over = [&](const Entry& entry) { return entry.updatesLeft <= 0 || !ownerAlive(entry.copy.ownerId); };
  m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), over), m_entries.end());
}
