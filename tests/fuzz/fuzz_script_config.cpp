// Feeds arbitrary bytes to the script manager as its start-up list, then
// steps the scripts it started and shuts the host down again.
#include "Factory/ComponentManager.h"
#include "Factory/StandardComponentFactory.h"
#include "core/XmlCache.h"
#include "script/ScriptManager.h"
#include "script/ScriptModules.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/qor_fuzz_script_config_" + std::to_string(getpid()) + ".xml";
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  ComponentManager* components = ComponentManager::CreateInstance();
  if (!components->IsInitialized()) components->Init(std::make_unique<StandardComponentFactory>());
  ScriptManager* scripts = ScriptManager::CreateInstance();
  if (scripts->Init() == 0) RegisterScriptModules();
  scripts->LoadStartupScripts(path);
  scripts->Update(0.1f);
  scripts->OnBeat(500.0f);
  scripts->Shutdown();
  components->FlushPendingDeletes();
  FreeXmlDocuments();
  return 0;
}
