// Feeds arbitrary bytes to the post-processing chain loader as a chain file
// on the null device: the passes are read, the targets sized and registered,
// and the chain is applied and combined without its effect.
#include "core/XmlCache.h"
#include "graphics/Effects.h"
#include "graphics/GraphicsResources.h"
#include "graphics/PostProcessChain.h"
#include "platform/gfx/null/NullDevice.h"

#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/qor_fuzz_chain_" + std::to_string(getpid()) + ".xml";
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  platform::gfx::NullDevice device(64, 48);
  GraphicsResources resources(device);
  if (resources.postProcessChains.Load(path, "chain") == 0) {
    PostProcessChain* chain = resources.postProcessChains.Get("chain");
    if (chain->SizeCount() != chain->TargetHandles().size() + 1) __builtin_trap();
    // The last entry is the aux buffer's, which only a downsampling chain has.
    const size_t used = chain->AuxHandle().empty() ? chain->SizeCount() - 1 : chain->SizeCount();
    for (size_t i = 0; i < used; ++i) {
      if (!(chain->TargetSize(i).width >= 1.0f && chain->TargetSize(i).height >= 1.0f)) __builtin_trap();
    }
    for (const PostProcessPass& pass : chain->Passes()) {
      if (pass.repeat > static_cast<uint32_t>(kMaxPassRepeat)) __builtin_trap();
    }
    chain->LastTargetTexture(resources.renderTargets);
    resources.ReleaseDeviceObjects();
    resources.RestoreDeviceObjects();
  }
  FreeXmlDocuments();
  return 0;
}
