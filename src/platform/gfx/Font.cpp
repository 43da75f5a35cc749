/*
 * Turns an installed font into a texture of prerendered glyphs and draws text from it.
 * Font::Create chooses a font file through fontconfig, renders the Windows-1252 characters with
 * FreeType and packs them into one atlas, after which neither library is needed. The m_glyphs
 * table, indexed by byte value, links each character to its atlas rectangle, offsets and advance.
 * MeasureText and DrawText both go through LayOut, so measured and drawn positions agree.
 */
#include "platform/gfx/Font.h"

#include "platform/gfx/SpriteBatch.h"
#include "platform/sys/TextUtil.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <sys/stat.h>
#include <vector>

namespace platform::gfx {
namespace {

constexpr const char* kLastFallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kFirstCharacter = 0x20;
// Empty texels around each glyph keep linear filtering from blending in a neighbour's coverage.
constexpr int kPadding = 1;

bool FileExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Names of fixed-pitch faces that other systems have and this one may not.
bool LooksMonospace(const std::string& face) {
  std::string f = sys::ToLower(face);
  for (const char* word : {"courier", "mono", "console", "consolas", "fixed", "typewriter"}) {
    if (f.find(word) != std::string::npos) return true;
  }
  return false;
}

struct FaceMatch {
  std::string file;
  std::string family;
};

// Fontconfig returns the nearest face it has, not necessarily the one asked for, so the family
// found is returned too and the caller can compare it. Both strings stay empty when nothing
// matches.
FaceMatch MatchFace(const std::string& family, int weight, bool italic) {
  FaceMatch match;
  if (!FcInit()) return match;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // Fontconfig has its own weight scale, so 700 must become its bold value of 200; a weight of
  // zero or less counts as normal.
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight > 0 ? weight : kFontWeightNormal));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions have to run before FcFontMatch, which expects aliases and defaults to be
  // filled in already.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  if (found) {
    FcChar8* file = nullptr;
    FcChar8* name = nullptr;
    // These strings belong to the found pattern, so they are copied before it is destroyed.
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) match.file = reinterpret_cast<char*>(file);
    if (FcPatternGetString(found, FC_FAMILY, 0, &name) == FcResultMatch) match.family = reinterpret_cast<char*>(name);
    FcPatternDestroy(found);
  }
  FcPatternDestroy(pattern);
  return match;
}

// One rendered glyph before packing.
struct Bitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> coverage;
};

// FreeType reuses the slot's buffer for the next glyph, so the pixels are copied into tightly
// packed rows of one byte each.
Bitmap CopyBitmap(const FT_Bitmap& source) {
  Bitmap bitmap;
  bitmap.width = static_cast<int>(source.width);
  bitmap.height = static_cast<int>(source.rows);
  bitmap.coverage.resize(size_t(bitmap.width) * bitmap.height);
  for (int y = 0; y < bitmap.height; ++y) {
    // Rows lie pitch bytes apart, which can differ from the width.
    const uint8_t* row = source.buffer + static_cast<ptrdiff_t>(y) * source.pitch;
    for (int x = 0; x < bitmap.width; ++x) {
      // Mono bitmaps hold eight pixels per byte, highest bit first: x = 10 reads bit 5 of row[1],
      // giving 0 or 255.
      uint8_t value = source.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x / 8] >> (7 - x % 8)) & 1) * 255 : row[x];
      bitmap.coverage[size_t(y) * bitmap.width + x] = value;
    }
  }
  return bitmap;
}

// Shelf packing into a square-ish atlas; the height needed for the width, or
// -1 when a glyph is wider than it.
int PackedHeight(const std::vector<Bitmap>& bitmaps, int width, std::vector<Rect>* places) {
  // With null places this only measures, and the placing run repeats the same steps, so both
  // agree. At width 64, glyphs of 30x10, 30x12 and 10x8 land at (1,1), (32,1) and (1,14), and the
  // result is 23.
  int x = kPadding, y = kPadding, shelf = 0;
  for (const Bitmap& b : bitmaps) {
    if (b.width + 2 * kPadding > width) return -1;
    if (x + b.width + kPadding > width) {
      x = kPadding;
      y += shelf + kPadding;
      shelf = 0;
    }
    if (places) places->push_back({x, y, x + b.width, y + b.height});
    x += b.width + kPadding;
    shelf = std::max(shelf, b.height);
  }
  return y + shelf + kPadding;
}

