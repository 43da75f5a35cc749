/*
 * Formats numbers through a stream and leaves parsing to the platform text helpers.
 */
#include "core/StringConversions.h"

#include "platform/sys/TextUtil.h"

#include <locale>
#include <sstream>

namespace {

template <typename T>
std::string Format(T value) {
  std::ostringstream out;
  // Without this the stream follows the global locale, which may group digits, so 1234 could come
  // out as 1,234.
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

}  // namespace

std::string UIntToString(uint32_t value) { return Format(value); }
std::string IntToString(int32_t value) { return Format(value); }
uint32_t StringToUInt(std::string text) { return platform::sys::ReadLeadingUInt(text); }
int32_t StringToInt(std::string text) { return platform::sys::ReadLeadingInt(text); }
float StringToFloat(std::string text) { return platform::sys::ReadLeadingFloat(text); }
// Other numbers give false: "2" as well as "0".
bool StringToBool(std::string text) { return platform::sys::ReadLeadingInt(text) == 1; }

// The id goes in front: base "door" with id 12 gives "12door".
void MakeUniqueName(std::string& out, const std::string& base, int32_t id) { out = IntToString(id) + base; }
