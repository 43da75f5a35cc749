#pragma once

#include <string_view>

namespace platform::sys {

enum class WriteResult { Ok, BadName, IoError };

// True for a name that stays in its folder: one path component, not "."
// or "..", no separators.
bool IsConfinedName(std::string_view name);

// Writes bytes to the file `name` inside `folder` (an asset name, resolved as
// for reading). The name must stay in its folder (IsConfinedName). The bytes
// go to a temporary file first, which is then renamed over the target, so a
// failed write never leaves half a file.
WriteResult WriteFileConfined(std::string_view folder, std::string_view name, std::string_view bytes);

// Writes bytes to an asset name (folders separated by '\\' or '/'), which
// must stay inside the asset root: relative, with no ".." component. The file
// goes through WriteFileConfined in the folder the name gives.
WriteResult WriteAssetFile(std::string_view assetName, std::string_view bytes);

// Makes the folder an asset name names (separated by '\\' or '/'), and any
// missing folder on the way, inside the asset root as WriteAssetFile checks
// it. Folders that exist, in any case, are used as they are.
WriteResult MakeAssetFolder(std::string_view folder);

}  // namespace platform::sys