// The atlas holding the bitmaps at their places (white, coverage as alpha).
std::unique_ptr<Texture> MakeAtlas(Device& device, const std::vector<Bitmap>& bitmaps, std::vector<Rect>& places,
                                   LoadResult& result) {
  // Widen until every glyph fits and the atlas is no taller than wide.
  int width = 64;
  // Width doubles from 64 and stops at 4096 even if the atlas is still taller than wide; the
  // height then has its own limit below.
  for (int needed = PackedHeight(bitmaps, width, nullptr); width < 4096 && (needed < 0 || needed > width);
       needed = PackedHeight(bitmaps, width, nullptr)) {
    width *= 2;
  }
  int height = std::max(PackedHeight(bitmaps, width, &places), 1);
  // A glyph too wide for the atlas ends packing early, which shows up here as fewer places than
  // bitmaps.
  if (height > 16384 || places.size() != bitmaps.size()) {
    result = LoadResult::Failure(LoadError::TooLarge, "glyph atlas too large");
    return nullptr;
  }
  std::vector<uint8_t> rgba(size_t(width) * height * 4, 0);
  for (size_t i = 0; i < bitmaps.size(); ++i) {
    for (int y = 0; y < bitmaps[i].height; ++y) {
      for (int x = 0; x < bitmaps[i].width; ++x) {
        uint8_t* texel = &rgba[(size_t(places[i].top + y) * width + places[i].left + x) * 4];
        // Colour stays white so that the colour given at draw time alone decides how the text
        // looks.
        texel[0] = texel[1] = texel[2] = 255;
        texel[3] = bitmaps[i].coverage[size_t(y) * bitmaps[i].width + x];
      }
    }
  }
  std::unique_ptr<Texture> atlas = device.CreateTexture(TextureDesc{width, height, false}, rgba.data());
  if (!atlas) {
    result = LoadResult::Failure(LoadError::DeviceFailed, "the device refused the glyph atlas");
    return nullptr;
  }
  atlas->SetSampling(TextureFilter::Linear, TextureAddress::Clamp);
  return atlas;
}

}  // namespace

// Only 0x80 to 0x9F differ from Unicode, so 0x80 gives 0x20AC while 0xE9 stays 0xE9. A zero in the
// table marks an unassigned byte, which Font::Create skips.
char32_t Windows1252ToUnicode(uint8_t byte) {
  static const char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
  return byte;
}

std::string Font::FindFaceFile(const FontDesc& desc) {
  FaceMatch match = MatchFace(desc.face, desc.weight, desc.italic);
  bool exact = sys::EqualsNoCase(match.family, desc.face);
  // The substitute for a missing fixed-pitch face may be proportional and would break column
  // alignment, so the generic monospace family is tried instead.
  if (!exact && LooksMonospace(desc.face)) {
    FaceMatch mono = MatchFace("monospace", desc.weight, desc.italic);
    if (FileExists(mono.file)) match = mono;
  }
  if (FileExists(match.file)) return match.file;
  // An empty result tells Font::Create that no usable file exists.
  return FileExists(kLastFallback) ? kLastFallback : std::string();
}

