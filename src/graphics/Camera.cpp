/*
 * Runs one view from two cameras, a game camera and a debug camera, with a pointer naming the
 * active one. Each update steps the shake clock, then works by mode: Normal follows the locked
 * target or lets the debug camera fly free, Cut advances the queued nodes, and Paused leaves the
 * view alone. Flights move the debug camera, and when the last node is reached its view is copied
 * to the game camera and the mode returns to Normal. The view getters read through the active
 * pointer, and culling needs BuildViewProjection before ExtractFrustum.
 */
#include "graphics/Camera.h"

#include "core/MersenneTwister.h"
#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"

#include <algorithm>
#include <utility>

using platform::math::Mat4;
using platform::math::Vec3;

namespace {

// The debug camera's settings.
constexpr float kDebugDragTime = 0.25f;
constexpr float kDebugRotationScaler = 0.005f;
constexpr float kDebugMoveScaler = 25.0f;

// How far through a phase of the given length the clock is, 0..1. A phase of
// no length (or a negative one) is over at once.
float PhaseProgress(float clock, float length) {
  // The negated test also catches a NaN length, which would pass a plain "length <= 0" check and
  // spread into the view.
  if (!(length > 0.0f)) return 1.0f;
  return std::clamp(clock / length, 0.0f, 1.0f);
}

}  // namespace

