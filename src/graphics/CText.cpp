/*
 * Keeps a string together with its measured size, word count and reveal state. SetText refreshes
 * the first two and adjusts the caret, and Update then moves the reveal on, by the typewriter or,
 * once FocusAppear has been called, by the focus lines. Both effects share m_stepTime: seconds per
 * character for the one, seconds of growth per line for the other. applyAnchor relies on the
 * measured size to place the text.
 */
#include "graphics/CText.h"

#include "graphics/CGraphics.h"
#include "graphics/GraphicsManager.h"
#include "graphics/GraphicsMath.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Font.h"
#include "platform/math/Color.h"

#include <string_view>

int32_t NextSpace(const std::string& text, int32_t i) {
  if (text.empty()) return -1;
  const int32_t last = static_cast<int32_t>(text.size()) - 1;
  if (i > last) return i;
  // The search starts after i, so passing in the last space found moves on to the next. In "ab
  // cd", 0 gives 2, and 2 gives -1.
  for (int32_t j = i + 1; j < last; ++j) {
    if (text[static_cast<size_t>(j)] == ' ') return j;
  }
  return -1;
}

uint32_t CountWords(const std::string& text) {
  uint32_t count = 1;
  // Each step gives a larger index or -1, so the loop ends. Two spaces in a row count as two
  // steps: "a  b" gives 3.
  for (int32_t i = NextSpace(text, 0); i != -1; i = NextSpace(text, i)) ++count;
  return count;
}

CText::~CText() {
  if (GraphicsManager* manager = GraphicsManager::GetInstance()) manager->ForgetComponent(*this);
}

int CText::Init(const ArgList* record) {
  const auto* args = dynamic_cast<const CTextArgList*>(record);
  if (!args) return 50;
  m_name = MakeComponentName(GetID(), args->handle);
  m_color = platform::math::ColorFromArgb(args->argb);
  // Must be set before SetText, which measures with this font.
  m_fontHandle = args->fontHandle;
  m_caret = static_cast<uint32_t>(args->text.size());
  SetText(args->text);
  m_position = args->position;
  m_visible = true;
  return 0;
}

void CText::SetText(const std::string& text) {
  const uint32_t oldLength = static_cast<uint32_t>(m_text.size());
  const uint32_t newLength = static_cast<uint32_t>(text.size());
  // Whole-number arithmetic: 1 when all was shown, else 0.
  m_caret = oldLength != 0 ? (m_caret / oldLength) * newLength : newLength;
  m_text = text;
  Measure(0, newLength, m_measured.x, m_measured.y);
  m_wordCount = CountWords(m_text);
}

void CText::SetScale(float sx, float sy, uint32_t anchor, float pivotX, float pivotY) {
  m_scale = {sx, sy};
  m_anchor = anchor;
  m_pivot = {pivotX, pivotY};
}

void CText::SetBounds(int32_t width, int32_t height) {
  m_bounds = {static_cast<float>(width), static_cast<float>(height)};
}

void CText::SetTypewriter(float secondsPerCharacter) {
  m_caret = 0;
  m_typewriterClock = 0.0f;
  m_stepTime = secondsPerCharacter;
}

// The empty case is separate because 0 - 1 would wrap round to a huge unsigned caret.
void CText::ShowAll() { m_caret = m_text.empty() ? 0 : static_cast<uint32_t>(m_text.size()) - 1; }

void CText::Measure(uint32_t start, uint32_t count, float& width, float& height) {
  GraphicsManager* manager = GraphicsManager::GetInstance();
  const platform::gfx::Font* font = manager ? manager->Resources().fonts.Get(m_fontHandle) : nullptr;
  if (!font) {
    m_fontMissing = true;
    return;
  }
  // substr throws when start lies beyond the end, hence the check; a count that is too large is
  // simply cut short.
  const std::string_view characters =
      start < m_text.size() ? std::string_view(m_text).substr(start, count) : std::string_view();
  const platform::gfx::Rect extent = font->MeasureText(characters);
  width = static_cast<float>(extent.Width());
  height = static_cast<float>(extent.Height());
  m_fontMissing = false;
}

void CText::Update(float dt) {
  // Tries again in each update until the font is registered.
  if (m_fontMissing) Measure(0, static_cast<uint32_t>(m_text.size()), m_measured.x, m_measured.y);
  if (m_focusActive) {
    StepFocus(dt);
  } else {
    StepTypewriter(dt);
  }
}

// At most one character per frame.
void CText::StepTypewriter(float dt) {
  if (m_caret >= m_text.size()) return;
  m_typewriterClock += dt;
  if (m_typewriterClock >= m_stepTime) {
    // Time left over is dropped: with a step of 0.01 and frames of 0.004 s, a character appears
    // every third frame.
    m_typewriterClock = 0.0f;
    ++m_caret;
  }
}

namespace {

platform::math::Vec2 ViewportSize() {
  GraphicsManager* manager = GraphicsManager::GetInstance();
  if (!manager) return {0.0f, 0.0f};
  const platform::math::Viewport& viewport = manager->GetDevice().GetViewport();
  return {static_cast<float>(viewport.width), static_cast<float>(viewport.height)};
}

}  // namespace

