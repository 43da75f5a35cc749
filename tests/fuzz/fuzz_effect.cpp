// Fuzzes the effect file parser and, for what parses, the effect built on the
// null device: every parameter set and read back, every pass begun.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/gfx/Effect.h"
#include "platform/gfx/null/NullDevice.h"

// Parses the text, asks for both stage sources of each pass, then builds the effect and drives its
// parameters and passes. Text that does not parse ends the run early; after that, a failed Create
// or Begin traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform::gfx;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  EffectDesc desc;
  if (!ParseEffect(text, desc)) return 0;
  for (const TechniqueDesc& technique : desc.techniques) {
    for (const PassDesc& pass : technique.passes) {
      EffectStageSource(desc, pass, false);
      EffectStageSource(desc, pass, true);
    }
  }
  static NullDevice device(16, 16);
  std::unique_ptr<Effect> effect;
  if (!Effect::Create(device, desc, "fuzz", effect)) __builtin_trap();  // the null device compiles anything
  // Four of these bytes read as a float give about 0.747, a finite value. The buffer is shared:
  // what GetValue writes into it is what the next parameter is set from.
  std::vector<uint8_t> bytes(64 * 1024, 0x3F);
  for (uint32_t i = 0; i < effect->ParameterCount(); ++i) {
    const ParameterDesc* p = effect->Parameter(i);
    effect->SetValue(p->name, bytes.data(), static_cast<uint32_t>(bytes.size()));
    effect->GetValue(p->name, bytes.data(), static_cast<uint32_t>(bytes.size()));
    effect->SetFloat(p->name, 1.5f);
    effect->SetVector(p->name, {1, 2, 3, 4});
    // Annotation text is arbitrary, so this looks up names that may match no parameter.
    for (const Annotation& a : p->annotations) effect->Parameter(a.text);
  }
  for (uint32_t t = 0; t < effect->TechniqueCount(); ++t) {
    effect->SetTechnique(effect->TechniqueName(t));
    uint32_t passes = 0;
    if (!effect->Begin(&passes)) __builtin_trap();
    for (uint32_t p = 0; p < passes; ++p) {
      effect->BeginPass(p);
      effect->CommitChanges();
      effect->EndPass();
    }
    effect->End();
  }
  // The device outlives the run, so its recorded calls are dropped here.
  device.ClearCalls();
  return 0;
}
