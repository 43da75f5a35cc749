#pragma once

#include "platform/app/App.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The display-mode list that scripts read: filled from the display's modes
// when a script asks for their number, read by index afterwards.
class AdapterModeList {
 public:
  static constexpr int kMinWidth = 640;

  // The modes in the display's order, less those narrower than kMinWidth;
  // a mode of the same size as the entry before it is listed once (modes
  // that differ only in refresh rate). The new length.
  size_t Rebuild(const std::vector<platform::app::DisplayMode>& modes);
  size_t Size() const { return m_modes.size(); }
  // The mode at the index clamped into the list (past the end the last, a
  // negative index the first); before the list holds a mode, `current`.
  platform::app::DisplayMode At(int32_t index, const platform::app::DisplayMode& current) const;

 private:
  std::vector<platform::app::DisplayMode> m_modes;
};
