#pragma once

// Shared by the graphics-resource tests: a GL fixture on SDL's offscreen
// driver, image encoders and a DDS writer.

#include "platform/app/App.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/gl/GlDevice.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace gfxtest {

using platform::gfx::Device;
using platform::gfx::Image;

// One App (window, context, GL device) per test suite, with a back buffer
// of Width x Height.
template <int Width, int Height>
class GlTestOfSize : public ::testing::Test {
 protected:
  static constexpr int kWidth = Width;
  static constexpr int kHeight = Height;

  static void SetUpTestSuite() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    s_app = new platform::app::App;
    platform::app::AppSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    s_status = s_app->Create(settings, nullptr);
  }
  static void TearDownTestSuite() {
    delete s_app;
    s_app = nullptr;
  }

  void SetUp() override {
    ASSERT_EQ(platform::app::CreateStatus::Ok, s_status) << platform::app::DescribeCreateStatus(s_status);
    device = s_app->GetDevice();
    ASSERT_TRUE(device);
    device->SetRenderTarget(nullptr);
    device->SetRenderStates(platform::gfx::RenderStates{});
    device->Clear(platform::gfx::kClearTarget | platform::gfx::kClearDepth, 0xFF000000);
  }

  void TearDown() override {
    auto* gl = dynamic_cast<platform::gfx::GlDevice*>(device);
    if (!gl) return;
    Image flush;
    gl->ReadPixels(nullptr, flush);  // looks for GL errors
    EXPECT_EQ(0, gl->ErrorsSeen());
  }

  Image Read(const platform::gfx::RenderTarget* target = nullptr) {
    Image image;
    EXPECT_TRUE(device->ReadPixels(target, image));
    return image;
  }

  inline static platform::app::App* s_app = nullptr;
  inline static platform::app::CreateStatus s_status = platform::app::CreateStatus::VideoUnavailable;
  Device* device = nullptr;
};

using GlTest = GlTestOfSize<160, 120>;

// With QOR_TEST_PICTURES naming a folder, the picture is kept there as a PNG
// named after the running test, to look at.
inline void KeepPicture(const Image& image) {
  const char* folder = std::getenv("QOR_TEST_PICTURES");
  if (!folder) return;
  const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary) << platform::gfx::EncodePng(image);
}

inline void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// An encoded picture of RGBA8 pixels, top row first.
enum class Encoding { Png, Tga, Bmp, Jpeg };
inline std::vector<uint8_t> Encode(Encoding encoding, int width, int height, const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> out;
  switch (encoding) {
    case Encoding::Png: stbi_write_png_to_func(AppendBytes, &out, width, height, 4, rgba.data(), width * 4); break;
    case Encoding::Tga: stbi_write_tga_to_func(AppendBytes, &out, width, height, 4, rgba.data()); break;
    case Encoding::Bmp: stbi_write_bmp_to_func(AppendBytes, &out, width, height, 4, rgba.data()); break;
    case Encoding::Jpeg: stbi_write_jpg_to_func(AppendBytes, &out, width, height, 4, rgba.data(), 100); break;
  }
  return out;
}

// A DDS file: the header for the pixel format and the data as given.
struct DdsPixelFormat {
  uint32_t flags = 0;
  uint32_t fourCc = 0;
  uint32_t bits = 0;
  uint32_t r = 0, g = 0, b = 0, a = 0;
};

constexpr uint32_t FourCc(const char (&code)[5]) {
  return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
         uint32_t(uint8_t(code[3])) << 24;
}

inline DdsPixelFormat Dxt(const char (&code)[5]) { return {0x4, FourCc(code)}; }
inline DdsPixelFormat A8R8G8B8() { return {0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}; }

inline std::vector<uint8_t> MakeDds(int width, int height, uint32_t mipCount, const DdsPixelFormat& format,
                                    const std::vector<uint8_t>& data, uint32_t caps2 = 0) {
  std::vector<uint8_t> file(128 + data.size(), 0);
  auto put = [&](size_t offset, uint32_t value) { std::memcpy(&file[offset], &value, 4); };
  std::memcpy(file.data(), "DDS ", 4);
  put(4, 124);
  put(8, 0x1007 | (mipCount > 1 ? 0x20000u : 0u));
  put(12, uint32_t(height));
  put(16, uint32_t(width));
  put(28, mipCount);
  put(76, 32);
  put(80, format.flags);
  put(84, format.fourCc);
  put(88, format.bits);
  put(92, format.r);
  put(96, format.g);
  put(100, format.b);
  put(104, format.a);
  put(108, 0x1000);
  put(112, caps2);
  if (!data.empty()) std::memcpy(&file[128], data.data(), data.size());
  return file;
}

// Two DXT1 blocks side by side (an 8 x 4 texture). The left block is in
// four-colour mode (red colour 0, blue colour 1): its rows read
// red red blue blue / blue blue red red / red... The right block is in
// three-colour mode (blue, red): its index 3 texels are transparent black.
inline std::vector<uint8_t> TwoDxt1Blocks() {
  std::vector<uint8_t> blocks;
  auto block = [&](uint16_t c0, uint16_t c1, uint32_t indices) {
    blocks.push_back(uint8_t(c0));
    blocks.push_back(uint8_t(c0 >> 8));
    blocks.push_back(uint8_t(c1));
    blocks.push_back(uint8_t(c1 >> 8));
    for (int i = 0; i < 4; ++i) blocks.push_back(uint8_t(indices >> (8 * i)));
  };
  // Two bits per texel, texel 0 (top-left) in the lowest bits, row by row.
  auto indices = [](const int (&rows)[4][4]) {
    uint32_t bits = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) bits |= uint32_t(rows[y][x]) << (2 * (y * 4 + x));
    return bits;
  };
  const int left[4][4] = {{0, 0, 1, 1}, {1, 1, 0, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}};
  const int right[4][4] = {{3, 3, 0, 0}, {0, 3, 1, 3}, {1, 1, 1, 1}, {3, 0, 3, 0}};
  block(0xF800, 0x001F, indices(left));
  block(0x001F, 0xF800, indices(right));
  return blocks;
}

// The colours those blocks decode to, 0xAARRGGBB, row by row.
inline std::vector<uint32_t> TwoDxt1BlocksArgb() {
  const uint32_t R = 0xFFFF0000, B = 0xFF0000FF, T = 0x00000000;
  return {R, R, B, B, T, T, B, B,  //
          B, B, R, R, B, T, R, T,  //
          R, B, R, B, R, R, R, R,  //
          B, R, B, R, T, B, T, B};
}

inline std::vector<uint32_t> ArgbOf(const Image& image) {
  std::vector<uint32_t> out;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) out.push_back(image.ArgbAt(x, y));
  return out;
}

}  // namespace gfxtest
