/*
 * Draws the debug console with one sprite batch: framed boxes cut from a control texture first,
 * then the list rows and the edit line over them. Fonts live in a registry under the handles "0"
 * and "1", and a missing font or texture leaves out only what needs it. Stretched parts change the
 * batch's transform, so it has to be set back to identity before text is drawn. The device
 * callbacks drop and remake the batch, and Render makes it if it is absent.
 */
#include "graphics/ConsoleGui.h"

#include "graphics/GraphicsResources.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/SpriteBatch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using platform::gfx::Rect;

constexpr int kFontSlots = 2;  // 0: the edit line, 1: the list
constexpr uint32_t kTextColour = 0xFFFFFFFF;
constexpr float kCaretBlinkSeconds = 0.5f;
constexpr int kTextMargin = 6;
constexpr int kCellBorder = 2;  // texels of frame round each cell of the control texture

// Cells of the control texture (see tools/gen_graphics_assets.cpp), as
// fractions of its size so that any size of the picture works.
struct Cell {
  float u0, v0, u1, v1;
};
constexpr Cell kPanelCell{0.0f, 0.0f, 0.5f, 0.5f};
constexpr Cell kEditCell{0.5f, 0.0f, 1.0f, 0.5f};
constexpr Cell kListCell{0.0f, 0.5f, 0.5f, 1.0f};
constexpr Cell kCaretCell{0.5f, 0.5f, 1.0f, 1.0f};

// Keeps a reference to the device, which must outlive this object.
class GraphicsConsoleGui final : public ConsoleGui {
 public:
  explicit GraphicsConsoleGui(platform::gfx::Device& device) : m_device(device), m_fonts(true) {
    // The loader captures this, so the object must stay at one address for as long as the registry
    // can call it.
    m_fonts.SetLoader([this](const std::string& face, const std::string&, const LoadParam& param) {
      return LoadFont(m_device, face, param);
    });
  }

  bool SetFont(int index, const std::string& face, int height, int weight) override {
    if (index < 0 || index >= kFontSlots) return false;
    platform::gfx::FontDesc desc;
    desc.height = height;
    desc.weight = weight;
    const std::string handle = std::to_string(index);
    // The old font goes first so that its handle is free for the new one. If the load then fails,
    // the slot stays empty and the text that uses it is not drawn.
    m_fonts.Unregister(handle);
    std::string error;
    if (m_fonts.Load(face, handle, LoadParam::Make<platform::gfx::FontDesc>(desc), &error) != 0) {
      ConsolePrint("Could not make the console font " + face + ": " + error);
      return false;
    }
    return true;
  }

  bool SetControlTexture(const std::string& name) override {
    TextureListEntry entry;
    entry.handle = name;
    // The name serves as both the handle and the only frame's file.
    entry.frameFiles = {name};
    Loaded<TextureFrames> texture = LoadTextureFrames(m_device, entry);
    if (!texture.Ok()) {
      // Without its texture the console stays uninitialised and can show
      // nothing, this line included: it goes to standard error.
      std::fprintf(stderr, "Qorvane: the debug console is not initialised: its control texture did not load (%s)\n",
                   texture.error.c_str());
      return false;
    }
    // Replaced only after a successful load, so a failed call keeps the earlier texture.
    m_texture = std::move(texture.object);
    return true;
  }

  // Zero means success here, the reverse of the bool that MakeSprite returns.
  int OnCreateDevice() override { return MakeSprite() ? 0 : 1; }
  int OnResetDevice() override {
    m_fonts.ReloadAll();
    return MakeSprite() ? 0 : 1;
  }
  void OnLostDevice() override {
    m_fonts.Clear();
    m_sprite.reset();
  }
  void OnDestroyDevice() override { m_sprite.reset(); }

