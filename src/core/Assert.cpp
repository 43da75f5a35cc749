#include "core/Assert.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace qor {

// The part after the last "src/" folder (the whole path when there is
// none), less its extension.
std::string SourceName(std::string_view path) {
  size_t start = 0;
  for (size_t at = path.find("src/"); at != std::string_view::npos; at = path.find("src/", at + 1)) {
    if (at == 0 || path[at - 1] == '/') start = at + 4;
  }
  std::string name(path.substr(start));
  const size_t slash = name.rfind('/');
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

void AssertionFailed(const char* expression, const char* file, int line) {
  std::fprintf(stderr, "Assertion failed!\n\nFile: %s\nLine: %d\n\nExpression: %s\n", SourceName(file).c_str(), line,
               expression);
  std::fflush(stderr);
  std::abort();
}

}  // namespace qor
