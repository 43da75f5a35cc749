/*
 * Parses numbers and compares text by fixed ASCII rules, whatever the locale. The strict parsers
 * accept a text only if all of it, apart from surrounding space, is one number within the limits;
 * the lenient ones take the number at the start and ignore what follows. Both measure the number
 * first and then convert exactly that stretch, so the converters rely on getting a well-formed,
 * non-empty number.
 */
#include "platform/sys/TextUtil.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

namespace platform::sys {
namespace {

// A quoted text in a message is cut short: the text may be a whole file.
constexpr size_t kQuotedChars = 40;
// Exponents are read up to this size; beyond it every number is out of range.
constexpr long kExponentCap = 1000000000L;

// The range from tab to carriage return also takes in newline, vertical tab and form feed.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Bytes outside A to Z pass unchanged, so UTF-8 sequences stay whole but accented letters keep
// their case.
char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view TrimLeft(std::string_view t) {
  while (!t.empty() && IsSpace(t.front())) t.remove_prefix(1);
  return t;
}

std::string_view Trim(std::string_view t) {
  t = TrimLeft(t);
  while (!t.empty() && IsSpace(t.back())) t.remove_suffix(1);
  return t;
}

size_t SkipDigits(std::string_view t, size_t i) {
  while (i < t.size() && IsDigit(t[i])) ++i;
  return i;
}

// Length of the decimal number at the start of t: an optional sign, digits
// and, for reals, a point with more digits and an exponent; 0 when t does
// not start with one. An exponent without digits ("1e", "2.5e+") is not
// part of the number.
size_t NumberLength(std::string_view t, bool real) {
  const size_t start = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
  size_t i = SkipDigits(t, start);
  size_t digits = i - start;
  // A whole number ends at the point: "12.5" gives 2, which the strict parser refuses and the
  // lenient one reads as 12.
  if (!real) return digits ? i : 0;
  if (i < t.size() && t[i] == '.') {
    const size_t end = SkipDigits(t, i + 1);
    digits += end - (i + 1);
    i = end;
  }
  // Digits on either side of the point are enough, so ".5" and "5." are numbers, but "." and "-."
  // are not.
  if (!digits) return 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    size_t e = i + 1;
    if (e < t.size() && (t[e] == '+' || t[e] == '-')) ++e;
    const size_t end = SkipDigits(t, e);
    if (end > e) i = end;
  }
  return i;
}

// from_chars takes no '+'.
std::string_view WithoutPlus(std::string_view number) {
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  return number;
}

long ExponentOf(std::string_view number) {
  const size_t e = number.find_first_of("eE");
  if (e == std::string_view::npos) return 0;
  size_t i = e + 1;
  const bool negative = i < number.size() && number[i] == '-';
  if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
  long value = 0;
  // The cap is applied at each digit, so an exponent of any length can't overflow the value.
  for (; i < number.size() && IsDigit(number[i]); ++i) value = std::min(value * 10 + (number[i] - '0'), kExponentCap);
  return negative ? -value : value;
}

// The power of ten of a number's first significant digit (0 for zero).
long DecimalMagnitude(std::string_view number) {
  const size_t start = (number[0] == '+' || number[0] == '-') ? 1 : 0;
  const size_t intEnd = SkipDigits(number, start);
  const size_t firstInt = number.find_first_not_of('0', start);
  // In "250" the first significant digit is at 0 and the integer part ends at 3, which gives 2, as
  // in 2.5e2.
  if (firstInt < intEnd) return static_cast<long>(intEnd - firstInt) - 1 + ExponentOf(number);
  if (intEnd < number.size() && number[intEnd] == '.') {
    const size_t fracEnd = SkipDigits(number, intEnd + 1);
    const size_t firstFrac = number.find_first_not_of('0', intEnd + 1);
    // In "0.004e1" the 4 stands three places after the point, so the result is 1 - 3 = -2.
    if (firstFrac < fracEnd) return ExponentOf(number) - static_cast<long>(firstFrac - intEnd);
  }
  return 0;
}

int64_t ConvertInt(std::string_view number) {
  int64_t value = 0;
  const std::string_view digits = WithoutPlus(number);
  if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec == std::errc::result_out_of_range) {
    // from_chars leaves the value unchanged when it is out of range, so the sign decides which end
    // to return.
    return number.front() == '-' ? INT64_MIN : INT64_MAX;
  }
  return value;
}

