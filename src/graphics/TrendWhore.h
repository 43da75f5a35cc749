#pragma once

#include "core/ResourceManager.h"
#include "graphics/BeatOverlay.h"
#include "graphics/GFXMemoryManager.h"
#include "graphics/TrendFunctions.h"
#include "platform/math/Types.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GraphicsResources;
namespace platform::gfx {
class Device;
class LineDrawer;
class SpriteBatch;
}

// Where the graphics components that markers follow are on the screen.
class TrendTargets {
 public:
  virtual ~TrendTargets() = default;
  // The screen position in pixels of the graphics component registered under
  // the name; nothing when no component is registered under it.
  virtual std::optional<platform::math::Vec2> FindTargetOnScreen(const std::string& name) = 0;
};

// A named group of markers: "_back", "_front", or a door's frame.
struct TrendFrame {
  std::string name;
  std::vector<TrendRecord> lineMarkers;    // the kinds drawn with the line
  std::vector<TrendRecord> spriteMarkers;  // kinds 11, 13 and 14
  float countdown = 0.0f;                  // seconds a door frame has left while empty
  bool countdownRunning = false;

  size_t MarkerCount() const { return lineMarkers.size() + spriteMarkers.size(); }
};

// The overlay of flat beat markers: outlines, arcs, rings, strokes and
// textured quads that appear on a beat, advance a phase on each later beat
// and fade out. Markers live in named frames: "_back" is drawn behind the
// scene, "_front" over it, and every other frame (a door) into the render
// target of its name, which the world shows on the door.
//
// Markers start only when drawn on a frame with a beat (or with gating on),
// and only started markers advance, so every marker's outline is built
// before it is drawn leaving. A marker that follows a graphics component
// starts leaving when the component is gone.
class TrendWhore : public BeatOverlay {
 public:
  static constexpr const char* kFrontFrame = "_front";
  static constexpr const char* kBackFrame = "_back";
  // Seconds an empty door frame is kept.
  static constexpr float kDoorFrameLife = 120.0f;
  // What CreateFrame gives for a name that was taken (its markers are removed).
  static constexpr int kFrameEmptied = -1;
  // What CreateLine gives when the device refuses the line.
  static constexpr int kLineFailed = -1;

  // The sprite batch is the graphics manager's (null until its first reset).
  TrendWhore(platform::gfx::Device& device, GraphicsResources& resources, TrendTargets& targets,
             platform::gfx::SpriteBatch* sprite);
  ~TrendWhore() override;
  TrendWhore(const TrendWhore&) = delete;
  TrendWhore& operator=(const TrendWhore&) = delete;

  // The pools, the line, the frames "_front" and "_back" ("_back" current)
  // and the kinds' handlers.
  void Init() override;
  // After every device reset: the manager's new sprite batch, and a new
  // line (width 2, antialiased). 0, or kLineFailed.
  int CreateLine(platform::gfx::SpriteBatch* sprite) override;
  // Device lost: the line goes, and the sprite batch is forgotten.
  void ReleaseLine() override;

  // ---- frames
  // A new empty frame (0); a name that is taken keeps its frame, whose
  // markers are removed (kFrameEmptied).
  int CreateFrame(const std::string& name);
  // False, with the current frame unchanged, when no frame has the name.
  bool SetCurrentFrame(const std::string& name) override;
  bool FrameExists(const std::string& name) const { return m_frames.Contains(name); }
  const TrendFrame* GetFrame(const std::string& name) const { return m_frames.Get(name); }
  const std::string& CurrentFrameName() const { return m_currentFrame; }

  // ---- markers (on the current frame)
  // A marker in the current frame, waiting for its first beat. Kinds 15 and
  // 16 and those outside the table are a development check. Nothing when
  // the current frame is gone.
  void AddTrend(const TrendDesc& desc) override;
  // A white marker following the graphics component registered under the
  // target; nothing when none is.
  void AddReticule(const std::string& target, uint32_t kind, float phaseLength, float size);
  // Markers of the current frame, and whether one follows the target.
  uint32_t CountTrends() const;
  bool HasTrend(const std::string& target) const;
  // Every marker of the frame starts leaving over 0.5 to 1 second.
  void ExpireFrame(const std::string& name) override;
  // The frame's markers leave and a white arrow takes their place; the
  // frame goes once it has been empty for kDoorFrameLife.
  void KillDoorFrame(const std::string& name);

  // ---- beat and gating
  void OnBeat() override { m_beat = true; }
  // At the end of every rendered frame: a beat lasts one frame.
  void ClearBeat() override { m_beat = false; }
  bool HasBeat() const { return m_beat; }
  // On: markers move on as their time runs out, without waiting for a beat.
  void SetGating(bool on) { m_gating = on; }
  bool IsGating() const { return m_gating; }

  // ---- frame step and drawing
  // Markers follow their targets, age and advance; empty door frames count down.
  void Update(float dt) override;
  // "_front" (true) or "_back" (false) into the current target.
  void DrawFrontOrBack(bool front) override;
  // Every door frame with markers into the render target of its name,
  // cleared first to transparent white; the device's target comes back.
  void RenderFrameTextures() override;

  TrendPayloadPools& Pools() { return m_pools; }
  platform::gfx::LineDrawer* GetLine() const { return m_line.get(); }

 private:
  TrendFrame* CurrentFrame() const { return m_frames.Get(m_currentFrame); }
  void FollowTarget(TrendRecord& marker);
  // True when the marker has left and is to be removed.
  bool Advance(TrendRecord& marker, float dt);
  void StepMarkers(std::vector<TrendRecord>& markers, float dt);
  // True when an empty door frame's time is up.
  bool CountDown(TrendFrame& frame, float dt);
  void DrawFrame(TrendFrame& frame);
  void DrawMarker(TrendRecord& marker);
  void DrawStrips(const TrendRecord& marker, const TrendDraw& draw);
  void DrawSprite(const TrendDraw& draw);

  platform::gfx::Device& m_device;
  GraphicsResources& m_resources;
  TrendTargets& m_targets;
  // The current frame by name: a door frame may go while it is current.
  std::string m_currentFrame;
  const TrendHandler* m_handlers = nullptr;
  // Before the frames, so that every marker gives its block back first.
  TrendPayloadPools m_pools;
  ResourceManager<TrendFrame> m_frames;
  std::unique_ptr<platform::gfx::LineDrawer> m_line;
  platform::gfx::SpriteBatch* m_sprite = nullptr;
  bool m_beat = false;
  bool m_gating = false;
};
