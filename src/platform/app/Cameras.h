#pragma once

#include "platform/app/AppMessage.h"
#include "platform/math/Types.h"

#include <array>
#include <cstdint>

namespace platform::app {

// The up vector a view along `direction` is built with: +y, or, when the view
// runs straight up or down, the z axis that a yaw of 0 gives (+z looking down,
// -z looking up), so the view never loses its sideways axis.
math::Vec3 ViewUpFor(const math::Vec3& direction);

// What both framework cameras have: a view from an eye toward a look-at point
// and a left-handed perspective projection.
class BaseCamera {
 public:
  // Views from eye toward lookAt with +y up (ViewUpFor). An eye on the
  // look-at point looks along +z. The yaw and pitch of the direction are kept
  // for a camera that turns from there.
  void SetViewParams(const math::Vec3& eye, const math::Vec3& lookAt);
  // Vertical field of view in radians, aspect = width / height.
  void SetProjParams(float fieldOfView, float aspect, float nearPlane, float farPlane);

  const math::Vec3& GetEyePt() const { return m_eye; }
  const math::Vec3& GetLookAtPt() const { return m_lookAt; }
  const math::Mat4& GetViewMatrix() const { return m_view; }
  const math::Mat4& GetProjMatrix() const { return m_projection; }
  float GetFieldOfView() const { return m_fieldOfView; }

 protected:
  math::Vec3 m_eye{0.0f, 0.0f, 0.0f};
  math::Vec3 m_lookAt{0.0f, 0.0f, 1.0f};
  math::Mat4 m_view;
  math::Mat4 m_projection;
  float m_fieldOfView = 0.0f;
  float m_yaw = 0.0f;    // about +y; positive turns from +z toward +x
  float m_pitch = 0.0f;  // about the camera's x axis; positive looks down
};

// The game camera: looks from its eye at a look-at point and keeps the centre
// of the model it views.
class ModelViewerCamera : public BaseCamera {
 public:
  void SetModelCenter(const math::Vec3& centre) { m_modelCentre = centre; }
  const math::Vec3& GetModelCenter() const { return m_modelCentre; }

 private:
  math::Vec3 m_modelCentre{0.0f};
};

// The free camera: moves with the keyboard and, while a mouse button is held,
// turns with the mouse. Keys: W/S or Up/Down or numpad 8/2 forward and back,
// A/D or Left/Right or numpad 4/6 sideways, E/Q or Page Up/Page Down or numpad
// 9/3 up and down (only with Y-axis movement).
class FirstPersonCamera : public BaseCamera {
 public:
  // Key, mouse and activation messages; the others are ignored.
  void HandleMessages(const AppMessage& message);
  // Moves and turns by the input since the last frame.
  void FrameMove(float elapsed);
  // Lets go of every key and button, for when messages stop coming (the
  // window lost the focus, or the camera was switched away from).
  void ReleaseInput();

  // With drag, movement eases to a stop over totalDragTimeToZero seconds once
  // the keys are let go; without it movement stops at once.
  void SetDrag(bool movementDrag, float totalDragTimeToZero = 0.025f);
  // Radians per pixel of mouse movement, and units per second.
  void SetScalers(float rotationScaler = 0.01f, float moveScaler = 5.0f);
  // On: forward follows the pitch and the up and down keys move. Off: movement
  // stays level.
  void SetEnableYAxisMovement(bool enable) { m_yAxisMovement = enable; }

  const math::Vec3& GetVelocity() const { return m_velocity; }

 private:
  // The movements, as indices of m_moveHeld.
  static constexpr int kForward = 0, kBackward = 1, kLeft = 2, kRight = 3, kUp = 4, kDown = 5;
  static constexpr int kMoveCount = 6;
  static int MoveForKey(int32_t key);
  void OnKey(int32_t key, bool down);
  void OnMouse(const AppMessage& message);
  math::Vec3 KeyboardDirection() const;
  void UpdateVelocity(float elapsed);
  void UpdateRotation();

  std::array<bool, kMoveCount> m_moveHeld{};
  uint32_t m_heldButtons = 0;  // kHeldLeft, kHeldRight, kHeldMiddle
  math::Vec2 m_mouse{0.0f};
  math::Vec2 m_lastMouse{0.0f};
  math::Vec2 m_mouseDelta{0.0f};  // smoothed over two frames

  math::Vec3 m_velocity{0.0f};
  math::Vec3 m_velocityDrag{0.0f};
  float m_dragTimer = 0.0f;
  bool m_movementDrag = false;
  float m_totalDragTimeToZero = 0.025f;
  float m_rotationScaler = 0.01f;
  float m_moveScaler = 5.0f;
  bool m_yAxisMovement = true;
};

}  // namespace platform::app
