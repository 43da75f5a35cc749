#pragma once

#include <optional>
#include <string>

namespace platform::app {

// How App::Create opens the window and device. The command line can change
// these (ApplyCommandLine, CommandLine.h).
struct AppSettings {
  std::string title = "Qorvane";
  // The back buffer: a window of this client size, or this full-screen mode.
  int width = 640;
  int height = 480;
  bool windowed = true;
  // Window position; empty: the system's choice.
  std::optional<int> x;
  std::optional<int> y;
  // Empty: vertical sync in full screen only.
  std::optional<bool> vsync;
  // Above 0: every frame's elapsed time in seconds, and the clock advances by it.
  float constantFrameTime = 0.0f;
  // Above 0: the main loop ends (exit code 0) after this many frames.
  int quitAfterFrame = 0;
  // Above 0: the back buffer of that frame (from 1) is written as a PNG
  // file named captureFile in the working directory.
  int captureFrame = 0;
  std::string captureFile;
  // Escape closes the window and Pause stops and restarts the clock, unless
  // the message callback handled the key.
  bool handleDefaultHotkeys = true;
};

}  // namespace platform::app
