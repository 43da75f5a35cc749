#pragma once

#include <cfloat>
#include <cstdint>
#include <string>
#include <string_view>

// The small text helpers every reader shares: case folding and numbers.
namespace platform::sys {

// ASCII case folding; other bytes stay as they are.
std::string ToLower(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Whole-text numbers. The text, less white space around it, must be one
// decimal number (an optional sign, digits, a point, an exponent; no "inf",
// "nan" or hexadecimal) within [low, high]. Otherwise value is left as it
// is, the result is false and error (when given) says why, quoting the text.
bool ParseWholeInt(std::string_view text, int32_t& value, std::string* error = nullptr, int32_t low = INT32_MIN,
                   int32_t high = INT32_MAX);
bool ParseWholeFloat(std::string_view text, float& value, std::string* error = nullptr, float low = -FLT_MAX,
                     float high = FLT_MAX);

// Leading numbers, read as the C library reads them: white space is skipped,
// the longest decimal number at the start is taken and the rest is ignored
// ("3em" gives 3, "2.5e+" gives 2.5). A text that does not start with a
// number gives 0; a number beyond the type's range gives the nearest value
// in range.
int32_t ReadLeadingInt(std::string_view text);
uint32_t ReadLeadingUInt(std::string_view text);
float ReadLeadingFloat(std::string_view text);

}  // namespace platform::sys
