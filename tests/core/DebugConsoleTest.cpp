/*
 * Drives a debug console through characters and key codes, as a user would, and checks its output,
 * list, edit line, history and scrolling. The fixture gives it a fake drawing side, initialises it
 * and then toggles it visible, because a hidden console ignores typed characters. Return submits
 * the edit line, which may name a built-in, a registered command or a variable. Output and list
 * are separate: a printed line enters the output with a "> " prefix and the list without it, while
 * the text of "ver" enters the list alone.
 */
#include "core/DebugConsole.h"

#include <gtest/gtest.h>

namespace {

// A drawing side that makes every font and texture.
class FakeGui : public ConsoleGui {
 public:
  explicit FakeGui(bool textureLoads = true) : m_textureLoads(textureLoads) {}
  bool SetFont(int, const std::string&, int, int) override { return true; }
  bool SetControlTexture(const std::string& name) override {
    texture = name;
    return m_textureLoads;
  }
  void Render(const DebugConsole&, float) override { ++renders; }
  std::string texture;
  int renders = 0;

 private:
  bool m_textureLoads;
};

class DebugConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto gui = std::make_unique<FakeGui>();
    // The pointer is taken before the move, since the console owns the drawing side afterwards; it
    // is valid only as long as the console keeps that object.
    fake = gui.get();
    console.SetGui(std::move(gui));
    ASSERT_EQ(console.Init(), 0);
    Toggle();
  }
  void Toggle() { console.OnChar('~'); }
  void Type(const std::string& line) {
    // Where char is signed, the cast keeps codes above 127 from reaching OnChar as negative
    // numbers.
    for (char c : line) console.OnChar(static_cast<unsigned char>(c));
    console.OnKeyDown(CONSOLE_KEY_RETURN);
  }
  DebugConsole console;
  FakeGui* fake = nullptr;
};

}  // namespace

TEST(DebugConsoleInit, FailsWithoutItsResources) {
  DebugConsole noGui;
  // Init returns 1 when the drawing side is absent or the texture fails to load, and 0 on success.
  // Print still fills the output after a failed Init, but the list stays empty.
  EXPECT_EQ(noGui.Init(), 1);
  noGui.Print("kept");
  EXPECT_EQ(noGui.GetOutput().back(), "> kept");
  EXPECT_TRUE(noGui.GetListItems().empty());

  DebugConsole noTexture(std::make_unique<FakeGui>(false));
  EXPECT_EQ(noTexture.Init(), 1);
}

TEST_F(DebugConsoleTest, InitFillsTheListAndLoadsTheControlTexture) {
  EXPECT_EQ(fake->texture, "Assets\\dxutcontrols.dds");
  EXPECT_EQ(console.GetListItems().size(), 51u);  // 50 blank lines and the banner
  EXPECT_EQ(console.GetListItems().back(), "Debug Console - Team Brassmoth");
}

TEST_F(DebugConsoleTest, ToggleKeysNeverReachTheEditLine) {
  EXPECT_TRUE(console.IsVisible());
  console.OnChar('a');
  Toggle();
  EXPECT_FALSE(console.IsVisible());
  console.OnChar('b');  // hidden: ignored
  console.OnChar('`');
  EXPECT_TRUE(console.IsVisible());
  EXPECT_EQ(console.GetEditText(), "a");
  // Character 8 is backspace and removes the "a" typed before the console was hidden, which the
  // toggling had kept.
  console.OnChar(8);
  EXPECT_EQ(console.GetEditText(), "");
  console.Render(0.f);
  EXPECT_EQ(fake->renders, 1);
}

TEST_F(DebugConsoleTest, OutputKeepsTheNewestFifty) {
  for (int i = 0; i < 60; ++i) console.Print("line " + std::to_string(i));
  ASSERT_EQ(console.GetOutput().size(), 50u);
  // Of 60 printed lines the first ten, 0 to 9, have been dropped.
  EXPECT_EQ(console.GetOutput().front(), "> line 10");
  EXPECT_EQ(console.GetOutput().back(), "> line 59");
  // The banner went straight into the list; each print removes one line.
  EXPECT_EQ(console.GetListItems().size(), 51u);
  EXPECT_EQ(console.GetListItems().back(), "line 59");
}

TEST_F(DebugConsoleTest, ClsThenVerLeavesTheVersionLines) {
  Type("cls");
  Type("ver");
  EXPECT_EQ(console.GetListItems(),
            (std::deque<std::string>{"--------------------VERSION--------------------",
                                     "DebugConsole v1.0 - Team Brassmoth",
                                     "--------------------VERSION--------------------"}));
  EXPECT_TRUE(console.GetOutput().empty());
  EXPECT_TRUE(console.GetHistory().empty());  // built-ins are not history
  Type("help");
  // "cls" emptied the list, so it now holds the 3 lines of "ver" and the 9 of "help".
  EXPECT_EQ(console.GetListItems().size(), 12u);
}

TEST_F(DebugConsoleTest, CommandsGetTheirWords) {
  std::vector<std::string> received;
  console.Register("dump", [&](const std::vector<std::string>& words) { received = words; });
  // Runs of spaces count as one separator, and the command's own name is the first word it
  // receives.
  Type("   dump   a  b ");
  EXPECT_EQ(received, (std::vector<std::string>{"dump", "a", "b"}));
  // Names are case-sensitive, so "Dump" does not find "dump". The edit line is emptied even when
  // the command is unknown.
  Type("Dump");
  EXPECT_EQ(console.GetOutput().back(), "> Dump - Bad command or file name!");
  EXPECT_EQ(console.GetEditText(), "");
}

