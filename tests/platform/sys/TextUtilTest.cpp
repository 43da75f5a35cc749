/*
 * Pins down how text is folded and turned into numbers. The strict parsers take the whole text or
 * refuse it with a message and leave the output alone; their tests run tables of texts with the
 * expected result and a part of the message. The ReadLeading functions take the number at the
 * front instead and have no way to report an error, so they clamp to the type's limits or give 0.
 */
#include "platform/sys/TextUtil.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <string>

using namespace platform::sys;

TEST(TextUtil, FoldsAsciiCaseOnly) {
  EXPECT_EQ(ToLower("Assets\\SCRIPTS\\Boot.O"), "assets\\scripts\\boot.o");
  EXPECT_EQ(ToLower("\xC9T\xC9"), "\xC9t\xC9");  // bytes beyond ASCII stay
  EXPECT_TRUE(EqualsNoCase("LessEqual", "lessequal"));
  EXPECT_FALSE(EqualsNoCase("less", "lessequal"));
  // In Latin-1 these two bytes are the capital and small form of one letter, but only A to Z are
  // folded.
  EXPECT_FALSE(EqualsNoCase("\xC9", "\xE9"));
}

// The whole text must be the number; white space around it is allowed.
TEST(TextUtil, WholeIntegers) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
    const char* error;
  } cases[] = {
      {"42", true, 42, ""},
      {" -17\n", true, -17, ""},
      {"+8", true, 8, ""},
      {"2147483647", true, INT32_MAX, ""},
      {"-2147483648", true, INT32_MIN, ""},
      {"2147483648", false, 0, "\"2147483648\" is outside -2147483648..2147483647"},
      {"99999999999999999999999", false, 0, "is outside"},
      {"12abc", false, 0, "\"12abc\" is not a whole number"},
      {"1.5", false, 0, "is not a whole number"},
      {"1e3", false, 0, "is not a whole number"},
      {"", false, 0, "\"\" is not a whole number"},
      {"- 1", false, 0, "is not a whole number"},
      {"0x10", false, 0, "is not a whole number"},
  };
  for (const Case& c : cases) {
    int32_t value = 0;
    std::string error;
    EXPECT_EQ(ParseWholeInt(c.text, value, &error), c.ok) << c.text;
    // value starts each row at 0, so the 0 in a refused row means it was left untouched.
    EXPECT_EQ(value, c.value) << c.text;
    // Only a part of the message has to match, so a row can give just the words that matter.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
  }
  int32_t value = 7;
  std::string error;
  EXPECT_FALSE(ParseWholeInt("300", value, &error, 0, 255));
  EXPECT_EQ(error, "\"300\" is outside 0..255");
  EXPECT_EQ(value, 7) << "a refused text leaves the value";
  // The limits are inclusive, and the error pointer may be null when no message is wanted.
  EXPECT_TRUE(ParseWholeInt("255", value, nullptr, 0, 255));
  EXPECT_EQ(value, 255);
}

TEST(TextUtil, WholeFloats) {
  struct Case {
    const char* text;
    bool ok;
    float value;
    const char* error;
  } cases[] = {
      {"0.5", true, 0.5f, ""},
      {" 1e3 ", true, 1000.0f, ""},
      {"-.25", true, -0.25f, ""},
      {"5.", true, 5.0f, ""},
      {"1e-60", true, 0.0f, ""},
      {"3.4e38", true, 3.4e38f, ""},
      {"1e39", false, 0.0f, "\"1e39\" is outside"},
      {"-1e39", false, 0.0f, "is outside"},
      {"3em", false, 0.0f, "\"3em\" is not a number"},
      {"1e", false, 0.0f, "is not a number"},
      {"inf", false, 0.0f, "is not a number"},
      {"nan", false, 0.0f, "is not a number"},
      {"0x1p3", false, 0.0f, "is not a number"},
      {"1,5", false, 0.0f, "is not a number"},
      {"", false, 0.0f, "is not a number"},
  };
  for (const Case& c : cases) {
    float value = 0.0f;
    std::string error;
    EXPECT_EQ(ParseWholeFloat(c.text, value, &error), c.ok) << c.text;
    // A number too small for a float is accepted and becomes 0, as with 1e-60. One too large is
    // refused: 1e39 lies beyond FLT_MAX, about 3.4e38.
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
  }
  float value = 0.0f;
  std::string error;
  EXPECT_FALSE(ParseWholeFloat("4.5", value, &error, 0.0f, 4.0f));
  EXPECT_EQ(error, "\"4.5\" is outside 0..4");
  // A long text is quoted only in part.
  EXPECT_FALSE(ParseWholeFloat(std::string(1000, 'x'), value, &error));
  EXPECT_LT(error.size(), 80u);
}

TEST(TextUtil, LeadingNumbers) {
  EXPECT_EQ(ReadLeadingInt("  42 apples"), 42);
  EXPECT_EQ(ReadLeadingInt("apples"), 0);
  EXPECT_EQ(ReadLeadingInt("-3000000000"), INT32_MIN);
  EXPECT_EQ(ReadLeadingUInt("5000000000"), UINT32_MAX);
  // A negative number gives 0 here and doesn't wrap round to 4294967295.
  EXPECT_EQ(ReadLeadingUInt("-1"), 0u);
  // The exponent has no digits, so the number ends before the e.
  EXPECT_EQ(ReadLeadingFloat("2.5e+"), 2.5f);
  EXPECT_EQ(ReadLeadingFloat("1e400"), FLT_MAX);
  // A number far longer than any float still reads by its size.
  EXPECT_EQ(ReadLeadingFloat("1" + std::string(100, '0')), FLT_MAX);
  EXPECT_EQ(ReadLeadingFloat("0." + std::string(100, '0') + "1"), 0.0f);
  // The hundred zeros are leading ones and add nothing to the size, so this is 1e-200, which is
  // too small for a float.
  EXPECT_EQ(ReadLeadingFloat(std::string(100, '0') + "1e-200"), 0.0f);
}
