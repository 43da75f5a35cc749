/*
 * Checks the path from image bytes to device textures: encoded files and DDS blocks are built in
 * memory, decoded to RGBA8 and compared as pixels. The first tests call the decoders directly or
 * load into a NullDevice, whose pixels can be read back. The GL tests at the end load into a
 * drawing device, put the texture on a quad and read the render target. Failures are checked by
 * error code, so that corrupt data, unsupported layouts, missing files and refused device
 * creations stay apart.
 */
#include "GfxTestSupport.h"

#include "platform/gfx/Dds.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/TextureLoader.h"
#include "platform/gfx/VertexFormats.h"
#include "platform/gfx/null/NullDevice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace platform::gfx;
using namespace gfxtest;

// Takes colours as 0xAARRGGBB and stores them in R, G, B, A byte order, the layout of Image::rgba.
// 0x40102030 becomes 10 20 30 40.
std::vector<uint8_t> Pixels(std::initializer_list<uint32_t> argb) {
  std::vector<uint8_t> rgba;
  for (uint32_t c : argb) rgba.insert(rgba.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)});
  return rgba;
}

// Two rows of three, top row first. The alphas 0x80 and 0x40 in the second row catch a decoder
// that drops or premultiplies alpha.
const std::vector<uint8_t> k3x2 = Pixels({0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF, 0xFF000000, 0x40102030});

Image NullPixels(const Texture& texture) {
  Image image;
  EXPECT_TRUE(NullDevice::TexturePixels(texture, image));
  return image;
}

// ---- decoding

TEST(TextureDecodeTest, LosslessFormatsDecodeToTheirPixels) {
  for (Encoding encoding : {Encoding::Png, Encoding::Tga, Encoding::Bmp}) {
    std::vector<uint8_t> file = Encode(encoding, 3, 2, k3x2);
    Image image;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), image)) << int(encoding);
    EXPECT_EQ(3, image.width);
    EXPECT_EQ(2, image.height);
    EXPECT_EQ(k3x2, image.rgba) << int(encoding);
  }
}

// JPEG is lossy and has no alpha channel, so the grey may be off by up to 3 and alpha must come
// back as 255. A flat image keeps the loss small.
TEST(TextureDecodeTest, JpegDecodesCloseToItsPixels) {
  std::vector<uint8_t> grey(16 * 16 * 4, 0);
  for (size_t i = 0; i < grey.size(); i += 4) grey[i] = grey[i + 1] = grey[i + 2] = 200, grey[i + 3] = 255;
  std::vector<uint8_t> file = Encode(Encoding::Jpeg, 16, 16, grey);
  Image image;
  ASSERT_TRUE(DecodeImage(file.data(), file.size(), image));
  EXPECT_NEAR(200, image.rgba[0], 3);
  EXPECT_EQ(255, image.rgba[3]);
}

