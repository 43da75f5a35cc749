/*
 * Turns the text of an input script into a frame-ordered list of events, plus one message for each
 * rejected line. A line loses its comment, is split into words and goes to a line parser, where
 * the device word picks the set of codes and the code found there brings the range its value must
 * fit. A bad line is reported and passed over, so only an unreadable file makes loading fail.
 * Device numbers, codes and values are range-checked here, and playback relies on that when it
 * uses them as array indices.
 */
#include "platform/input/InputScript.h"

#include "platform/input/InputStates.h"
#include "platform/sys/AssetPath.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <cctype>

namespace platform::input {
namespace {

// Lies well inside uint32_t, so the cast of a checked frame number in Parse loses nothing.
constexpr uint32_t kLastFrame = 1000000000;
constexpr int32_t kMouseLimit = 1000000;

struct Range {
  int32_t low;
  int32_t high;
};

// What a code names on its device, and the values it takes.
struct CodeSpec {
  InputTarget target;
  uint32_t code;
  Range values;
};

// The whole text must be the number: "12" gives 12, while "12x", "+12", " 12" and empty text give
// nullopt. A number too large for int64_t makes from_chars report an error and gives nullopt too.
std::optional<int64_t> WholeNumber(std::string_view text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// "button12" with prefix "button" and count 14 gives 12.
std::optional<uint32_t> Numbered(std::string_view token, std::string_view prefix, uint32_t count) {
  if (token.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::optional<int64_t> n = WholeNumber(token.substr(prefix.size()));
  // The count is exclusive: with count 14, "button13" passes and "button14" does not. A bare
  // "button" leaves empty text, which WholeNumber refuses.
  if (!n || *n < 0 || *n >= count) return std::nullopt;
  return static_cast<uint32_t>(*n);
}

constexpr Range kUpDown{0, 1};

std::optional<CodeSpec> KeyCode(std::string_view token) {
  std::optional<int64_t> n = WholeNumber(token);
  if (!n || *n < 0 || *n > 255) return std::nullopt;
  return CodeSpec{InputTarget::Key, static_cast<uint32_t>(*n), kUpDown};
}

std::optional<CodeSpec> MouseCode(std::string_view token) {
  constexpr Range motion{-kMouseLimit, kMouseLimit};
  if (token == "x") return CodeSpec{InputTarget::MouseX, 0, motion};
  if (token == "y") return CodeSpec{InputTarget::MouseY, 0, motion};
  if (token == "wheel") return CodeSpec{InputTarget::MouseWheel, 0, motion};
  if (auto b = Numbered(token, "button", 4)) return CodeSpec{InputTarget::MouseButton, *b, kUpDown};
  return std::nullopt;
}

std::optional<CodeSpec> PadCode(std::string_view token) {
  constexpr Range trigger{0, 255};
  constexpr Range stick{-32768, 32767};
  // The number later indexes kPadButtonMasks, so this count has to match that table's 14 entries.
  if (auto b = Numbered(token, "button", 14)) return CodeSpec{InputTarget::PadButton, *b, kUpDown};
  const std::pair<std::string_view, CodeSpec> named[] = {
      {"lt", {InputTarget::PadTrigger, 0, trigger}}, {"rt", {InputTarget::PadTrigger, 1, trigger}},
      {"lx", {InputTarget::PadStick, 0, stick}},     {"ly", {InputTarget::PadStick, 1, stick}},
      {"rx", {InputTarget::PadStick, 2, stick}},     {"ry", {InputTarget::PadStick, 3, stick}},
  };
  for (const auto& [name, spec] : named) {
    if (token == name) return spec;
  }
  return std::nullopt;
}

std::optional<CodeSpec> JoyCode(std::string_view token) {
  if (auto b = Numbered(token, "button", 32)) return CodeSpec{InputTarget::JoyButton, *b, kUpDown};
  if (auto a = Numbered(token, "axis", 8)) {
    return CodeSpec{InputTarget::JoyAxis, *a, {-kJoystickAxisRange, kJoystickAxisRange}};
  }
  if (auto h = Numbered(token, "hat", 4)) return CodeSpec{InputTarget::JoyHat, *h, {-1, 35999}};
  return std::nullopt;
}

// One parser serves all lines of a text. A success doesn't clear m_error, so Error() is meaningful
// only right after Parse returned nullopt.
class LineParser {
 public:
  // The event, or nullopt with the reason in error.
  std::optional<InputEvent> Parse(const std::vector<std::string_view>& words) {
    if (words.size() != 4) return Fail("expected FRAME DEVICE CODE VALUE");
    std::optional<int64_t> frame = WholeNumber(words[0]);
    if (!frame || *frame < 1 || *frame > kLastFrame) return Fail("frame must be a whole number from 1");
    InputEvent event;
    event.frame = static_cast<uint32_t>(*frame);
    // Code writes a pad or joystick number straight into event.device; for key and mouse it stays
    // 0. On failure Code has already set the reason.
    std::optional<CodeSpec> spec = Code(words[1], words[2], event.device);
    if (!spec) return std::nullopt;
    std::optional<int64_t> value = WholeNumber(words[3]);
    // Compared in 64 bits before the cast below; otherwise 4294967297 would wrap to 1 and pass as
    // a button press.
    if (!value || *value < spec->values.low || *value > spec->values.high) {
      return Fail("value must be a whole number from " + std::to_string(spec->values.low) + " to " +
                  std::to_string(spec->values.high));
    }
    event.target = spec->target;
    event.code = spec->code;
    event.value = static_cast<int32_t>(*value);
    return event;
  }

  const std::string& Error() const { return m_error; }

 private:
  std::optional<InputEvent> Fail(std::string reason) {
    m_error = std::move(reason);
    return std::nullopt;
  }

  std::optional<CodeSpec> Code(std::string_view device, std::string_view code, uint32_t& index) {
    std::optional<CodeSpec> spec;
    if (device == "key") {
      spec = KeyCode(code);
    } else if (device == "mouse") {
      spec = MouseCode(code);
    } else if (auto pad = Numbered(device, "pad", kMaxPads)) {
      index = *pad;
      spec = PadCode(code);
    } else if (auto joy = Numbered(device, "joy", kMaxJoysticks)) {
      index = *joy;
      spec = JoyCode(code);
    } else {
      // Fail returns an empty event, which is the wrong type here, so it is called just to store
      // the reason.
      Fail("unknown device \"" + std::string(device) + "\"");
      return std::nullopt;
    }
    if (!spec) Fail("unknown code \"" + std::string(code) + "\" for " + std::string(device));
    return spec;
  }

  std::string m_error;
};

// The words are views into the caller's text and are valid only as long as it is. Since '\r'
// counts as white space, Windows line endings leave no trace in the last word.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && std::isspace(static_cast<unsigned char>(line[pos]))) ++pos;
    size_t start = pos;
    while (pos < line.size() && !std::isspace(static_cast<unsigned char>(line[pos]))) ++pos;
    // White space at the end of the line leaves pos equal to start, which would otherwise add an
    // empty word.
    if (pos > start) words.push_back(line.substr(start, pos - start));
  }
  return words;
}

}  // namespace

InputScript ParseInputScript(std::string_view text) {
  InputScript script;
  LineParser parser;
  size_t lineNumber = 0;
  size_t pos = 0;
  // A text that ends in '\n' yields one more empty line here, which is skipped like other blank
  // lines.
  while (pos <= text.size()) {
    // Without a further '\n' find gives npos, which min turns into the end of the text.
    size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // Blank and comment lines count too, so the numbers in messages match the file.
    ++lineNumber;
    line = line.substr(0, line.find('#'));
    std::vector<std::string_view> words = Words(line);
    if (words.empty()) continue;
    if (std::optional<InputEvent> event = parser.Parse(words)) {
      script.events.push_back(*event);
    } else {
      script.errors.push_back("input script line " + std::to_string(lineNumber) + ": " + parser.Error() +
                              "; skipped");
    }
  }
  // Playback stops at the first event that isn't due yet, so the frames must ascend. Being stable,
  // the sort keeps file order within a frame: of two lines that set one key in frame 5, the later
  // one wins.
  std::stable_sort(script.events.begin(), script.events.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
  return script;
}

bool LoadInputScript(const std::string& path, InputScript& out, std::string& error) {
  std::string text;
  if (!sys::ReadAssetFile(path, text)) {
    error = "input script \"" + path + "\" cannot be read";
    return false;
  }
  // Bad lines still give true; they are found in out.errors. When the file can't be read, out is
  // left as it was.
  out = ParseInputScript(text);
  return true;
}

}  // namespace platform::input
