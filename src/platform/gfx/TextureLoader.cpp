/*
 * Turns image bytes or a named asset into a device texture. DDS data is recognised first and read
 * by ReadDds; everything else goes to stb_image. Block-compressed DDS levels go to the device as
 * blocks unless rounding to powers of two needs a resize, in which case level 0 is decoded to
 * RGBA8 and resampled. Errors travel back as a LoadResult, and the loaders reset the out texture
 * at the start, so a failure leaves it null.
 */
#include "platform/gfx/TextureLoader.h"

#include "platform/gfx/Dds.h"
#include "platform/sys/AssetPath.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace platform::gfx {
namespace {

constexpr int kMaxSide = 16384;

LoadResult TooLarge(int width, int height) {
  return LoadResult::Failure(LoadError::TooLarge,
                             "image of " + std::to_string(width) + " x " + std::to_string(height) + " texels");
}

LoadResult DecodeWithStb(const uint8_t* bytes, size_t size, Image& out) {
  // stb_image takes the length as an int, so a larger size would not survive the cast below.
  if (size > static_cast<size_t>(INT_MAX)) return LoadResult::Failure(LoadError::TooLarge, "image file too large");
  int length = static_cast<int>(size);
  int width = 0, height = 0, channels = 0;
  // Reads the dimensions without decoding, so an oversized picture is refused before memory for
  // its pixels is allocated.
  if (!stbi_info_from_memory(bytes, length, &width, &height, &channels)) {
    return LoadResult::Failure(LoadError::Corrupt, std::string("image: ") + stbi_failure_reason());
  }
  if (width <= 0 || height <= 0) return LoadResult::Failure(LoadError::Corrupt, "image: zero size");
  if (width > kMaxSide || height > kMaxSide) return TooLarge(width, height);
  // The final 4 forces four channels per texel. channels still receives the file's own count, so
  // the copy below multiplies by 4 instead.
  stbi_uc* pixels = stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
  if (!pixels) return LoadResult::Failure(LoadError::Corrupt, std::string("image: ") + stbi_failure_reason());
  out.width = width;
  out.height = height;
  out.rgba.assign(pixels, pixels + size_t(width) * height * 4);
  stbi_image_free(pixels);
  return LoadResult::Success();
}

// Level 0 of a DDS file as RGBA8.
LoadResult DdsLevelZero(const DdsImage& dds, Image& out) {
  // Set before decoding, so after a failure out can hold a size without matching pixels.
  out.width = dds.width;
  out.height = dds.height;
  if (dds.format == TextureFormat::RGBA8) {
    out.rgba = dds.levels[0];
    return LoadResult::Success();
  }
  const std::vector<uint8_t>& blocks = dds.levels[0];
  if (!DecodeBlocks(dds.format, blocks.data(), blocks.size(), dds.width, dds.height, out.rgba)) {
    return LoadResult::Failure(LoadError::Corrupt, "DDS: blocks cut short");
  }
  return LoadResult::Success();
}

// A bilinear resampling of the picture to width x height, texel centres
// mapped onto texel centres.
Image Resample(const Image& in, int width, int height) {
  Image out;
  out.width = width;
  out.height = height;
  out.rgba.resize(size_t(width) * height * 4);
  auto texel = [&](int x, int y, int c) {
    x = std::clamp(x, 0, in.width - 1);
    y = std::clamp(y, 0, in.height - 1);
    return float(in.rgba[(size_t(y) * in.width + x) * 4 + c]);
  };
  for (int y = 0; y < height; ++y) {
    // Growing 2 rows to 4, y = 0 gives 0.5 * 2 / 4 - 0.5 = -0.25, so y0 = -1, fy = 0.75 and both
    // rows clamp to row 0. y = 1 gives 0.25, a mix of 75% row 0 and 25% row 1.
    float sy = (y + 0.5f) * in.height / height - 0.5f;
    // A plain cast would round -0.25 to 0 and make fy negative; floor keeps it in 0..1.
    int y0 = static_cast<int>(std::floor(sy));
    float fy = sy - y0;
    for (int x = 0; x < width; ++x) {
      float sx = (x + 0.5f) * in.width / width - 0.5f;
      int x0 = static_cast<int>(std::floor(sx));
      float fx = sx - x0;
      for (int c = 0; c < 4; ++c) {
        float top = texel(x0, y0, c) * (1 - fx) + texel(x0 + 1, y0, c) * fx;
        float bottom = texel(x0, y0 + 1, c) * (1 - fx) + texel(x0 + 1, y0 + 1, c) * fx;
        out.rgba[(size_t(y) * width + x) * 4 + c] = static_cast<uint8_t>(std::lround(top * (1 - fy) + bottom * fy));
      }
    }
  }
  return out;
}

// A power of two has a single bit set: 8 & 7 is 0, while 6 & 5 is 4.
bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

LoadResult MakeTexture(Device& device, Image image, const TextureLoadOptions& options, std::unique_ptr<Texture>& out) {
  if (options.roundUpToPowerOfTwo && (!IsPowerOfTwo(image.width) || !IsPowerOfTwo(image.height))) {
    image = Resample(image, NextPowerOfTwo(image.width), NextPowerOfTwo(image.height));
  }
  out = device.CreateTexture(TextureDesc{image.width, image.height, options.mipmaps}, image.rgba.data());
  if (!out) return LoadResult::Failure(LoadError::DeviceFailed, "the device refused the texture");
  return LoadResult::Success();
}

LoadResult MakeCompressedTexture(Device& device, DdsImage& dds, const TextureLoadOptions& options,
                                 std::unique_ptr<Texture>& out) {
  if (!options.mipmaps) dds.levels.resize(1);
  // Moves the levels out, so the caller's dds has no pixels to use afterwards.
  CompressedTextureData data{dds.format, dds.width, dds.height, std::move(dds.levels)};
  out = device.CreateCompressedTexture(data, options.decodeCompressedOnCpu);
  if (!out) return LoadResult::Failure(LoadError::DeviceFailed, "the device refused the compressed texture");
  return LoadResult::Success();
}

}  // namespace

