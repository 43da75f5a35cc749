/*
 * Plays small hand-made animation sets through a controller and reads the results from the
 * matrices registered as its outputs. A set is registered first, then given to a track;
 * AdvanceTime moves the tracks, samples their sets and writes the blended pose into the registered
 * matrices. Key times are in ticks, while the controller, its tracks and the periods count
 * seconds. Clones share the sets and the output matrices but keep their own clock and track state,
 * which several tests rely on.
 */
#include "platform/mesh/AnimationController.h"

#include "platform/math/Matrix.h"
#include "platform/math/Quaternion.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace {

using namespace platform;
using math::Mat4;
using math::Quat;
using math::Vec3;
using mathexpect::ExpectNear;
using mesh::AnimationController;
using mesh::AnimationSet;
using mesh::TrackDesc;
using mesh::XAnimationChannel;
using mesh::XAnimationSet;

constexpr float kPi = std::numbers::pi_v<float>;
// Ticks per second of the sets built here, so a key at kTicks lies one second in.
constexpr double kTicks = 4800.0;

Quat TurnY(float angle) { return math::QuaternionRotationAxis({0, 1, 0}, angle); }

// One frame "arm": from the origin to (4, 0, 0) and from no turn to a
// quarter turn about y over one second, growing from scale 1 to 3.
XAnimationSet Sweep(const char* name = "sweep") {
  XAnimationChannel arm;
  arm.frameName = "arm";
  arm.positionKeys = {{0, {0, 0, 0}}, {kTicks, {4, 0, 0}}};
  arm.scaleKeys = {{0, {1, 1, 1}}, {kTicks, {3, 3, 3}}};
  arm.rotationKeys = {{0, Quat{}}, {kTicks, TurnY(kPi / 2)}};
  return {name, kTicks, {arm}};
}

// Frame "arm" held at x = offset for two seconds.
XAnimationSet Hold(const char* name, float offset) {
  XAnimationChannel arm;
  arm.frameName = "arm";
  // The second key adds no motion; it makes the period 9600 / 4800 = 2 seconds.
  arm.positionKeys = {{0, {offset, 0, 0}}, {2 * kTicks, {offset, 0, 0}}};
  return {name, kTicks, {arm}};
}

// Each test gets a fresh fixture and has to call Make before it touches the controller, which is
// null until then.
class ControllerTest : public ::testing::Test {
 protected:
  // A controller over the frames "arm" and "leg" with the given sets; track 0 plays the first.
  void Make(std::initializer_list<XAnimationSet> sets) {
    // The limits are outputs, sets, tracks and events. There is room for exactly the two frames
    // and the given sets, so any further registration is refused.
    controller = std::make_unique<AnimationController>(2, uint32_t(sets.size()), 2, 0);
    // A failing ASSERT returns from Make only; the test that called it carries on.
    ASSERT_TRUE(controller->RegisterAnimationOutput("arm", &arm));
    ASSERT_TRUE(controller->RegisterAnimationOutput("leg", &leg));
    for (const XAnimationSet& set : sets) {
      ASSERT_TRUE(controller->RegisterAnimationSet(std::make_shared<AnimationSet>(set)));
    }
    controller->SetTrackAnimationSet(0, controller->GetAnimationSet(0));
  }
  // Reads the position as the track stores it, not wrapped to the set's period.
  double Position(const AnimationController& c, uint32_t track = 0) {
    TrackDesc desc;
    EXPECT_TRUE(c.GetTrackDesc(track, desc));
    return desc.position;
  }

  // The controller writes through the addresses of these matrices, so they must outlive it.
  // Members are destroyed in reverse order, which takes the controller first.
  Mat4 arm, leg;
  std::unique_ptr<AnimationController> controller;
};

TEST_F(ControllerTest, PositionsAndScalesAreLinearAndRotationsFollowTheArc) {
  Make({Sweep()});
  // A quarter of the sweep: scale 1 + 2 * 0.25 = 1.5, turn (pi / 2) * 0.25 = pi / 8, x = 4 * 0.25
  // = 1.
  controller->AdvanceTime(0.25);
  ExpectNear(math::MatrixScaleRotateTranslate({1.5f, 1.5f, 1.5f}, TurnY(kPi / 8), {1, 0, 0}), arm);
  EXPECT_EQ(Mat4(), leg);  // no set animates it: untouched
  // Steps add up: 0.25 + 0.5 = 0.75 seconds, hence x = 3 and three quarters of the turn.
  controller->AdvanceTime(0.5);
  ExpectNear(math::MatrixScaleRotateTranslate({2.5f, 2.5f, 2.5f}, TurnY(3 * kPi / 8), {3, 0, 0}), arm);
  EXPECT_DOUBLE_EQ(0.75, controller->GetTime());
}

