// The overlay on the null device: frames, beat gating, fading out, doors
// and the markers that used to draw from another marker's points.
#include "graphics/TrendWhore.h"

#include "core/MersenneTwister.h"
#include "graphics/GraphicsResources.h"
#include "graphics/TrendFixtures.h"
#include "platform/gfx/LineDrawer.h"
#include "platform/gfx/SpriteBatch.h"
#include "platform/gfx/null/NullDevice.h"
#include "platform/sys/CRand.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace {

using platform::gfx::NullDevice;

constexpr int kRemoved = -1;

class TrendWhoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Random.Seed(7);
    platform::sys::CSRand(1);
    resources.textures.RegisterObject(trendtest::WhiteTexture(device, 1, 1), "whiteblock");
    resources.textures.RegisterObject(trendtest::WhiteTexture(device, 32, 32), "whitearrow");
    sprite = platform::gfx::SpriteBatch::Create(device);
    ASSERT_TRUE(sprite);
    MakeOverlay();
  }
  void MakeOverlay() {
    overlay.reset();
    overlay = std::make_unique<TrendWhore>(device, resources, targets, sprite.get());
    overlay->Init();
  }

  // One frame as the graphics manager runs it: the beat, the update, the
  // draws, the beat's end. Counts the draws the device was asked for.
  void Frame(float dt, bool beat = false) {
    if (beat) overlay->OnBeat();
    overlay->Update(dt);
    device.ClearCalls();
    overlay->DrawFrontOrBack(false);
    overlay->DrawFrontOrBack(true);
    overlay->RenderFrameTextures();
    draws = device.CountCalls("DrawUser");
    overlay->ClearBeat();
  }

  static TrendDesc Desc(uint32_t kind, float phaseLength = 2.0f) {
    TrendDesc desc;
    desc.kind = kind;
    desc.phaseLength = phaseLength;
    desc.x = 100.0f;
    desc.y = 80.0f;
    desc.countParam = 5;
    return desc;
  }
  // Adds to the frame, which becomes current.
  void Add(const std::string& frame, const TrendDesc& desc) {
    ASSERT_TRUE(overlay->SetCurrentFrame(frame));
    overlay->AddTrend(desc);
  }
  const std::vector<TrendRecord>& Lines(const std::string& frame = TrendWhore::kBackFrame) const {
    return overlay->GetFrame(frame)->lineMarkers;
  }
  // The state of the only line marker of the frame, or kRemoved.
  int StateOfOnly(const std::string& frame = TrendWhore::kBackFrame) const {
    const auto& markers = Lines(frame);
    EXPECT_LE(markers.size(), 1u);
    return markers.empty() ? kRemoved : static_cast<int>(markers.front().state);
  }

  NullDevice device;
  GraphicsResources resources{device};
  trendtest::FakeTrendTargets targets;
  std::unique_ptr<platform::gfx::SpriteBatch> sprite;
  std::unique_ptr<TrendWhore> overlay;
  size_t draws = 0;
};

TEST_F(TrendWhoreTest, InitMakesFrontAndBackWithBackCurrent) {
  EXPECT_TRUE(overlay->FrameExists("_front"));
  EXPECT_TRUE(overlay->FrameExists("_back"));
  EXPECT_EQ(overlay->CurrentFrameName(), "_back");
  EXPECT_EQ(overlay->Pools().twoPoints.BlockSize(), 2u);
  EXPECT_EQ(overlay->Pools().tenPoints.BlockSize(), 10u);
  EXPECT_EQ(overlay->Pools().sixtyPoints.BlockSize(), 60u);
  ASSERT_NE(overlay->GetLine(), nullptr);
  EXPECT_EQ(overlay->GetLine()->Width(), 2.0f);
  EXPECT_TRUE(overlay->GetLine()->Antialias());
}

