#pragma once

#include "platform/sys/AtomicWriter.h"
#include "script/Bindings.h"

#include <string>
#include <string_view>

// The enemy colour table that the in-game colour editor saves: a Lua source
// file that fills EnemyColorTable with one red, green, blue triple per
// entry under three keys. The script writes it step by step; the text is
// kept here and written as a whole when it is finished, so a failed or
// interrupted save leaves the previous file.
//
// Keys become raw Lua text in a file that is later run, so only keys that
// stay one key are taken: a number, a Lua name (such as COLOR_FIELD), or one
// complete quoted string literal on one line. Lines end in CR LF, as the
// files the editor has always written.
class EnemyColorTable : public script::ScriptObject {
 public:
  static constexpr const char* kFolder = "Assets\\Scripts\\spawnPoints";
  static constexpr const char* kFileName = "Assets\\Scripts\\spawnPoints\\Enemy_Colors.lua";

  // A table with its ten header lines.
  EnemyColorTable();

  // Why a line was not written.
  enum class Refusal { None, Key, Colour };

  // The three sub-table lines of the first key, unless the key is refused.
  Refusal AddVisionEntry(std::string_view key);
  // One entry line, unless a key is refused or a colour value is not a
  // finite number.
  Refusal AddEntry(std::string_view k1, std::string_view k2, std::string_view k3, float r, float g, float b);

  // Makes the folder when it is missing and replaces the file with the text.
  platform::sys::WriteResult Save() const;

  const std::string& Text() const { return m_text; }

 private:
  void AddLine(std::string_view line);

  std::string m_text;
};

// A key the table takes: a decimal number, a Lua name that is not a
// reserved word, or one quoted string literal without line breaks or control
// characters whose inner quotes and backslashes are escaped.
bool IsColorTableKey(std::string_view key);

// The colour value as the table writes it: six significant digits, the
// shorter of fixed and exponent notation, no trailing zeros.
std::string ColorTableNumber(float value);