TEST_F(ControllerTest, KeysOutsideTheirSpanHoldAndMissingKindsAreNeutral) {
  XAnimationChannel late;
  late.frameName = "leg";
  late.positionKeys = {{kTicks / 2, {0, 5, 0}}, {kTicks, {0, 7, 0}}};  // no scale or rotation keys
  XAnimationSet set = Sweep();
  set.channels.push_back(late);
  Make({set});
  // 0.1 s is tick 480 and the first key is at 2400, so the first value holds instead of being
  // extrapolated. The expected pure translation also shows scale 1 and no turn.
  controller->AdvanceTime(0.1);  // before the leg's first key
  ExpectNear(math::MatrixTranslation(0, 5, 0), leg);
}

TEST(AnimationSetTest, PeriodicPositionWraps) {
  AnimationSet set(Hold("hold", 0));  // period 2 s
  ASSERT_DOUBLE_EQ(2.0, set.Period());
  const struct {
    // The range is half open: 2.0 wraps to 0 and never stays at the period. A negative position
    // counts back from the end, 2 - 0.5 = 1.5, where a bare fmod would give -0.5.
    double position, expected;
  } cases[] = {{0.5, 0.5}, {2.5, 0.5}, {4.0, 0.0}, {2.0, 0.0}, {-0.5, 1.5},
               {std::numeric_limits<double>::quiet_NaN(), 0.0}, {std::numeric_limits<double>::infinity(), 0.0}};
  for (const auto& c : cases) EXPECT_NEAR(c.expected, set.PeriodicPosition(c.position), 1e-12) << c.position;
  // Without channels the period is 0, and a remainder by zero would be NaN.
  AnimationSet empty(XAnimationSet{"empty", kTicks, {}});
  EXPECT_EQ(0.0, empty.Period());
  EXPECT_EQ(0.0, empty.PeriodicPosition(3.0));
}

TEST_F(ControllerTest, ATrackPastThePeriodPlaysTheWrappedPose) {
  Make({Sweep()});
  controller->AdvanceTime(1.25);
  ExpectNear(math::MatrixScaleRotateTranslate({1.5f, 1.5f, 1.5f}, TurnY(kPi / 8), {1, 0, 0}), arm);
  // Wrapping applies to the sampling alone; the track's own position runs on past the period.
  EXPECT_DOUBLE_EQ(1.25, Position(*controller));
}

TEST_F(ControllerTest, ACloneAdvancesOnItsOwn) {
  Make({Sweep()});
  std::unique_ptr<AnimationController> clone = controller->Clone(
      controller->MaxAnimationOutputs(), controller->MaxAnimationSets(), controller->MaxTracks(), controller->MaxEvents());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(controller->MaxTracks(), clone->MaxTracks());
  EXPECT_EQ(controller->GetAnimationSet(0), clone->GetAnimationSet(0));  // the keys are shared

  clone->AdvanceTime(0.5);
  EXPECT_DOUBLE_EQ(0.5, Position(*clone));
  // Only the clone was advanced, so the original's track and clock are still at the start.
  EXPECT_DOUBLE_EQ(0.0, Position(*controller));
  EXPECT_DOUBLE_EQ(0.0, controller->GetTime());
  ExpectNear({2, 0, 0}, Vec3(arm.Row(3)));  // the clone writes the same frames

  // Both controllers write the same matrix, so the frame shows whichever advanced last: x = 4 *
  // 0.25 = 1 now, not the clone's 2.
  controller->AdvanceTime(0.25);
  EXPECT_DOUBLE_EQ(0.25, Position(*controller));
  EXPECT_DOUBLE_EQ(0.5, Position(*clone));
  ExpectNear({1, 0, 0}, Vec3(arm.Row(3)));

  // Track position moves by step times speed: 0.5 + 0.1 * 2 = 0.7.
  clone->SetTrackSpeed(0, 2.0f);
  clone->AdvanceTime(0.1);
  EXPECT_DOUBLE_EQ(0.7, Position(*clone));
  EXPECT_DOUBLE_EQ(0.25, Position(*controller));
}

