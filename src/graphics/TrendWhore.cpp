/*
 * Holds beat markers in named frames, ages them and draws them. AddTrend puts a waiting marker
 * into the current frame; drawing on a beat passes it to its kind's handler, which starts it, and
 * Update then carries it through its phases until it is dropped. Drawing and Update both read the
 * beat flag, so both must run between OnBeat and ClearBeat. Init comes first: without the pools no
 * line marker is accepted, and without the handlers nothing is drawn.
 */
#include "graphics/TrendWhore.h"

#include "core/Assert.h"
#include "core/MersenneTwister.h"
#include "graphics/GraphicsResources.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/LineDrawer.h"
#include "platform/gfx/SpriteBatch.h"
#include "platform/sys/CRand.h"

#include <cmath>
#include <utility>

namespace {

bool IsFrontOrBack(const std::string& name) { return name == TrendWhore::kFrontFrame || name == TrendWhore::kBackFrame; }

// State, elapsed time and duration keep their defaults, so the record starts out waiting. The
// point block is left empty for AddTrend to fill in.
TrendRecord RecordFrom(const TrendDesc& desc) {
  TrendRecord record;
  record.flicker = desc.flicker;
  record.color = desc.color;
  record.target = desc.target;
  record.kind = desc.kind;
  record.x = desc.x;
  record.y = desc.y;
  record.size = desc.size;
  record.phaseLength = desc.phaseLength;
  record.texture = desc.texture;
  record.countParam = desc.countParam;
  record.angle = desc.angle;
  return record;
}

}  // namespace

TrendWhore::TrendWhore(platform::gfx::Device& device, GraphicsResources& resources, TrendTargets& targets,
                       platform::gfx::SpriteBatch* sprite)
    : m_device(device), m_resources(resources), m_targets(targets), m_sprite(sprite) {}

TrendWhore::~TrendWhore() = default;

void TrendWhore::Init() {
  m_pools.Init();
  if (!m_line) CreateLine(m_sprite);
  CreateFrame(kFrontFrame);
  CreateFrame(kBackFrame);
  const bool currentFrame = SetCurrentFrame(kBackFrame);
  QOR_CHECK(currentFrame);
  m_handlers = TrendHandlers();
}

int TrendWhore::CreateLine(platform::gfx::SpriteBatch* sprite) {
  // Stored before the line is tried: if the line fails, sprite markers can still be drawn, as
  // DrawFrame tests the two separately.
  m_sprite = sprite;
  m_line = platform::gfx::LineDrawer::Create(m_device);
  if (!m_line) return kLineFailed;
  m_line->SetWidth(2.0f);
  m_line->SetAntialias(true);
  return 0;
}

void TrendWhore::ReleaseLine() {
  m_line.reset();
  m_sprite = nullptr;
}

// ---- frames

int TrendWhore::CreateFrame(const std::string& name) {
  if (TrendFrame* frame = m_frames.Get(name)) {
    frame->lineMarkers.clear();
    frame->spriteMarkers.clear();
    return kFrameEmptied;
  }
  auto frame = std::make_unique<TrendFrame>();
  frame->name = name;
  m_frames.RegisterObject(std::move(frame), name);
  return 0;
}

bool TrendWhore::SetCurrentFrame(const std::string& name) {
  if (!m_frames.Contains(name)) return false;
  m_currentFrame = name;
  return true;
}

// ---- markers

void TrendWhore::AddTrend(const TrendDesc& desc) {
  GFXMemoryManager* pool = PoolForKind(m_pools, desc.kind);
  const bool sprite = IsSpriteKind(desc.kind);
  // A null pool alone is no error, since sprite kinds have no outline; only a kind that is neither
  // is refused.
  if (!pool && !sprite) {
    QOR_CHECK(false);
    return;
  }
  TrendFrame* frame = CurrentFrame();
  if (!frame || (pool && !pool->IsInitialized())) return;
  TrendRecord record = RecordFrom(desc);
  if (pool) record.points = PointBlock(*pool);
  (sprite ? frame->spriteMarkers : frame->lineMarkers).push_back(std::move(record));
}

void TrendWhore::AddReticule(const std::string& target, uint32_t kind, float phaseLength, float size) {
  if (!m_targets.FindTargetOnScreen(target)) return;
  TrendDesc desc;
  desc.target = target;
  desc.kind = kind;
  desc.phaseLength = phaseLength;
  desc.color = platform::math::Vec4(1.0f);
  desc.size = size;
  desc.flicker = false;
  AddTrend(desc);
}

