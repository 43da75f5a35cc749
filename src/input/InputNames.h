#pragma once

#include <cstdint>
#include <string_view>

// The texts that describe actions and inputs in the controls screens.
namespace inputSystem {

// "Up", "Down", ... for action slots 0 to 17; slots 18 to 23 and any other
// number have no name ("").
std::string_view ActionName(int32_t action);

// Upper-case legends of a US keyboard by key code 0 to 255 ("W ", "SPACE",
// "NULL" for codes with no key, "???" for codes the table doesn't know);
// outside 0 to 255: "".
std::string_view KeyName(int32_t code);

// Mouse codes 0 to 9: the four buttons, then the movements and the wheel.
std::string_view MouseInputName(int32_t code);

// Pad codes 14 to 23: the triggers, then the two sticks' directions.
std::string_view PadAnalogName(int32_t code);

// Joystick codes 32 to 51: the axes' directions, then the first hat's.
std::string_view JoystickAxisName(int32_t code);

}  // namespace inputSystem
