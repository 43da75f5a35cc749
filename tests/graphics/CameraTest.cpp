/*
 * Drives a Camera through its public calls and checks the eye, look-at point, mode and matrices it
 * reports after a chosen number of updates. Targets come from an in-memory map that the camera
 * asks by name, so a test moves or destroys a target by editing the map and then calling Update.
 * Time passes just through the dt given to Update, which makes zooms, node flights and shakes
 * exact to compute. Most expectations follow one rule: the eye stands at the look-at point minus
 * the follow distance times the unit direction.
 */
#include "graphics/Camera.h"

#include "platform/app/VirtualKeys.h"
#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using platform::math::Mat4;
using platform::math::Vec3;
using mathexpect::ExpectNear;
using mathexpect::IsFinite;

// Graphics components by registry name; erasing one is destroying it.
class FakeTargets : public CameraTargetSource {
 public:
  // Returns a copy, so a test has to edit the map and let the camera ask again. A name that is not
  // in the map gives nullopt, which is how a destroyed target looks to the camera.
  std::optional<CameraTarget> FindCameraTarget(const std::string& name) const override {
    auto found = targets.find(name);
    if (found == targets.end()) return std::nullopt;
    return found->second;
  }
  std::map<std::string, CameraTarget> targets;
};

class CameraTest : public ::testing::Test {
 protected:
  CameraTest() : camera(&fake) {
    // Position, scale and bounding sphere centre. With the centre at zero the look-at point is the
    // position itself, so tests that keep this target can work from the origin.
    fake.targets["12hero"] = CameraTarget{{0, 0, 0}, {1, 1, 1}, {0, 0, 0}};
  }

  // Measures whichever camera is active, so during a flight it would report the flying view and
  // not the follow distance.
  float EyeDistance() const {
    const platform::app::BaseCamera& active = camera.GetActiveCamera();
    return platform::math::Vec3Length(active.GetLookAtPt() - active.GetEyePt());
  }
  // The distance used in each of `frames` updates of dt.
  std::vector<float> Distances(int frames, float dt) {
    std::vector<float> result;
    for (int i = 0; i < frames; ++i) {
      camera.Update(dt);
      result.push_back(EyeDistance());
    }
    return result;
  }
  void ExpectDistances(const std::vector<float>& expected, const std::vector<float>& actual) {
    // A size mismatch leaves this helper before the loop could index past the end of the shorter
    // vector.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(expected[i], actual[i], 1e-4f) << "frame " << i;
  }

  // Declared before the camera, which keeps a pointer to it: members are built in this order and
  // destroyed in reverse, so the source outlives its user.
  FakeTargets fake;
  Camera camera;
};

TEST_F(CameraTest, StartsFollowingNothingWithTheGameCameraAndItsProjection) {
  EXPECT_EQ(CameraMode::Normal, camera.GetMode());
  EXPECT_FALSE(camera.IsDebugCameraActive());
  EXPECT_FALSE(camera.IsLocked());
  EXPECT_EQ(25.0f, camera.GetZoom());
  EXPECT_EQ(&camera.GetGameCamera(), &camera.GetActiveCamera());
  ExpectNear({0, 0, 1}, camera.GetViewVector());
  ExpectNear(platform::math::MatrixPerspectiveFovLH(0.7853982f, 4.0f / 3.0f, 1.0f, 3000.0f), camera.GetProjection());
  camera.Update(0.1f);  // nothing to follow: nothing moves
  ExpectNear({0, 0, 0}, camera.GetActiveCamera().GetEyePt());
}

