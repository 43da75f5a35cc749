#pragma once

#include "platform/gfx/Device.h"
#include "platform/gfx/LoadResult.h"

#include <cstddef>
#include <memory>
#include <string_view>

// Textures from image files: PNG, TGA, BMP and JPEG through stb_image, DDS
// through our own reader (Dds.h).
namespace platform::gfx {

struct TextureLoadOptions {
  // A mip chain below level 0 (generated, or the file's own for DDS).
  bool mipmaps = true;
  // Rounds each side up to the next power of two, resampling the picture to
  // fill it, as the old loaders did by default. Off by default: the texture
  // keeps the file's size, so a 100 x 50 picture gives a 100 x 50 texture and
  // Width()/Height() are the file's. Whatever the setting, Width() and
  // Height() of the texture are its level-0 size, the one sprites use.
  bool roundUpToPowerOfTwo = false;
  // Decodes DXT blocks on the CPU even when the device samples them itself.
  bool decodeCompressedOnCpu = false;
};

// Decodes an image file held in memory (any of the formats above) to RGBA8
// level 0, top row first. Corrupt for bytes that are no image or are cut short.
LoadResult DecodeImage(const void* data, size_t size, Image& out);

// A texture from a file held in memory. out is left empty on failure.
LoadResult LoadTextureFromMemory(Device& device, const void* data, size_t size, const TextureLoadOptions& options,
                                 std::unique_ptr<Texture>& out);

// A texture from an asset file, named as the game names it ("Assets\\x.dds";
// the name goes through platform::sys::ResolveAssetPath). NotFound when the
// file can't be read.
LoadResult LoadTexture(Device& device, std::string_view assetName, const TextureLoadOptions& options,
                       std::unique_ptr<Texture>& out);

// The smallest power of two at least value (1 for 0 or less).
int NextPowerOfTwo(int value);

}  // namespace platform::gfx