LoadResult Font::Create(Device& device, const FontDesc& desc, std::unique_ptr<Font>& out) {
  // Clearing out first, and setting it only at the very end, means a failed call leaves it null.
  out.reset();
  if (desc.height < 1 || desc.height > 512) {
    return LoadResult::Failure(LoadError::InvalidArgument, "font height " + std::to_string(desc.height));
  }
  std::unique_ptr<Font> font(new Font(device.SharedLink(), desc));
  font->m_faceFile = FindFaceFile(desc);
  if (font->m_faceFile.empty()) return LoadResult::Failure(LoadError::NotFound, "no face for \"" + desc.face + "\"");

  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return LoadResult::Failure(LoadError::DeviceFailed, "FreeType failed to start");
  FT_Face face = nullptr;
  if (FT_New_Face(library, font->m_faceFile.c_str(), 0, &face) != 0) {
    FT_Done_FreeType(library);
    return LoadResult::Failure(LoadError::NotFound, "can't open " + font->m_faceFile);
  }
  font->m_family = face->family_name ? face->family_name : "";
  // The height is the cell: ascent plus descent, as the old font kit took a positive height.
  FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_REAL_DIM, 0, FT_Long(desc.height) * 64, 0, 0};
  FT_Request_Size(face, &request);
  // FreeType metrics are in 1/64 pixel; adding 32 before the shift rounds to nearest, so 1000
  // (15.625 pixels) becomes 16.
  font->m_ascent = static_cast<int>((face->size->metrics.ascender + 32) >> 6);
  // Bold is synthesised only when the chosen face isn't bold already, otherwise strokes would be
  // thickened twice.
  bool embolden = desc.weight >= 600 && !(face->style_flags & FT_STYLE_FLAG_BOLD);

  std::vector<Bitmap> bitmaps;
  std::vector<int> characters;
  // The counter is an int because a uint8_t would wrap before reaching 256.
  for (int c = kFirstCharacter; c < 256; ++c) {
    char32_t code = Windows1252ToUnicode(static_cast<uint8_t>(c));
    // Index 0 is FreeType's missing-glyph box; skipping it leaves the character undefined, so
    // DrawText draws nothing for it.
    FT_UInt index = code ? FT_Get_Char_Index(face, code) : 0;
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) continue;
    // Emboldening must come before rendering, as it alters the outline, and before the advance is
    // read, as it widens that too.
    if (embolden) FT_GlyphSlot_Embolden(face->glyph);
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
    Glyph& glyph = font->m_glyphs[c];
    glyph.defined = true;
    glyph.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    glyph.offsetX = face->glyph->bitmap_left;
    // bitmap_top counts up from the baseline, while offsetY counts down from the line's top:
    // ascent 12 and bitmap_top 9 give 3.
    glyph.offsetY = font->m_ascent - face->glyph->bitmap_top;
    bitmaps.push_back(CopyBitmap(face->glyph->bitmap));
    // Skipped characters leave gaps, so this list, parallel to bitmaps, records which character
    // each packed place belongs to.
    characters.push_back(c);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  std::vector<Rect> places;
  LoadResult result;
  font->m_atlas = MakeAtlas(device, bitmaps, places, result);
  if (!font->m_atlas) return result;
  for (size_t i = 0; i < places.size(); ++i) font->m_glyphs[characters[i]].source = places[i];
  out = std::move(font);
  return LoadResult::Success();
}


Font::Font(std::shared_ptr<DeviceLink> link, FontDesc desc) : m_link(std::move(link)), m_desc(std::move(desc)) {}

Font::~Font() = default;

// The device is read through the shared link on each call, so callers must check for null.
Device* Font::LiveDevice() const { return m_link->device; }

int Font::Advance(uint8_t character) const { return m_glyphs[character].advance; }

// ---- layout

struct Font::Line {
  // Byte offsets into the text, end excluded. They also hold for the caller's full text, because
  // LayOut only ever trims its tail.
  size_t begin = 0;
  size_t end = 0;
  int width = 0;
  int x = 0;
  int y = 0;
};

struct Font::Layout {
  std::vector<Line> lines;
  int top = 0;
  Rect extent;
};

int Font::PenAdvance(uint8_t character, int pen, uint32_t format) const {
  if (character == '\t' && (format & kTextExpandTabs)) {
    // Tab stops lie every eight space widths from the line's start. With a space of 5 they are 40
    // apart, so a tab at pen 47 advances 33, to 80. The minimum of 1 avoids dividing by zero.
    int tab = std::max(m_glyphs[' '].advance * 8, 1);
    return (pen / tab + 1) * tab - pen;
  }
  return m_glyphs[character].advance;
}