// The raise is 3 * 2 = 6, so the look-at point is (10, 6, 5). The offset (0, -3, 4) has length 5
// and is normalised, and 20 units back along it adds (0, 12, -16), which gives (10, 18, -11).
TEST_F(CameraTest, FollowsTheTargetAtTheDistanceAlongTheOffsetDirection) {
  fake.targets["12hero"] = CameraTarget{{10, 0, 5}, {1, 3, 1}, {0, 2, 0}};
  camera.LockOnComponent("12hero", 20, {0, -3, 4});
  camera.Update(0.1f);
  // Look-at raised by scale.y times the sphere centre's y; eye 20 back along (0, -0.6, 0.8).
  ExpectNear({10, 6, 5}, camera.GetGameCamera().GetLookAtPt());
  ExpectNear({10, 6, 5}, camera.GetGameCamera().GetModelCenter());
  ExpectNear({10, 18, -11}, camera.GetGameCamera().GetEyePt());

  fake.targets["12hero"].position = {0, 0, 0};  // the target moves; so does the camera
  camera.Update(0.1f);
  ExpectNear({0, 18, -16}, camera.GetGameCamera().GetEyePt());
}

// From 25 to 10 in one second is 15 units, or 3.75 for an update of 0.25 s. The update after
// arrival still shows 10 even with no hold, so the way back first shows one update later. For the
// same reason a jump with no hold and one with a hold of 0.25 s give the same four distances.
TEST_F(CameraTest, ZoomFliesInHoldsAndFliesBack) {
  struct Case {
    const char* name;
    float target, travel, hold;
    std::vector<float> distances;  // one per update of 0.25 s
  };
  const std::vector<Case> cases = {
      {"Zoom(10, 1, 0) from 25: one second in, one second back",
       10, 1, 0, {21.25f, 17.5f, 13.75f, 10, 10, 13.75f, 17.5f, 21.25f, 25, 25}},
      {"a hold of half a second", 10, 0.5f, 0.5f, {17.5f, 10, 10, 10, 17.5f, 25, 25}},
      {"no travel time jumps there and back", 10, 0, 0, {10, 10, 25, 25}},
      {"a negative travel time jumps too", 10, -1, 0.25f, {10, 10, 25, 25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new camera for each case, so that no zoom or elapsed time carries over from the case
    // before.
    Camera zoomed(&fake);
    zoomed.LockOnComponent("12hero", 25, {0, 0, 1});
    zoomed.Zoom(c.target, c.travel, c.hold);
    std::vector<float> actual;
    for (size_t i = 0; i < c.distances.size(); ++i) {
      zoomed.Update(0.25f);
      const auto& game = zoomed.GetGameCamera();
      // Computed here because EyeDistance reads the fixture's camera, not this local one.
      actual.push_back(platform::math::Vec3Length(game.GetLookAtPt() - game.GetEyePt()));
    }
    ExpectDistances(c.distances, actual);
    EXPECT_EQ(25.0f, zoomed.GetZoom());  // the follow distance itself never changed
  }
}

TEST_F(CameraTest, TwoNodesPlayInTurnThenTheGameCameraTakesOver) {
  camera.AddNode({10, 0, 0}, {10, 0, 10}, 1);
  camera.AddNode({10, 10, 0}, {10, 10, 10}, 1);
  EXPECT_EQ(CameraMode::Cut, camera.GetMode());
  // The flight is shown through the debug camera object while the free camera counts as inactive,
  // so comparing the active camera's address does not tell the two states apart.
  EXPECT_EQ(&camera.GetDebugCamera(), &camera.GetActiveCamera());
  EXPECT_FALSE(camera.IsDebugCameraActive());  // flying nodes is not the free camera

  struct Frame {
    Vec3 eye;
    size_t nodesLeft;
  };
  // From the game camera's view (origin) to the first node, then on to the second.
  const Frame frames[] = {
      {{5, 0, 0}, 2},
      {{5, 0, 0}, 1},  // the first node is reached: the view waits for the second leg
      {{10, 5, 0}, 1},
      {{10, 10, 0}, 0},
  };
  for (const Frame& f : frames) {
    // Half of a one-second leg. The first update is halfway to x = 10, the third halfway from y =
    // 0 to y = 10, and the fourth empties the queue.
    camera.Update(0.5f);
    ExpectNear(f.eye, camera.GetActiveCamera().GetEyePt());
    EXPECT_EQ(f.nodesLeft, camera.GetNodeCount());
  }
  EXPECT_EQ(CameraMode::Normal, camera.GetMode());
  EXPECT_EQ(&camera.GetGameCamera(), &camera.GetActiveCamera());
  // The game camera has taken over the last node's look-at point too. With no target locked,
  // nothing pulls it away from there.
  ExpectNear({10, 10, 10}, camera.GetGameCamera().GetLookAtPt());
}

// Both the travel time and dt are zero, so a plain elapsed / travel fraction would be 0 / 0. The
// node must still count as reached, and the view must hold no NaN.
TEST_F(CameraTest, ANodeWithoutTravelTimeIsReachedAtOnce) {
  camera.AddNode({1, 2, 3}, {1, 2, 4}, 0);
  camera.Update(0.0f);
  EXPECT_EQ(CameraMode::Normal, camera.GetMode());
  ExpectNear({1, 2, 3}, camera.GetActiveCamera().GetEyePt());
  EXPECT_TRUE(IsFinite(camera.GetView(true)));
}

TEST_F(CameraTest, ACutWithHoldKeepsQueuedNodesWaiting) {
  camera.AddNode({10, 0, 0}, {10, 0, 10}, 1);
  camera.Cut({-40, 18, -30}, {0, 18, 10}, true);
  EXPECT_TRUE(camera.IsHolding());
  // Two seconds in all, twice the queued node's travel time, so a flight that ran on during the
  // hold would have used the node up.
  for (int i = 0; i < 4; ++i) camera.Update(0.5f);
  ExpectNear({-40, 18, -30}, camera.GetActiveCamera().GetEyePt());
  EXPECT_EQ(1u, camera.GetNodeCount());

  camera.AddNode({20, 0, 0}, {20, 0, 10}, 1);  // a new node lets the flight go on
  EXPECT_FALSE(camera.IsHolding());
  // Half of the one-second leg to x = 10 gives x = 5. The leg starts at the origin where the queue
  // began, not at the view of the cut, and the node added last waits its turn.
  camera.Update(0.5f);
  ExpectNear({5, 0, 0}, camera.GetActiveCamera().GetEyePt());  // the first leg, from the origin
}

TEST_F(CameraTest, ClearAndTheDebugToggleAlsoReleaseAHold) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*release)(Camera&);
  };
  const Case cases[] = {
      {"Clear", [](Camera& c) { c.Clear(); }},
      {"ToggleDebugCamera", [](Camera& c) { c.ToggleDebugCamera(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Camera held(&fake);
    held.AddNode({10, 0, 0}, {10, 0, 10}, 1);
    held.Cut({0, 5, 0}, {0, 5, 1}, true);
    c.release(held);
    EXPECT_FALSE(held.IsHolding());
  }
}

TEST_F(CameraTest, ClearGivesTheGameCameraTheViewTheFlightReached) {
  camera.AddNode({10, 0, 0}, {10, 0, 10}, 1);
  camera.AddNode({30, 0, 0}, {30, 0, 10}, 1);
  camera.Update(1.0f);  // the first node reached
  // The two-node test shows that the update reaching a node does not yet move the shown eye. Clear
  // therefore has to hand over the reached node's view rather than the one last shown.
  camera.Clear();
  EXPECT_EQ(CameraMode::Normal, camera.GetMode());
  EXPECT_EQ(0u, camera.GetNodeCount());
  EXPECT_EQ(&camera.GetGameCamera(), &camera.GetActiveCamera());
  ExpectNear({10, 0, 0}, camera.GetActiveCamera().GetEyePt());
}

// The look-at point is (4, 0 + 2 * 1, 0) = (4, 2, 0), and one unit back along +z puts the end of
// the flight at (4, 2, -1). Following is suspended during the flight, so the distance of 25 comes
// back with the first update after it.
TEST_F(CameraTest, RestoreEndsOneUnitFromTheTargetThenTheFollowDistanceReturns) {
  fake.targets["12hero"] = CameraTarget{{4, 0, 0}, {1, 2, 1}, {0, 1, 0}};
  camera.LockOnComponent("12hero", 25, {0, 0, 1});
  camera.Update(0.1f);
  camera.Cut({50, 50, 50}, {0, 0, 0}, true);

  // Called on a held cut on purpose: the hold has to be released, or the flight back would never
  // start.
  camera.Restore();
  EXPECT_EQ(CameraMode::Cut, camera.GetMode());
  EXPECT_FALSE(camera.IsHolding());
  for (int i = 0; i < 4; ++i) camera.Update(0.5f);  // the flight takes two seconds
  EXPECT_EQ(CameraMode::Normal, camera.GetMode());
  ExpectNear({4, 2, -1}, camera.GetActiveCamera().GetEyePt());
  EXPECT_NEAR(1.0f, EyeDistance(), 1e-5f);

  camera.Update(0.1f);
  EXPECT_NEAR(25.0f, EyeDistance(), 1e-4f);
}

TEST_F(CameraTest, RestoreWithoutALiveTargetDoesNothing) {
  camera.Restore();
  EXPECT_EQ(CameraMode::Normal, camera.GetMode());
  EXPECT_EQ(0u, camera.GetNodeCount());

  camera.LockOnComponent("12hero", 25, {0, 0, 1});
  fake.targets.clear();
  // No Update runs between the loss of the target and this call, so Restore itself has to look the
  // name up, find nothing and drop the lock.
  camera.Restore();
  EXPECT_EQ(CameraMode::Normal, camera.GetMode());
  EXPECT_EQ(0u, camera.GetNodeCount());
  EXPECT_FALSE(camera.IsLocked());
}

TEST_F(CameraTest, ADestroyedTargetUnlocksTheCamera) {
  camera.LockOnComponent("12hero", 25, {0, 0, 1});
  camera.Update(0.1f);
  Vec3 eye = camera.GetGameCamera().GetEyePt();
  fake.targets.erase("12hero");
  // The lookup fails in this update, which drops the lock and leaves the eye where it was.
  camera.Update(0.1f);
  EXPECT_FALSE(camera.IsLocked());
  ExpectNear(eye, camera.GetGameCamera().GetEyePt());

  // A later component under the same name is not followed by the old lock.
  fake.targets["12hero"] = CameraTarget{{100, 0, 0}, {1, 1, 1}, {0, 0, 0}};
  camera.Update(0.1f);
  ExpectNear(eye, camera.GetGameCamera().GetEyePt());
}

// A failed lock must not be half applied: the distance of 60 is dropped together with the name.
TEST_F(CameraTest, LockingOnAnUnknownNameChangesNothing) {
  camera.LockOnComponent("nobody", 60, {1, 0, 0});
  EXPECT_FALSE(camera.IsLocked());
  EXPECT_EQ(25.0f, camera.GetZoom());

  Camera unplugged;  // no source at all
  unplugged.LockOnComponent("12hero", 60, {1, 0, 0});
  EXPECT_FALSE(unplugged.IsLocked());
}

// A zero vector has no direction to normalise, so it means "keep the last one" while the new
// distance still applies. After +x at 10, the second lock gives 5 units along +x and the eye at
// (-5, 0, 0).
TEST_F(CameraTest, AZeroDirectionKeepsTheDirectionFollowedSoFar) {
  camera.LockOnComponent("12hero", 10, {0, 0, 0});
  camera.Update(0.1f);
  ExpectNear({0, 0, -10}, camera.GetGameCamera().GetEyePt());  // the starting direction, +z

  camera.LockOnComponent("12hero", 10, {1, 0, 0});
  camera.LockOnComponent("12hero", 5, {0, 0, 0});
  camera.Update(0.1f);
  ExpectNear({-5, 0, 0}, camera.GetGameCamera().GetEyePt());
  camera.Restore();
  // The whole two-second flight in one step. It ends one unit from the target along the kept +x
  // direction.
  camera.Update(2.0f);
  ExpectNear({-1, 0, 0}, camera.GetActiveCamera().GetEyePt());
  EXPECT_TRUE(IsFinite(camera.GetView(true)));
}

// Looking along the vertical axis makes the cross product with a vertical up vector zero, which
// would fill a look-at matrix with NaN. The last check shows that the target still lies 30 units
// straight ahead in view space.
TEST_F(CameraTest, ALookStraightDownGivesAUsableView) {
  camera.LockOnComponent("12hero", 30, {0, -1, 0});
  camera.Update(0.1f);
  ExpectNear({0, 30, 0}, camera.GetGameCamera().GetEyePt());
  Mat4 view = camera.GetView(false);
  ASSERT_TRUE(IsFinite(view));
  ExpectNear({0, 0, 30}, platform::math::Vec3TransformCoord({0, 0, 0}, view));
}

TEST_F(CameraTest, ShakeWithoutRollLeavesTheViewUnchanged) {
  camera.LockOnComponent("12hero", 25, {0, -1, 1});
  camera.Update(0.1f);
  camera.SetShake(1.0f, 5.0f);
  camera.Update(0.1f);
  // Compared exactly, not within a tolerance: without a roll the shake must not touch the matrix
  // at all.
  EXPECT_EQ(camera.GetView(false), camera.GetView(true));
  EXPECT_EQ(camera.GetActiveCamera().GetViewMatrix(), camera.GetView(true));
}

TEST_F(CameraTest, ShakeMovesTheRolledViewUntilItsTimeIsUp) {
  camera.LockOnComponent("12hero", 25, {0, -1, 1});
  camera.Update(0.1f);
  camera.SetRoll(0.3f);
  camera.SetShake(1.0f, 2.0f);
  camera.Update(0.5f);
  // While the shake lasts, each of these calls yields its own offset, so code that needs one
  // consistent view for a frame has to keep the result of a single call.
  Mat4 a = camera.GetView(true), b = camera.GetView(true);
  EXPECT_NE(a, b);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(a(r, c), b(r, c));  // only the translation moves
  // Row 3 holds the translation, as vectors are rows here. Two shaken views may lie at most 2
  // apart on an axis, the second argument of SetShake.
  for (int c = 0; c < 3; ++c) EXPECT_LE(std::fabs(a(3, c) - b(3, c)), 2.0f);

  // 0.5 + 0.6 = 1.1 seconds, just over the shake's one second.
  camera.Update(0.6f);  // past the duration: the shake is over
  EXPECT_EQ(camera.GetView(true), camera.GetView(true));
  EXPECT_NE(camera.GetView(false), camera.GetView(true));  // the roll stays
}

TEST_F(CameraTest, RollTurnsTheViewAboutTheLookAtPoint) {
  camera.LockOnComponent("12hero", 25, {0, 0, 1});
  camera.Update(0.1f);
  camera.SetRoll(0.5f);
  // The target stands at the origin, so {0, 0, 0} is the look-at point that the roll must not
  // move.
  Mat4 rolled = camera.GetView(true);
  ASSERT_TRUE(IsFinite(rolled));
  // The look-at point stays where the plain view puts it.
  ExpectNear(platform::math::Vec3TransformCoord({0, 0, 0}, camera.GetView(false)),
             platform::math::Vec3TransformCoord({0, 0, 0}, rolled), 1e-4f);
}

TEST_F(CameraTest, PauseHoldsTheModeAndResumeGivesItBack) {
  camera.LockOnComponent("12hero", 25, {0, 0, 1});
  camera.Update(0.1f);
  Vec3 eye = camera.GetGameCamera().GetEyePt();

  camera.Resume();  // outside the paused mode: nothing
  EXPECT_EQ(CameraMode::Normal, camera.GetMode());
  camera.Pause();
  // Pausing again overwrites the saved mode with Paused, so it takes two calls of Resume to get
  // back to Normal.
  camera.Pause();
  EXPECT_EQ(CameraMode::Paused, camera.GetMode());
  fake.targets["12hero"].position = {50, 0, 0};
  camera.Update(0.1f);
  ExpectNear(eye, camera.GetGameCamera().GetEyePt());  // paused: the camera stays
  camera.Resume();
  EXPECT_EQ(CameraMode::Paused, camera.GetMode());  // the second pause saved the paused mode
  camera.Resume();
  EXPECT_EQ(CameraMode::Normal, camera.GetMode());
  // The move made during the pause is caught up in one update: the target at x = 50 puts the eye
  // at (50, 0, -25).
  camera.Update(0.1f);
  ExpectNear({50, 0, -25}, camera.GetGameCamera().GetEyePt());
}

platform::app::AppMessage KeyMessage(platform::app::MessageType type, int32_t key) {
  platform::app::AppMessage m;
  m.type = type;
  m.key = key;
  return m;
}

TEST_F(CameraTest, TheDebugCameraFliesFreeFromTheGameViewAndHearsMessagesOnlyWhenActive) {
  using platform::app::MessageType;
  camera.LockOnComponent("12hero", 25, {0, 0, 1});
  camera.Update(0.1f);
  camera.HandleMessages(KeyMessage(MessageType::KeyDown, 'W'));  // the game camera is active: ignored

  camera.ToggleDebugCamera();
  EXPECT_TRUE(camera.IsDebugCameraActive());
  ExpectNear({0, 0, -25}, camera.GetActiveCamera().GetEyePt());
  // No movement here proves that the W pressed before the toggle was dropped and not kept for
  // later.
  camera.Update(0.1f);
  ExpectNear({0, 0, -25}, camera.GetActiveCamera().GetEyePt());

  camera.HandleMessages(KeyMessage(MessageType::KeyDown, 'W'));
  // 25 * 0.1 = 2.5 units forward along +z, from -25 to -22.5.
  camera.Update(0.1f);  // 25 units per second
  ExpectNear({0, 0, -22.5f}, camera.GetActiveCamera().GetEyePt());

  camera.ToggleDebugCamera();  // W is let go while the game camera is active
  EXPECT_FALSE(camera.IsDebugCameraActive());
  // This release reaches no free camera, so switching has to forget the held keys, or W would go
  // on flying after the next toggle.
  camera.HandleMessages(KeyMessage(MessageType::KeyUp, 'W'));
  // Every activation starts from the game camera's view, so the eye is back at -25 and not at the
  // -22.5 where the free camera was left.
  camera.ToggleDebugCamera();
  camera.Update(0.1f);
  ExpectNear({0, 0, -25}, camera.GetActiveCamera().GetEyePt());  // no key stuck down
}

TEST_F(CameraTest, FrustumFollowsTheViewProjection) {
  // The frustum is taken from the stored view-projection matrix, so the matrix has to be built
  // first.
  camera.BuildViewProjection();
  camera.ExtractFrustum();
  EXPECT_EQ(camera.GetView(true) * camera.GetProjection(), camera.GetViewProjection());
  EXPECT_FALSE(camera.IsSphereCulled({0, 0, 100}, 1));
  EXPECT_TRUE(camera.IsSphereCulled({0, 0, -100}, 1));  // behind the eye
  // The nearest point of this sphere is at 3100 - 10 = 3090, past the far plane at 3000.
  EXPECT_TRUE(camera.IsSphereCulled({0, 0, 3100}, 10));  // beyond the far plane
}

}  // namespace
