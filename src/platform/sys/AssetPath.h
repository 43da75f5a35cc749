#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sys {

// Turns an asset name as the game spells it into a path that exists here:
// '\' becomes '/', the name is relative to the asset root (the working
// directory), and when the exact name is missing each path component is
// matched without regard to case. When nothing matches, the normalised name
// is returned so that opening it fails in the usual way.
std::string ResolveAssetPath(std::string_view name);

// Caps on what one read may take: text assets (XML, effects, scripts) and
// binary ones (textures, meshes, waves).
constexpr size_t kMaxTextAssetBytes = size_t{64} << 20;
constexpr size_t kMaxBinaryAssetBytes = size_t{512} << 20;

// What reading a file came to. The reason says why it failed in a few words,
// without the file's name ("No such file or directory", "not a regular
// file", "larger than 64 MB").
struct FileRead {
  enum class Status { Ok, NotFound, Refused, Failed };
  Status status = Status::Ok;
  std::string reason;
  explicit operator bool() const { return status == Status::Ok; }
};

// Reads a whole file named through the resolver. Only a regular file of at
// most maxBytes is read; anything else (a folder, a device such as
// /dev/zero, a pipe, a larger file) is refused without reading it, and out
// is left as it is.
FileRead ReadAssetFile(std::string_view name, std::string& out, size_t maxBytes = kMaxTextAssetBytes);
FileRead ReadAssetFile(std::string_view name, std::vector<unsigned char>& out, size_t maxBytes = kMaxTextAssetBytes);

// Opens a file named through the resolver to be read as a stream; null, with
// the reason in result, when it can't be opened or is not a regular file.
std::FILE* OpenAssetFile(std::string_view name, FileRead& result);

}  // namespace platform::sys
