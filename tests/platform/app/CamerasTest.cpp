/*
 * Drives the cameras through their public calls alone: messages go in through HandleMessages,
 * FrameMove advances the time, and the eye, look-at point and view matrix are read back. The
 * fixture gives each free camera test a new camera with fixed scalers, so the expected steps and
 * angles can be worked out by hand. The last two tests go through SetViewParams instead and check
 * directions that are awkward for a view matrix.
 */
#include "platform/app/Cameras.h"
#include "platform/app/VirtualKeys.h"
#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace platform::app;
using platform::math::Vec3;
using mathexpect::ExpectNear;
using mathexpect::IsFinite;

AppMessage Key(MessageType type, int32_t key) {
  AppMessage m;
  m.type = type;
  m.key = key;
  return m;
}

AppMessage Mouse(MessageType type, int32_t x, int32_t y, uint32_t buttons) {
  AppMessage m;
  m.type = type;
  m.x = x;
  m.y = y;
  m.buttons = buttons;
  return m;
}

// The free camera as the game sets it up: no drag, Y movement, 0.005 rad per
// pixel, 25 units per second; at the origin looking along +z.
class FirstPersonCameraTest : public ::testing::Test {
 protected:
  FirstPersonCameraTest() {
    camera.SetDrag(false, 0.25f);
    camera.SetEnableYAxisMovement(true);
    camera.SetScalers(0.005f, 25.0f);
    camera.SetViewParams({0, 0, 0}, {0, 0, 1});
  }

  void Press(int32_t key) { camera.HandleMessages(Key(MessageType::KeyDown, key)); }
  void Release(int32_t key) { camera.HandleMessages(Key(MessageType::KeyUp, key)); }
  // Where one frame of `seconds` takes the eye.
  Vec3 Step(float seconds) {
    // Reading the eye first makes the result a displacement, so tests can take several steps in a
    // row without tracking where the camera already is.
    Vec3 before = camera.GetEyePt();
    camera.FrameMove(seconds);
    return camera.GetEyePt() - before;
  }

  FirstPersonCamera camera;
};

