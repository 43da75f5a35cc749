/*
 * Supplies fixed English wording for load errors and turns a failed asset read into a LoadResult.
 */
#include "platform/gfx/LoadResult.h"

#include "platform/sys/AssetPath.h"

namespace platform::gfx {

const char* DescribeLoadError(LoadError error) {
  switch (error) {
    case LoadError::None: return "success";
    case LoadError::NotFound: return "not found";
    case LoadError::Corrupt: return "corrupt or cut short";
    case LoadError::Unsupported: return "unsupported";
    case LoadError::TooLarge: return "too large";
    case LoadError::DeviceFailed: return "device refused";
    case LoadError::CompileFailed: return "shader compilation failed";
    case LoadError::InvalidArgument: return "invalid argument";
  }
  // Reached only by a number cast to LoadError that matches no enumerator.
  return "unknown error";
}

LoadResult ReadAssetBytes(std::string_view assetName, std::string& bytes, size_t maxBytes) {
  sys::FileRead read = sys::ReadAssetFile(assetName, bytes, maxBytes);
  // Whatever the cause, the code is NotFound; only read.reason in the message tells an oversized
  // file from an absent one.
  if (!read) return LoadResult::Failure(LoadError::NotFound, "can't read " + std::string(assetName) + ": " + read.reason);
  return LoadResult::Success();
}

}  // namespace platform::gfx