uint32_t TrendWhore::CountTrends() const {
  const TrendFrame* frame = CurrentFrame();
  return frame ? static_cast<uint32_t>(frame->MarkerCount()) : 0;
}

bool TrendWhore::HasTrend(const std::string& target) const {
  const TrendFrame* frame = CurrentFrame();
  if (!frame) return false;
  for (const auto* markers : {&frame->lineMarkers, &frame->spriteMarkers}) {
    for (const TrendRecord& marker : *markers) {
      if (marker.target == target) return true;
    }
  }
  return false;
}

void TrendWhore::ExpireFrame(const std::string& name) {
  TrendFrame* frame = m_frames.Get(name);
  if (!frame) return;
  for (auto* markers : {&frame->lineMarkers, &frame->spriteMarkers}) {
    for (TrendRecord& marker : *markers) {
      // Waiting markers are sent off too. Each gets its own length, for example 0.75 seconds for a
      // random 0.5, and after it still waits for a beat unless gating is on.
      marker.state = TREND_LEAVING;
      marker.elapsed = 0.0f;
      marker.duration = 0.5f + 0.5f * static_cast<float>(g_Random.NextReal());
    }
  }
}

void TrendWhore::KillDoorFrame(const std::string& name) {
  if (!FrameExists(name)) return;
  // The order matters: expiring after AddTrend would send the new arrow off as well, and AddTrend
  // only writes to the current frame. The frame stays current afterwards.
  ExpireFrame(name);
  SetCurrentFrame(name);
  TrendDesc arrow;
  arrow.kind = kTrendKindWhiteArrow;
  arrow.x = 200.0f;
  arrow.y = 100.0f;
  arrow.size = 2.0f;
  arrow.phaseLength = 1000.0f;
  arrow.color = platform::math::Vec4(1.0f);
  arrow.flicker = false;
  AddTrend(arrow);
}

// ---- frame step

void TrendWhore::Update(float dt) {
  // A NaN step would make elapsed NaN, which never compares greater than the duration, so the
  // marker would be stuck.
  if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
  m_frames.ResetCursor();
  while (TrendFrame* frame = m_frames.Next()) {
    StepMarkers(frame->lineMarkers, dt);
    StepMarkers(frame->spriteMarkers, dt);
    if (IsFrontOrBack(frame->name)) continue;
    // The name is copied because the original lives in the frame being removed.
    if (CountDown(*frame, dt)) m_frames.Unregister(std::string(frame->name));
  }
}

// A marker whose component has gone starts its fade-out from its beginning.
void TrendWhore::FollowTarget(TrendRecord& marker) {
  if (marker.target.empty()) return;
  if (std::optional<platform::math::Vec2> screen = m_targets.FindTargetOnScreen(marker.target)) {
    marker.x = screen->x;
    marker.y = screen->y;
    return;
  }
  // A marker already leaving keeps its clock; resetting it on each step would keep it from ever
  // finishing.
  if (marker.state >= TREND_LEAVING) return;
  marker.state = TREND_LEAVING;
  marker.elapsed = 0.0f;
  marker.duration = 1.0f;
}

// A marker that has used its time waits for the next beat (or moves on at
// once with gating). A marker that has not started yet waits for its
// handler to start it.
bool TrendWhore::Advance(TrendRecord& marker, float dt) {
  marker.elapsed += dt;
  if (!(marker.elapsed > marker.duration)) return false;
  if (marker.state == TREND_WAITING || (!m_beat && !m_gating)) {
    // Held exactly at the end, so a later step passes the duration again and repeats the beat
    // test.
    marker.elapsed = marker.duration;
    return false;
  }
  // With a duration of 0.5, elapsed 0.48 plus a step of 0.03 gives 0.51: on a beat the next state
  // starts from 0 and the extra 0.01 is dropped.
  ++marker.state;
  marker.elapsed = 0.0f;
  marker.duration = marker.state == TREND_LEAVING ? 1.0f : marker.phaseLength;
  if (marker.state < TREND_REMOVED) return false;
  marker.points.Reset();
  return true;
}

// Removed markers leave the list in one pass; the others keep their order.
void TrendWhore::StepMarkers(std::vector<TrendRecord>& markers, float dt) {
  // kept is the next free place. If the second of four markers goes, the third moves to index 1
  // and the fourth to 2, and the erase starts at 3.
  size_t kept = 0;
  for (size_t i = 0; i < markers.size(); ++i) {
    TrendRecord& marker = markers[i];
    FollowTarget(marker);
    if (Advance(marker, dt)) continue;
    // Moving a record onto itself could empty its strings, so nothing moves until there is a gap.
    if (kept != i) markers[kept] = std::move(marker);
    ++kept;
  }
  markers.erase(markers.begin() + static_cast<std::ptrdiff_t>(kept), markers.end());
}

