// Input scripts: arbitrary text must never crash the parser, and playing
// whatever it accepts must stay within the devices.
#include "platform/input/InputScript.h"
#include "platform/input/scripted/ScriptedInputBackend.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform::input;
  InputScript script = ParseInputScript(std::string_view(reinterpret_cast<const char*>(data), size));
  uint32_t lastFrame = script.events.empty() ? 0 : script.events.back().frame;
  ScriptedInputBackend backend(std::move(script));
  if (!backend.Open()) return 0;
  // Play up to the last event, but not for long.
  for (uint32_t frame = 0; frame < lastFrame && frame < 64; ++frame) backend.BeginFrame();
  PadState pad;
  for (uint32_t i = 0; i < kMaxPads; ++i) backend.ReadPad(i, pad);
  return 0;
}
