#pragma once

#include "platform/gfx/Types.h"

#include <string>

namespace platform::gfx {

// A picture as the bytes of a PNG file (RGBA, 8 bits a channel); empty for
// a picture without pixels or one whose pixels don't match its size.
// (DecodeImage in TextureLoader.h reads it back.)
std::string EncodePng(const Image& image);

}  // namespace platform::gfx
