#pragma once

#include "graphics/GraphicsMath.h"
#include "platform/app/AppMessage.h"
#include "platform/app/Cameras.h"
#include "platform/math/Types.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

// What the camera reads of the graphics component it follows.
struct CameraTarget {
  platform::math::Vec3 position{0.0f};
  platform::math::Vec3 scale{1.0f};
  // The bounding-sphere centre of the component's mesh storage; zero without one.
  platform::math::Vec3 sphereCentre{0.0f};
};

// Finds a live graphics component by its registry name for the camera. The
// graphics manager answers from its component registry; tests give a table.
// A name whose component is gone gives nothing, and the camera lets go of it.
class CameraTargetSource {
 public:
  virtual ~CameraTargetSource() = default;
  virtual std::optional<CameraTarget> FindCameraTarget(const std::string& name) const = 0;
};

// One waypoint of a camera flight.
struct CameraNode {
  platform::math::Vec3 eye{0.0f};
  platform::math::Vec3 lookAt{0.0f};
  float travelTime = 0.0f;  // seconds from the previous node
  float elapsed = 0.0f;
  float fieldOfView = 0.7853982f;
};

enum class CameraMode : uint32_t {
  Cut = 0,     // a scripted flight or a fixed cut on the debug camera
  Normal = 1,  // the game camera follows its target, or the debug camera flies free
  Paused = 3,
};

// The rendering's one camera. It follows a locked graphics component with the
// game camera, flies queued waypoints and fixed cuts on the debug camera,
// which also flies free under the keyboard and mouse, zooms the follow
// distance, rolls and shakes the view, and keeps the view-projection and the
// frustum for culling.
class Camera {
 public:
  static constexpr float kFieldOfView = 0.7853982f;  // pi / 4
  static constexpr float kAspect = 4.0f / 3.0f;
  static constexpr float kNearPlane = 1.0f;
  static constexpr float kFarPlane = 3000.0f;
  static constexpr float kDefaultDistance = 25.0f;
  static constexpr float kRestoreTravelTime = 2.0f;

  // The source (may be null, and must outlive the camera) finds the locked target.
  explicit Camera(const CameraTargetSource* targets = nullptr);
  Camera(const Camera&) = delete;
  Camera& operator=(const Camera&) = delete;
  void SetTargetSource(const CameraTargetSource* targets) { m_targets = targets; }

  // Both cameras' projection: pi / 4, aspect 4 / 3, near 1, far 3000.
  void InitProjection();
  // Once per frame with the real (unpaused) frame time.
  void Update(float dt);

  // ---- following
  // Follows the component registered under the name at that distance, the eye
  // behind it along the direction. A name that names no component changes
  // nothing; a zero direction keeps the direction followed so far.
  void LockOnComponent(const std::string& name, float distance, const platform::math::Vec3& direction);
  void Unlock() { m_lockedName.reset(); }
  bool IsLocked() const { return m_lockedName.has_value(); }
  void SetZoom(float distance) { m_followDistance = distance; }
  float GetZoom() const { return m_followDistance; }
  // Flies the distance to target in travelSeconds, holds holdSeconds and flies
  // back in travelSeconds. A time of 0 or less jumps.
  void Zoom(float targetDistance, float travelSeconds, float holdSeconds);

  // ---- effects
  void SetRoll(float radians) { m_roll = radians; }
  void SetShake(float seconds, float strength);

  // ---- flights and cuts
  void Cut(const platform::math::Vec3& eye, const platform::math::Vec3& lookAt, bool hold);
  void AddNode(const platform::math::Vec3& eye, const platform::math::Vec3& lookAt, float travelSeconds);
  // Flies back to one unit in front of the locked target over two seconds;
  // without a live target nothing happens.
  void Restore();
  void PushNode(const CameraNode& node);
  // Drops the flight; the game camera takes the view the flight last reached.
  void Clear();

  // ---- modes
  void Pause();
  void Resume();
  void ToggleDebugCamera();
  bool IsDebugCameraActive() const;
  // Window messages reach the debug camera while it is active.
  void HandleMessages(const platform::app::AppMessage& message);

  // ---- view
  const platform::app::BaseCamera& GetActiveCamera() const { return *m_active; }
  const platform::math::Mat4& GetProjection() const { return m_active->GetProjMatrix(); }
  // The active camera's view; with effects and a roll, turned by the roll and
  // shaken (each call draws a new shake).
  platform::math::Mat4 GetView(bool withEffects);
  platform::math::Vec3 GetViewVector() const;

  // ---- frustum
  // View-projection = GetView(with effects) * the projection.
  void BuildViewProjection();
  void ExtractFrustum() { m_frustum = ExtractFrustumPlanes(m_viewProjection); }
  bool IsSphereCulled(const platform::math::Vec3& centre, float radius) const {
    return IsSphereOutside(m_frustum, centre, radius);
  }
  const platform::math::Mat4& GetViewProjection() const { return m_viewProjection; }
  const FrustumPlanes& GetFrustumPlanes() const { return m_frustum; }

  // ---- state
  CameraMode GetMode() const { return m_mode; }
  bool IsHolding() const { return m_hold; }
  size_t GetNodeCount() const { return m_nodes.size(); }
  const CameraNode& GetCurrentNode() const { return m_currentNode; }
  const platform::app::ModelViewerCamera& GetGameCamera() const { return m_gameCamera; }
  const platform::app::FirstPersonCamera& GetDebugCamera() const { return m_debugCamera; }

 private:
  enum class ZoomState : uint32_t { None = 0, ZoomingIn = 1, ZoomingBack = 2, Holding = 3 };

  std::optional<CameraTarget> FindLockedTarget();
  platform::math::Vec3 TargetLookAt(const CameraTarget& target) const;
  float ZoomValue(float dt);
  void UpdateShake(float dt);
  void FollowTarget(float dt);
  void FlyNodes(float dt);
  void ActivateGameCamera(const CameraNode& view);
  void ActivateDebugCameraAtGameView();
  void SetGameProjection(float fieldOfView);

  platform::math::Mat4 m_viewProjection;
  ZoomState m_zoomState = ZoomState::None;
  float m_followDistance = kDefaultDistance;
  float m_zoomTarget = kDefaultDistance;
  float m_zoomPhaseTime = 0.0f;
  float m_zoomClock = 0.0f;
  float m_zoomOtherTime = 0.0f;
  float m_shakeClock = 0.0f;
  float m_shakeDuration = 0.0f;
  float m_roll = 0.0f;
  platform::math::Mat4 m_effectView;
  float m_shakeStrength = 0.0f;
  std::optional<std::string> m_lockedName;
  const CameraTargetSource* m_targets = nullptr;
  CameraMode m_mode = CameraMode::Normal;
  std::vector<CameraMode> m_modeStack;
  platform::app::ModelViewerCamera m_gameCamera;
  platform::app::FirstPersonCamera m_debugCamera;
  platform::app::BaseCamera* m_active = &m_gameCamera;
  platform::math::Vec3 m_targetCentre{0.0f};
  platform::math::Vec3 m_offsetDirection{0.0f, 0.0f, 1.0f};
  bool m_hold = false;
  std::deque<CameraNode> m_nodes;
  CameraNode m_currentNode;
  FrustumPlanes m_frustum{};
};
