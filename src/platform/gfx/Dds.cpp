/*
 * Reads DDS images and expands S3TC blocks into RGBA bytes. ReadDds checks the header, settles on
 * a block format or a set of channel masks, then walks the mip levels from the largest down: block
 * data is copied as it stands, masked pixels become four bytes per texel. DecodeBlocks is a step
 * of its own for callers that need plain pixels from block data; ReadDds does not call it. Numbers
 * are put together byte by byte from little-endian order, so neither the host's order nor
 * alignment matters.
 */
#include "platform/gfx/Dds.h"

#include <algorithm>
#include <cstring>

namespace platform::gfx {
namespace {

constexpr size_t kHeaderBytes = 4 + 124;  // magic and DDS_HEADER
constexpr int kMaxSize = 16384;

constexpr uint32_t kPixelAlphaPixels = 0x1;
constexpr uint32_t kPixelAlpha = 0x2;
constexpr uint32_t kPixelFourCc = 0x4;
constexpr uint32_t kPixelRgb = 0x40;
constexpr uint32_t kPixelLuminance = 0x20000;
constexpr uint32_t kCaps2CubeMap = 0x200;
constexpr uint32_t kCaps2Volume = 0x200000;
constexpr uint32_t kFlagMipMapCount = 0x20000;

constexpr uint32_t FourCc(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// A pixel layout given by channel masks.
struct MaskFormat {
  // For luminance, r holds the mask of the grey value and g and b are not used. An alpha mask of 0
  // means opaque.
  uint32_t bits = 0;
  uint32_t r = 0, g = 0, b = 0, a = 0;
  bool luminance = false;
};

// One channel's value under a mask, scaled to 0..255.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
  // Without this the search below would find no set bit and shift past the width of the mask.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  uint32_t max = mask >> shift;
  uint32_t value = (pixel & mask) >> shift;
  // Adding half of max rounds to nearest: 16 under a 5-bit mask gives (4080 + 15) / 31 = 132. The
  // product needs 64 bits because a mask may be up to 32 bits wide.
  return static_cast<uint8_t>((uint64_t(value) * 255 + max / 2) / max);
}

// The legacy D3DFMT numbers some writers put in the FourCC field.
bool MaskFromD3dFormat(uint32_t code, MaskFormat& out) {
  switch (code) {
    case 20: out = {24, 0xFF0000, 0xFF00, 0xFF, 0}; return true;                  // R8G8B8
    case 21: out = {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}; return true;         // A8R8G8B8
    case 22: out = {32, 0xFF0000, 0xFF00, 0xFF, 0}; return true;                  // X8R8G8B8
    case 23: out = {16, 0xF800, 0x7E0, 0x1F, 0}; return true;                     // R5G6B5
    case 24: out = {16, 0x7C00, 0x3E0, 0x1F, 0}; return true;                     // X1R5G5B5
    case 25: out = {16, 0x7C00, 0x3E0, 0x1F, 0x8000}; return true;                // A1R5G5B5
    case 26: out = {16, 0xF00, 0xF0, 0xF, 0xF000}; return true;                   // A4R4G4B4
    // With no colour masks the texels come out black and only alpha is taken from the file.
    case 28: out = {8, 0, 0, 0, 0xFF}; return true;                               // A8
    case 30: out = {16, 0xF00, 0xF0, 0xF, 0}; return true;                        // X4R4G4B4
    case 32: out = {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000}; return true;         // A8B8G8R8
    case 33: out = {32, 0xFF, 0xFF00, 0xFF0000, 0}; return true;                  // X8B8G8R8
    case 50: out = {8, 0xFF, 0, 0, 0, true}; return true;                         // L8
    case 51: out = {16, 0xFF, 0, 0, 0xFF00, true}; return true;                   // A8L8
    default: return false;
  }
}

// Expects width * height pixels in src with no padding between rows; the caller has checked the
// size. The bytes 00 F8 form 0xF800, which under the R5G6B5 masks is pure red.
void ConvertLevel(const uint8_t* src, int width, int height, const MaskFormat& f, std::vector<uint8_t>& out) {
  const uint32_t bytes = f.bits / 8;
  out.resize(size_t(width) * height * 4);
  for (size_t i = 0, n = size_t(width) * height; i < n; ++i) {
    uint32_t pixel = 0;
    for (uint32_t k = 0; k < bytes; ++k) pixel |= uint32_t(src[i * bytes + k]) << (8 * k);
    uint8_t* dst = &out[i * 4];
    if (f.luminance) {
      dst[0] = dst[1] = dst[2] = Channel(pixel, f.r);
    } else {
      dst[0] = Channel(pixel, f.r);
      dst[1] = Channel(pixel, f.g);
      dst[2] = Channel(pixel, f.b);
    }
    // Channel gives 0 for an empty mask, which would make an image without alpha fully
    // transparent.
    dst[3] = f.a ? Channel(pixel, f.a) : 255;
  }
}

// Counts the halvings down to 1 x 1, the shorter side waiting at 1: 256 x 64 has 9 levels.
int MaxLevels(int width, int height) {
  int levels = 1;
  while (width > 1 || height > 1) {
    width = std::max(width / 2, 1);
    height = std::max(height / 2, 1);
    ++levels;
  }
  return levels;
}

LoadResult Corrupt(const char* why) { return LoadResult::Failure(LoadError::Corrupt, std::string("DDS: ") + why); }

// ---- S3TC blocks

struct Rgb {
  int r, g, b;
};

Rgb Expand565(uint16_t v) {
  // The top bits are repeated at the bottom so that the full range is reached: 31 becomes 248 | 7
  // = 255, and 0 stays 0.
  int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
  return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// The 16 texels of a colour block, RGBA. threeColourMode: DXT1's rule.
void DecodeColourBlock(const uint8_t* block, bool allowThreeColour, uint8_t texels[16][4]) {
  uint16_t c0 = uint16_t(block[0] | block[1] << 8);
  uint16_t c1 = uint16_t(block[2] | block[3] << 8);
  Rgb p[4];
  p[0] = Expand565(c0);
  p[1] = Expand565(c1);
  uint8_t alpha3 = 255;
  // The order of the two raw 16-bit colours selects the mode. Four colours put two blends at the
  // thirds, so 255 and 0 give 170 and 85; otherwise there is one midpoint, and index 3 means
  // transparent black.
  if (c0 > c1 || !allowThreeColour) {
    p[2] = {(2 * p[0].r + p[1].r) / 3, (2 * p[0].g + p[1].g) / 3, (2 * p[0].b + p[1].b) / 3};
    p[3] = {(p[0].r + 2 * p[1].r) / 3, (p[0].g + 2 * p[1].g) / 3, (p[0].b + 2 * p[1].b) / 3};
  } else {
    p[2] = {(p[0].r + p[1].r) / 2, (p[0].g + p[1].g) / 2, (p[0].b + p[1].b) / 2};
    p[3] = {0, 0, 0};
    alpha3 = 0;
  }
  // Two bits per texel, row by row, with the first texel in the lowest bits.
  uint32_t indices = ReadU32(block + 4);
  for (int i = 0; i < 16; ++i) {
    int index = (indices >> (2 * i)) & 3;
    texels[i][0] = uint8_t(p[index].r);
    texels[i][1] = uint8_t(p[index].g);
    texels[i][2] = uint8_t(p[index].b);
    texels[i][3] = index == 3 ? alpha3 : 255;
  }
}

void DecodeExplicitAlpha(const uint8_t* block, uint8_t texels[16][4]) {
  for (int i = 0; i < 16; ++i) {
    // The low half of each byte comes first. Multiplying by 17 spreads 0..15 over 0..255: 8
    // becomes 136 and 15 becomes 255.
    int nibble = (block[i / 2] >> (4 * (i % 2))) & 0xF;
    texels[i][3] = uint8_t(nibble * 17);
  }
}

void DecodeInterpolatedAlpha(const uint8_t* block, uint8_t texels[16][4]) {
  int a0 = block[0], a1 = block[1];
  int table[8] = {a0, a1};
  // The order of the end values selects the table. 255 and 0 give six steps between them, the
  // first 6 * 255 / 7 = 218; 50 and 100 give 60, 70, 80 and 90, followed by fixed 0 and 255.
  if (a0 > a1) {
    for (int i = 1; i < 7; ++i) table[i + 1] = ((7 - i) * a0 + i * a1) / 7;
  } else {
    for (int i = 1; i < 5; ++i) table[i + 1] = ((5 - i) * a0 + i * a1) / 5;
    table[6] = 0;
    table[7] = 255;
  }
  // The sixteen 3-bit indices fill 48 bits and cross byte borders, so the six bytes are joined
  // before they are cut up.
  uint64_t bits = 0;
  for (int k = 0; k < 6; ++k) bits |= uint64_t(block[2 + k]) << (8 * k);
  for (int i = 0; i < 16; ++i) texels[i][3] = uint8_t(table[(bits >> (3 * i)) & 7]);
}

}  // namespace

bool LooksLikeDds(const void* data, size_t size) {
  return data && size >= 4 && std::memcmp(data, "DDS ", 4) == 0;
}

bool DecodeBlocks(TextureFormat format, const uint8_t* blocks, size_t size, int width, int height,
                  std::vector<uint8_t>& rgba) {
  uint32_t blockBytes = BlockBytes(format);
  // Formats without blocks and input shorter than the level are refused before rgba is touched.
  if (blockBytes == 0 || !blocks || width <= 0 || height <= 0 || size < LevelBytes(format, width, height)) {
    return false;
  }
  rgba.assign(size_t(width) * height * 4, 0);
  // Rounded up, since a partly used block is stored whole: a width of 10 takes 3 blocks.
  int across = (width + 3) / 4, down = (height + 3) / 4;
  uint8_t texels[16][4];
  for (int by = 0; by < down; ++by) {
    for (int bx = 0; bx < across; ++bx) {
      const uint8_t* block = blocks + (size_t(by) * across + bx) * blockBytes;
      if (format == TextureFormat::DXT1) {
        DecodeColourBlock(block, true, texels);
      } else {
        // Alpha fills the first 8 bytes and colour the last 8. Colour must be decoded first,
        // because it also writes an alpha of 255 that the alpha step then replaces.
        DecodeColourBlock(block + 8, false, texels);
        if (format == TextureFormat::DXT3) {
          DecodeExplicitAlpha(block, texels);
        } else {
          DecodeInterpolatedAlpha(block, texels);
        }
      }
      for (int i = 0; i < 16; ++i) {
        int x = bx * 4 + i % 4, y = by * 4 + i / 4;
        // Texels beyond the image are left out: at width 10 the third block covers 8 to 11, and
        // only 8 and 9 are kept.
        if (x < width && y < height) std::memcpy(&rgba[(size_t(y) * width + x) * 4], texels[i], 4);
      }
    }
  }
  return true;
}

LoadResult ReadDds(const void* data, size_t size, DdsImage& out) {
  // Cleared first, and every failure below leaves it in this state.
  out = DdsImage{};
  if (!LooksLikeDds(data, size)) return Corrupt("no DDS magic");
  if (size < kHeaderBytes) return Corrupt("header cut short");
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  // Field offsets count from after the magic. The structure sizes stored at 0 and 72 must be 124
  // and 32.
  const uint8_t* h = bytes + 4;
  if (ReadU32(h) != 124 || ReadU32(h + 72) != 32) return Corrupt("bad header size");
  uint32_t flags = ReadU32(h + 4);
  // Capped before the conversion to int, so a huge value is reported as too large instead of
  // turning negative.
  int height = static_cast<int>(std::min<uint32_t>(ReadU32(h + 8), 0x7FFFFFFF));
  int width = static_cast<int>(std::min<uint32_t>(ReadU32(h + 12), 0x7FFFFFFF));
  uint32_t mipCount = (flags & kFlagMipMapCount) ? ReadU32(h + 24) : 1;
  uint32_t pixelFlags = ReadU32(h + 76);
  uint32_t fourCc = ReadU32(h + 80);
  uint32_t caps2 = ReadU32(h + 108);
  if (width <= 0 || height <= 0) return Corrupt("zero size");
  if (width > kMaxSize || height > kMaxSize) {
    return LoadResult::Failure(LoadError::TooLarge, "DDS: " + std::to_string(width) + " x " + std::to_string(height));
  }
  if (caps2 & (kCaps2CubeMap | kCaps2Volume)) {
    return LoadResult::Failure(LoadError::Unsupported, "DDS: cube maps and volume textures are not read");
  }

  MaskFormat mask;
  bool compressed = false;
  if (pixelFlags & kPixelFourCc) {
    if (fourCc == FourCc('D', 'X', 'T', '1')) {
      out.format = TextureFormat::DXT1;
    } else if (fourCc == FourCc('D', 'X', 'T', '2') || fourCc == FourCc('D', 'X', 'T', '3')) {
      // DXT2 and DXT4 store their blocks just as DXT3 and DXT5 do; they differ only in that the
      // colours are premultiplied by alpha.
      out.format = TextureFormat::DXT3;
    } else if (fourCc == FourCc('D', 'X', 'T', '4') || fourCc == FourCc('D', 'X', 'T', '5')) {
      out.format = TextureFormat::DXT5;
    } else if (!MaskFromD3dFormat(fourCc, mask)) {
      return LoadResult::Failure(LoadError::Unsupported, "DDS: pixel format not read");
    }
    // A numeric code has filled mask and left out.format alone, so it goes the uncompressed way.
    compressed = out.format != TextureFormat::RGBA8;
  } else if (pixelFlags & (kPixelRgb | kPixelLuminance | kPixelAlpha)) {
    mask.bits = ReadU32(h + 84);
    mask.r = ReadU32(h + 88);
    mask.g = ReadU32(h + 92);
    mask.b = ReadU32(h + 96);
    // A mask in the header counts only if a flag says that there is alpha; otherwise the texels
    // become opaque.
    mask.a = (pixelFlags & (kPixelAlphaPixels | kPixelAlpha)) ? ReadU32(h + 100) : 0;
    mask.luminance = (pixelFlags & kPixelLuminance) != 0;
    if (mask.bits != 8 && mask.bits != 16 && mask.bits != 24 && mask.bits != 32) {
      return LoadResult::Failure(LoadError::Unsupported, "DDS: " + std::to_string(mask.bits) + " bits per pixel");
    }
    // Mask bits that a pixel cannot hold would stretch the channel's range and darken it. 32 bits
    // are skipped because shifting by the full width is undefined.
    if (mask.bits < 32) {
      uint32_t limit = (1u << mask.bits) - 1;
      mask.r &= limit; mask.g &= limit; mask.b &= limit; mask.a &= limit;
    }
  } else {
    return LoadResult::Failure(LoadError::Unsupported, "DDS: pixel format not read");
  }

  // A count of 0 still reads the main image, and a count past the 1 x 1 level is cut there.
  uint32_t levels = std::clamp<uint32_t>(mipCount, 1, static_cast<uint32_t>(MaxLevels(width, height)));
  out.width = width;
  out.height = height;
  size_t offset = kHeaderBytes;
  int w = width, hgt = height;
  for (uint32_t level = 0; level < levels; ++level) {
    uint64_t need = compressed ? LevelBytes(out.format, w, hgt) : uint64_t(w) * hgt * (mask.bits / 8);
    // Written as a difference so that it cannot wrap; offset never passes size. A short file keeps
    // its complete levels: a 4 x 4 image of 32 bits needs 64, 16 and 4 bytes, so 82 bytes of
    // texels give two levels.
    if (need > size - offset) break;
    const uint8_t* src = bytes + offset;
    if (compressed) {
      out.levels.emplace_back(src, src + need);
    } else {
      out.levels.emplace_back();
      ConvertLevel(src, w, hgt, mask, out.levels.back());
    }
    offset += need;
    w = std::max(w / 2, 1);
    hgt = std::max(hgt / 2, 1);
  }
  if (out.levels.empty()) {
    out = DdsImage{};
    return Corrupt("texel data cut short");
  }
  return LoadResult::Success();
}

}  // namespace platform::gfx
