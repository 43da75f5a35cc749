#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <vector>

class DebugConsole;

// The drawing side of the console (fonts, control texture, rendering),
// supplied by the graphics code. Without one the console keeps its model
// but Init fails, as it does when a font or the texture can't be made.
class ConsoleGui {
 public:
  virtual ~ConsoleGui() = default;
  virtual bool SetFont(int index, const std::string& face, int height, int weight) = 0;
  virtual bool SetControlTexture(const std::string& name) = 0;
  virtual int OnCreateDevice() { return 0; }
  virtual int OnResetDevice() { return 0; }
  virtual void OnLostDevice() {}
  virtual void OnDestroyDevice() {}
  virtual void Render(const DebugConsole& console, float elapsed) = 0;
};

// Virtual-key codes the console reacts to (the Windows values).
enum ConsoleKey : int {
  CONSOLE_KEY_BACK = 0x08,
  CONSOLE_KEY_TAB = 0x09,
  CONSOLE_KEY_RETURN = 0x0D,
  CONSOLE_KEY_PRIOR = 0x21,
  CONSOLE_KEY_NEXT = 0x22,
  CONSOLE_KEY_UP = 0x26,
  CONSOLE_KEY_DOWN = 0x28,
};

// The in-game developer console: output lines, a one-line input field,
// commands and variables by name.
class DebugConsole {
 public:
  enum EntryKind : int32_t { CONSOLE_COMMAND = 0, CONSOLE_FLOAT = 1, CONSOLE_INT = 2, CONSOLE_STRING = 3 };
  using Command = std::function<void(const std::vector<std::string>& words)>;

  static constexpr size_t kOutputLimit = 50;
  static constexpr size_t kHistoryLimit = 20;
  static constexpr int kListRows = 14;  // rows the list box shows at once

  // Layout of the two controls, in pixels.
  static constexpr int kEditX = 0, kEditY = 200, kEditWidth = 400, kEditHeight = 35;
  static constexpr int kListX = 0, kListY = 0, kListWidth = 400, kListHeight = 200;

  explicit DebugConsole(std::unique_ptr<ConsoleGui> gui = nullptr);
  void SetGui(std::unique_ptr<ConsoleGui> gui) { m_gui = std::move(gui); }
  ConsoleGui* GetGui() const { return m_gui.get(); }

  int Init();  // 0 on success, 1 when a font, a control or the texture can't be made
  void Print(const std::string& line);
  void Register(const std::string& name, Command command);
  void Register(const std::string& name, float* variable);
  void Register(const std::string& name, int32_t* variable);
  void Register(const std::string& name, std::string* variable);
  bool HasEntry(const std::string& name) const { return m_entries.count(name) > 0; }

  // Window messages.
  void OnChar(unsigned char character);
  void OnKeyDown(int virtualKey);
  void OnMouseDown(int x, int y);

  // Device hooks.
  int OnCreateDevice();
  int OnResetDevice();
  void OnLostDevice();
  void OnDestroyDevice();
  void Render(float elapsed);

  // Every printed line also goes to standard output (automation runs).
  void SetEchoToStdout(bool echo) { m_echoToStdout = echo; }

  bool IsVisible() const { return m_visible; }
  const std::deque<std::string>& GetOutput() const { return m_output; }
  const std::deque<std::string>& GetHistory() const { return m_history; }
  const std::deque<std::string>& GetListItems() const { return m_listItems; }
  int GetListScroll() const { return m_listScroll; }
  const std::string& GetEditText() const { return m_editText; }
  bool EditHasFocus() const { return m_editFocus; }
  bool HasControls() const { return m_controlsMade; }

 private:
  struct Entry {
    EntryKind kind;
    Command command;
    void* variable;
  };

  void OnStringEntered(const std::string& text);
  void Execute();
  void RunEntry(const Entry& entry, const std::vector<std::string>& words);
  void AddListItem(const std::string& item);
  void Echo(const std::string& line) const;
  void ScrollList(int delta);
  void ScrollToEnd();
  void HistoryUp();
  void HistoryDown();

  std::unique_ptr<ConsoleGui> m_gui;
  bool m_visible = false;
  std::deque<std::string> m_output;
  std::deque<std::string> m_history;
  std::string m_currentLine;
  std::map<std::string, Entry> m_entries;
  int32_t m_historyCursor = 0;
  bool m_controlsMade = false;
  std::deque<std::string> m_listItems;
  int m_listScroll = 0;
  std::string m_editText;
  bool m_editFocus = false;
  bool m_echoToStdout = false;
};

// The program's one console (made by the game loop); null when there is none.
extern DebugConsole* g_DebugConsole;

// Prints through the program's console when there is one.
void ConsolePrint(const std::string& line);

// Splits a line into words at spaces; runs of spaces separate like one.
std::vector<std::string> SplitConsoleWords(const std::string& line);