// The first empty step only sets 120 seconds; later ones subtract. With steps of 1 second the
// 120th subtraction reaches 0, which is not below 0, so the frame goes on the next. A marker added
// meanwhile stops the count, and the next empty spell starts from 120 again.
bool TrendWhore::CountDown(TrendFrame& frame, float dt) {
  const bool empty = frame.MarkerCount() == 0;
  if (!frame.countdownRunning) {
    if (empty) {
      frame.countdownRunning = true;
      frame.countdown = kDoorFrameLife;
    }
    return false;
  }
  frame.countdown -= dt;
  if (!empty) {
    frame.countdownRunning = false;
    return false;
  }
  return frame.countdown < 0.0f;
}

// ---- drawing

void TrendWhore::DrawFrontOrBack(bool front) {
  if (TrendFrame* frame = m_frames.Get(front ? kFrontFrame : kBackFrame)) DrawFrame(*frame);
}

void TrendWhore::RenderFrameTextures() {
  platform::gfx::RenderTarget* savedTarget = m_device.GetRenderTarget();
  const platform::math::Viewport savedViewport = m_device.GetViewport();
  const bool savedDepthBuffer = m_device.IsDepthBufferEnabled();
  m_device.SetDepthBufferEnabled(false);
  m_frames.ResetCursor();
  while (TrendFrame* frame = m_frames.Next()) {
    if (IsFrontOrBack(frame->name) || frame->MarkerCount() == 0) continue;
    const RenderTarget* target = m_resources.renderTargets.Get(frame->name);
    if (!target || !target->target) continue;
    m_device.SetRenderTarget(target->target.get());
    m_device.Clear(platform::gfx::kClearTarget, 0x00FFFFFFu);
    DrawFrame(*frame);
  }
  m_device.SetRenderTarget(savedTarget);
  // Set after the target, so that a viewport change caused by switching targets does not last.
  m_device.SetViewport(savedViewport);
  m_device.SetDepthBufferEnabled(savedDepthBuffer);
}

void TrendWhore::DrawFrame(TrendFrame& frame) {
  if (m_line && m_line->Begin()) {
    for (TrendRecord& marker : frame.lineMarkers) DrawMarker(marker);
    m_line->End();
  }
  if (m_sprite && m_sprite->Begin(0)) {
    const platform::math::Mat4 savedTransform = m_sprite->GetTransform();
    for (TrendRecord& marker : frame.spriteMarkers) DrawMarker(marker);
    m_sprite->End();
    m_sprite->SetTransform(savedTransform);
  }
}

// Flickering markers show in the frames where rand is even; waiting markers
// are handed to their handler only on a beat (or with gating), which starts them.
void TrendWhore::DrawMarker(TrendRecord& marker) {
  if (!m_handlers) return;
  // An odd number also keeps a waiting marker from its handler, so it misses that beat and tries
  // on a later one.
  if (marker.flicker && platform::sys::CRand() % 2 != 0) return;
  if (marker.state == TREND_WAITING && !m_beat && !m_gating) return;
  TrendDraw draw;
  // The index stays inside the table because AddTrend refuses kinds that have no pool and are not
  // sprite kinds.
  m_handlers[marker.kind](marker, m_resources.textures, draw);
  if (draw.stripCount > 0) DrawStrips(marker, draw);
  if (draw.sprite) DrawSprite(draw);
}

// A marker that never started has no outline: nothing is drawn for it.
void TrendWhore::DrawStrips(const TrendRecord& marker, const TrendDraw& draw) {
  // Strips lie end to end in the block: three strips of 2 points start at 0, 2 and 4 and need a
  // capacity of 6.
  if (marker.pointCount == 0 || draw.stripCount * draw.stripLength > marker.points.Capacity()) return;
  const TrendPoint* points = marker.points.Points();
  for (uint32_t strip = 0; strip < draw.stripCount; ++strip) {
    m_line->Draw(points + strip * draw.stripLength, draw.stripLength, draw.argb);
  }
}

void TrendWhore::DrawSprite(const TrendDraw& draw) {
  m_sprite->SetTransform(draw.transform);
  m_sprite->Draw(draw.sprite->GetFrame(0), nullptr, &draw.centre, nullptr, draw.argb);
}
