#pragma once

#include "platform/gfx/LoadResult.h"
#include "platform/gfx/Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The DirectDraw Surface reader: the 2-D textures the game ships as .dds.
namespace platform::gfx {

// A DDS file's 2-D texture. Uncompressed formats are converted to RGBA8
// (format RGBA8, 4 bytes per texel, top row first); the S3TC formats keep
// their blocks (format DXT1/DXT3/DXT5). levels[0] is the full size, each
// further level half the previous one (at least 1), as many as the file holds.
struct DdsImage {
  TextureFormat format = TextureFormat::RGBA8;
  int width = 0;
  int height = 0;
  std::vector<std::vector<uint8_t>> levels;
};

// True when the bytes start with the DDS magic "DDS ".
bool LooksLikeDds(const void* data, size_t size);

// Reads a DDS file held in memory. Read: A8R8G8B8, X8R8G8B8, A8B8G8R8,
// X8B8G8R8, R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4, X4R4G4B4, L8, A8L8,
// A8, any other bit-mask layout of 8 to 32 bits per pixel, and DXT1, DXT2,
// DXT3, DXT4, DXT5 (DXT2 and DXT4 are taken as 3 and 5). Cube maps, volume
// textures and DX10 headers are Unsupported; a bad header or a file cut short
// is Corrupt (levels that are cut short are dropped when level 0 is whole).
// Sizes above 16384 are TooLarge.
LoadResult ReadDds(const void* data, size_t size, DdsImage& out);

// Decodes one level of S3TC blocks into RGBA8 (width x height texels, top row
// first). False when blocks holds fewer bytes than LevelBytes(format, ...).
// The DXT1 three-colour mode (colour0 <= colour1) gives transparent black for
// index 3.
bool DecodeBlocks(TextureFormat format, const uint8_t* blocks, size_t size, int width, int height,
                  std::vector<uint8_t>& rgba);

}  // namespace platform::gfx
