/*
 * Checks how AdapterModeList filters and merges a list of display modes, and how it looks them up
 * by index. Listed reads a list back through Size and At into one line of text, so a single string
 * comparison covers contents, order and repeats. The Rebuild table starts each case from a new
 * list, while the At test takes one list from empty to filled.
 */
#include "script/AdapterModes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::app::DisplayMode;

std::string Listed(const AdapterModeList& list) {
  std::string text;
  for (size_t i = 0; i < list.Size(); ++i) {
    // The index stays below Size, so the empty fallback mode never reaches the text.
    const DisplayMode mode = list.At(static_cast<int32_t>(i), {});
    text += (text.empty() ? "" : " ") + std::to_string(mode.width) + "x" + std::to_string(mode.height);
  }
  return text;
}

// Modes narrower than 640 are left out; a size is listed once when its
// refresh rates come one after the other.
TEST(AdapterModesTest, Rebuild) {
  struct Case {
    const char* name;
    std::vector<DisplayMode> modes;
    const char* listed;
  };
  const Case cases[] = {
      {"adjacent refresh rates", {{800, 600, 60}, {800, 600, 75}, {1024, 768, 60}}, "800x600 1024x768"},
      {"apart", {{800, 600, 60}, {1024, 768, 60}, {800, 600, 75}}, "800x600 1024x768 800x600"},
      {"narrow", {{320, 240, 60}, {639, 480, 60}, {640, 480, 60}, {640, 400, 60}}, "640x480 640x400"},
      {"same width", {{800, 600, 60}, {800, 500, 60}}, "800x600 800x500"},
      {"none", {}, ""},
  };
  for (const Case& c : cases) {
    AdapterModeList list;
    const size_t length = list.Rebuild(c.modes);
    EXPECT_EQ(length, list.Size()) << c.name;
    EXPECT_EQ(Listed(list), c.listed) << c.name;
  }
  // A rebuild replaces the list.
  AdapterModeList list;
  // The two rebuilds share no size, so an entry left from the first would show in the text.
  list.Rebuild({{800, 600, 60}, {1024, 768, 60}});
  EXPECT_EQ(list.Rebuild({{1280, 720, 60}}), 1u);
  EXPECT_EQ(Listed(list), "1280x720");
}

// Indices are clamped into the list; an empty list gives the current size.
TEST(AdapterModesTest, At) {
  AdapterModeList list;
  const DisplayMode current{1280, 720, 0};
  EXPECT_EQ(list.At(0, current).width, 1280);
  EXPECT_EQ(list.At(-5, current).height, 720);
  list.Rebuild({{640, 480, 60}, {800, 600, 60}, {1024, 768, 60}, {1280, 1024, 60}, {1600, 1200, 60}});
  ASSERT_EQ(list.Size(), 5u);
  struct Case {
    int32_t index;
    int width;
  };
  // With five modes the last index is 4: 5 is the first one past the end and gives 1600, and the
  // INT32 limits must clamp without overflowing.
  for (const Case& c : {Case{1000, 1600}, Case{4, 1600}, Case{5, 1600}, Case{0, 640}, Case{-1, 640},
                        Case{INT32_MIN, 640}, Case{INT32_MAX, 1600}, Case{2, 1024}}) {
    EXPECT_EQ(list.At(c.index, current).width, c.width) << c.index;
  }
}

}  // namespace
