/*
 * Keeps the console's text, input line and named entries, and leaves drawing to the supplied GUI.
 * Window messages edit the input line; Return hands it to OnStringEntered, which answers the
 * built-in words itself and passes other text to Execute, where the first word selects a
 * registered command or variable. Printed lines go to the output log, and also to the list box
 * once Init has made the controls. No lock is taken, so calls must come from one thread at a time.
 */
#include "core/DebugConsole.h"

#include "core/StringConversions.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>

DebugConsole* g_DebugConsole = nullptr;

void ConsolePrint(const std::string& line) {
  if (g_DebugConsole) g_DebugConsole->Print(line);
}

std::vector<std::string> SplitConsoleWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    if (c == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

namespace {

const char* const kHelpLines[] = {
    "---------------------HELP--------------------", "<function> <arg1> <arg2> ... <argn>",
    "   Calls <function> with the following ",       "   arguments which are stored in a vector.",
    "<var>",                                         "   Displays the value stored in <var>.",
    "<var> <arg>",                                   "   Stores <arg> in <var>.",
    "---------------------HELP--------------------"};
const char* const kVersionLines[] = {"--------------------VERSION--------------------",
                                     "DebugConsole v1.0 - Team Brassmoth",
                                     "--------------------VERSION--------------------"};

// Puts single spaces between the words, so the original spacing is lost: "name a   b" stores "a
// b".
std::string JoinWords(const std::vector<std::string>& words, size_t first) {
  std::string joined;
  for (size_t i = first; i < words.size(); ++i) {
    if (i > first) joined += ' ';
    joined += words[i];
  }
  return joined;
}

// Uses the stream's default precision of six significant digits, so a float may show rounded:
// 1234567 prints as 1.23457e+06.
template <typename T>
std::string FormatValue(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

DebugConsole::DebugConsole(std::unique_ptr<ConsoleGui> gui) : m_gui(std::move(gui)) {}

int DebugConsole::Init() {
  if (!m_gui || !m_gui->SetFont(0, "Courier New", 16, 400)) return 1;
  if (!m_gui->SetFont(1, "Courier New", 12, 400)) return 1;
  // Set before the filler lines are printed, as Print skips the list until then.
  m_controlsMade = true;
  // 60 lines exceed the limit of 50, so the list starts full and anything printed before Init
  // drops out of the output.
  for (int i = 0; i < 60; ++i) Print("\n");
  ScrollToEnd();
  ScrollList(2);
  m_listItems.push_back("Debug Console - Team Brassmoth");
  return m_gui->SetControlTexture("Assets\\dxutcontrols.dds") ? 0 : 1;
}

void DebugConsole::Print(const std::string& line) {
  // The "> " mark is stored in the output log alone; the list and the echo get the bare line.
  m_output.push_back("> " + line);
  if (m_output.size() > kOutputLimit) m_output.pop_front();
  Echo(line);
  if (!m_controlsMade) return;
  m_listItems.push_back(line);
  if (m_listItems.size() > kOutputLimit) m_listItems.pop_front();
}

void DebugConsole::Register(const std::string& name, Command command) {
  m_entries[name] = Entry{CONSOLE_COMMAND, std::move(command), nullptr};
}
// The console keeps just the pointer, so the variable must be non-null and outlive any use of its
// entry. Registering a name again replaces its entry, whatever kind it was.
void DebugConsole::Register(const std::string& name, float* variable) {
  m_entries[name] = Entry{CONSOLE_FLOAT, nullptr, variable};
}
void DebugConsole::Register(const std::string& name, int32_t* variable) {
  m_entries[name] = Entry{CONSOLE_INT, nullptr, variable};
}
void DebugConsole::Register(const std::string& name, std::string* variable) {
  m_entries[name] = Entry{CONSOLE_STRING, nullptr, variable};
}

void DebugConsole::OnChar(unsigned char character) {
  // Tested before visibility, so the key can open a hidden console, and its character never
  // reaches the input text.
  if (character == '`' || character == '~') {
    m_visible = !m_visible;
    if (m_visible) m_editFocus = true;
    return;
  }
  if (!m_visible || !m_editFocus) return;
  if (character == CONSOLE_KEY_BACK) {
    if (!m_editText.empty()) m_editText.pop_back();
  } else if (character >= 0x20 && character != 0x7F) {
    m_editText += static_cast<char>(character);
  }
}

void DebugConsole::OnKeyDown(int virtualKey) {
  if (!m_visible) return;
  switch (virtualKey) {
    case CONSOLE_KEY_TAB: m_editFocus = true; break;
    case CONSOLE_KEY_PRIOR: ScrollList(-2); break;
    case CONSOLE_KEY_NEXT: ScrollList(2); break;
    case CONSOLE_KEY_UP: HistoryUp(); break;
    case CONSOLE_KEY_DOWN: HistoryDown(); break;
    case CONSOLE_KEY_RETURN:
      if (m_editFocus) OnStringEntered(m_editText);
      break;
    default: break;
  }
}

void DebugConsole::OnMouseDown(int x, int y) {
  if (!m_visible) return;
  // The far edges are outside: x 0 to 399 and y 200 to 234 give focus. A click elsewhere takes it
  // away, and typing is ignored until it returns.
  m_editFocus = x >= kEditX && x < kEditX + kEditWidth && y >= kEditY && y < kEditY + kEditHeight;
}

// The cursor names the entry that the next Up shows. After A, B and C it is 2, so Up shows C, B, A
// and then stays on A.
void DebugConsole::HistoryUp() {
  int32_t size = static_cast<int32_t>(m_history.size());
  // Execute can leave the cursor one past the end of a full history. With an empty history this
  // gives -1, and nothing is shown.
  if (m_historyCursor >= size) m_historyCursor = size - 1;
  if (m_historyCursor >= 0) {
    m_editText = m_history[m_historyCursor];
    m_historyCursor = std::max(m_historyCursor - 1, 0);
  }
}

void DebugConsole::HistoryDown() {
  int32_t size = static_cast<int32_t>(m_history.size());
  // At the oldest entry, Down goes straight to the second one instead of showing the first again.
  if (m_historyCursor == 0) m_historyCursor = 1;
  if (m_historyCursor >= 0 && m_historyCursor < size) {
    m_editText = m_history[m_historyCursor];
    m_historyCursor = std::min(m_historyCursor + 1, size - 1);
  }
}

void DebugConsole::OnStringEntered(const std::string& text) {
  // The built-in words must match the whole text and are tested before the entries, so an entry
  // named "help" can't be run by its bare name. They aren't added to the history.
  if (text == "cls") {
    m_output.clear();
    m_listItems.clear();
    m_listScroll = 0;
  } else if (text == "?" || text == "help") {
    for (const char* line : kHelpLines) AddListItem(line);
  } else if (text == "ver") {
    for (const char* line : kVersionLines) AddListItem(line);
  } else {
    m_currentLine = text;
    if (!m_currentLine.empty()) Execute();
    ScrollToEnd();
  }
  m_editText.clear();
}

void DebugConsole::Execute() {
  // Recorded before the lookup, so a mistyped line can be recalled and corrected.
  m_history.push_back(m_currentLine);
  m_historyCursor = static_cast<int32_t>(m_history.size()) - 1;
  if (m_history.size() > kHistoryLimit) m_history.pop_front();

  std::vector<std::string> words = SplitConsoleWords(m_currentLine);
  // A line of spaces has no words, and words[0] below would be out of range.
  if (words.empty()) return;
  auto found = m_entries.find(words[0]);
  if (found == m_entries.end()) {
    std::string line = words[0] + " - Bad command or file name!";
    Print(line);
    // With the echo on, Print has already written this line to standard output.
    if (!m_echoToStdout) std::cout << line << std::endl;
    return;
  }
  // The entry is copied: a command may register or replace entries.
  Entry entry = found->second;
  RunEntry(entry, words);
}

// For a variable, the name alone shows the value and a second word sets it. Numbers ignore a line
// with more words, while a string takes them all. A command gets the whole list, its own name
// first. The casts rely on the Register overloads pairing each kind with its pointer type.
void DebugConsole::RunEntry(const Entry& entry, const std::vector<std::string>& words) {
  const std::string& name = words[0];
  switch (entry.kind) {
    case CONSOLE_COMMAND:
      if (entry.command) entry.command(words);
      break;
    case CONSOLE_FLOAT: {
      auto* value = static_cast<float*>(entry.variable);
      if (words.size() == 1) Print(name + " = " + FormatValue(*value));
      if (words.size() == 2) *value = StringToFloat(words[1]);
      break;
    }
    case CONSOLE_INT: {
      auto* value = static_cast<int32_t*>(entry.variable);
      if (words.size() == 1) Print(name + " = " + FormatValue(*value));
      if (words.size() == 2) *value = StringToInt(words[1]);
      break;
    }
    case CONSOLE_STRING: {
      auto* value = static_cast<std::string*>(entry.variable);
      if (words.size() == 1) Print(name + " = " + *value);
      else *value = JoinWords(words, 1);
      break;
    }
  }
}

// The built-in lines ("help", "ver") go to the list only, but the
// automation transcript shows them too.
void DebugConsole::AddListItem(const std::string& item) {
  Echo(item);
  if (m_controlsMade) m_listItems.push_back(item);
}

// The list's blank filler lines are not echoed.
void DebugConsole::Echo(const std::string& line) const {
  if (!m_echoToStdout || line.find_first_not_of(" \n\r\t") == std::string::npos) return;
  // Written as raw bytes, so a percent sign in the line isn't taken as a format.
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void DebugConsole::ScrollList(int delta) {
  // With 50 items and 14 rows the last scroll position is 36. The floor of 0 keeps the clamp's
  // bounds in order when the list is shorter than the box.
  int last = std::max(0, static_cast<int>(m_listItems.size()) - kListRows);
  m_listScroll = std::clamp(m_listScroll + delta, 0, last);
}

// A step as long as the list always overshoots, and the clamp brings it back to the last page.
void DebugConsole::ScrollToEnd() { ScrollList(static_cast<int>(m_listItems.size())); }

int DebugConsole::OnCreateDevice() { return m_gui ? m_gui->OnCreateDevice() : 0; }
int DebugConsole::OnResetDevice() { return m_gui ? m_gui->OnResetDevice() : 0; }
void DebugConsole::OnLostDevice() {
  if (m_gui) m_gui->OnLostDevice();
}
void DebugConsole::OnDestroyDevice() {
  if (m_gui) m_gui->OnDestroyDevice();
}
void DebugConsole::Render(float elapsed) {
  // Nothing is drawn until Init has loaded both fonts, even if the console is open.
  if (m_visible && m_gui && m_controlsMade) m_gui->Render(*this, elapsed);
}
