/*
 * Shows a message in an SDL box, or prints it to standard error when boxes are suppressed, no
 * display is found or SDL reports failure. The flag is atomic, so one thread may set it while
 * another shows a message.
 */
#include "platform/sys/MessageBox.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::sys {
namespace {

std::atomic<bool> g_suppressed{false};

bool DisplayAvailable() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // These drivers have no screen, so they rule out a box even when DISPLAY is set.
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return false;
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

}  // namespace

void SetMessageBoxesSuppressed(bool suppressed) { g_suppressed.store(suppressed); }
bool MessageBoxesSuppressed() { return g_suppressed.load(); }

void ShowMessageBox(const std::string& caption, const std::string& text) {
  if (!g_suppressed.load() && DisplayAvailable() &&
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), text.c_str(), nullptr) == 0) {
    return;
  }
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
}

}  // namespace platform::sys
