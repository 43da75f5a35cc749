#pragma once

// The helper process in which the importer reads .x files, for static and
// skinned meshes alike (the importer's X reader crashes on some broken
// files; a crash there costs the helper, not the game). A request is the
// reader's letter followed by the file's bytes; the answer is that reader's
// serialised result, which the asking side checks like any other input.

#include <string>
#include <string_view>

namespace platform::mesh {

enum class XReader : char { Static = 's', Skinned = 'k' };

// The reader's answer to the file. False when the helper died on it or took
// too long; then started says whether a helper could be made at all (when
// not, the caller reads the file in this process).
bool AskXReader(XReader reader, std::string_view file, std::string& answer, bool& started);

// What each reader does in the helper: the file's bytes in, the answer out.
std::string ServeStaticXRead(std::string_view file);
std::string ServeSkinnedXRead(std::string_view file);

}  // namespace platform::mesh