// A marker starts when drawn on a beat and moves on only in a frame with a
// beat; with gating on it moves on as soon as each phase is over.
TEST_F(TrendWhoreTest, AMarkerAdvancesOnlyOnBeatsUnlessGatingIsOn) {
  struct Step {
    float dt;
    bool beat;
    int state;
    size_t draws;
  };
  struct Case {
    bool gating;
    std::vector<Step> steps;
  } cases[] = {
      {false,
       {{0.1f, false, 0, 0},  // added just after a beat: waits, undrawn
        {0.1f, true, 1, 1},   // the beat starts it
        {2.0f, false, 1, 1},  // its first phase is over: it waits
        {2.0f, false, 1, 1},
        {0.1f, true, 2, 1},   // the next beat moves it on
        {1.0f, false, 2, 1},  // its phase of 0.5 s is over
        {0.1f, true, 3, 1},
        {3.0f, false, 3, 0},  // shrunk to nothing, it waits to go
        {0.1f, true, kRemoved, 0}}},
      {true,
       {{0.1f, false, 1, 1},  // starts without a beat
        {1.0f, false, 2, 1},
        {0.6f, false, 3, 1},
        {0.5f, false, 3, 1},
        {0.6f, false, kRemoved, 0}}},
  };
  for (const Case& c : cases) {
    MakeOverlay();
    overlay->SetGating(c.gating);
    Add("_back", Desc(7, 0.5f));
    int n = 0;
    for (const Step& step : c.steps) {
      Frame(step.dt, step.beat);
      EXPECT_EQ(StateOfOnly(), step.state) << "gating " << c.gating << " step " << n;
      EXPECT_EQ(draws, step.draws) << "gating " << c.gating << " step " << n;
      ++n;
    }
    EXPECT_EQ(overlay->Pools().tenPoints.LoanedCount(), 0u);
  }
}

// A marker that has waited past its first second for a beat is still
// started by its handler on that beat, so the kinds that set themselves up
// then (the trace, the turning arcs) have their outline.
TEST_F(TrendWhoreTest, AMarkerThatWaitedLongIsStartedByItsHandler) {
  for (uint32_t kind : {9u, 10u}) {
    MakeOverlay();
    Add("_back", Desc(kind));
    Frame(2.0f);
    EXPECT_EQ(Lines().front().state, TREND_WAITING) << kind;
    Frame(0.1f, true);
    EXPECT_EQ(Lines().front().state, TREND_APPEARING) << kind;
    EXPECT_NE(Lines().front().pointCount, 0u) << kind;
  }
}

TEST_F(TrendWhoreTest, ExpireFrameStartsEveryMarkersFadeOut) {
  Add("_back", Desc(7));
  Add("_back", Desc(11));
  Frame(0.1f, true);
  Add("_back", Desc(3));  // fresh
  Add("_front", Desc(0));  // another frame
  overlay->ExpireFrame("_back");
  overlay->ExpireFrame("nothing");
  const TrendFrame* back = overlay->GetFrame("_back");
  ASSERT_EQ(back->MarkerCount(), 3u);
  for (const auto* markers : {&back->lineMarkers, &back->spriteMarkers}) {
    for (const TrendRecord& marker : *markers) {
      EXPECT_EQ(marker.state, TREND_LEAVING);
      EXPECT_EQ(marker.elapsed, 0.0f);
      EXPECT_GE(marker.duration, 0.5f);
      EXPECT_LT(marker.duration, 1.0f);
    }
  }
  EXPECT_EQ(StateOfOnly("_front"), TREND_WAITING);
}

// Markers that leave without ever having started have no outline: a fresh
// marker expired, and a reticule whose target went before its first beat.
// Their recycled blocks are zeroed, and nothing is drawn for them.
TEST_F(TrendWhoreTest, MarkersLeavingWithoutPointsDrawNothing) {
  Add("_back", Desc(0));
  Frame(0.1f, true);
  const TrendPoint* oldBlock = Lines().front().points.Points();
  overlay->ExpireFrame("_back");
  Frame(1.5f, true);
  ASSERT_TRUE(Lines().empty());  // its block, full of its points, is free again

  struct Case {
    const char* what;
    uint32_t kind;
    bool lostTarget;
  } cases[] = {{"fresh square expired", 0, false},
               {"fresh circle expired", 1, false},
               {"target lost before its beat", 0, true}};
  for (const Case& c : cases) {
    if (c.lostTarget) {
      targets.positions["ship"] = {10, 10};
      overlay->SetCurrentFrame("_back");
      overlay->AddReticule("ship", kTrendKindSquare, 1.0f, 1.0f);
      targets.positions.clear();
      Frame(0.1f);
    } else {
      Add("_back", Desc(c.kind));
      overlay->ExpireFrame("_back");
    }
    ASSERT_EQ(Lines().size(), 1u) << c.what;
    const TrendRecord& marker = Lines().front();
    if (c.kind == 0) {
      EXPECT_EQ(marker.points.Points(), oldBlock) << c.what;
      for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(marker.points.Points()[i], TrendPoint(0.0f)) << c.what;
    }
    EXPECT_EQ(marker.state, TREND_LEAVING) << c.what;
    EXPECT_EQ(marker.pointCount, 0u) << c.what;
    Frame(0.1f, true);
    EXPECT_EQ(draws, 0u) << c.what;
    Frame(1.5f, true);
    EXPECT_TRUE(Lines().empty()) << c.what;
  }
}

