// Fuzzes the image readers: our DDS reader (every level, DXT blocks decoded
// on the CPU) and stb_image for the rest, and texture creation on the null
// device from either: never a crash, and what is read is consistent.

#include <cstddef>
#include <cstdint>

#include "platform/gfx/Dds.h"
#include "platform/gfx/TextureLoader.h"
#include "platform/gfx/null/NullDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform::gfx;
  DdsImage dds;
  if (ReadDds(data, size, dds)) {
    if (dds.levels.empty() || dds.width <= 0 || dds.height <= 0) __builtin_trap();
    int width = dds.width, height = dds.height;
    for (const std::vector<uint8_t>& level : dds.levels) {
      if (level.size() != LevelBytes(dds.format, width, height)) __builtin_trap();
      std::vector<uint8_t> rgba;
      if (dds.format != TextureFormat::RGBA8 &&
          !DecodeBlocks(dds.format, level.data(), level.size(), width, height, rgba)) {
        __builtin_trap();
      }
      width = width > 1 ? width / 2 : 1;
      height = height > 1 ? height / 2 : 1;
    }
  }
  Image image;
  if (DecodeImage(data, size, image) && image.rgba.size() != size_t(image.width) * image.height * 4) __builtin_trap();
  static NullDevice device(16, 16);
  std::unique_ptr<Texture> texture;
  TextureLoadOptions options;
  options.roundUpToPowerOfTwo = size % 2 == 0;
  LoadTextureFromMemory(device, data, size, options, texture);
  device.ClearCalls();
  return 0;
}