// A number beyond the float range gives the largest float of its sign and
// sets overflow; one too small for a float gives 0.
float ConvertFloat(std::string_view number, bool& overflow) {
  overflow = false;
  float value = 0.0f;
  const std::string_view text = WithoutPlus(number);
  const bool outOfRange =
      std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc::result_out_of_range;
  if (!outOfRange && std::isfinite(value)) return value;
  // from_chars reports too large and too small with the same error, and the magnitude tells them
  // apart: "1e50" gives 50 and overflows, "1e-60" gives -60 and becomes 0.
  overflow = !std::isfinite(value) || DecimalMagnitude(number) > 0;
  const float magnitude = overflow ? FLT_MAX : 0.0f;
  return number.front() == '-' ? -magnitude : magnitude;
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text.substr(0, kQuotedChars));
  if (text.size() > kQuotedChars) quoted += "...";
  quoted += '"';
  return quoted;
}

std::string FormatFloat(float value) {
  char buffer[32];
  // With %g the limits are shown to six significant digits, which fits the buffer for every float.
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
  return buffer;
}

// Returns false so that a parser can set the reason and fail in one statement; a null error just
// drops the reason.
bool Refuse(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

}  // namespace

std::string ToLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerChar(c);
  return lower;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because equal reads as many characters of b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerChar(x) == LowerChar(y);
         });
}

bool ParseWholeInt(std::string_view text, int32_t& value, std::string* error, int32_t low, int32_t high) {
  const std::string_view number = Trim(text);
  // Empty text needs its own test, as its number length of 0 would equal its size.
  if (number.empty() || NumberLength(number, false) != number.size()) {
    return Refuse(error, Quoted(text) + " is not a whole number");
  }
  // The 64-bit value keeps numbers beyond int32_t intact for the range test; those beyond 64 bits
  // arrive as its extremes and fail it too.
  const int64_t read = ConvertInt(number);
  if (read < low || read > high) {
    return Refuse(error, Quoted(text) + " is outside " + std::to_string(low) + ".." + std::to_string(high));
  }
  // The caller's value is written only on success, so a default set beforehand survives a refusal.
  value = static_cast<int32_t>(read);
  return true;
}

bool ParseWholeFloat(std::string_view text, float& value, std::string* error, float low, float high) {
  const std::string_view number = Trim(text);
  if (number.empty() || NumberLength(number, true) != number.size()) {
    return Refuse(error, Quoted(text) + " is not a number");
  }
  bool overflow = false;
  const float read = ConvertFloat(number, overflow);
  // Overflow is tested separately because the converter returns FLT_MAX for it, which could pass
  // as within the limits.
  if (overflow || read < low || read > high) {
    return Refuse(error, Quoted(text) + " is outside " + FormatFloat(low) + ".." + FormatFloat(high));
  }
  value = read;
  return true;
}

int32_t ReadLeadingInt(std::string_view text) {
  const std::string_view t = TrimLeft(text);
  const size_t length = NumberLength(t, false);
  if (!length) return 0;
  // Numbers too large are clamped, not refused: "99999999999" gives 2147483647.
  return static_cast<int32_t>(std::clamp<int64_t>(ConvertInt(t.substr(0, length)), INT32_MIN, INT32_MAX));
}

uint32_t ReadLeadingUInt(std::string_view text) {
  const std::string_view t = TrimLeft(text);
  const size_t length = NumberLength(t, false);
  if (!length) return 0;
  // Negative numbers give 0, so "-5" reads the same as text without a number.
  return static_cast<uint32_t>(std::clamp<int64_t>(ConvertInt(t.substr(0, length)), 0, UINT32_MAX));
}

float ReadLeadingFloat(std::string_view text) {
  const std::string_view t = TrimLeft(text);
  const size_t length = NumberLength(t, true);
  if (!length) return 0.0f;
  bool overflow = false;
  // The overflow flag is ignored here, so "1e50" simply gives the largest float.
  return ConvertFloat(t.substr(0, length), overflow);
}

}  // namespace platform::sys