TEST_F(TrendWhoreTest, AReticuleFollowsItsTargetAndFadesOutWhenItGoes) {
  targets.positions["7ship"] = {300, 200};
  overlay->SetCurrentFrame("_front");
  overlay->AddReticule("7ship", kTrendKindSquare, 1.0f, 1.0f);
  overlay->AddReticule("nobody", kTrendKindSquare, 1.0f, 1.0f);
  EXPECT_EQ(overlay->CountTrends(), 1u);
  EXPECT_TRUE(overlay->HasTrend("7ship"));
  EXPECT_FALSE(overlay->HasTrend("nobody"));
  const TrendRecord& reticule = Lines("_front").front();
  EXPECT_EQ(reticule.color, platform::math::Vec4(1.0f));
  EXPECT_EQ(reticule.kind, kTrendKindSquare);
  Frame(0.1f, true);
  Frame(1.0f, true);
  EXPECT_EQ(reticule.state, TREND_SHOWN);
  targets.positions["7ship"] = {320, 180};
  Frame(0.5f);
  EXPECT_EQ(reticule.x, 320.0f);
  EXPECT_EQ(reticule.y, 180.0f);
  // The component is destroyed: the marker stays where it was and fades out
  // over a second from its start, then goes on the next beat.
  targets.positions.clear();
  Frame(0.1f);
  EXPECT_EQ(reticule.state, TREND_LEAVING);
  EXPECT_EQ(reticule.x, 320.0f);
  EXPECT_FLOAT_EQ(reticule.elapsed, 0.1f);
  EXPECT_EQ(reticule.duration, 1.0f);
  Frame(0.5f, true);
  EXPECT_EQ(StateOfOnly("_front"), TREND_LEAVING);
  Frame(0.5f, true);
  EXPECT_EQ(StateOfOnly("_front"), kRemoved);
}

TEST_F(TrendWhoreTest, CountAndHasTrendLookAtTheCurrentFrameBothLists) {
  TrendDesc arrow = Desc(13);
  arrow.target = "boss";
  Add("_front", arrow);
  Add("_front", Desc(1));
  EXPECT_EQ(overlay->CountTrends(), 2u);
  EXPECT_TRUE(overlay->HasTrend("boss"));
  overlay->SetCurrentFrame("_back");
  EXPECT_EQ(overlay->CountTrends(), 0u);
  EXPECT_FALSE(overlay->HasTrend("boss"));
  EXPECT_FALSE(overlay->SetCurrentFrame("nothing"));
  EXPECT_EQ(overlay->CurrentFrameName(), "_back");
}

TEST_F(TrendWhoreTest, CreateFrameOnATakenNameEmptiesItAndKeepsIt) {
  EXPECT_EQ(overlay->CreateFrame("door"), 0);
  Add("door", Desc(5));
  Add("door", Desc(14));
  EXPECT_EQ(overlay->Pools().sixtyPoints.LoanedCount(), 1u);
  EXPECT_EQ(overlay->CreateFrame("door"), TrendWhore::kFrameEmptied);
  EXPECT_EQ(overlay->GetFrame("door")->MarkerCount(), 0u);
  EXPECT_EQ(overlay->Pools().sixtyPoints.LoanedCount(), 0u);
  EXPECT_EQ(overlay->CreateFrame("_back"), TrendWhore::kFrameEmptied);
  EXPECT_TRUE(overlay->FrameExists("_back"));
}

TEST_F(TrendWhoreTest, ADoorFrameGoesAfterStayingEmptyFor120Seconds) {
  overlay->CreateFrame("door");
  Frame(0.1f);  // found empty: the countdown starts at 120
  Add("door", Desc(7));
  Frame(100.0f);  // a marker: the countdown stops
  EXPECT_FALSE(overlay->GetFrame("door")->countdownRunning);
  overlay->ExpireFrame("door");
  Frame(2.0f, true);  // empty again
  EXPECT_TRUE(overlay->GetFrame("door")->countdownRunning);
  EXPECT_EQ(overlay->GetFrame("door")->countdown, 120.0f);  // a fresh countdown
  Frame(60.0f);
  Frame(60.0f);
  EXPECT_TRUE(overlay->FrameExists("door"));
  Frame(0.1f);
  EXPECT_FALSE(overlay->FrameExists("door"));
  // The two frames of its own never count down.
  EXPECT_TRUE(overlay->FrameExists("_front"));
  EXPECT_TRUE(overlay->FrameExists("_back"));
}