// Later groups begin with their space, so the groups join up without gaps: "ab cd ef" splits into
// 2, 3 and 3 characters, starting at 0, 2 and 5.
uint32_t CText::WordLength(uint32_t start) const {
  const uint32_t length = static_cast<uint32_t>(m_text.size());
  if (start >= length) return 0;
  const int32_t next = NextSpace(m_text, static_cast<int32_t>(start));
  return next == -1 ? length - start : static_cast<uint32_t>(next) - start;
}

FocusLine CText::MakeFocusLine(uint32_t start) {
  FocusLine line;
  // Matches the zoom StepFocus computes for a clock of 0, so the first step doesn't jump.
  line.scaleX = 1.5f * m_scale.x;
  line.scaleY = 1.5f * m_scale.y;
  line.count = WordLength(start);
  Measure(start, line.count, line.width, line.height);
  return line;
}

void CText::FocusAppear(float seconds) {
  if (m_focusActive) return;
  m_stepTime = seconds;
  m_focusActive = true;
  m_lines.clear();
  const platform::math::Vec2 view = ViewportSize();
  FocusLine first = MakeFocusLine(0);
  first.x = view.x / 10.0f;
  first.y = view.y / 4.0f;
  m_lines.push_back(first);
}

// Walks the lines that existed when the frame began; a line appended on the
// way is stepped from the next frame on.
void CText::StepFocus(float dt) {
  const platform::math::Vec2 view = ViewportSize();
  // On a view 1280 wide the margin is 192, so a row is full once x reaches 1088.
  const float margin = 1.5f * view.x / 10.0f;
  float x = 0.0f, y = 0.0f;
  uint32_t characters = 0;
  const size_t lineCount = m_lines.size();
  for (size_t index = 0; index < lineCount; ++index) {
    FocusLine& line = m_lines[index];
    line.clock += dt;
    characters += line.count;
    // Replays the layout from the first line on, so that x, y and characters tell where the next
    // group goes. Lines already placed keep their own position.
    x += line.width * m_scale.x;
    if (view.x - margin <= x) {
      x = line.width * m_scale.x;
      y += m_measured.y * m_scale.y;
    }
    if (line.state == FocusLine::GROWING) {
      const float p = m_stepTime > 0.0f ? line.clock / m_stepTime : 1.0f;  // no time: grown at once
      // The zoom starts at 1.5 and shrinks as the line grows in: half the step time gives 1.25.
      const float k = 1.5f - 0.5f * p;
      line.scaleX = k * m_scale.x;
      line.scaleY = k * m_scale.y;
      if (p >= 1.0f) {
        line.state = FocusLine::HOLDING;
        // Restarted so that the hold is timed from the end of the growth.
        line.clock = 0.0f;
      }
      const bool last = index + 1 == m_lines.size();
      // The next group starts at 30% of this one's growth. A long frame that finishes the growth
      // at once still gets here, since the state was GROWING on entry; otherwise the chain would
      // stop.
      if (last && index <= m_wordCount && p >= 0.3f && m_wordCount != 1) {
        FocusLine next = MakeFocusLine(characters);
        if (view.x - margin <= x + next.width * m_scale.x) {
          x = 0.0f;
          y += m_measured.y * m_scale.y;
        }
        next.x = view.x / 10.0f + x;
        next.y = view.y / 4.0f + y;
        m_lines.push_back(next);  // line is not used after this
      }
    } else if (line.state == FocusLine::HOLDING) {
      if (line.clock >= kFocusHoldSeconds) line.state = FocusLine::DONE;
    }
  }
}

// A line is added only while the one before it grows, so once the last is done no more can follow.
bool CText::IsFocusDone() const { return !m_lines.empty() && m_lines.back().state == FocusLine::DONE; }

void CText::applyAnchor(platform::math::Mat4& out) const {
  out = Make2DTransform(m_rotation, m_rotationSense, m_scale, {m_position.x, m_position.y});
  float dx = 0.0f, dy = 0.0f;
  // A text measuring 200 by 40 at scale 0.5 takes up 100 by 20, so the centre anchor moves it by
  // (-50, -10). The pivot below is used as given, without the scale.
  const float width = m_measured.x * m_scale.x, height = m_measured.y * m_scale.y;
  switch (m_anchor) {
    case TEXT_ANCHOR_CENTRE: dx = -0.5f * width; dy = -0.5f * height; break;
    case TEXT_ANCHOR_RIGHT: dx = -width; break;
    case TEXT_ANCHOR_BOTTOM: dy = -height; break;
    case TEXT_ANCHOR_BOTTOM_RIGHT: dx = -width; dy = -height; break;
    case TEXT_ANCHOR_PIVOT: dx = -m_pivot.x; dy = -m_pivot.y; break;
    default: break;  // top-left, and anchors a script made up
  }
  out(3, 0) += dx;
  out(3, 1) += dy;
}
