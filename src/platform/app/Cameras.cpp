/*
 * Computes view and projection matrices and steers a free camera by keyboard and mouse.
 * HandleMessages only records which movements and buttons are held and where the mouse is;
 * FrameMove then turns that state into velocity, yaw and pitch, and from these into the eye,
 * look-at point and view matrix. SetViewParams derives the same yaw and pitch from a given view,
 * so later turning continues from it.
 */
#include "platform/app/Cameras.h"

#include "platform/app/VirtualKeys.h"
#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::app {
namespace {

using math::Mat4;
using math::Vec2;
using math::Vec3;

constexpr float kHalfPi = std::numbers::pi_v<float> / 2;
// The mouse buttons that turn the free camera while held.
constexpr uint32_t kTurnButtons = kHeldLeft | kHeldRight | kHeldMiddle;
// The turn follows the mouse movement averaged over this many frames.
constexpr float kFramesToSmoothMouse = 2.0f;

bool IsMouseMessage(MessageType type) {
  switch (type) {
    case MessageType::MouseMove:
    case MessageType::MouseButtonDown:
    case MessageType::MouseButtonUp:
    case MessageType::MouseWheel:
    case MessageType::SetCursor:
      return true;
    default:
      return false;
  }
}

}  // namespace

Vec3 ViewUpFor(const Vec3& direction) {
  Vec3 forward = math::Vec3Normalize(direction);
  Vec3 up{0.0f, 1.0f, 0.0f};
  // The squared length of the cross product is the squared sine of the angle to +y, so the limit
  // is about a millionth of a radian. A zero direction is excluded and gets +y.
  bool alongUp = forward != Vec3(0.0f) && math::Vec3LengthSq(math::Vec3Cross(forward, up)) < 1e-12f;
  if (alongUp) return {0.0f, 0.0f, forward.y < 0.0f ? 1.0f : -1.0f};
  return up;
}

// ---- BaseCamera

void BaseCamera::SetViewParams(const Vec3& eye, const Vec3& lookAt) {
  m_eye = eye;
  m_lookAt = lookAt;
  Vec3 direction = lookAt - eye;
  if (math::Vec3LengthSq(direction) == 0.0f) direction = {0.0f, 0.0f, 1.0f};
  m_view = math::MatrixLookAtLH(eye, eye + direction, ViewUpFor(direction));
  Vec3 forward = math::Vec3Normalize(direction);
  // A direction of (1, 0, 0) gives a yaw of pi/2 and a pitch of 0; (0, -1, 0) gives a yaw of 0 and
  // a pitch of pi/2, which is straight down.
  m_yaw = std::atan2(forward.x, forward.z);
  m_pitch = -std::atan2(forward.y, std::sqrt(forward.x * forward.x + forward.z * forward.z));
}

void BaseCamera::SetProjParams(float fieldOfView, float aspect, float nearPlane, float farPlane) {
  m_fieldOfView = fieldOfView;
  m_projection = math::MatrixPerspectiveFovLH(fieldOfView, aspect, nearPlane, farPlane);
}

// ---- FirstPersonCamera

int FirstPersonCamera::MoveForKey(int32_t key) {
  // kMoveCount stands for a key without a movement; OnKey checks for it before indexing
  // m_moveHeld.
  switch (key) {
    case 'W': case VK_UP: case VK_NUMPAD0 + 8: return kForward;
    case 'S': case VK_DOWN: case VK_NUMPAD0 + 2: return kBackward;
    case 'A': case VK_LEFT: case VK_NUMPAD0 + 4: return kLeft;
    case 'D': case VK_RIGHT: case VK_NUMPAD0 + 6: return kRight;
    case 'E': case VK_PRIOR: case VK_NUMPAD0 + 9: return kUp;
    case 'Q': case VK_NEXT: case VK_NUMPAD0 + 3: return kDown;
    default: return kMoveCount;
  }
}

void FirstPersonCamera::HandleMessages(const AppMessage& message) {
  switch (message.type) {
    case MessageType::KeyDown:
      OnKey(message.key, true);
      return;
    case MessageType::KeyUp:
    case MessageType::SysKeyUp:  // a key let go while Alt is held
      OnKey(message.key, false);
      return;
    case MessageType::Activate:
      // Keys and buttons let go in another window would stay held.
      if (!message.active) ReleaseInput();
      return;
    default:
      if (IsMouseMessage(message.type)) OnMouse(message);
      return;
  }
}

void FirstPersonCamera::ReleaseInput() {
  m_moveHeld.fill(false);
  m_heldButtons = 0;
}

void FirstPersonCamera::OnKey(int32_t key, bool down) {
  int move = MoveForKey(key);
  if (move != kMoveCount) m_moveHeld[move] = down;
}

