#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::app {

// A frame whose back buffer is written as a PNG file: its number, counted
// from 1, and a file name in the working directory (one path component).
struct FrameCapture {
  int frame = 0;
  std::string file;
};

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
  // The back buffer of each of these frames is written as a PNG file in the
  // working directory.
  std::vector<FrameCapture> captures;
  // Escape closes the window and Pause stops and restarts the clock, unless
  // the message callback handled the key.
  bool handleDefaultHotkeys = true;
};

}  // namespace platform::app