// 300 gives 512, 256 stays 256, and 0 or less gives 1. Stopping at 1 << 30 keeps the shift from
// overflowing an int.
int NextPowerOfTwo(int value) {
  int result = 1;
  while (result < value && result < (1 << 30)) result <<= 1;
  return result;
}

LoadResult DecodeImage(const void* data, size_t size, Image& out) {
  out = Image{};
  if (!data || size == 0) return LoadResult::Failure(LoadError::Corrupt, "image: no bytes");
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (!LooksLikeDds(bytes, size)) return DecodeWithStb(bytes, size, out);
  DdsImage dds;
  LoadResult result = ReadDds(bytes, size, dds);
  if (!result) return result;
  return DdsLevelZero(dds, out);
}

LoadResult LoadTextureFromMemory(Device& device, const void* data, size_t size, const TextureLoadOptions& options,
                                 std::unique_ptr<Texture>& out) {
  out.reset();
  if (LooksLikeDds(data, size)) {
    DdsImage dds;
    LoadResult result = ReadDds(data, size, dds);
    if (!result) return result;
    // Resample works on RGBA8 texels, so blocks are kept only when no rounding is due. With
    // rounding on, a 300 x 256 file is decoded and becomes 512 x 256.
    bool keepBlocks = dds.format != TextureFormat::RGBA8 &&
                      (!options.roundUpToPowerOfTwo || (IsPowerOfTwo(dds.width) && IsPowerOfTwo(dds.height)));
    if (keepBlocks) return MakeCompressedTexture(device, dds, options, out);
    Image image;
    result = DdsLevelZero(dds, image);
    if (!result) return result;
    return MakeTexture(device, std::move(image), options, out);
  }
  Image image;
  LoadResult result = DecodeImage(data, size, image);
  if (!result) return result;
  return MakeTexture(device, std::move(image), options, out);
}

LoadResult LoadTexture(Device& device, std::string_view assetName, const TextureLoadOptions& options,
                       std::unique_ptr<Texture>& out) {
  out.reset();
  std::string bytes;
  if (LoadResult read = ReadAssetBytes(assetName, bytes, sys::kMaxBinaryAssetBytes); !read) return read;
  LoadResult result = LoadTextureFromMemory(device, bytes.data(), bytes.size(), options, out);
  // Adds the asset name, which the in-memory loader does not know; read failures have already
  // returned with their own message.
  if (!result) result.message = std::string(assetName) + ": " + result.message;
  return result;
}

}  // namespace platform::gfx