// The active pointer starts at this object's own game camera, so a member-wise copy would point
// into the object it was copied from.
Camera::Camera(const CameraTargetSource* targets) : m_targets(targets) {
  m_debugCamera.SetDrag(false, kDebugDragTime);
  m_debugCamera.SetEnableYAxisMovement(true);
  m_debugCamera.SetScalers(kDebugRotationScaler, kDebugMoveScaler);
  m_gameCamera.SetViewParams({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
  m_gameCamera.SetModelCenter({0.0f, 0.0f, 0.0f});
  InitProjection();
}

void Camera::InitProjection() {
  m_gameCamera.SetProjParams(kFieldOfView, kAspect, kNearPlane, kFarPlane);
  m_debugCamera.SetProjParams(kFieldOfView, kAspect, kNearPlane, kFarPlane);
}

void Camera::SetGameProjection(float fieldOfView) {
  m_gameCamera.SetProjParams(fieldOfView, kAspect, kNearPlane, kFarPlane);
}

// ---- per frame

void Camera::Update(float dt) {
  // Runs ahead of the mode switch, so a shake also runs out during a cut or a pause.
  UpdateShake(dt);
  switch (m_mode) {
    case CameraMode::Normal:
      if (m_active == &m_debugCamera) {
        m_debugCamera.FrameMove(dt);
      } else {
        FollowTarget(dt);
      }
      break;
    case CameraMode::Cut:
      FlyNodes(dt);
      break;
    case CameraMode::Paused:
      break;
  }
}

void Camera::UpdateShake(float dt) {
  m_shakeClock += dt;
  // The clock stops at the duration instead of growing, and a strength of zero is what GetView
  // reads as no shake.
  if (m_shakeClock > m_shakeDuration) {
    m_shakeClock = m_shakeDuration;
    m_shakeStrength = 0.0f;
  }
}

// Looks the target up by name on each call, so no pointer to a component is kept that could go
// stale. A failed lookup also releases the lock.
std::optional<CameraTarget> Camera::FindLockedTarget() {
  if (!m_lockedName) return std::nullopt;
  std::optional<CameraTarget> target = m_targets ? m_targets->FindCameraTarget(*m_lockedName) : std::nullopt;
  if (!target) Unlock();  // the component is gone
  return target;
}

// Only the height of the sphere centre is used, scaled by the target's present scale: position y
// 2, scale y 1.5 and centre y 4 give a look-at height of 8.
Vec3 Camera::TargetLookAt(const CameraTarget& target) const {
  const Vec3& p = target.position;
  return {p.x, p.y + target.scale.y * m_targetCentre.y, p.z};
}

void Camera::FollowTarget(float dt) {
  std::optional<CameraTarget> target = FindLockedTarget();
  if (!target) return;
  Vec3 lookAt = TargetLookAt(*target);
  m_gameCamera.SetModelCenter(lookAt);
  // The zoom clock advances only here, so a zoom stands still while there is no target or another
  // mode runs. With direction (0, 0, 1) and distance 25 the eye sits 25 units from the look-at
  // point towards negative z.
  Vec3 eye = lookAt - ZoomValue(dt) * m_offsetDirection;
  m_gameCamera.SetViewParams(eye, lookAt);
}

// Steps the zoom and returns this frame's distance. Zoom(10, 2, 1) from a follow distance of 25
// gives 17.5 after one second and 10 after two, holds for one second, then takes two seconds back
// to 25.
float Camera::ZoomValue(float dt) {
  m_zoomClock += dt;
  float t = PhaseProgress(m_zoomClock, m_zoomPhaseTime);
  auto nextPhase = [this](ZoomState state) {
    m_zoomState = state;
    m_zoomClock = 0.0f;
    // Swapping makes two stored times serve three phases: travel, hold, then travel again. Time
    // beyond the end of a phase is dropped with the clock.
    std::swap(m_zoomPhaseTime, m_zoomOtherTime);
  };
  switch (m_zoomState) {
    case ZoomState::None:
      return m_followDistance;
    case ZoomState::ZoomingIn: {
      float value = t * m_zoomTarget + (1.0f - t) * m_followDistance;
      if (t >= 1.0f) nextPhase(ZoomState::Holding);
      return value;
    }
    case ZoomState::Holding:
      if (t >= 1.0f) nextPhase(ZoomState::ZoomingBack);
      return m_zoomTarget;
    case ZoomState::ZoomingBack: {
      float value = t * m_followDistance + (1.0f - t) * m_zoomTarget;
      if (t >= 1.0f) {
        m_zoomState = ZoomState::None;
        m_zoomClock = 0.0f;
        m_zoomTarget = m_followDistance;
      }
      return value;
    }
  }
  return m_followDistance;
}

void Camera::FlyNodes(float dt) {
  // With no nodes a fixed cut simply stays in place, and a hold also freezes nodes already queued.
  if (m_nodes.empty() || m_hold) return;
  CameraNode& front = m_nodes.front();
  front.elapsed += dt;
  float t = PhaseProgress(front.elapsed, front.travelTime);
  // The current node stays the starting point for the whole leg, so each frame blends from the
  // same start and rounding does not build up.
  if (t < 1.0f) {
    m_debugCamera.SetViewParams(m_currentNode.eye + (front.eye - m_currentNode.eye) * t,
                                m_currentNode.lookAt + (front.lookAt - m_currentNode.lookAt) * t);
    SetGameProjection(m_currentNode.fieldOfView + (front.fieldOfView - m_currentNode.fieldOfView) * t);
    return;
  }
  // The copy must come before the pop, because front refers to the element that pop_front
  // destroys.
  m_currentNode = front;
  m_nodes.pop_front();
  if (m_nodes.empty()) {
    ActivateGameCamera(m_currentNode);
    m_hold = false;
    m_mode = CameraMode::Normal;
  }
}

// ---- following

void Camera::LockOnComponent(const std::string& name, float distance, const Vec3& direction) {
  std::optional<CameraTarget> target = m_targets ? m_targets->FindCameraTarget(name) : std::nullopt;
  if (!target) return;
  m_lockedName = name;
  // The sphere centre is taken once, at lock time, while position and scale are read afresh each
  // frame.
  m_targetCentre = target->sphereCentre;
  Vec3 unit = platform::math::Vec3Normalize(direction);
  if (unit != Vec3(0.0f)) m_offsetDirection = unit;
  m_followDistance = distance;
}

void Camera::Zoom(float targetDistance, float travelSeconds, float holdSeconds) {
  m_zoomState = ZoomState::ZoomingIn;
  m_zoomTarget = targetDistance;
  m_zoomPhaseTime = travelSeconds;
  m_zoomOtherTime = holdSeconds;
  m_zoomClock = 0.0f;
}

void Camera::SetShake(float seconds, float strength) {
  m_shakeDuration = seconds;
  m_shakeStrength = strength;
  m_shakeClock = 0.0f;
}

// ---- flights and cuts

void Camera::Cut(const Vec3& eye, const Vec3& lookAt, bool hold) {
  m_mode = CameraMode::Cut;
  m_active = &m_debugCamera;
  m_debugCamera.SetViewParams(eye, lookAt);
  m_hold = hold;
}

void Camera::AddNode(const Vec3& eye, const Vec3& lookAt, float travelSeconds) {
  PushNode(CameraNode{eye, lookAt, travelSeconds, 0.0f, kFieldOfView});
}

void Camera::Restore() {
  std::optional<CameraTarget> target = FindLockedTarget();
  if (!target) return;
  Vec3 lookAt = TargetLookAt(*target);
  m_gameCamera.SetModelCenter(lookAt);
  // The stored direction has unit length, so subtracting it puts the eye one unit from the look-at
  // point.
  PushNode(CameraNode{lookAt - m_offsetDirection, lookAt, kRestoreTravelTime, 0.0f, kFieldOfView});
}

void Camera::PushNode(const CameraNode& node) {
  m_mode = CameraMode::Cut;
  m_hold = false;
  // Only the first node of a flight takes its start from the game camera. Later nodes join the
  // queue and start where the one before them ended.
  if (m_nodes.empty()) {
    ActivateDebugCameraAtGameView();
    m_currentNode = CameraNode{m_gameCamera.GetEyePt(), m_gameCamera.GetLookAtPt(), 0.0f, 0.0f, kFieldOfView};
  }
  m_nodes.push_back(node);
}

void Camera::Clear() {
  ActivateGameCamera(m_currentNode);
  m_mode = CameraMode::Normal;
  m_nodes.clear();
  m_hold = false;
}

void Camera::ActivateGameCamera(const CameraNode& view) {
  m_active = &m_gameCamera;
  m_gameCamera.SetViewParams(view.eye, view.lookAt);
  SetGameProjection(view.fieldOfView);
}

void Camera::ActivateDebugCameraAtGameView() {
  m_debugCamera.SetViewParams(m_gameCamera.GetEyePt(), m_gameCamera.GetLookAtPt());
  m_active = &m_debugCamera;
}

// ---- modes

void Camera::Pause() {
  // Pauses nest: two calls from Normal stack Normal and Paused, so the first Resume stays paused
  // and the second returns to Normal.
  m_modeStack.push_back(m_mode);
  m_mode = CameraMode::Paused;
}

void Camera::Resume() {
  if (m_mode != CameraMode::Paused || m_modeStack.empty()) return;
  m_mode = m_modeStack.back();
  m_modeStack.pop_back();
}

void Camera::ToggleDebugCamera() {
  if (m_active == &m_gameCamera) {
    // Keys let go while the debug camera was away must not keep it moving.
    m_debugCamera.ReleaseInput();
    ActivateDebugCameraAtGameView();
    m_mode = CameraMode::Normal;
  } else {
    m_active = &m_gameCamera;
  }
  m_hold = false;
}

// Cuts also draw through the debug camera, so the pointer alone cannot tell free flight from a
// scripted view.
bool Camera::IsDebugCameraActive() const { return m_active == &m_debugCamera && m_mode != CameraMode::Cut; }

void Camera::HandleMessages(const platform::app::AppMessage& message) {
  if (m_active == &m_debugCamera) m_debugCamera.HandleMessages(message);
}

// ---- view

Vec3 Camera::GetViewVector() const { return m_active->GetLookAtPt() - m_active->GetEyePt(); }

Mat4 Camera::GetView(bool withEffects) {
  if (!withEffects || m_roll == 0.0f) return m_active->GetViewMatrix();
  const Vec3& lookAt = m_active->GetLookAtPt();
  Vec3 f = platform::math::Vec3Normalize(GetViewVector());
  if (f == Vec3(0.0f)) return m_active->GetViewMatrix();  // no direction to roll about
  Mat4 rollAboutView = platform::math::MatrixRotationAxis(f, m_roll);
  Vec3 rolledUp = platform::math::Vec3TransformNormal(platform::app::ViewUpFor(f), rollAboutView);
  Vec3 up = platform::math::Vec3Normalize(rolledUp);
  Vec3 r = platform::math::Vec3Normalize(platform::math::Vec3Cross(f, up));
  // The up vector is rebuilt from the other two axes, so all three are at right angles even if the
  // rolled one was not.
  Vec3 u = platform::math::Vec3Normalize(platform::math::Vec3Cross(r, f));
  Mat4 basis(f.x, f.y, f.z, 0.0f,
             u.x, u.y, u.z, 0.0f,
             r.x, r.y, r.z, 0.0f,
             0.0f, 0.0f, 0.0f, 1.0f);
  // Moving the look-at point to the origin and back makes the turn pivot on it, so it keeps its
  // place in the view.
  m_effectView = platform::math::MatrixTranslation(-lookAt.x, -lookAt.y, -lookAt.z) * basis *
                 platform::math::MatrixTranslation(lookAt.x, lookAt.y, lookAt.z) * m_active->GetViewMatrix();
  if (m_shakeStrength > 0.0f) {
    // Row 3 holds the translation, so the shake shifts the view along its three axes without
    // turning it.
    for (int column = 0; column < 3; ++column) {
      m_effectView(3, column) += (static_cast<float>(g_Random.NextReal()) - 0.5f) * m_shakeStrength;
    }
  }
  return m_effectView;
}

// Stores one shaken result, so drawing and culling can share it. Calling GetView again would draw
// different random offsets.
void Camera::BuildViewProjection() { m_viewProjection = GetView(true) * GetProjection(); }
