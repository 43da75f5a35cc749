/*
 * Encodes an RGBA picture to PNG in memory, the encoder handing its output to AppendTo, which
 * gathers it in one string.
 */
#include "platform/gfx/ImageFile.h"

#include <stb_image_write.h>

namespace platform::gfx {
namespace {

void AppendTo(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

std::string EncodePng(const Image& image) {
  if (image.width <= 0 || image.height <= 0) return {};
  // Multiplied as size_t, since a large picture's byte count can exceed int.
  if (image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) return {};
  std::string bytes;
  if (!stbi_write_png_to_func(AppendTo, &bytes, image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    return {};
  }
  return bytes;
}

}  // namespace platform::gfx