  void Render(const DebugConsole& console, float elapsed) override {
    // The clock wraps at one second, with the caret shown in the first half: 0.9 plus 0.2 becomes
    // 0.1, so it shows again. A NaN or infinite step is ignored, since it would leave the clock
    // NaN for good.
    if (std::isfinite(elapsed) && elapsed > 0.0f) m_clock = std::fmod(m_clock + elapsed, 2 * kCaretBlinkSeconds);
    if (!m_sprite && !MakeSprite()) return;
    if (!m_sprite->Begin(platform::gfx::kSpriteAlphaBlend)) return;
    // Depth testing is switched off so that the scene's depth values cannot hide the console, and
    // the setting found here is put back after the batch ends.
    const bool depthTest = m_device.GetRenderStates().depthTest;
    m_device.SetDepthTest(false);
    DrawControls();
    DrawList(console);
    DrawEditLine(console);
    m_sprite->End();
    m_device.SetDepthTest(depthTest);
  }

 private:
  // Does nothing when a batch exists, so the device callbacks and Render can all call it in any
  // order.
  bool MakeSprite() {
    if (!m_sprite) m_sprite = platform::gfx::SpriteBatch::Create(m_device);
    return m_sprite != nullptr;
  }

  // Only the first frame is used. Null means no texture, and the cell drawing then does nothing.
  const platform::gfx::Texture* ControlTexture() const {
    return m_texture && !m_texture->frames.empty() ? m_texture->frames.front().get() : nullptr;
  }

  // A rectangle of the control texture (in texels) stretched over a
  // rectangle of the screen.
  void DrawPart(const Rect& source, int x, int y, int width, int height) {
    const platform::gfx::Texture* texture = ControlTexture();
    // Empty sources are refused before they become divisors below. Empty targets, such as the
    // middle of a very small box, are skipped too.
    if (!texture || source.Width() <= 0 || source.Height() <= 0 || width <= 0 || height <= 0) return;
    platform::math::Mat4 transform = platform::math::Mat4::Identity();
    // The scale is target size over source size, so 4 texels over 20 pixels give 5. Row 3 then
    // moves the part to its place on the screen.
    transform(0, 0) = static_cast<float>(width) / static_cast<float>(source.Width());
    transform(1, 1) = static_cast<float>(height) / static_cast<float>(source.Height());
    transform(3, 0) = static_cast<float>(x);
    transform(3, 1) = static_cast<float>(y);
    // This transform stays on the batch after the call, so text drawn next would be stretched and
    // shifted unless it is reset.
    m_sprite->SetTransform(transform);
    m_sprite->Draw(texture, &source, nullptr, nullptr, 0xFFFFFFFF);
  }

  // Turns fractions into texels: on a texture 128 wide, the edit cell runs from 64 to 128.
  Rect CellRect(const Cell& cell) const {
    const platform::gfx::Texture* texture = ControlTexture();
    if (!texture) return {};
    const float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
    return {static_cast<int32_t>(cell.u0 * w), static_cast<int32_t>(cell.v0 * h), static_cast<int32_t>(cell.u1 * w),
            static_cast<int32_t>(cell.v1 * h)};
  }

