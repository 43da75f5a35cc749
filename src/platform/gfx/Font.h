#pragma once

#include "platform/gfx/Device.h"
#include "platform/gfx/LoadResult.h"
#include "platform/gfx/Types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gfx {

class SpriteBatch;

// Text format flags (the old DrawText values). Left and top are 0.
constexpr uint32_t kTextTop = 0x000;
constexpr uint32_t kTextLeft = 0x000;
constexpr uint32_t kTextCenter = 0x001;
constexpr uint32_t kTextRight = 0x002;
constexpr uint32_t kTextVCenter = 0x004;
constexpr uint32_t kTextBottom = 0x008;
constexpr uint32_t kTextWordBreak = 0x010;   // lines break between words to fit the rectangle's width
constexpr uint32_t kTextSingleLine = 0x020;  // line breaks in the text don't break the line
constexpr uint32_t kTextExpandTabs = 0x040;  // a tab advances to the next multiple of 8 spaces
constexpr uint32_t kTextNoClip = 0x100;      // glyphs are not clipped to the rectangle
constexpr uint32_t kTextCalcRect = 0x400;    // measure only: the rectangle becomes the text's extent

// Font weights: 0 don't care (normal), 400 normal, 700 bold.
constexpr int kFontWeightNormal = 400;
constexpr int kFontWeightBold = 700;

struct FontDesc {
  std::string face;  // family name, resolved through fontconfig
  int height = 16;   // pixels from the top of the tallest glyph to the bottom of the lowest; also the line height
  int weight = 0;
  bool italic = false;
};

// A font of one face, height and weight, rendered by FreeType into a glyph
// atlas (one texture per font, the 224 printable Windows-1252 characters
// 0x20..0xFF). Text is taken as Windows-1252 bytes; bytes the code page
// leaves undefined draw nothing.
//
// Faces are found with fontconfig; a monospace name such as "Courier New"
// that the system lacks falls back to a monospace face, any other to the
// closest match, and DejaVu Sans is the last fallback.
class Font {
 public:
  // NotFound when no face file can be found or opened, InvalidArgument for a
  // height outside 1..512, DeviceFailed when the atlas can't be made.
  static LoadResult Create(Device& device, const FontDesc& desc, std::unique_ptr<Font>& out);
  // The face file fontconfig gives for the description (empty when none).
  static std::string FindFaceFile(const FontDesc& desc);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const FontDesc& Desc() const { return m_desc; }
  const std::string& FaceFile() const { return m_faceFile; }
  const std::string& FamilyName() const { return m_family; }  // of the face file
  int LineHeight() const { return m_desc.height; }
  int Ascent() const { return m_ascent; }
  // Pixels the pen moves for a character (0 for undefined ones).
  int Advance(uint8_t character) const;

  // Lays the first count bytes of text (-1: all of it) out in rect with the
  // format flags and draws them in the colour (0xAARRGGBB) through the sprite
  // batch, which must be begun and whose transform applies (null: the font's
  // own batch, begun and ended here, identity transform, alpha blended).
  // With kTextCalcRect nothing is drawn and *rect becomes the extent of the
  // laid-out text. A null rect is a rectangle at (0, 0) without clipping.
  // Returns the height of the text (lines x line height; 0 for none); with
  // kTextVCenter or kTextBottom, the distance from the rectangle's top to the
  // bottom of the text.
  int DrawText(SpriteBatch* sprite, std::string_view text, int count, Rect* rect, uint32_t format, uint32_t argb);
  // The extent DrawText(..., kTextCalcRect | format, ...) gives in bounds.
  Rect MeasureText(std::string_view text, int count = -1, uint32_t format = 0, Rect bounds = {}) const;

  const Texture& Atlas() const { return *m_atlas; }

 private:
  struct Glyph {
    Rect source;      // in the atlas
    int offsetX = 0;  // from the pen to the bitmap's left
    int offsetY = 0;  // from the line's top to the bitmap's top
    int advance = 0;
    bool defined = false;
  };
  struct Line;
  struct Layout;
  Font(std::shared_ptr<DeviceLink> link, FontDesc desc);
  Device* LiveDevice() const;
  int PenAdvance(uint8_t character, int pen, uint32_t format) const;
  int Width(std::string_view text, size_t begin, size_t end, uint32_t format) const;
  void BreakWords(std::string_view text, size_t begin, size_t end, int limit, uint32_t format,
                  std::vector<Line>& lines) const;
  Layout LayOut(std::string_view text, int count, const Rect& rect, uint32_t format) const;
  void DrawGlyph(SpriteBatch& sprite, const Glyph& glyph, int x, int y, const Rect* clip, uint32_t argb) const;

  std::shared_ptr<DeviceLink> m_link;
  FontDesc m_desc;
  std::string m_faceFile;
  std::string m_family;
  int m_ascent = 0;
  std::array<Glyph, 256> m_glyphs;
  std::unique_ptr<Texture> m_atlas;
  std::unique_ptr<SpriteBatch> m_ownBatch;
};

// The Unicode code point of a Windows-1252 byte (0 for the five undefined ones).
char32_t Windows1252ToUnicode(uint8_t byte);

}  // namespace platform::gfx
