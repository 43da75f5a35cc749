#include "core/StringConversions.h"

#include <locale>
#include <sstream>

namespace {

template <typename T>
std::string Format(T value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

template <typename T>
T Parse(const std::string& text) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  T value{};
  in >> value;
  return in.fail() ? T{} : value;
}

}  // namespace

std::string UIntToString(uint32_t value) { return Format(value); }
std::string IntToString(int32_t value) { return Format(value); }
uint32_t StringToUInt(std::string text) { return Parse<uint32_t>(text); }
int32_t StringToInt(std::string text) { return Parse<int32_t>(text); }
float StringToFloat(std::string text) { return Parse<float>(text); }

bool StringToBool(std::string text) {
  // Streams read a bool as an integer that must be 0 or 1.
  return Parse<bool>(text);
}

void MakeUniqueName(std::string& out, const std::string& base, int32_t id) { out = IntToString(id) + base; }
