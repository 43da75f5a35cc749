// Feeds arbitrary bytes to the emitter file reader; the record read makes an
// emitter that runs a few updates and beats, and is written back as text.
#include "core/XmlCache.h"
#include "effects/CParticleEmitter.h"
#include "effects/EmitterFile.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/qor_fuzz_emitter_" + std::to_string(getpid()) + ".xml";
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  CParticleEmitterArgList record = loadEmitterXml(path);
  FreeXmlDocuments();
  if (EmitterParticleCount(record.count, record.params.electricity) > kMaxParticleCount) __builtin_trap();
  // A smaller pool keeps each run short; the cap itself is checked above.
  if (record.count > 500) record.count = 500;
  CParticleEmitter emitter(nullptr, 1);
  emitter.Init(&record);
  for (int frame = 0; frame < 4; ++frame) {
    emitter.Update(0.05f);
    if (frame == 1) emitter.OnBeat(0.5f);
    if (frame == 2) emitter.ReSetup();
    if (emitter.GetLiveCount() > emitter.GetCount()) __builtin_trap();
  }
  emitter.MovePathingNode(platform::math::Vec3(1.0f), 0.1f);
  emitter.Update(0.05f);
  if (EmitterXmlText(record).empty()) __builtin_trap();
  return 0;
}
