// Fuzzes the cue engine's wavebank XML reader: any input gives a result, never a crash.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/audio/BankFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view xml(reinterpret_cast<const char*>(data), size);
  platform::audio::WaveBankDesc desc;
  std::string reason;
  platform::audio::Result r = platform::audio::ParseWaveBank(xml, "fuzz", &desc, &reason);
  if (platform::audio::Failed(r) && reason.empty()) __builtin_trap();  // a failure always says why
  return 0;
}