TEST(TextureDecodeTest, BadBytesGiveFailureCodes) {
  std::vector<uint8_t> png = Encode(Encoding::Png, 3, 2, k3x2);
  std::vector<uint8_t> truncatedPng(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  std::vector<uint8_t> corruptPng = png;
  // A PNG starts with an 8-byte signature and a 25-byte IHDR chunk and ends with a 12-byte IEND
  // chunk. Starting at 40 and stopping 12 bytes short leaves both ends whole, so the size still
  // reads well and the damage lies in the data between.
  for (size_t i = 40; i < corruptPng.size() - 12; ++i) corruptPng[i] ^= 0x5A;
  std::vector<uint8_t> header(png.begin(), png.begin() + 8);
  std::vector<uint8_t> noise(300, 0x37);
  std::vector<uint8_t> dds = MakeDds(8, 4, 1, Dxt("DXT1"), TwoDxt1Blocks());
  // 128 bytes of DDS header plus 12 of the 16 block bytes, so the second DXT1 block is cut in
  // half.
  std::vector<uint8_t> truncatedDds(dds.begin(), dds.begin() + 140);
  std::vector<uint8_t> headerOnlyDds(dds.begin(), dds.begin() + 60);

  struct Case {
    const char* name;
    // The cases refer to the vectors above instead of copying them, so those must stay alive and
    // unchanged until the loop ends.
    const std::vector<uint8_t>& bytes;
  } cases[] = {{"truncated png", truncatedPng}, {"corrupt png", corruptPng}, {"png signature only", header},
               {"noise", noise}, {"truncated dds", truncatedDds}, {"dds header cut", headerOnlyDds}};
  NullDevice device;
  for (const Case& c : cases) {
    Image image;
    LoadResult result = DecodeImage(c.bytes.data(), c.bytes.size(), image);
    EXPECT_EQ(LoadError::Corrupt, result.error) << c.name;
    EXPECT_FALSE(result.message.empty()) << c.name;
    std::unique_ptr<Texture> texture;
    EXPECT_FALSE(LoadTextureFromMemory(device, c.bytes.data(), c.bytes.size(), {}, texture)) << c.name;
    EXPECT_FALSE(texture) << c.name;
  }
  Image image;
  EXPECT_EQ(LoadError::Corrupt, DecodeImage(nullptr, 0, image).error);
}

// ---- DDS

TEST(DdsTest, Dxt1BlocksDecodeToTheirColoursOnTheCpu) {
  std::vector<uint8_t> blocks = TwoDxt1Blocks();
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(DecodeBlocks(TextureFormat::DXT1, blocks.data(), blocks.size(), 8, 4, rgba));
  Image image{8, 4, rgba};
  EXPECT_EQ(TwoDxt1BlocksArgb(), ArgbOf(image));
  // An 8 x 4 DXT1 image needs two blocks of 8 bytes, so 15 bytes must be refused.
  EXPECT_FALSE(DecodeBlocks(TextureFormat::DXT1, blocks.data(), blocks.size() - 1, 8, 4, rgba));

  // Through the file reader and the null device, which decodes on the CPU.
  std::vector<uint8_t> file = MakeDds(8, 4, 1, Dxt("DXT1"), blocks);
  NullDevice device;
  std::unique_ptr<Texture> texture;
  ASSERT_TRUE(LoadTextureFromMemory(device, file.data(), file.size(), {}, texture));
  EXPECT_EQ(TextureFormat::RGBA8, texture->Format());
  EXPECT_EQ(TwoDxt1BlocksArgb(), ArgbOf(NullPixels(*texture)));
}

TEST(DdsTest, Dxt3AndDxt5AlphaBlocks) {
  // Colour block all colour 0 (white), alpha per texel.
  std::vector<uint8_t> colour = {0xFF, 0xFF, 0x00, 0x00, 0, 0, 0, 0};
  std::vector<uint8_t> dxt3 = {0x0F, 0xF0, 0x80, 0x08, 0, 0, 0, 0};  // texels 0..7: 15,0,0,15,0,8,8,0 (x17)
  dxt3.insert(dxt3.end(), colour.begin(), colour.end());
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(DecodeBlocks(TextureFormat::DXT3, dxt3.data(), dxt3.size(), 4, 4, rgba));
  EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255, 0, 136, 136, 0}),
            (std::vector<uint8_t>{rgba[3], rgba[7], rgba[11], rgba[15], rgba[19], rgba[23], rgba[27], rgba[31]}));
  EXPECT_EQ(255, rgba[0]);

  // DXT5: alpha 0 = 200, alpha 1 = 100 (eight-value mode); texel 0 index 0, texel 1 index 1, texel 2 index 2.
  std::vector<uint8_t> dxt5 = {200, 100, 0b01'001'000 | 0, 0b0, 0, 0, 0, 0};
  // Three-bit indices are packed from the lowest bit up. Index 2 starts at bit 6, so its low two
  // bits end this byte (0x88 in all) and its top bit, 0, opens the next one.
  dxt5[2] = uint8_t(0 | (1 << 3) | (2 << 6));
  dxt5[3] = uint8_t(2 >> 2);
  dxt5.insert(dxt5.end(), colour.begin(), colour.end());
  ASSERT_TRUE(DecodeBlocks(TextureFormat::DXT5, dxt5.data(), dxt5.size(), 4, 4, rgba));
  EXPECT_EQ(200, rgba[3]);
  EXPECT_EQ(100, rgba[7]);
  // With alpha 0 above alpha 1, indices 2 to 7 blend the two in sevenths: 1300 / 7 is 185 after
  // integer division.
  EXPECT_EQ((6 * 200 + 1 * 100) / 7, rgba[11]);
}