// The current frame is held by name: once a door's countdown has destroyed
// it, the calls on the current frame find nothing and take no blocks.
TEST_F(TrendWhoreTest, ADoorFrameDestroyedWhileCurrentIsNotUsed) {
  overlay->CreateFrame("door");
  ASSERT_TRUE(overlay->SetCurrentFrame("door"));
  Frame(0.1f);
  Frame(120.5f);
  ASSERT_FALSE(overlay->FrameExists("door"));
  EXPECT_EQ(overlay->CountTrends(), 0u);
  EXPECT_FALSE(overlay->HasTrend(""));
  overlay->AddTrend(Desc(1));
  overlay->KillDoorFrame("door");
  EXPECT_FALSE(overlay->FrameExists("door"));
  EXPECT_EQ(overlay->Pools().sixtyPoints.LoanedCount(), 0u);
  EXPECT_FALSE(overlay->SetCurrentFrame("door"));
  EXPECT_TRUE(overlay->SetCurrentFrame("_back"));
}

TEST_F(TrendWhoreTest, KillDoorFrameFadesTheDoorAndShowsAnArrow) {
  overlay->CreateFrame("door");
  Add("door", Desc(7));
  Add("door", Desc(11));
  overlay->SetCurrentFrame("_back");
  overlay->KillDoorFrame("nothing");
  EXPECT_FALSE(overlay->FrameExists("nothing"));
  EXPECT_EQ(overlay->CurrentFrameName(), "_back");
  overlay->KillDoorFrame("door");
  EXPECT_EQ(overlay->CurrentFrameName(), "door");
  const TrendFrame* door = overlay->GetFrame("door");
  EXPECT_EQ(door->lineMarkers.front().state, TREND_LEAVING);
  ASSERT_EQ(door->spriteMarkers.size(), 2u);
  EXPECT_EQ(door->spriteMarkers[0].state, TREND_LEAVING);
  const TrendRecord& arrow = door->spriteMarkers[1];
  EXPECT_EQ(arrow.kind, kTrendKindWhiteArrow);
  EXPECT_EQ(arrow.state, TREND_WAITING);
  EXPECT_EQ(arrow.x, 200.0f);
  EXPECT_EQ(arrow.y, 100.0f);
  EXPECT_EQ(arrow.size, 2.0f);
  EXPECT_EQ(arrow.phaseLength, 1000.0f);
  EXPECT_TRUE(arrow.target.empty());
  EXPECT_FALSE(arrow.flicker);
}

// Door frames draw into the render target of their name: cleared to
// transparent white first; the device's target, viewport and depth buffer
// come back. "_back" and "_front" never do, nor empty frames or frames
// without a target.
TEST_F(TrendWhoreTest, RenderFrameTexturesDrawsDoorFramesIntoTheirTargets) {
  auto targetOf = [&](const char* name) {
    EXPECT_EQ(resources.renderTargets.Load("", name, LoadParam::Make<RenderTargetSize>(RenderTargetSize{64, 64})), 0);
    return resources.renderTargets.Get(name)->target.get();
  };
  platform::gfx::RenderTarget* door = targetOf("door");
  platform::gfx::RenderTarget* emptyDoor = targetOf("empty");
  platform::gfx::RenderTarget* back = targetOf("_back");
  overlay->CreateFrame("door");
  overlay->CreateFrame("empty");
  overlay->CreateFrame("no target");
  Add("door", Desc(7));
  Add("no target", Desc(7));
  Add("_back", Desc(7));
  std::unique_ptr<platform::gfx::RenderTarget> sceneTarget = device.CreateRenderTarget(32, 32);
  platform::gfx::RenderTarget* scene = sceneTarget.get();
  device.SetRenderTarget(scene);
  device.SetViewport({4, 4, 16, 16, 0.0f, 1.0f});
  overlay->Update(0.5f);
  overlay->OnBeat();
  device.ClearCalls();
  overlay->RenderFrameTextures();
  platform::gfx::Image pixels;
  ASSERT_TRUE(device.ReadPixels(door, pixels));
  EXPECT_EQ(pixels.ArgbAt(10, 10), 0x00FFFFFFu);
  for (platform::gfx::RenderTarget* untouched : {emptyDoor, back}) {
    ASSERT_TRUE(device.ReadPixels(untouched, pixels));
    EXPECT_EQ(pixels.ArgbAt(10, 10), 0u);
  }
  EXPECT_EQ(device.CountCalls("Clear"), 1u);
  EXPECT_EQ(device.CountCalls("DrawUser"), 1u);
  EXPECT_EQ(device.CountCalls("SetDepthBufferEnabled"), 2u);
  EXPECT_EQ(device.GetRenderTarget(), scene);
  EXPECT_EQ(device.GetViewport().x, 4);
  EXPECT_EQ(device.GetViewport().width, 16);
  EXPECT_TRUE(device.IsDepthBufferEnabled());
  EXPECT_EQ(Lines("door").front().state, TREND_APPEARING);
  EXPECT_EQ(Lines("no target").front().state, TREND_WAITING);
  EXPECT_EQ(Lines().front().state, TREND_WAITING);
}

