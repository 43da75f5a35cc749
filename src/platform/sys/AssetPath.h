#pragma once

#include <string>
#include <string_view>

namespace platform::sys {

// Turns an asset name as the game spells it into a path that exists here:
// '\' becomes '/', the name is relative to the asset root (the working
// directory), and when the exact name is missing each path component is
// matched without regard to case. When nothing matches, the normalised name
// is returned so that opening it fails in the usual way.
std::string ResolveAssetPath(std::string_view name);

// Reads a whole file named through the resolver. False when it can't be read.
bool ReadAssetFile(std::string_view name, std::string& out);

}  // namespace platform::sys