TEST(DdsTest, UncompressedLayoutsConvertToRgba) {
  // Texel bytes are little-endian and the masks pick the channels out of them. For A4R4G4B4, F0 8F
  // reads as 0x8FF0: alpha 8, red F, green F, blue 0, widened to 0x88FFFF00. A colour layout
  // without an alpha mask must give alpha 255, whatever its spare byte holds; luminance fills all
  // three colours, and alpha alone leaves them black.
  struct Case {
    const char* name;
    DdsPixelFormat format;
    std::vector<uint8_t> texel;
    uint32_t argb;
  } cases[] = {
      {"A8R8G8B8", A8R8G8B8(), {0x30, 0x20, 0x10, 0x80}, 0x80102030},
      {"X8R8G8B8", {0x40, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0}, {0x30, 0x20, 0x10, 0x00}, 0xFF102030},
      {"R8G8B8", {0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0}, {0x30, 0x20, 0x10}, 0xFF102030},
      {"A8B8G8R8", {0x41, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000}, {0x10, 0x20, 0x30, 0x40}, 0x40102030},
      {"R5G6B5", {0x40, 0, 16, 0xF800, 0x7E0, 0x1F, 0}, {0x1F, 0xF8}, 0xFFFF00FF},
      {"A1R5G5B5", {0x41, 0, 16, 0x7C00, 0x3E0, 0x1F, 0x8000}, {0x00, 0x7C}, 0x00FF0000},
      {"A4R4G4B4", {0x41, 0, 16, 0xF00, 0xF0, 0xF, 0xF000}, {0xF0, 0x8F}, 0x88FFFF00},
      {"L8", {0x20000, 0, 8, 0xFF, 0, 0, 0}, {0x40}, 0xFF404040},
      {"A8L8", {0x20001, 0, 16, 0xFF, 0, 0, 0xFF00}, {0x40, 0x80}, 0x80404040},
      {"A8", {0x2, 0, 8, 0, 0, 0, 0xFF}, {0x7F}, 0x7F000000},
      {"D3DFMT A8R8G8B8 as FourCC", {0x4, 21}, {0x30, 0x20, 0x10, 0x80}, 0x80102030},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = MakeDds(1, 1, 1, c.format, c.texel);
    DdsImage dds;
    ASSERT_TRUE(ReadDds(file.data(), file.size(), dds)) << c.name;
    ASSERT_EQ(TextureFormat::RGBA8, dds.format) << c.name;
    Image image{1, 1, dds.levels[0]};
    EXPECT_EQ(c.argb, image.ArgbAt(0, 0)) << c.name;
  }
}

TEST(DdsTest, MipChainsAndBadHeaders) {
  // 4x4 with three levels: 16 + 4 + 1 texels.
  std::vector<uint8_t> texels(21 * 4, 0xAB);
  std::vector<uint8_t> file = MakeDds(4, 4, 3, A8R8G8B8(), texels);
  DdsImage dds;
  ASSERT_TRUE(ReadDds(file.data(), file.size(), dds));
  EXPECT_EQ(3u, dds.levels.size());
  EXPECT_EQ(4u, dds.levels[1].size() / 4);

  // A cut-short last level is dropped; a cut-short level 0 fails.
  file.resize(file.size() - 2);
  // The file now lacks 2 of the 4 bytes of the 1 x 1 level, and the two whole levels before it
  // must remain usable.
  ASSERT_TRUE(ReadDds(file.data(), file.size(), dds));
  EXPECT_EQ(2u, dds.levels.size());
  file.resize(128 + 10);
  EXPECT_EQ(LoadError::Corrupt, ReadDds(file.data(), file.size(), dds).error);

  // A mip count beyond the chain is held to the chain.
  file = MakeDds(2, 2, 40, A8R8G8B8(), std::vector<uint8_t>(5 * 4 + 400, 1));
  // A 2 x 2 chain ends after two levels, 5 texels or 20 bytes. The 400 spare bytes make sure that
  // the level count is held by the chain and not by a lack of data.
  ASSERT_TRUE(ReadDds(file.data(), file.size(), dds));
  EXPECT_EQ(2u, dds.levels.size());

  std::vector<uint8_t> one(4, 0);
  // Unsupported is for kinds of file that the reader doesn't take, Corrupt for headers that make
  // no sense. The huge image carries just 4 bytes of data yet must report TooLarge, so the size
  // limit has to be checked before the data length.
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    LoadError error;
  } cases[] = {
      {"cube map", MakeDds(1, 1, 1, A8R8G8B8(), one, 0x200), LoadError::Unsupported},
      {"volume", MakeDds(1, 1, 1, A8R8G8B8(), one, 0x200000), LoadError::Unsupported},
      {"DX10 header", MakeDds(1, 1, 1, Dxt("DX10"), one), LoadError::Unsupported},
      {"12 bits per pixel", MakeDds(1, 1, 1, {0x40, 0, 12, 0xF00, 0xF0, 0xF, 0}, one), LoadError::Unsupported},
      {"no pixel format", MakeDds(1, 1, 1, {}, one), LoadError::Unsupported},
      {"zero width", MakeDds(0, 1, 1, A8R8G8B8(), one), LoadError::Corrupt},
      {"huge", MakeDds(100000, 100000, 1, A8R8G8B8(), one), LoadError::TooLarge},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error, ReadDds(c.file.data(), c.file.size(), dds).error) << c.name;
  std::vector<uint8_t> badSize = MakeDds(1, 1, 1, A8R8G8B8(), one);
  // Byte 4 is the low byte of the header's own size field, which must be 124.
  badSize[4] = 100;
  EXPECT_EQ(LoadError::Corrupt, ReadDds(badSize.data(), badSize.size(), dds).error);
}

