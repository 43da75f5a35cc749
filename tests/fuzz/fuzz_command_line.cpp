// Command-line flags and typed text: arbitrary bytes must never crash the
// flag parser or the UTF-8 to Windows-1252 conversion.
#include "platform/app/CommandLine.h"
#include "platform/app/SdlEvents.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  std::string current;
  for (char c : text) {
    if (c == '\n' || c == '\0') {
      args.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  args.push_back(current);
  platform::app::CommandLineOptions options = platform::app::ParseCommandLine(args);
  platform::app::AppSettings settings;
  platform::app::ApplyCommandLine(options, settings);
  std::vector<uint8_t> bytes = platform::app::Windows1252FromUtf8(text);
  return bytes.size() <= text.size() ? 0 : 1;
}
