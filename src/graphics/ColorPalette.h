#pragma once

#include "graphics/AssetLists.h"
#include "core/ResourceManager.h"
#include "platform/math/Types.h"

#include <cstddef>
#include <string>
#include <vector>

class TiXmlElement;

// A named colour set of the palette list. A plain palette keeps its colours
// in document order; a gradient keeps its "min" colour in entry 0 and its
// "max" colour in entry 1, then any unnamed colours that followed.
struct ColorPalette {
  std::vector<platform::math::Vec4> colors;
  bool gradient = false;
};

// Appends the characters of text from position up to the next comma (or the
// end) to token, and moves position past that comma.
void NextColorToken(const std::string& text, std::string& token, size_t& position);

// "r,g,b" (each the number at the start of its part, as StringToFloat reads
// it; missing parts 0, text after a third comma ignored) as (r, g, b, 1).
platform::math::Vec4 ParseColor(const std::string& text);

// One "palette" element with its "color" children.
ColorPalette ReadPalette(const TiXmlElement& element);

// Reads the palette list ("palette" elements with a "handle") into the
// registry. A palette without colours, or under a taken handle, is skipped.
AssetListReport LoadPaletteList(ResourceManager<ColorPalette>& palettes, const std::string& listFile = kPaletteList);