TEST_F(FirstPersonCameraTest, EachMovementKeyMovesAlongItsAxis) {
  struct Case {
    int32_t key;
    Vec3 step;  // in 0.1 s at 25 units per second
  };
  // Each direction has three keys: a letter, an arrow or paging key, and a digit on the numeric
  // pad. 'X' moves nothing and must leave the eye where it is.
  const Case cases[] = {
      {'W', {0, 0, 2.5f}},       {VK_UP, {0, 0, 2.5f}},     {VK_NUMPAD0 + 8, {0, 0, 2.5f}},
      {'S', {0, 0, -2.5f}},      {VK_DOWN, {0, 0, -2.5f}},  {VK_NUMPAD0 + 2, {0, 0, -2.5f}},
      {'D', {2.5f, 0, 0}},       {VK_RIGHT, {2.5f, 0, 0}},  {VK_NUMPAD0 + 6, {2.5f, 0, 0}},
      {'A', {-2.5f, 0, 0}},      {VK_LEFT, {-2.5f, 0, 0}},  {VK_NUMPAD0 + 4, {-2.5f, 0, 0}},
      {'E', {0, 2.5f, 0}},       {VK_PRIOR, {0, 2.5f, 0}},  {VK_NUMPAD0 + 9, {0, 2.5f, 0}},
      {'Q', {0, -2.5f, 0}},      {VK_NEXT, {0, -2.5f, 0}},  {VK_NUMPAD0 + 3, {0, -2.5f, 0}},
      {'X', {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The cases share one camera, so a key left held would add its direction to the next case's
    // step.
    Press(c.key);
    ExpectNear(c.step, Step(0.1f));
    Release(c.key);
    ExpectNear({0, 0, 0}, Step(0.1f));  // without drag the camera stops at once
  }
}

TEST_F(FirstPersonCameraTest, TwoKeysTogetherMoveAtTheSameSpeed) {
  Press('W');
  Press('D');
  // Each component is 2.5 / sqrt(2), about 1.77. Adding two full steps instead would give a length
  // of 3.54.
  Vec3 step = Step(0.1f);
  EXPECT_NEAR(2.5f, platform::math::Vec3Length(step), 1e-5f);
  EXPECT_NEAR(step.x, step.z, 1e-5f);
  // W and D are still held. Once S cancels W, D alone gets the full speed again and x goes from
  // about 1.77 back to 2.5.
  Press('S');  // forward and back cancel
  ExpectNear({2.5f, 0, 0}, Step(0.1f));
}

TEST_F(FirstPersonCameraTest, LookAtStaysOneUnitAheadOfTheEye) {
  Press('W');
  Step(0.5f);
  ExpectNear({0, 0, 12.5f}, camera.GetEyePt());
  ExpectNear({0, 0, 13.5f}, camera.GetLookAtPt());
  // The eye is the origin of view space, so a view matrix left over from before the move would
  // fail here.
  ExpectNear({0, 0, 0}, platform::math::Vec3TransformCoord({0, 0, 12.5f}, camera.GetViewMatrix()));
}

TEST_F(FirstPersonCameraTest, DragEasesToAStopWithoutBackingUp) {
  // Stopping from 25 units per second within 0.25 s means losing 25 / 0.25 = 100 per second, or 10
  // in each 0.1 s frame.
  camera.SetDrag(true, 0.25f);
  Press('W');
  EXPECT_NEAR(2.5f, Step(0.1f).z, 1e-5f);
  Release('W');
  // 25 units per second lose 100 per second: 15, then 5, then what is left.
  const float steps[] = {1.5f, 0.5f, 0.0f, 0.0f};
  // In the third frame a loss of 10 from a speed of 5 would give -5. The two zeros check that the
  // speed ends at 0 instead of turning round.
  for (float expected : steps) EXPECT_NEAR(expected, Step(0.1f).z, 1e-5f);
}

TEST_F(FirstPersonCameraTest, YAxisMovementDecidesWhetherForwardFollowsThePitch) {
  camera.SetViewParams({0, 0, 0}, {0, -1, 1});  // looking 45 degrees down
  Press('W');
  Vec3 pitched = Step(0.1f);
  EXPECT_NEAR(-2.5f / std::sqrt(2.0f), pitched.y, 1e-5f);

  camera.SetEnableYAxisMovement(false);
  // W is still held. The step is the full 2.5 along z, not the 1.77 that dropping y from the
  // pitched step would leave.
  ExpectNear({0, 0, 2.5f}, Step(0.1f));
  Release('W');
  Press('E');  // up and down do nothing without Y movement
  ExpectNear({0, 0, 0}, Step(0.1f));
}

TEST_F(FirstPersonCameraTest, MouseTurnsOnlyWhileAButtonIsHeld) {
  camera.HandleMessages(Mouse(MessageType::MouseMove, 100, 100, 0));
  camera.HandleMessages(Mouse(MessageType::MouseMove, 300, 100, 0));
  Step(0.1f);
  ExpectNear({0, 0, 1}, camera.GetLookAtPt());

  // The press is at the last pointer position, so the drag is 340 - 300 = 40 pixels, or 0.2 rad at
  // 0.005 rad per pixel. The first frame turns 0.1 rad and the second another 0.05.
  camera.HandleMessages(Mouse(MessageType::MouseButtonDown, 300, 100, kHeldRight));
  camera.HandleMessages(Mouse(MessageType::MouseMove, 340, 100, kHeldRight));
  // 40 pixels right, smoothed over two frames: half now, a quarter next.
  Step(0.1f);
  ExpectNear({std::sin(0.1f), 0, std::cos(0.1f)}, camera.GetLookAtPt());
  Step(0.1f);
  ExpectNear({std::sin(0.15f), 0, std::cos(0.15f)}, camera.GetLookAtPt());

  // After the release neither the 260 pixel move nor the rest of the smoothed turn may change the
  // view.
  camera.HandleMessages(Mouse(MessageType::MouseButtonUp, 340, 100, 0));
  camera.HandleMessages(Mouse(MessageType::MouseMove, 600, 100, 0));
  Step(0.1f);
  ExpectNear({std::sin(0.15f), 0, std::cos(0.15f)}, camera.GetLookAtPt());
}

TEST_F(FirstPersonCameraTest, PitchStopsAtStraightDown) {
  camera.HandleMessages(Mouse(MessageType::MouseButtonDown, 0, 0, kHeldLeft));
  // 5000 pixels ask for 25 rad of pitch, far beyond the quarter turn that reaches straight down.
  camera.HandleMessages(Mouse(MessageType::MouseMove, 0, 5000, kHeldLeft));
  for (int i = 0; i < 4; ++i) Step(0.1f);
  ExpectNear({0, -1, 0}, camera.GetLookAtPt(), 1e-4f);
  EXPECT_TRUE(IsFinite(camera.GetViewMatrix()));
}

TEST_F(FirstPersonCameraTest, LosingTheFocusLetsGoOfKeysAndButtons) {
  Press('W');
  camera.HandleMessages(Mouse(MessageType::MouseButtonDown, 0, 0, kHeldLeft));
  // No key-up or button-up is sent, because after a loss of focus those may go to another window.
  // This message alone has to clear the held state.
  AppMessage deactivate;
  deactivate.type = MessageType::Activate;
  deactivate.active = false;
  camera.HandleMessages(deactivate);
  camera.HandleMessages(Mouse(MessageType::MouseMove, 200, 0, 0));
  ExpectNear({0, 0, 0}, Step(0.1f));
  ExpectNear({0, 0, 1}, camera.GetLookAtPt());
}

TEST(BaseCameraTest, ViewsAlongAnyDirectionStayUsable) {
  struct Case {
    const char* name;
    Vec3 eye, lookAt;
    Vec3 ahead;  // a point that must land on the view's +z axis
  };
  // Straight up and down make the view direction parallel to the y axis, and the last case has no
  // direction at all. A plain look-at calculation would divide by zero in these cases.
  const Case cases[] = {
      {"level", {0, 0, -5}, {0, 0, 0}, {0, 0, 3}},
      {"straight down", {0, 10, 0}, {0, 0, 0}, {0, 2, 0}},
      {"straight up", {0, 0, 0}, {0, 4, 0}, {0, 9, 0}},
      {"eye on the look-at point looks along +z", {1, 1, 1}, {1, 1, 1}, {1, 1, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelViewerCamera camera;
    camera.SetViewParams(c.eye, c.lookAt);
    ASSERT_TRUE(IsFinite(camera.GetViewMatrix()));
    Vec3 inView = platform::math::Vec3TransformCoord(c.ahead, camera.GetViewMatrix());
    // A view matrix keeps distances: in the level case (0, 0, 3) is 8 units from the eye at (0, 0,
    // -5) and must land on (0, 0, 8).
    ExpectNear({0, 0, platform::math::Vec3Length(c.ahead - c.eye)}, inView);
    // A determinant of size 1 rules out scaling and collapsed axes. The sign, which depends on
    // handedness, is left open.
    EXPECT_NEAR(1.0f, std::fabs(platform::math::MatrixDeterminant(camera.GetViewMatrix())), 1e-5f);
  }
}

TEST(BaseCameraTest, FreeCameraTurnsOnFromTheViewItWasGiven) {
  FirstPersonCamera camera;
  camera.SetViewParams({0, 0, 0}, {1, 0, 0});  // yaw a quarter turn right
  // With no time and no input, this frame can only rebuild the view from the angles taken over
  // from SetViewParams, so the direction must survive unchanged.
  camera.FrameMove(0.0f);
  ExpectNear({1, 0, 0}, camera.GetLookAtPt());
  camera.SetViewParams({0, 0, 0}, {0, -1, 0});
  camera.FrameMove(0.0f);
  ExpectNear({0, -1, 0}, camera.GetLookAtPt(), 1e-4f);
}

}  // namespace
