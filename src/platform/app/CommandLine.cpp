/*
 * Reads command-line flags into CommandLineOptions and puts them into effect. ParseCommandLine
 * feeds each argument to a Parser, whose Finish then drops the options that need -automation.
 * ApplyProcessOptions acts on the whole process and prints the collected warnings, while
 * ApplyCommandLine copies values into AppSettings. A value that can't be used leads to a warning,
 * not to an end of the program.
 */
#include "platform/app/CommandLine.h"

#include "platform/sys/AtomicWriter.h"
#include "platform/sys/MessageBox.h"
#include "platform/sys/TextUtil.h"

#include <atomic>
#include <cstdio>
#include <string_view>

namespace platform::app {
namespace {

// Atomic, so threads can read the flag while another one sets it.
std::atomic<bool> g_automation{false};

struct Flag {
  std::string name;  // lower case
  // A view into the argument, which must outlive the Flag. It is unset without a colon and set but
  // empty for "-name:".
  std::optional<std::string_view> value;
};

// Only the first colon splits: "-CaptureFrame:60:a.png" gives the name "captureframe" and the
// value "60:a.png". A lone "-" is not a flag.
std::optional<Flag> SplitFlag(std::string_view arg) {
  if (arg.size() < 2 || arg.front() != '-') return std::nullopt;
  arg.remove_prefix(1);
  size_t colon = arg.find(':');
  Flag flag{sys::ToLower(arg.substr(0, colon)), std::nullopt};
  if (colon != std::string_view::npos) flag.value = arg.substr(colon + 1);
  return flag;
}

// Writes straight into the options it was given, which must outlive it. Finish belongs after the
// last Parse, since a flag may depend on one that comes later.
class Parser {
 public:
  explicit Parser(CommandLineOptions& out) : m_out(out) {}

  void Parse(std::string_view arg) {
    std::optional<Flag> flag = SplitFlag(arg);
    if (!flag) return;
    const std::string& name = flag->name;
    if (name == "width") {
      m_out.width = PositiveInt(*flag, arg);
    } else if (name == "height") {
      m_out.height = PositiveInt(*flag, arg);
    } else if (name == "startx") {
      m_out.startX = AnyInt(*flag, arg);
    } else if (name == "starty") {
      m_out.startY = AnyInt(*flag, arg);
    } else if (name == "windowed") {
      m_out.windowed = true;
    } else if (name == "fullscreen") {
      m_out.windowed = false;
    } else if (name == "forcevsync") {
      // The bare flag means on. An unusable value leaves an earlier setting in place.
      std::optional<int> on = flag->value ? AnyInt(*flag, arg) : std::optional<int>(1);
      if (on) m_out.forceVsync = *on != 0;
    } else if (name == "constantframetime") {
      ParseFrameTime(*flag, arg);
    } else if (name == "quitafterframe") {
      m_out.quitAfterFrame = PositiveInt(*flag, arg);
    } else if (name == "noerrormsgboxes") {
      m_out.noErrorMessageBoxes = true;
    } else if (name == "automation") {
      m_out.automation = true;
    } else if (name == "forceref") {
      m_out.forceReference = true;
    } else if (name == "inputscript") {
      if (flag->value && !flag->value->empty()) {
        m_out.inputScript = std::string(*flag->value);
        // Kept so that Finish can quote the argument in its warning.
        m_inputScriptArg = std::string(arg);
      } else {
        Warn(arg, "a file name is expected after ':'");
      }
    } else if (name == "captureframe") {
      ParseCapture(*flag, arg);
    }
    // "adapter", "forcehal", "forcepurehwvp", "forcehwvp", "forceswvp",
    // "nostats", "relaunchmce" and unknown flags: nothing to do here.
  }

  // Called once every flag is read: scripted input and the frame capture are
  // for automation runs only.
  void Finish() {
    // Checked here and not in Parse because -automation may follow the flag that needs it.
    if (m_out.inputScript && !m_out.automation) {
      Warn(m_inputScriptArg, "it needs -automation");
      m_out.inputScript.reset();
    }
    if (!m_out.captureFrames.empty() && !m_out.automation) {
      // One warning covers all captures and quotes the last accepted one.
      Warn(m_captureArg, "it is a test tool and needs -automation");
      m_out.captureFrames.clear();
    }
  }

 private:
  void Warn(std::string_view arg, const char* expected) {
    m_out.warnings.push_back("command line: \"" + std::string(arg) + "\" ignored: " + expected);
  }

  std::optional<int> AnyInt(const Flag& flag, std::string_view arg) { return IntValue(flag, arg, false); }
  std::optional<int> PositiveInt(const Flag& flag, std::string_view arg) { return IntValue(flag, arg, true); }