TEST_F(DebugConsoleTest, VariableParsing) {
  float speed = 1.5f;
  int32_t lives = 3;
  std::string title = "x";
  console.Register("speed", &speed);
  console.Register("lives", &lives);
  console.Register("title", &title);
  struct Case {
    const char* line;
    float speed;
    int32_t lives;
    const char* title;
  } cases[] = {
      {"speed 2.25", 2.25f, 3, "x"}, {"speed abc", 0.0f, 3, "x"},     {"speed 7 8", 0.0f, 3, "x"},
      {"lives 12xyz", 0.0f, 12, "x"}, {"lives 99999999999", 0.0f, INT32_MAX, "x"},
      {"title a  b", 0.0f, INT32_MAX, "a b"},
  };
  // The rows run in order on the same variables, so each also expects what earlier rows left
  // behind. Text that is not a number, or two numbers, sets the float to 0; the integer takes
  // leading digits (12xyz gives 12) and stops at INT32_MAX; a string gets its words joined by
  // single spaces.
  for (const Case& c : cases) {
    Type(c.line);
    EXPECT_EQ(speed, c.speed) << c.line;
    EXPECT_EQ(lives, c.lives) << c.line;
    EXPECT_EQ(title, c.title) << c.line;
  }
  speed = 0.1f;
  // A variable's name without an argument prints its value and leaves it unchanged.
  Type("speed");
  EXPECT_EQ(console.GetOutput().back(), "> speed = 0.1");
}

TEST_F(DebugConsoleTest, HistoryKeepsTwentyAndUpShowsTheNewest) {
  // Unknown commands enter the history too. The 21st line pushes out the oldest, cmd0.
  for (int i = 0; i < 21; ++i) Type("cmd" + std::to_string(i));
  ASSERT_EQ(console.GetHistory().size(), 20u);
  EXPECT_EQ(console.GetHistory().front(), "cmd1");
  console.OnKeyDown(CONSOLE_KEY_UP);
  EXPECT_EQ(console.GetEditText(), "cmd20");
  console.OnKeyDown(CONSOLE_KEY_UP);
  EXPECT_EQ(console.GetEditText(), "cmd19");
  // The cursor has already moved past the line shown, so Down shows the one below it.
  console.OnKeyDown(CONSOLE_KEY_DOWN);
  EXPECT_EQ(console.GetEditText(), "cmd18");
  // The previous Down showed cmd18 and moved the cursor back up to cmd19, which is shown now.
  console.OnKeyDown(CONSOLE_KEY_DOWN);
  EXPECT_EQ(console.GetEditText(), "cmd19");
  // Further presses stop at the newest line instead of wrapping round.
  for (int i = 0; i < 30; ++i) console.OnKeyDown(CONSOLE_KEY_DOWN);
  EXPECT_EQ(console.GetEditText(), "cmd20");
}

TEST_F(DebugConsoleTest, HistoryKeysOnAnEmptyHistoryDoNothing) {
  console.OnKeyDown(CONSOLE_KEY_UP);
  console.OnKeyDown(CONSOLE_KEY_DOWN);
  console.OnKeyDown(CONSOLE_KEY_UP);
  EXPECT_EQ(console.GetEditText(), "");
}

TEST_F(DebugConsoleTest, PagingScrollsByTwoWithinTheList) {
  // Thirty steps of two exceed the 51 lines, so the scroll stops where the last kListRows lines
  // fill the view.
  for (int i = 0; i < 30; ++i) console.OnKeyDown(CONSOLE_KEY_NEXT);
  int end = console.GetListScroll();
  EXPECT_EQ(end, 51 - DebugConsole::kListRows);
  console.OnKeyDown(CONSOLE_KEY_PRIOR);
  EXPECT_EQ(console.GetListScroll(), end - 2);
  for (int i = 0; i < 100; ++i) console.OnKeyDown(CONSOLE_KEY_PRIOR);
  EXPECT_EQ(console.GetListScroll(), 0);
}

// Under automation the transcript holds every line the console shows: the
// printed ones and the built-in "help" and "ver" lines, but not the blank
// filler of the list.
TEST_F(DebugConsoleTest, AutomationEchoesPrintedAndBuiltInLines) {
  console.SetEchoToStdout(true);
  ::testing::internal::CaptureStdout();
  // A lone newline leaves no trace in the transcript, which therefore begins with "printed".
  console.Print("\n");
  console.Print("printed");
  Type("ver");
  Type("help");
  const std::string echoed = ::testing::internal::GetCapturedStdout();
  const auto& items = console.GetListItems();
  std::string expected = "printed\n";
  for (auto item = items.end() - 12; item != items.end(); ++item) expected += *item + "\n";  // 3 + 9 lines
  EXPECT_EQ(echoed, expected);
  // The expected text was built from the list itself, so these fixed strings catch a line that is
  // wrong in both places.
  EXPECT_NE(echoed.find("DebugConsole v1.0 - Team Brassmoth\n"), std::string::npos);
  EXPECT_NE(echoed.find("   Stores <arg> in <var>.\n"), std::string::npos);
}
