#include "platform/gfx/LoadResult.h"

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
  return "unknown error";
}

}  // namespace platform::gfx