// ---- textures

TEST(TextureLoadTest, SizesFollowTheFileOrThePowerOfTwoRule) {
  NullDevice device;
  std::vector<uint8_t> png = Encode(Encoding::Png, 3, 2, k3x2);
  std::unique_ptr<Texture> texture;
  ASSERT_TRUE(LoadTextureFromMemory(device, png.data(), png.size(), {}, texture));
  EXPECT_EQ(3, texture->Width());
  EXPECT_EQ(2, texture->Height());
  EXPECT_TRUE(texture->HasMipmaps());
  EXPECT_EQ(k3x2, NullPixels(*texture).rgba);

  TextureLoadOptions rounded;
  rounded.roundUpToPowerOfTwo = true;
  rounded.mipmaps = false;
  // Rounding goes up per axis: 3 becomes 4, while 2 stays.
  ASSERT_TRUE(LoadTextureFromMemory(device, png.data(), png.size(), rounded, texture));
  EXPECT_EQ(4, texture->Width());
  EXPECT_EQ(2, texture->Height());
  EXPECT_FALSE(texture->HasMipmaps());
  Image image = NullPixels(*texture);
  EXPECT_EQ(0xFFFF0000u, image.ArgbAt(0, 0));  // the corners keep their colours
  EXPECT_EQ(0xFF0000FFu, image.ArgbAt(3, 0));

  // A non-power-of-two DXT texture is decoded so that it can be resampled.
  std::vector<uint8_t> dds = MakeDds(8, 4, 1, Dxt("DXT1"), TwoDxt1Blocks());
  ASSERT_TRUE(LoadTextureFromMemory(device, dds.data(), dds.size(), rounded, texture));
  EXPECT_EQ(8, texture->Width());
  EXPECT_EQ(NextPowerOfTwo(100), 128);
  EXPECT_EQ(NextPowerOfTwo(64), 64);
  EXPECT_EQ(NextPowerOfTwo(0), 1);
}

TEST(TextureLoadTest, AssetFilesGoThroughTheResolver) {
  NullDevice device;
  std::unique_ptr<Texture> texture;
  // The backslashes and letter case differ from the real path, tests/platform/gfx/data/Quad.png,
  // so the load passes only if the resolver copes with both.
  ASSERT_TRUE(LoadTexture(device, "tests\\platform\\GFX\\data\\quad.PNG", {}, texture));
  Image image = NullPixels(*texture);
  EXPECT_EQ(0xFFFF0000u, image.ArgbAt(0, 0));
  EXPECT_EQ(0xFF00FF00u, image.ArgbAt(1, 0));
  EXPECT_EQ(0xFF0000FFu, image.ArgbAt(0, 1));
  EXPECT_EQ(0x80FFFFFFu, image.ArgbAt(1, 1));

  LoadResult missing = LoadTexture(device, "tests\\platform\\gfx\\data\\none.png", {}, texture);
  EXPECT_EQ(LoadError::NotFound, missing.error);
  // The pointer still held the quad from the load above; a failed load must clear it.
  EXPECT_FALSE(texture);
  // /dev/zero can be opened but never ends, so reading it to the end would hang; the check for a
  // regular file must come first.
  LoadResult endless = LoadTexture(device, "/dev/zero", {}, texture);
  EXPECT_EQ(LoadError::NotFound, endless.error);
  EXPECT_EQ("can't read /dev/zero: not a regular file", endless.message);

  device.SetFailCreations(true);
  EXPECT_EQ(LoadError::DeviceFailed, LoadTexture(device, "tests/platform/gfx/data/Quad.png", {}, texture).error);
}

// ---- on the GL device

