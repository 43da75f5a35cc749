#pragma once

#include "platform/app/AppSettings.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::app {

// The seconds per frame of "-constantframetime" given without a value.
constexpr float kDefaultConstantFrameTime = 0.0333f;

// The framework's command-line flags. A flag is "-name" or "-name:value";
// names are matched without regard to case. Flags of the list that this
// platform has no use for ("adapter", "forcehal", "forcepurehwvp",
// "forcehwvp", "forceswvp", "nostats", "relaunchmce") are accepted and
// ignored, as are unknown flags and arguments without '-'.
// -captureframe:n:file: the back buffer of frame n (counted from 1) is
// written as a PNG file in the working directory; the flag may be given
// once for each frame to capture. A test tool: it takes effect only with
// -automation.
struct CommandLineOptions {
  std::optional<int> width;             // -width:n (n > 0)
  std::optional<int> height;            // -height:n (n > 0)
  std::optional<int> startX;            // -startx:n
  std::optional<int> startY;            // -starty:n
  std::optional<bool> windowed;         // -windowed true, -fullscreen false; the later one wins
  std::optional<bool> forceVsync;       // -forcevsync[:n], n = 0 off, else on (default on)
  std::optional<float> constantFrameTime;  // -constantframetime[:seconds] (seconds > 0)
  std::optional<int> quitAfterFrame;    // -quitafterframe:n (n > 0)
  bool noErrorMessageBoxes = false;     // -noerrormsgboxes: message boxes go to standard error
  bool automation = false;              // -automation: also no message boxes; console lines echoed
  bool forceReference = false;          // -forceref: the software rasteriser
  // -inputscript:file (with -automation only): the input comes from this
  // script of timed events instead of the devices.
  std::optional<std::string> inputScript;
  std::vector<FrameCapture> captureFrames;  // -captureframe:n:file, each (with -automation)
  // One line per flag whose value could not be used; the flag is then ignored.
  std::vector<std::string> warnings;
};

// The arguments after the program name.
CommandLineOptions ParseCommandLine(const std::vector<std::string>& args);
// argv as main receives it; argv[0] is skipped.
CommandLineOptions ParseCommandLine(int argc, const char* const* argv);

// Puts the process-wide options into effect; call before App::Create:
// message-box suppression, the automation flag, and LIBGL_ALWAYS_SOFTWARE=1
// for "-forceref" (it must be set before GL is loaded). Prints the warnings
// on standard error.
void ApplyProcessOptions(const CommandLineOptions& options);

// True after ApplyProcessOptions with "-automation": the debug console then
// echoes its lines on standard output.
bool AutomationMode();
void SetAutomationMode(bool enabled);

// Copies the window, device and loop flags into the settings.
void ApplyCommandLine(const CommandLineOptions& options, AppSettings& settings);

// A window size capped at the device's largest render target: a side above
// maxSide takes maxSide. True when it was capped; `warning` then says so.
bool CapWindowSize(int& width, int& height, int maxSide, std::string& warning);

}  // namespace platform::app