void FirstPersonCamera::OnMouse(const AppMessage& message) {
  m_mouse = Vec2(static_cast<float>(message.x), static_cast<float>(message.y));
  uint32_t held = message.buttons & kTurnButtons;
  // Only the step from no button to some button starts a turn, so pressing a second one during a
  // turn doesn't restart it. Without the reset, all the movement made with no button held would
  // turn the camera in one jump.
  if (m_heldButtons == 0 && held != 0) {
    // A turn starts from where the button went down.
    m_lastMouse = m_mouse;
    m_mouseDelta = Vec2(0.0f);
  }
  m_heldButtons = held;
}

void FirstPersonCamera::SetDrag(bool movementDrag, float totalDragTimeToZero) {
  m_movementDrag = movementDrag;
  m_totalDragTimeToZero = totalDragTimeToZero;
}

void FirstPersonCamera::SetScalers(float rotationScaler, float moveScaler) {
  m_rotationScaler = rotationScaler;
  m_moveScaler = moveScaler;
}

// Opposite keys cancel out. The result is in camera axes and not of unit length; UpdateVelocity
// normalises it.
Vec3 FirstPersonCamera::KeyboardDirection() const {
  Vec3 direction{0.0f};
  if (m_moveHeld[kForward]) direction.z += 1.0f;
  if (m_moveHeld[kBackward]) direction.z -= 1.0f;
  if (m_moveHeld[kRight]) direction.x += 1.0f;
  if (m_moveHeld[kLeft]) direction.x -= 1.0f;
  if (m_yAxisMovement) {
    if (m_moveHeld[kUp]) direction.y += 1.0f;
    if (m_moveHeld[kDown]) direction.y -= 1.0f;
  }
  return direction;
}

void FirstPersonCamera::UpdateVelocity(float elapsed) {
  // Normalising makes diagonal movement as fast as straight movement: forward and right give about
  // (0.71, 0, 0.71) before scaling.
  Vec3 acceleration = math::Vec3Normalize(KeyboardDirection()) * m_moveScaler;
  if (!m_movementDrag) {
    m_velocity = acceleration;
  } else if (math::Vec3LengthSq(acceleration) > 0.0f) {
    m_velocity = acceleration;
    m_dragTimer = m_totalDragTimeToZero;
    // The rate that brings this velocity to zero in the drag time. A speed of 5 and 0.025 s give
    // 200 per second, so frames of 0.01 s slow the camera from 5 to 3, 1 and 0.
    m_velocityDrag = m_dragTimer > 0.0f ? acceleration / m_dragTimer : Vec3(0.0f);
  } else if (m_dragTimer > 0.0f) {
    // The last step only takes what is left, so the camera never backs up.
    float step = std::min(elapsed, m_dragTimer);
    m_velocity -= m_velocityDrag * step;
    m_dragTimer -= step;
  } else {
    m_velocity = Vec3(0.0f);
  }
}

void FirstPersonCamera::UpdateRotation() {
  Vec2 delta = m_mouse - m_lastMouse;
  m_lastMouse = m_mouse;
  float newShare = 1.0f / kFramesToSmoothMouse;
  // Each frame takes half of the new movement and half of the old average, so a single 10-pixel
  // move counts as 5, then 2.5, then 1.25 while the button stays held.
  m_mouseDelta = m_mouseDelta * (1.0f - newShare) + delta * newShare;
  m_yaw += m_mouseDelta.x * m_rotationScaler;
  // The clamp stops the view at straight up and straight down, so it can't tip over; yaw has no
  // limit.
  m_pitch = std::clamp(m_pitch + m_mouseDelta.y * m_rotationScaler, -kHalfPi, kHalfPi);
}

void FirstPersonCamera::FrameMove(float elapsed) {
  UpdateVelocity(elapsed);
  if (m_heldButtons != 0) UpdateRotation();

  Mat4 rotation = math::MatrixRotationYawPitchRoll(m_yaw, m_pitch, 0.0f);
  // The up vector turns with the camera, so it stays at a right angle to the view even at the
  // pitch limits, where a fixed +y would be parallel to it.
  Vec3 worldUp = math::Vec3TransformNormal({0.0f, 1.0f, 0.0f}, rotation);
  Vec3 worldAhead = math::Vec3TransformNormal({0.0f, 0.0f, 1.0f}, rotation);
  // With yaw alone, looking down while moving forward neither lowers the eye nor slows it.
  Mat4 movement = m_yAxisMovement ? rotation : math::MatrixRotationYawPitchRoll(m_yaw, 0.0f, 0.0f);
  m_eye += math::Vec3TransformNormal(m_velocity * elapsed, movement);
  m_lookAt = m_eye + worldAhead;
  m_view = math::MatrixLookAtLH(m_eye, m_lookAt, worldUp);
}

}  // namespace platform::app