  // A missing value is handled like an unreadable one, with a warning and no result. The lower
  // bound passed to the parser, 1 or INT32_MIN, is the only difference between the two kinds of
  // number.
  std::optional<int> IntValue(const Flag& flag, std::string_view arg, bool positive) {
    int32_t value = 0;
    if (!flag.value || !sys::ParseWholeInt(*flag.value, value, nullptr, positive ? 1 : INT32_MIN)) {
      Warn(arg, positive ? "a positive whole number is expected after ':'" : "a whole number is expected after ':'");
      return std::nullopt;
    }
    return value;
  }

  void ParseFrameTime(const Flag& flag, std::string_view arg) {
    // Both "-constantframetime" and "-constantframetime:" take the default.
    if (!flag.value || flag.value->empty()) {
      m_out.constantFrameTime = kDefaultConstantFrameTime;
      return;
    }
    float seconds = 0.0f;
    // The accepted range includes its lower end of 0, so zero is turned away separately; in
    // AppSettings it means no constant frame time.
    if (!sys::ParseWholeFloat(*flag.value, seconds, nullptr, 0.0f, 10.0f) || seconds == 0.0f) {
      Warn(arg, "seconds above 0 (at most 10) are expected after ':'");
      return;
    }
    m_out.constantFrameTime = seconds;
  }

  void ParseCapture(const Flag& flag, std::string_view arg) {
    // "60:frame.png" splits into frame 60 and "frame.png". Without a second colon the file name is
    // empty, and a missing value is treated as empty text.
    std::string_view value = flag.value.value_or(std::string_view());
    size_t colon = value.find(':');
    FrameCapture capture;
    std::string_view file = colon == std::string_view::npos ? std::string_view() : value.substr(colon + 1);
    // IsConfinedName holds the name to the working directory, as FrameCapture requires.
    if (!sys::ParseWholeInt(value.substr(0, colon), capture.frame, nullptr, 1) || !sys::IsConfinedName(file)) {
      Warn(arg, "a frame number and a file name in the working directory are expected: -captureframe:60:frame.png");
      return;
    }
    capture.file = std::string(file);
    m_out.captureFrames.push_back(capture);
    m_captureArg = std::string(arg);
  }

  CommandLineOptions& m_out;
  std::string m_inputScriptArg;
  std::string m_captureArg;
};

}  // namespace

CommandLineOptions ParseCommandLine(const std::vector<std::string>& args) {
  CommandLineOptions options;
  Parser parser(options);
  for (const std::string& arg : args) parser.Parse(arg);
  parser.Finish();
  return options;
}

CommandLineOptions ParseCommandLine(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    // Null entries are skipped, because a std::string can't be built from a null pointer.
    if (argv[i]) args.emplace_back(argv[i]);
  }
  return ParseCommandLine(args);
}

void ApplyProcessOptions(const CommandLineOptions& options) {
  // Suppression is only ever switched on here, while the automation flag is set to the option's
  // value even when that is false.
  if (options.noErrorMessageBoxes || options.automation) sys::SetMessageBoxesSuppressed(true);
  SetAutomationMode(options.automation);
  // The last argument makes setenv replace a value that is already in the environment.
  if (options.forceReference) ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  for (const std::string& warning : options.warnings) std::fprintf(stderr, "%s\n", warning.c_str());
}

bool AutomationMode() { return g_automation.load(); }
void SetAutomationMode(bool enabled) { g_automation.store(enabled); }

// Only flags that were given replace a setting, so the caller's defaults survive. The captures are
// the exception: the list is replaced even by an empty one.
void ApplyCommandLine(const CommandLineOptions& options, AppSettings& settings) {
  if (options.width) settings.width = *options.width;
  if (options.height) settings.height = *options.height;
  if (options.startX) settings.x = *options.startX;
  if (options.startY) settings.y = *options.startY;
  if (options.windowed) settings.windowed = *options.windowed;
  if (options.forceVsync) settings.vsync = *options.forceVsync;
  if (options.constantFrameTime) settings.constantFrameTime = *options.constantFrameTime;
  if (options.quitAfterFrame) settings.quitAfterFrame = *options.quitAfterFrame;
  settings.captures = options.captureFrames;
}

bool CapWindowSize(int& width, int& height, int maxSide, std::string& warning) {
  if (width <= maxSide && height <= maxSide) return false;
  // The text is made before the sides change, so the warning can name both sizes. Each side is
  // capped alone, so the proportions can change: with a maximum of 4096, 5000x1000 becomes
  // 4096x1000.
  const std::string asked = std::to_string(width) + "x" + std::to_string(height);
  width = std::min(width, maxSide);
  height = std::min(height, maxSide);
  warning = "a window of " + asked + " is larger than the graphics device can draw (at most " +
            std::to_string(maxSide) + " on a side); using " + std::to_string(width) + "x" + std::to_string(height);
  return true;
}

}  // namespace platform::app
