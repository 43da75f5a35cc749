#pragma once

#include <string_view>

namespace platform::sys {

enum class WriteResult { Ok, BadName, IoError };

// Writes bytes to the file `name` inside `folder` (an asset name, resolved as
// for reading). The name must stay in its folder: one path component, not
// "." or "..", no separators. The bytes go to a temporary file first, which
// is then renamed over the target, so a failed write never leaves half a file.
WriteResult WriteFileConfined(std::string_view folder, std::string_view name, std::string_view bytes);

}  // namespace platform::sys
