#include "core/Assert.h"

#include <gtest/gtest.h>

namespace {

TEST(Assert, SourceNameIsThePathBelowSrcWithoutExtension) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"/work/qorvane/src/Components/AbstractModule.cpp", "Components\\AbstractModule"},
      {"src/Factory/ComponentManager.cpp", "Factory\\ComponentManager"},
      {"/home/src/game/src/graphics/ResourceManager.h", "graphics\\ResourceManager"},  // the last src/ counts
      {"/build/mysrc/core/Thing.cpp", "\\build\\mysrc\\core\\Thing"},  // no src/ folder: the whole path
      {"/work/src/platform/v1.2/Tool", "platform\\v1.2\\Tool"},         // a dot in a folder is no extension
      {"Main.cpp", "Main"},
  };
  for (const Case& c : cases) EXPECT_EQ(qor::SourceName(c.path), c.name) << c.path;
}

// This file lies outside src/, so the check names its whole path.
TEST(AssertDeathTest, AFailedCheckNamesExpressionFileAndLine) {
  const int checkLine = __LINE__ + 3;
  const std::string expected = "File: [^\n]*\\\\tests\\\\core\\\\AssertTest\nLine: " + std::to_string(checkLine) +
                               "\n\nExpression: 1 \\+ 1 == 3";
  EXPECT_DEATH(QOR_CHECK(1 + 1 == 3), expected);
}

}  // namespace
