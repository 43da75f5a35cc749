/*
 * Keeps a filtered copy of the display's modes and answers index lookups from it, so an index
 * refers to the last Rebuild.
 */
#include "script/AdapterModes.h"

#include <algorithm>

size_t AdapterModeList::Rebuild(const std::vector<platform::app::DisplayMode>& modes) {
  m_modes.clear();
  for (const platform::app::DisplayMode& mode : modes) {
    if (mode.width < kMinWidth) continue;
    if (!m_modes.empty() && m_modes.back().width == mode.width && m_modes.back().height == mode.height) continue;
    m_modes.push_back(mode);
  }
  return m_modes.size();
}

platform::app::DisplayMode AdapterModeList::At(int32_t index, const platform::app::DisplayMode& current) const {
  // With no modes last would be -1, and std::clamp needs a low bound that is not above the high
  // one.
  if (m_modes.empty()) return current;
  const int32_t last = static_cast<int32_t>(m_modes.size()) - 1;
  return m_modes[static_cast<size_t>(std::clamp(index, 0, last))];
}
