#pragma once

// Development checks: they guard invariants that ordinary input does not
// break. A failed check names the expression, the source file and the line,
// then stops the program.
namespace qor {
[[noreturn]] void AssertionFailed(const char* expression, const char* file, int line);
}

#define QOR_CHECK(expression, file) \
  ((expression) ? static_cast<void>(0) : ::qor::AssertionFailed(#expression, file, __LINE__))
