#pragma once

#include <string>
#include <string_view>

// Development checks: they guard invariants that ordinary input does not
// break. A failed check names the expression, the source file (its path
// below src/ without the extension, with backslashes, such as
// "Components\AbstractModule") and the line, then stops the program.
namespace qor {
[[noreturn]] void AssertionFailed(const char* expression, const char* file, int line);
// The name a check gives for the source file at `path` (a __FILE__).
std::string SourceName(std::string_view path);
}  // namespace qor

#define QOR_CHECK(expression) \
  ((expression) ? static_cast<void>(0) : ::qor::AssertionFailed(#expression, __FILE__, __LINE__))
