#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::gfx {

// Why a texture, effect, font or mesh could not be made. The numbers are the
// failure codes handed upward (0 success, negative failure).
enum class LoadError : int32_t {
  None = 0,
  NotFound = -1,       // no such file (after the asset resolver) or face
  Corrupt = -2,        // the bytes are not a valid file of the kind, or are cut short
  Unsupported = -3,    // a valid file using a feature that is not read (a cube-map DDS, ...)
  TooLarge = -4,       // sizes beyond the device's limits
  DeviceFailed = -5,   // no device, or the device refused the resource
  CompileFailed = -6,  // an effect's shaders did not compile or link; the message holds the log
  InvalidArgument = -7,
};
const char* DescribeLoadError(LoadError error);

// The outcome of a load: the error and a line of text saying what went wrong
// (the file, the parser's or the shader compiler's words). Loaders never
// print it; the caller decides.
struct LoadResult {
  LoadError error = LoadError::None;
  std::string message;

  bool Ok() const { return error == LoadError::None; }
  explicit operator bool() const { return Ok(); }
  int32_t Code() const { return static_cast<int32_t>(error); }

  static LoadResult Success() { return {}; }
  static LoadResult Failure(LoadError error, std::string message) { return {error, std::move(message)}; }
};

// Reads an asset file whole, refusing one larger than maxBytes or not a
// regular file; a failure is NotFound and names the file and the reason.
LoadResult ReadAssetBytes(std::string_view assetName, std::string& bytes, size_t maxBytes);

}  // namespace platform::gfx
