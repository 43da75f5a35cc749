#pragma once

#include "core/DebugConsole.h"

#include <memory>

namespace platform::gfx {
class Device;
}

// The debug console's drawing on the graphics device: its two fonts and
// its control texture, made through the graphics module's loaders, and the
// console drawn with a sprite batch when it is visible.
std::unique_ptr<ConsoleGui> MakeConsoleGui(platform::gfx::Device& device);