// A flickering marker is drawn only in the frames where the C library's
// rand gives an even number.
TEST_F(TrendWhoreTest, AFlickeringMarkerShowsWhenRandIsEven) {
  overlay->SetGating(true);
  TrendDesc desc = Desc(7, 100.0f);
  desc.flicker = true;
  Add("_back", desc);
  uint32_t state = 1;  // the C library's generator, from its seed 1
  int shown = 0;
  for (int frame = 0; frame < 40; ++frame) {
    state = state * 214013u + 2531011u;
    const bool even = ((state >> 16) & 0x7fffu) % 2 == 0;
    Frame(0.01f);
    EXPECT_EQ(draws, even ? 1u : 0u) << frame;
    shown += even;
  }
  EXPECT_GT(shown, 5);
  EXPECT_LT(shown, 35);
}

TEST_F(TrendWhoreTest, WithoutItsLineTheOverlayDrawsNothingUntilTheNextReset) {
  Add("_back", Desc(7));
  Add("_back", Desc(11));
  overlay->ReleaseLine();
  EXPECT_EQ(overlay->GetLine(), nullptr);
  Frame(0.1f, true);
  EXPECT_EQ(draws, 0u);
  EXPECT_EQ(StateOfOnly(), TREND_WAITING);
  EXPECT_EQ(overlay->CreateLine(sprite.get()), 0);
  ASSERT_NE(overlay->GetLine(), nullptr);
  Frame(0.1f, true);
  EXPECT_EQ(draws, 2u);  // the line markers, then the sprite markers
}

TEST_F(TrendWhoreTest, TheSpriteBatchKeepsItsTransform) {
  const platform::math::Mat4 before = platform::math::Mat4(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 5, 5, 0, 1);
  sprite->SetTransform(before);
  Add("_back", Desc(11));
  Frame(0.1f, true);
  EXPECT_EQ(draws, 1u);
  EXPECT_EQ(sprite->GetTransform(), before);
}

// 200 markers come and go over and over: the pools never grow past their
// first chunk, and every block comes back.
TEST_F(TrendWhoreTest, MarkersComingAndGoingTakeNoNewChunks) {
  overlay->SetGating(true);
  const uint32_t kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 200; ++i) Add(i % 2 ? "_back" : "_front", Desc(kinds[i % 15], 0.2f));
    for (int frame = 0; frame < 30; ++frame) Frame(0.1f);
  }
  EXPECT_EQ(overlay->GetFrame("_back")->MarkerCount() + overlay->GetFrame("_front")->MarkerCount(), 0u);
  for (const GFXMemoryManager* pool :
       {&overlay->Pools().twoPoints, &overlay->Pools().tenPoints, &overlay->Pools().sixtyPoints}) {
    EXPECT_EQ(pool->ChunkCount(), 1u);
    EXPECT_EQ(pool->LoanedCount(), 0u);
  }
}

TEST_F(TrendWhoreTest, NonFiniteFrameTimesAreTakenAsZero) {
  Add("_back", Desc(7));
  Frame(std::numeric_limits<float>::quiet_NaN(), true);
  Frame(-5.0f);
  EXPECT_EQ(Lines().front().elapsed, 0.0f);
}

TEST_F(TrendWhoreTest, KindsOutsideTheTableStop) {
  for (uint32_t kind : {15u, 16u, 17u, 1000u}) {
    EXPECT_DEATH(overlay->AddTrend(Desc(kind)), "Expression: false") << kind;
  }
}

}  // namespace