int Font::Width(std::string_view text, size_t begin, size_t end, uint32_t format) const {
  int pen = 0;
  // A tab's width depends on the pen, so a line has to be measured from its start rather than
  // summed from separately measured pieces.
  for (size_t i = begin; i < end; ++i) pen += PenAdvance(static_cast<uint8_t>(text[i]), pen, format);
  return pen;
}

// Splits [begin, end) (one paragraph) into lines no wider than limit, breaking
// after spaces; a word wider than the limit keeps a line of its own.
void Font::BreakWords(std::string_view text, size_t begin, size_t end, int limit, uint32_t format,
                      std::vector<Line>& lines) const {
  size_t lineStart = begin;
  while (true) {
    size_t cut = lineStart, scan = lineStart;
    while (scan < end) {
      size_t wordEnd = scan;
      while (wordEnd < end && text[wordEnd] == ' ') ++wordEnd;
      while (wordEnd < end && text[wordEnd] != ' ') ++wordEnd;
      // The first word is accepted whatever its width, which guarantees progress. With letters and
      // spaces 10 wide and a limit of 50, "aa bb cc" breaks after "aa bb".
      if (cut > lineStart && Width(text, lineStart, wordEnd, format) > limit) break;
      cut = scan = wordEnd;
    }
    // Trailing spaces are left out of the width so they don't shift right-aligned or centred
    // lines.
    size_t visibleEnd = cut;
    while (visibleEnd > lineStart && text[visibleEnd - 1] == ' ') --visibleEnd;
    lines.push_back({lineStart, visibleEnd, Width(text, lineStart, visibleEnd, format)});
    // Spaces at a break are swallowed, so the next line starts on a word. An empty paragraph still
    // yields one empty line, which keeps blank lines their height.
    size_t next = cut;
    while (next < end && text[next] == ' ') ++next;
    if (next >= end) return;
    lineStart = next;
  }
}

Font::Layout Font::LayOut(std::string_view text, int count, const Rect& rect, uint32_t format) const {
  // A negative count means the whole text, and a count past the end is harmless.
  if (count >= 0 && static_cast<size_t>(count) < text.size()) text = text.substr(0, static_cast<size_t>(count));
  Layout layout;
  size_t start = 0;
  while (start <= text.size()) {
    size_t stop = text.size();
    if (!(format & kTextSingleLine)) stop = std::min(text.find_first_of("\r\n", start), text.size());
    if (format & kTextWordBreak && !(format & kTextSingleLine)) {
      BreakWords(text, start, stop, rect.Width(), format, layout.lines);
    } else {
      layout.lines.push_back({start, stop, Width(text, start, stop, format)});
    }
    if (stop >= text.size()) break;
    // A "\r\n" pair is one break, while a lone '\r' or '\n' is one each.
    start = stop + ((text[stop] == '\r' && stop + 1 < text.size() && text[stop + 1] == '\n') ? 2 : 1);
    if (start == text.size()) break;  // a final line break adds no empty line
  }
  // The loop adds one line even for empty text; dropping it makes the total height zero.
  if (text.empty()) layout.lines.clear();

  int total = static_cast<int>(layout.lines.size()) * LineHeight();
  layout.top = rect.top;
  if (format & kTextBottom) {
    layout.top = rect.bottom - total;
  } else if (format & kTextVCenter) {
    // Text taller than the rectangle sticks out evenly: 40 in a height of 30 starts 5 above the
    // top.
    layout.top = rect.top + (rect.Height() - total) / 2;
  }
  layout.extent = {rect.left, layout.top, rect.left, layout.top + total};
  bool first = true;
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    Line& line = layout.lines[i];
    line.x = rect.left;
    if (format & kTextRight) {
      line.x = rect.right - line.width;
    } else if (format & kTextCenter) {
      line.x = rect.left + (rect.Width() - line.width) / 2;
    }
    line.y = layout.top + static_cast<int>(i) * LineHeight();
    // The first line replaces the starting extent instead of joining it, otherwise right-aligned
    // text would measure from rect.left.
    layout.extent.left = first ? line.x : std::min(layout.extent.left, line.x);
    layout.extent.right = first ? line.x + line.width : std::max(layout.extent.right, line.x + line.width);
    first = false;
  }
  return layout;
}

