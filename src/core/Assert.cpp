#include "core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace qor {

void AssertionFailed(const char* expression, const char* file, int line) {
  std::fprintf(stderr, "Assertion failed!\n\nFile: %s\nLine: %d\n\nExpression: %s\n", file, line, expression);
  std::fflush(stderr);
  std::abort();
}

}  // namespace qor
