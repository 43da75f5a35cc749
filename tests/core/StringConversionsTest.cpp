#include "core/StringConversions.h"

#include <gtest/gtest.h>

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
  struct BoolCase {
    const char* text;
    bool value;
  } bools[] = {{"1", true}, {"0", false}, {"true", false}, {"2", false}, {"", false}, {" 1x", true}};
  for (const BoolCase& c : bools) EXPECT_EQ(StringToBool(c.text), c.value) << c.text;
}

TEST(StringConversions, Formatting) {
  EXPECT_EQ(UIntToString(4294967295u), "4294967295");
  EXPECT_EQ(IntToString(-12), "-12");
  EXPECT_EQ(IntToString(1000000), "1000000");  // no separators
  std::string name;
  MakeUniqueName(name, "enemy", 12);
  EXPECT_EQ(name, "12enemy");
  MakeUniqueName(name, "", 0);
  EXPECT_EQ(name, "0");
}
