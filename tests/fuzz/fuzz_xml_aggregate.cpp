// Feeds arbitrary bytes to the XML cache as an aggregate file, then asks for
// a few names and frees everything.
#include "core/XmlCache.h"

#include <tinyxml.h>

#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/qor_fuzz_aggregate_" + std::to_string(getpid()) + ".dat";
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  LoadAggregateFile(path);
  TiXmlElement* root = nullptr;
  for (const char* name : {"a", "item", "Assets/Textures.xml"}) GetXmlRoot(name, &root);
  GetXmlRoot(path, &root);
  FreeXmlDocuments();
  return 0;
}
