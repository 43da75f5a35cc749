#pragma once

// SDL scancodes to the key codes of KeyboardState. Internal to the platform
// layer (it names SDL types).

#include "platform/input/KeyCodes.h"

#include <SDL.h>

namespace platform::input {

// KEY_NONE for a scancode without a key code.
KeyCode KeyCodeFromScancode(SDL_Scancode scancode);

}  // namespace platform::input