  // A cell drawn in nine parts, so that its border keeps its width in
  // pixels however large the rectangle is.
  void DrawCell(const Cell& cell, int x, int y, int width, int height) {
    const platform::gfx::Texture* texture = ControlTexture();
    if (!texture) return;
    const Rect source = CellRect(cell);
    const int left = source.left, top = source.top, right = source.right, bottom = source.bottom;
    // The border shrinks for small cells or boxes so that opposite edges never cross. A box 20
    // wide and 3 high gets a border of 1 from 3 / 2, given a cell of at least 3 texels each way.
    const int border = std::min({kCellBorder, (right - left) / 3, (bottom - top) / 3, width / 2, height / 2});
    const int sourceX[4] = {left, left + border, right - border, right};
    const int sourceY[4] = {top, top + border, bottom - border, bottom};
    const int screenX[4] = {x, x + border, x + width - border, x + width};
    const int screenY[4] = {y, y + border, y + height - border, y + height};
    // Corners keep their size, edges stretch along one axis and the centre along both.
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) {
        DrawPart({sourceX[column], sourceY[row], sourceX[column + 1], sourceY[row + 1]}, screenX[column], screenY[row],
                 screenX[column + 1] - screenX[column], screenY[row + 1] - screenY[row]);
      }
    }
  }

  void DrawControls() {
    // The panel reaches from the top of the list to the bottom of the edit line. It is drawn first
    // because the other two cells lie on top of it.
    DrawCell(kPanelCell, DebugConsole::kListX, DebugConsole::kListY, DebugConsole::kListWidth,
             DebugConsole::kEditY + DebugConsole::kEditHeight - DebugConsole::kListY);
    DrawCell(kListCell, DebugConsole::kListX, DebugConsole::kListY, DebugConsole::kListWidth, DebugConsole::kListHeight);
    DrawCell(kEditCell, DebugConsole::kEditX, DebugConsole::kEditY, DebugConsole::kEditWidth, DebugConsole::kEditHeight);
    m_sprite->SetTransform(platform::math::Mat4::Identity());
  }

  // The rows of the list box from its scroll position, one line each.
  void DrawList(const DebugConsole& console) {
    platform::gfx::Font* font = m_fonts.Get("1");
    if (!font) return;
    const auto& items = console.GetListItems();
    // Whole-number division, so any pixels left over stay unused at the bottom of the box.
    const int rowHeight = DebugConsole::kListHeight / DebugConsole::kListRows;
    // A negative scroll counts as 0, which keeps the item index below from going negative.
    const int first = std::max(0, console.GetListScroll());
    for (int row = 0; row < DebugConsole::kListRows && first + row < static_cast<int>(items.size()); ++row) {
      const int top = DebugConsole::kListY + 1 + row * rowHeight;
      Rect rect{DebugConsole::kListX + kTextMargin, top, DebugConsole::kListX + DebugConsole::kListWidth - kTextMargin,
                top + rowHeight};
      font->DrawText(m_sprite.get(), items[first + row], -1, &rect, platform::gfx::kTextSingleLine, kTextColour);
    }
  }

  // The edit line's text, its tail when it is wider than the box, and a
  // blinking caret while the line has focus.
  void DrawEditLine(const DebugConsole& console) {
    platform::gfx::Font* font = m_fonts.Get("0");
    if (!font) return;
    const int left = DebugConsole::kEditX + kTextMargin;
    const int right = DebugConsole::kEditX + DebugConsole::kEditWidth - kTextMargin;
    const int top = DebugConsole::kEditY + (DebugConsole::kEditHeight - font->LineHeight()) / 2;
    const std::string& text = console.GetEditText();
    // At least 2 pixels, so the caret stays visible with a very small font.
    const int caretWidth = std::max(2, font->LineHeight() / 2);
    // The characters that fit, counted back from the end.
    size_t start = text.size();
    int width = 0;
    while (start > 0) {
      // The cast keeps bytes above 127 from becoming negative character codes where char is
      // signed.
      const int advance = font->Advance(static_cast<uint8_t>(text[start - 1]));
      // Room for the caret is kept free at the right. With 100 pixels, a caret of 8 and characters
      // of 10, nine fit (90 of 92) and the tenth stops the loop.
      if (width + advance > right - left - caretWidth) break;
      width += advance;
      --start;
    }
    Rect rect{left, top, right, top + font->LineHeight()};
    font->DrawText(m_sprite.get(), std::string_view(text).substr(start), -1, &rect, platform::gfx::kTextSingleLine,
                   kTextColour);
    if (console.EditHasFocus() && m_clock < kCaretBlinkSeconds) {
      // The visible tail starts at the left margin, so its summed width is also where the caret
      // belongs.
      const int caretX = left + width;
      DrawPart(CellRect(kCaretCell), caretX, top + font->LineHeight() - 2, caretWidth, 2);
      m_sprite->SetTransform(platform::math::Mat4::Identity());
    }
  }

  platform::gfx::Device& m_device;
  ResourceManager<platform::gfx::Font> m_fonts;
  std::unique_ptr<TextureFrames> m_texture;
  std::unique_ptr<platform::gfx::SpriteBatch> m_sprite;
  float m_clock = 0.0f;
};

}  // namespace

std::unique_ptr<ConsoleGui> MakeConsoleGui(platform::gfx::Device& device) {
  return std::make_unique<GraphicsConsoleGui>(device);
}
