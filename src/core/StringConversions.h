#pragma once

#include <cstdint>
#include <string>

// Number <-> text with the classic "C" locale. Parsing reads the number at
// the start of the text (leading white space skipped) and ignores the rest,
// so "3em" gives 3 and "2.5e+" gives 2.5; a text that does not start with a
// number gives 0, and a number beyond the type's range gives the nearest
// value in range.
std::string UIntToString(uint32_t value);
std::string IntToString(int32_t value);
uint32_t StringToUInt(std::string text);
int32_t StringToInt(std::string text);
float StringToFloat(std::string text);
bool StringToBool(std::string text);  // only the integers 0 and 1 are read
void MakeUniqueName(std::string& out, const std::string& base, int32_t id);