Rect Font::MeasureText(std::string_view text, int count, uint32_t format, Rect bounds) const {
  return LayOut(text, count, bounds, format).extent;
}

// One glyph quad, cut to the clip rectangle when there is one.
void Font::DrawGlyph(SpriteBatch& sprite, const Glyph& glyph, int x, int y, const Rect* clip, uint32_t argb) const {
  Rect source = glyph.source;
  int left = x + glyph.offsetX, top = y + glyph.offsetY;
  // Glyphs without pixels, such as a space, only move the pen, which DrawText does.
  if (source.Width() <= 0 || source.Height() <= 0) return;
  if (clip) {
    int cutLeft = std::max(clip->left - left, 0), cutTop = std::max(clip->top - top, 0);
    int cutRight = std::max(left + source.Width() - clip->right, 0);
    int cutBottom = std::max(top + source.Height() - clip->bottom, 0);
    // Source and position are cut by the same amount, so the rest isn't scaled. A glyph at 8 with
    // clip left 10 loses two texel columns and is drawn at 10; one wholly outside ends up with no
    // size.
    source = {source.left + cutLeft, source.top + cutTop, source.right - cutRight, source.bottom - cutBottom};
    if (source.Width() <= 0 || source.Height() <= 0) return;
    left += cutLeft;
    top += cutTop;
  }
  math::Vec3 position(static_cast<float>(left), static_cast<float>(top), 0.0f);
  sprite.Draw(m_atlas.get(), &source, nullptr, &position, argb);
}

// Returns the distance from the rectangle's top to the text's bottom, so bottom-aligned text
// includes the gap above it.
int Font::DrawText(SpriteBatch* sprite, std::string_view text, int count, Rect* rect, uint32_t format, uint32_t argb) {
  Rect area = rect ? *rect : Rect{};
  // Without a rectangle there is no area to clip against.
  if (!rect) format |= kTextNoClip;
  Layout layout = LayOut(text, count, area, format);
  int height = layout.extent.bottom - area.top;
  // Measuring returns before the device is touched, so it works without one and draws nothing.
  if (format & kTextCalcRect) {
    if (rect) *rect = layout.extent;
    return height;
  }
  Device* device = LiveDevice();
  if (!device || layout.lines.empty()) return device ? height : 0;
  // A caller's batch is neither begun nor ended here. Without one, a private batch is created on
  // first use, kept for later calls, and begun and ended within this call.
  bool own = !sprite;
  if (own) {
    if (!m_ownBatch) m_ownBatch = SpriteBatch::Create(*device);
    if (!m_ownBatch || !m_ownBatch->Begin(kSpriteAlphaBlend)) return 0;
    m_ownBatch->SetTransform(math::Mat4::Identity());
    sprite = m_ownBatch.get();
  }
  const Rect* clip = (format & kTextNoClip) ? nullptr : &area;
  for (const Line& line : layout.lines) {
    int pen = 0;
    for (size_t i = line.begin; i < line.end; ++i) {
      uint8_t c = static_cast<uint8_t>(text[i]);
      if (m_glyphs[c].defined) DrawGlyph(*sprite, m_glyphs[c], line.x + pen, line.y, clip, argb);
      // The pen moves even past undefined characters, using the same PenAdvance as Width, so drawn
      // text fills exactly the measured line width.
      pen += PenAdvance(c, pen, format);
    }
  }
  if (own) m_ownBatch->End();
  return height;
}

}  // namespace platform::gfx
