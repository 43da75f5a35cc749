// Feeds arbitrary bytes to the graphics asset-list readers as a list file:
// palettes and emitter presets are loaded into registries, and the texture,
// font, mesh and preset entries are read as the loaders read them (the
// files they name are not opened).
#include "core/XmlCache.h"
#include "graphics/AssetLists.h"
#include "graphics/ColorPalette.h"
#include "graphics/GraphicsResources.h"

#include <tinyxml.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

void ReadEntries(const std::string& list) {
  ForEachListElement(list, "tex", [](const TiXmlElement& element) {
    TextureListEntry entry;
    std::string error;
    if (ReadTextureEntry(element, entry, error) && entry.frameFiles.empty()) __builtin_trap();
  });
  ForEachListElement(list, "font", [](const TiXmlElement& element) {
    FontListEntry entry;
    std::string error;
    if (ReadFontEntry(element, entry, error) && (entry.size < kMinFontSize || entry.size > kMaxFontSize)) __builtin_trap();
  });
  for (const char* name : {"mesh", "preset"}) {
    ForEachListElement(list, name, [](const TiXmlElement& element) {
      FileListEntry entry;
      std::string error;
      ReadFileEntry(element, entry, error);
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/qor_fuzz_asset_lists_" + std::to_string(getpid()) + ".xml";
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  ResourceManager<ColorPalette> palettes;
  LoadPaletteList(palettes, path);
  palettes.ForEach([](const std::string&, const ColorPalette& palette) {
    if (palette.colors.empty() || (palette.gradient && palette.colors.size() < 2)) __builtin_trap();
  });
  ResourceManager<std::string> presets;
  GraphicsResources::LoadEmitterPresets<std::string, std::default_delete<std::string>>(
      presets, [](const std::string& file) { return std::make_unique<std::string>(file); }, path);
  ReadEntries(path);
  ParseColor(std::string(reinterpret_cast<const char*>(data), size));
  FreeXmlDocuments();
  return 0;
}
