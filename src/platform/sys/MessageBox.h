#pragma once

#include <string>

namespace platform::sys {

// When suppressed (no message boxes wanted), boxes go to standard error.
void SetMessageBoxesSuppressed(bool suppressed);
bool MessageBoxesSuppressed();

// A plain OK box. Falls back to standard error when there is no display.
void ShowMessageBox(const std::string& caption, const std::string& text);

}  // namespace platform::sys