class GlTextureTest : public GlTest {
 protected:
  // Draws the texture over an 8 x 4 render target, texel for pixel.
  Image DrawnTexels(const Texture& texture) {
    std::unique_ptr<Effect> effect;
    LoadResult result = Effect::Load(*device, "tests/platform/gfx/data/TexturedQuad.fx", effect);
    EXPECT_TRUE(result) << result.message;
    if (!effect) return {};
    // The target takes the texture's own size, which makes each texel cover one pixel; a 2 x 2
    // texture gets a 2 x 2 target.
    std::unique_ptr<RenderTarget> target = device->CreateRenderTarget(texture.Width(), texture.Height());
    device->SetRenderTarget(target.get());
    device->Clear(kClearTarget, 0xFF808080);
    effect->SetMatrix("g_mWorldViewProjection", platform::math::Mat4::Identity());
    effect->SetTexture("MainTexture", &texture);
    // Corners run top left, top right, bottom left, bottom right, so that a strip of two triangles
    // fills clip space from -1 to 1. Texture v is 0 at the top, which puts the first texel row in
    // the top pixel row.
    const ScreenQuadVertex quad[4] = {{{-1, 1, 0}, {0, 0}, {0, 0, 1}}, {{1, 1, 0}, {1, 0}, {0, 0, 1}},
                                      {{-1, -1, 0}, {0, 1}, {0, 0, 1}}, {{1, -1, 0}, {1, 1}, {0, 0, 1}}};
    uint32_t passes = 0;
    EXPECT_TRUE(effect->Begin(&passes));
    EXPECT_TRUE(effect->BeginPass(0));
    device->SetVertexLayout(ScreenQuadVertexLayout());
    EXPECT_TRUE(device->DrawUser(PrimitiveType::TriangleStrip, 2, quad));
    effect->EndPass();
    effect->End();
    Image image = Read(target.get());
    // The target is destroyed on return, so the device is detached from it first.
    device->SetRenderTarget(nullptr);
    return image;
  }
};

TEST_F(GlTextureTest, Dxt1DecodesToItsColoursThroughGlAndTheCpu) {
  std::vector<uint8_t> file = MakeDds(8, 4, 1, Dxt("DXT1"), TwoDxt1Blocks());
  for (bool onCpu : {false, true}) {
    TextureLoadOptions options;
    options.decodeCompressedOnCpu = onCpu;
    std::unique_ptr<Texture> texture;
    ASSERT_TRUE(LoadTextureFromMemory(*device, file.data(), file.size(), options, texture));
    // Both routes must draw the same texels. Without DXT1 support on the device the loader falls
    // back to RGBA8 even when CPU decoding wasn't asked for, hence the two conditions.
    bool compressed = !onCpu && device->SupportsCompressedFormat(TextureFormat::DXT1);
    EXPECT_EQ(compressed ? TextureFormat::DXT1 : TextureFormat::RGBA8, texture->Format());
    texture->SetSampling(TextureFilter::Point, TextureAddress::Clamp);
    EXPECT_EQ(TwoDxt1BlocksArgb(), ArgbOf(DrawnTexels(*texture))) << (onCpu ? "cpu" : "gl");
  }
  EXPECT_TRUE(device->SupportsCompressedFormat(TextureFormat::DXT5)) << "Mesa offers S3TC";
}

TEST_F(GlTextureTest, CompressedMipChainsAndReadOnlyTextures) {
  // 8x4 DXT1 with levels 4x2 and 2x1 (one block each).
  std::vector<uint8_t> blocks = TwoDxt1Blocks();
  // Colour 0 and colour 1 are both 0xF800, pure red in 5:6:5, and all indices are 0. Levels
  // smaller than 4 x 4 still take a whole 8-byte block, so the file holds 16 + 8 + 8 bytes of
  // data.
  std::vector<uint8_t> red = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
  blocks.insert(blocks.end(), red.begin(), red.end());
  blocks.insert(blocks.end(), red.begin(), red.end());
  std::vector<uint8_t> file = MakeDds(8, 4, 3, Dxt("DXT1"), blocks);
  std::unique_ptr<Texture> texture;
  ASSERT_TRUE(LoadTextureFromMemory(*device, file.data(), file.size(), {}, texture));
  EXPECT_TRUE(texture->HasMipmaps());
  uint8_t pixel[4] = {1, 2, 3, 4};
  // Update must succeed exactly when the texture is held as RGBA8; one kept in DXT1 refuses the
  // write.
  EXPECT_EQ(texture->Format() == TextureFormat::RGBA8, texture->Update(0, 0, 1, 1, pixel));
}

TEST_F(GlTextureTest, PngTextureShowsItsColours) {
  std::unique_ptr<Texture> texture;
  TextureLoadOptions options;
  options.mipmaps = false;
  ASSERT_TRUE(LoadTexture(*device, "tests/platform/gfx/data/Quad.png", options, texture));
  texture->SetSampling(TextureFilter::Point, TextureAddress::Clamp);
  Image image = DrawnTexels(*texture);
  EXPECT_EQ((std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF}), ArgbOf(image));
}

}  // namespace
