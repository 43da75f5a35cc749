/*
 * Checks the lookups that turn an input code into its display text, row by row for keys and by
 * samples near the table ends for the rest. A code outside a table gives an empty string.
 */
#include "input/InputNames.h"

#include <gtest/gtest.h>

namespace {

using namespace inputSystem;

TEST(InputNamesTest, KeyNames) {
  struct Case {
    int32_t code;
    const char* name;
  };
  const Case cases[] = {
      {0, "NULL"},   {1, "ESCAPE"},   {17, "W "},     {43, "\\ "},       {57, "SPACE"},  {84, "???"},
      {89, "NULL"},  {99, "NULL"},    {100, "F13 "},  {103, "NULL"},     {111, "NULL"},  {112, "???"},
      {156, "NUM ENTER"}, {200, "UP"}, {221, "APPPOWER"}, {236, "MEDIA"}, {254, "???"}, {255, ""},
      {256, ""},     {-1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyName(c.code), c.name) << c.code;
}

TEST(InputNamesTest, TheOtherTables) {
  EXPECT_EQ(ActionName(0), "Up");
  EXPECT_EQ(ActionName(17), "Camera Toggle");
  EXPECT_EQ(ActionName(18), "");
  EXPECT_EQ(ActionName(24), "");
  EXPECT_EQ(MouseInputName(3), "FANCY BUTTON");
  EXPECT_EQ(MouseInputName(9), "WHEEL DOWN");
  EXPECT_EQ(MouseInputName(10), "");
  EXPECT_EQ(PadAnalogName(14), "LEFT TRIGGER");
  EXPECT_EQ(PadAnalogName(23), "R STICK RIGHT");
  EXPECT_EQ(PadAnalogName(13), "");
  // INT32_MIN overflows if a base such as 14 is subtracted before the range check.
  EXPECT_EQ(PadAnalogName(INT32_MIN), "");
  EXPECT_EQ(JoystickAxisName(32), "ANALOG LEFT");
  EXPECT_EQ(JoystickAxisName(51), "HAT LEFT");
  EXPECT_EQ(JoystickAxisName(52), "");
}

}  // namespace