TEST_F(ControllerTest, ACloneTooSmallForTheOutputsOrSetsIsRefused) {
  Make({Sweep()});
  // Two outputs and one set are registered, and a clone must have room for all of them; the next
  // call falls short on sets.
  EXPECT_EQ(nullptr, controller->Clone(1, 1, 2, 0));
  EXPECT_EQ(nullptr, controller->Clone(2, 0, 2, 0));
  // Fewer tracks are accepted: track 0 is carried over, and track 1 no longer exists in the clone.
  std::unique_ptr<AnimationController> oneTrack = controller->Clone(2, 1, 1, 0);
  ASSERT_NE(oneTrack, nullptr);
  EXPECT_EQ(controller->GetAnimationSet(0), oneTrack->GetTrackAnimationSet(0));
  EXPECT_FALSE(oneTrack->SetTrackSpeed(1, 1.0f));
}

TEST_F(ControllerTest, SwitchingTheSetOfTrackZeroKeepsItsPosition) {
  Make({Hold("left", -1), Hold("right", 1)});
  controller->AdvanceTime(0.3);
  ASSERT_TRUE(controller->SetTrackAnimationSet(0, controller->GetAnimationSetByName("right")));
  EXPECT_DOUBLE_EQ(0.3, Position(*controller));
  EXPECT_EQ(controller->GetAnimationSetByName("right"), controller->GetTrackAnimationSet(0));
  // A step of zero rewrites the pose from the new set without moving the position.
  controller->AdvanceTime(0.0);
  ExpectNear(math::MatrixTranslation(1, 0, 0), arm);
}

TEST_F(ControllerTest, EnabledTracksBlendByWeightAndDisabledOnesStandStill) {
  Make({Hold("left", -1), Hold("right", 3)});
  // Track 1 joins the blend without being enabled explicitly.
  controller->SetTrackAnimationSet(1, controller->GetAnimationSetByName("right"));
  controller->SetTrackWeight(0, 3.0f);
  controller->SetTrackWeight(1, 1.0f);
  controller->AdvanceTime(0.5);
  ExpectNear(math::MatrixTranslation(0, 0, 0), arm);  // (-1 x 3 + 3 x 1) / 4

  // Weights are divided by the sum over enabled tracks, so the remaining track counts in full: 3 *
  // 1 / 1, not 3 / 4.
  controller->SetTrackEnable(0, false);
  controller->AdvanceTime(0.5);
  ExpectNear(math::MatrixTranslation(3, 0, 0), arm);
  EXPECT_DOUBLE_EQ(0.5, Position(*controller, 0));
  EXPECT_DOUBLE_EQ(1.0, Position(*controller, 1));
}

TEST_F(ControllerTest, RegistrationsBeyondTheRoomOrForeignSetsAreRefused) {
  Make({Sweep()});
  Mat4 spare;
  EXPECT_FALSE(controller->RegisterAnimationOutput("spare", &spare));  // two outputs already
  EXPECT_FALSE(controller->RegisterAnimationSet(std::make_shared<AnimationSet>(Sweep("more"))));

  // This one has room to spare for outputs and sets, so the refusals below come from the duplicate
  // name, the null matrix and the repeated set.
  AnimationController roomy(4, 4, 1, 0);
  EXPECT_TRUE(roomy.RegisterAnimationOutput("arm", &spare));
  EXPECT_FALSE(roomy.RegisterAnimationOutput("arm", &arm));  // the name is taken
  EXPECT_FALSE(roomy.RegisterAnimationOutput("leg", nullptr));
  auto set = std::make_shared<AnimationSet>(Sweep());
  EXPECT_TRUE(roomy.RegisterAnimationSet(set));
  EXPECT_FALSE(roomy.RegisterAnimationSet(set));  // once only
  EXPECT_FALSE(roomy.SetTrackAnimationSet(0, controller->GetAnimationSet(0)));  // another controller's
  EXPECT_FALSE(roomy.SetTrackAnimationSet(1, set.get()));  // beyond the tracks
  // Null is accepted and leaves the track without a set.
  EXPECT_TRUE(roomy.SetTrackAnimationSet(0, nullptr));
  EXPECT_EQ(nullptr, roomy.GetAnimationSetByName("nothing"));
  // A NaN step has to be dropped; once added to the clock it would make every later time NaN.
  roomy.AdvanceTime(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(0.0, roomy.GetTime());
}

}  // namespace
