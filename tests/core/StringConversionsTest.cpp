/*
 * Checks the conversions between text and numbers in both directions. The parsers skip leading
 * blanks, read the number at the start and ignore what follows, so text without a number yields 0
 * or false. Values outside the type's range are clamped rather than wrapped.
 */
#include "core/StringConversions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>

TEST(StringConversions, Parsing) {
  EXPECT_EQ(StringToInt(" 42abc"), 42);
  EXPECT_EQ(StringToInt("abc"), 0);
  EXPECT_EQ(StringToInt("-17"), -17);
  EXPECT_EQ(StringToInt(""), 0);
  EXPECT_EQ(StringToUInt("4294967295"), 4294967295u);
  EXPECT_EQ(StringToUInt("x1"), 0u);
  EXPECT_FLOAT_EQ(StringToFloat("1e3"), 1000.0f);
  EXPECT_FLOAT_EQ(StringToFloat("  -2.5xyz"), -2.5f);
  EXPECT_EQ(StringToFloat("abc"), 0.0f);
  // True only when the leading integer is exactly 1: " 1x" reads as 1, while "2" and the word
  // "true", which holds no number, give false.
  struct BoolCase {
    const char* text;
    bool value;
  } bools[] = {{"1", true}, {"0", false}, {"true", false}, {"2", false}, {"", false}, {" 1x", true}};
  for (const BoolCase& c : bools) EXPECT_EQ(StringToBool(c.text), c.value) << c.text;
}

// A float is the number at the start of the text; what follows is ignored,
// even when it looks like the start of an exponent.
TEST(StringConversions, FloatsReadTheNumberAtTheStart) {
  // An exponent counts only if it has a digit, so "2.5e-x" falls back to 2.5. "1e39" exceeds
  // FLT_MAX, about 3.4e38, and is clamped to it, but the word "inf" is no number and gives 0.
  struct Case {
    const char* text;
    float value;
  } cases[] = {
      {"3em", 3.0f},         {"1e", 1.0f},           {"2.5e+", 2.5f},        {"2.5e-x", 2.5f},
      {"1e3", 1000.0f},      {"1E-2", 0.01f},        {"+4", 4.0f},           {".5", 0.5f},
      {"5.", 5.0f},          {"-.25kg", -0.25f},     {" \t7 8", 7.0f},       {"1e39", FLT_MAX},
      {"-1e39", -FLT_MAX},   {"1e99999999999", FLT_MAX}, {"1e-60", 0.0f},   {"inf", 0.0f},
      {"nan", 0.0f},         {"0x10", 0.0f},         {".", 0.0f},            {"-", 0.0f},
      {"e5", 0.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(StringToFloat(c.text), c.value) << c.text;
}

// Integers beyond their type's range give the nearest value in range.
TEST(StringConversions, IntegersClampToTheirRange) {
  EXPECT_EQ(StringToInt("99999999999"), INT32_MAX);
  EXPECT_EQ(StringToInt("-99999999999999999999999"), INT32_MIN);
  EXPECT_EQ(StringToInt("12.9"), 12);
  EXPECT_EQ(StringToInt("1e3"), 1);
  EXPECT_EQ(StringToUInt("4294967296"), UINT32_MAX);
  // Negative text stops at 0, the lower end, instead of wrapping to 4294967291.
  EXPECT_EQ(StringToUInt("-5"), 0u);
  EXPECT_FALSE(StringToBool("10"));
  EXPECT_TRUE(StringToBool("01"));
}

TEST(StringConversions, Formatting) {
  EXPECT_EQ(UIntToString(4294967295u), "4294967295");
  EXPECT_EQ(IntToString(-12), "-12");
  EXPECT_EQ(IntToString(1000000), "1000000");  // no separators
  std::string name;
  MakeUniqueName(name, "enemy", 12);
  EXPECT_EQ(name, "12enemy");
  // The earlier "12enemy" is replaced, not appended to.
  MakeUniqueName(name, "", 0);
  EXPECT_EQ(name, "0");
}
