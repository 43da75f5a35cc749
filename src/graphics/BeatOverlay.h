#pragma once

#include "platform/math/Types.h"

#include <cstdint>
#include <string>

namespace platform::gfx {
class SpriteBatch;
}

// One marker for the beat-marker overlay.
struct TrendDesc {
  std::string target;  // registry name of a graphics component to follow; empty: fixed
  float phaseLength = 1.0f;
  uint32_t kind = 0;
  float x = 0.0f;
  float y = 0.0f;
  platform::math::Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  float size = 1.0f;
  std::string texture;
  uint32_t countParam = 0;
  float angle = 0.0f;
  bool flicker = false;
};

// What the graphics manager asks of the beat-marker overlay: its set-up and
// device hooks, the frame step and beat, the markers its scatter adds, and
// its parts of the frame render.
class BeatOverlay {
 public:
  virtual ~BeatOverlay() = default;
  virtual void Init() = 0;
  // After every device reset, with the manager's new sprite batch; 0 or a failure code.
  virtual int CreateLine(platform::gfx::SpriteBatch* sprite) = 0;
  virtual void ReleaseLine() = 0;
  virtual void Update(float dt) = 0;
  virtual void OnBeat() = 0;
  // False, with the current frame unchanged, when no frame has the name.
  virtual bool SetCurrentFrame(const std::string& name) = 0;
  virtual void AddTrend(const TrendDesc& desc) = 0;
  // Every marker of the frame starts leaving.
  virtual void ExpireFrame(const std::string& name) = 0;

  // ---- the frame render
  // The markers of the frame "_front" (true) or "_back" (false), into the
  // current render target.
  virtual void DrawFrontOrBack(bool front) {}
  // The other frames, each into its render target.
  virtual void RenderFrameTextures() {}
  // The frame's beat flag lasts one frame.
  virtual void ClearBeat() {}
};
