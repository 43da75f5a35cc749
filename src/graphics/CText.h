#pragma once

#include "Components/ArgList.h"
#include "Components/Component.h"
#include "platform/math/Types.h"

#include <cstdint>
#include <string>
#include <vector>

// How a text's position anchors it. Scripts pass these numbers.
enum TextAnchor : uint32_t {
  TEXT_ANCHOR_CENTRE = 0,
  TEXT_ANCHOR_TOP_LEFT = 1,
  TEXT_ANCHOR_RIGHT = 2,
  TEXT_ANCHOR_BOTTOM = 3,
  TEXT_ANCHOR_BOTTOM_RIGHT = 4,
  TEXT_ANCHOR_PIVOT = 5,
};

class CTextArgList : public ArgList {
 public:
  CTextArgList(Composite* owner, uint32_t id, std::string handle, std::string text,
               const platform::math::Vec3& position, uint32_t argb, std::string fontHandle)
      : ArgList(owner, id),
        handle(std::move(handle)),
        text(std::move(text)),
        position(position),
        argb(argb),
        fontHandle(std::move(fontHandle)) {}
  ComponentType GetType() const override { return CT_TEXT; }

  std::string handle;
  std::string text;
  platform::math::Vec3 position;
  uint32_t argb;  // 0xAARRGGBB
  std::string fontHandle;
};

// One word group of the focus-appear effect: it grows in, holds, and is done.
struct FocusLine {
  enum State : uint32_t { GROWING = 0, HOLDING = 2, DONE = 3 };
  float clock = 0.0f;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  uint32_t count = 0;  // characters, following those of the lines before
  uint32_t state = GROWING;
  float width = 0.0f;
  float height = 0.0f;
  float x = 0.0f;  // pixels
  float y = 0.0f;
};

// Component type 7: a string drawn on screen with a font of the font
// registry. It measures itself, reveals itself character by character
// (typewriter) or word by word with a settling zoom (focus appear), and gives
// the 2-D transform it is drawn with.
class CText : public Component {
 public:
  static constexpr float kTypewriterStep = 0.01f;   // seconds per character
  static constexpr float kFocusHoldSeconds = 5.0f;

  CText(Composite* owner, uint32_t id) : Component(owner, id) {}
  ~CText() override;

  int Init(const ArgList* record) override;
  ComponentType GetType() const override { return CT_TEXT; }
  void Update(float dt) override;
  void OnBeat(float) override {}

  // A fully shown text stays fully shown; a partly shown one starts again.
  void SetText(const std::string& text);
  const std::string& GetText() const { return m_text; }
  void SetPosition(const platform::math::Vec3& position) { m_position = position; }
  void SetScale(float sx, float sy, uint32_t anchor, float pivotX, float pivotY);
  void SetBounds(int32_t width, int32_t height);
  void SetColor(const platform::math::Vec4& color) { m_color = color; }
  void SetVisible(bool visible) { m_visible = visible; }
  void SetDropShadow(bool on) { m_dropShadow = on; }
  // Restarts the reveal at seconds per character.
  void SetTypewriter(float secondsPerCharacter);
  // All but the last character; the typewriter shows it at its next step.
  void ShowAll();
  // Starts the word-by-word effect; ignored while it runs.
  void FocusAppear(float seconds);
  bool IsFocusDone() const;
  // The 2-D transform the text is drawn with, moved by its anchor.
  void applyAnchor(platform::math::Mat4& out) const;

  const std::string& GetName() const { return m_name; }
  const std::string& GetFontHandle() const { return m_fontHandle; }
  const platform::math::Vec3& GetPosition() const { return m_position; }
  const platform::math::Vec2& GetScale() const { return m_scale; }
  const platform::math::Vec4& GetColor() const { return m_color; }
  const platform::math::Vec2& GetMeasuredSize() const { return m_measured; }
  const platform::math::Vec2& GetBounds() const { return m_bounds; }
  const std::vector<FocusLine>& GetLines() const { return m_lines; }
  uint32_t GetCaret() const { return m_caret; }
  uint32_t GetWordCount() const { return m_wordCount; }
  uint32_t GetAnchor() const { return m_anchor; }
  float GetStepTime() const { return m_stepTime; }
  bool IsVisible() const { return m_visible; }
  bool HasDropShadow() const { return m_dropShadow; }
  bool IsFocusActive() const { return m_focusActive; }
  bool IsFontMissing() const { return m_fontMissing; }

 private:
  // Width and height of count characters from start with the text's font;
  // without the font the outputs stay and the font-missing flag is set.
  void Measure(uint32_t start, uint32_t count, float& width, float& height);
  void StepTypewriter(float dt);
  void StepFocus(float dt);
  // A growing line for the characters from start to the next space.
  FocusLine MakeFocusLine(uint32_t start);
  uint32_t WordLength(uint32_t start) const;

  platform::math::Vec3 m_position{0.0f};
  platform::math::Vec2 m_scale{1.0f, 1.0f};
  float m_rotation = 0.0f;
  bool m_rotationSense = true;
  uint32_t m_anchor = TEXT_ANCHOR_TOP_LEFT;
  platform::math::Vec2 m_pivot{0.0f};
  std::string m_fontHandle;
  platform::math::Vec4 m_color{1.0f};
  bool m_visible = false;
  bool m_dropShadow = false;
  uint32_t m_caret = 0;
  std::string m_name;
  platform::math::Vec2 m_measured{0.0f};
  platform::math::Vec2 m_bounds{-1.0f, -1.0f};
  std::string m_text;
  std::vector<FocusLine> m_lines;
  float m_typewriterClock = 0.0f;
  float m_stepTime = kTypewriterStep;
  bool m_focusActive = false;
  uint32_t m_wordCount = 0;
  bool m_fontMissing = false;
};

// The index of the first space after index i and before the text's last
// character; -1 once none is left or for an empty text; an index already past
// the last character is given back unchanged.
int32_t NextSpace(const std::string& text, int32_t i);
// The number of NextSpace steps from 0 until -1, counting the first (1 for "").
uint32_t CountWords(const std::string& text);
