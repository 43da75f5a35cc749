/*
 * Turns the XML palette list into registered colour sets. Each palette element is read into a
 * fresh object, its colour texts are split at commas, and the object is handed to the registry
 * only if it has a handle and at least one colour. Failures are counted in the report and do not
 * stop the remaining entries.
 */
#include "graphics/ColorPalette.h"

#include "core/StringConversions.h"

#include <tinyxml.h>

#include <memory>

void NextColorToken(const std::string& text, std::string& token, size_t& position) {
  // At the end of the text the token stays as passed in, so callers need a fresh one for each
  // part. For "0.2,0.5" the position goes 0, 4, 7 and the third call returns here.
  if (position >= text.size()) return;
  size_t comma = text.find(',', position);
  size_t end = comma == std::string::npos ? text.size() : comma;
  token.append(text, position, end - position);
  position = comma == std::string::npos ? text.size() : comma + 1;
}

platform::math::Vec4 ParseColor(const std::string& text) {
  platform::math::Vec4 color(0.0f, 0.0f, 0.0f, 1.0f);
  size_t position = 0;
  for (int channel = 0; channel < 3; ++channel) {
    std::string token;
    NextColorToken(text, token, position);
    color[channel] = StringToFloat(token);
  }
  return color;
}

namespace {

// A named colour turns the palette into a gradient whose two ends both start
// as that colour; "min" and "max" then set their end.
void AddNamedColor(ColorPalette& palette, const std::string& name, const platform::math::Vec4& color) {
  if (!palette.gradient) {
    palette.gradient = true;
    // Unnamed colours read earlier are discarded here. With "max" red and then "min" black, both
    // ends start red and entry 0 then turns black.
    palette.colors.assign(2, color);
  }
  if (name == "min") palette.colors[0] = color;
  if (name == "max") palette.colors[1] = color;
}

}  // namespace

ColorPalette ReadPalette(const TiXmlElement& element) {
  ColorPalette palette;
  for (const TiXmlElement* color = element.FirstChildElement("color"); color;
       color = color->NextSiblingElement("color")) {
    const char* text = color->GetText();
    // An element without text still adds a colour, so its palette does not count as empty.
    platform::math::Vec4 value = ParseColor(text ? text : "");
    const char* name = color->Attribute("name");
    if (name) {
      AddNamedColor(palette, name, value);
    } else {
      palette.colors.push_back(value);
    }
  }
  return palette;
}

AssetListReport LoadPaletteList(ResourceManager<ColorPalette>& palettes, const std::string& listFile) {
  AssetListReport report;
  report.listRead = ForEachListElement(listFile, "palette", [&](const TiXmlElement& element) {
    const char* handleValue = element.Attribute("handle");
    std::string handle = handleValue ? handleValue : "";
    auto palette = std::make_unique<ColorPalette>(ReadPalette(element));
    if (handle.empty() || palette->colors.empty()) {
      ReportSkippedEntry(report, "color palette", handle, handle.empty() ? "no handle" : "no colours");
    } else if (palettes.RegisterObject(std::move(palette), handle) != 0) {
      ReportSkippedEntry(report, "color palette", handle, "handle taken");
    } else {
      ++report.loaded;
    }
  });
  return report;
}
