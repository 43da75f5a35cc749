// Feeds arbitrary bytes to the emitter preset list; the presets it names
// (mostly missing files) load, and the editor's cursor steps through them.
#include "core/XmlCache.h"
#include "effects/EmitterPresets.h"

#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/qor_fuzz_presets_" + std::to_string(getpid()) + ".xml";
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  EmitterPresetRegistry presets;
  presets.Load(path);
  const bool empty = presets.Presets().Size() == 0;
  const CParticleEmitterArgList edited;
  for (int step = 0; step < 6; ++step) {
    auto current = step % 2 ? presets.Next(&edited) : presets.Prev(step % 3 ? &edited : nullptr);
    if (current.has_value() == empty) __builtin_trap();
  }
  FreeXmlDocuments();
  return 0;
}
