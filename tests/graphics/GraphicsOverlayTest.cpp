// The beat-marker overlay inside the graphics manager: made at start-up,
// fed beats, frame steps, scattered markers and graphics components to
// follow, and its line released and made again with the device.
#include "graphics/GraphicsManagerFixture.h"
#include "graphics/GraphicsMath.h"
#include "graphics/TrendWhore.h"
#include "platform/gfx/LineDrawer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qortest::GraphicsManagerTest;

class GraphicsOverlayTest : public GraphicsManagerTest {
 protected:
  void SetUp() override {
    GraphicsManagerTest::SetUp();
    ASSERT_EQ(manager->Init(), 0);
    overlay = manager->GetTrendWhore();
    ASSERT_NE(overlay, nullptr);
  }
  size_t Markers(const std::string& frame) const { return overlay->GetFrame(frame)->MarkerCount(); }

  TrendWhore* overlay = nullptr;
};

TEST_F(GraphicsOverlayTest, InitMakesTheOverlayWithItsFramesAndLine) {
  EXPECT_EQ(manager->GetOverlay(), overlay);
  EXPECT_TRUE(overlay->FrameExists("_front"));
  EXPECT_TRUE(overlay->FrameExists("_back"));
  EXPECT_NE(overlay->GetLine(), nullptr);
  EXPECT_TRUE(overlay->Pools().sixtyPoints.IsInitialized());
}

TEST_F(GraphicsOverlayTest, TheLineGoesWithTheDeviceAndComesBackAtReset) {
  manager->OnLostDevice();
  EXPECT_EQ(overlay->GetLine(), nullptr);
  EXPECT_EQ(manager->OnResetDevice(), 0);
  EXPECT_NE(overlay->GetLine(), nullptr);
}

TEST_F(GraphicsOverlayTest, BeatsAndFrameStepsReachTheOverlay) {
  overlay->SetCurrentFrame("_back");
  TrendDesc desc;
  desc.kind = 7;
  overlay->AddTrend(desc);
  manager->OnBeat(0.5f);
  EXPECT_TRUE(overlay->HasBeat());
  manager->Update(0.25f);
  EXPECT_FLOAT_EQ(overlay->GetFrame("_back")->lineMarkers.front().elapsed, 0.25f);
}

TEST_F(GraphicsOverlayTest, BackgroundMarkersComeOnceASecondAndLeaveWhenSwitchedOff) {
  manager->SetTrendWhore(true);
  manager->Update(1.01f);
  EXPECT_EQ(Markers("_back"), 5u);
  manager->Update(0.5f);
  EXPECT_EQ(Markers("_back"), 5u);
  manager->SetTrendWhore(false);
  const TrendFrame* back = overlay->GetFrame("_back");
  for (const auto* markers : {&back->lineMarkers, &back->spriteMarkers}) {
    for (const TrendRecord& marker : *markers) EXPECT_EQ(marker.state, TREND_LEAVING);
  }
  manager->Update(1.0f);
  EXPECT_EQ(Markers("_back"), 5u);  // no more come
}

TEST_F(GraphicsOverlayTest, ADoorFrameTakesItsScatterOnly) {
  overlay->CreateFrame("door");
  manager->ScatterTrends("door", 50, 512.0f, 512.0f, false);
  EXPECT_EQ(Markers("door"), 50u);
  EXPECT_EQ(Markers("_back"), 0u);
  for (const TrendRecord& marker : overlay->GetFrame("door")->lineMarkers) {
    EXPECT_GE(marker.x, 50.0f);
    EXPECT_LE(marker.x, 462.0f);
    EXPECT_EQ(marker.color, platform::math::Vec4(1.0f));
  }
}

// With sprites hidden only "_back" is drawn (into the scene): its marker
// starts on the beat, those of "_front" and of a door wait. The beat lasts
// the one frame.
TEST_F(GraphicsOverlayTest, WithSpritesHiddenOnlyTheBackMarkersAreDrawn) {
  ASSERT_EQ(manager->Resources().renderTargets.Load("", "door", LoadParam::Make<RenderTargetSize>(RenderTargetSize{64, 64})),
            0);
  overlay->CreateFrame("door");
  TrendDesc desc;
  desc.kind = 7;
  for (const char* frame : {"_back", "_front", "door"}) {
    overlay->SetCurrentFrame(frame);
    overlay->AddTrend(desc);
  }
  auto stateIn = [&](const char* frame) { return overlay->GetFrame(frame)->lineMarkers.front().state; };
  auto frame = [&](bool hide) {
    manager->hideSprites = hide;
    manager->OnBeat(0.5f);
    manager->Update(0.1f);
    manager->Render(0.0, 0.1f);
    EXPECT_FALSE(overlay->HasBeat());
  };
  frame(true);
  EXPECT_EQ(stateIn("_back"), TREND_APPEARING);
  EXPECT_EQ(stateIn("_front"), TREND_WAITING);
  EXPECT_EQ(stateIn("door"), TREND_WAITING);
  frame(false);
  EXPECT_EQ(stateIn("_front"), TREND_APPEARING);
  EXPECT_EQ(stateIn("door"), TREND_APPEARING);
}

// The reticule sits where its component is on the screen. Once the
// component is destroyed the marker fades out where it was; the component's
// memory is never read again (AddressSanitizer watches this).
TEST_F(GraphicsOverlayTest, AReticuleFollowsItsComponentUntilItIsDestroyed) {
  CGraphics* ship = MakeGraphics("ship", GRAPHICS_STATIC_MESH, 0);
  ASSERT_NE(ship, nullptr);
  const std::string name = ship->GetName();
  ship->SetPosition({0.0f, 0.0f, 0.0f});
  overlay->SetCurrentFrame("_front");
  overlay->AddReticule(name, kTrendKindSquare, 1.0f, 1.0f);
  ASSERT_TRUE(overlay->HasTrend(name));
  manager->Update(0.1f);
  const platform::math::Vec3 onScreen =
      ProjectToScreen(manager->GetCamera(), device.GetViewport(), platform::math::Vec3(0.0f));
  const TrendRecord& reticule = overlay->GetFrame("_front")->lineMarkers.front();
  EXPECT_FLOAT_EQ(reticule.x, onScreen.x);
  EXPECT_FLOAT_EQ(reticule.y, onScreen.y);

  ComponentManager::GetInstance()->DestroyComponent(ship);
  Flush();
  manager->Update(0.1f);
  EXPECT_EQ(reticule.state, TREND_LEAVING);
  EXPECT_FLOAT_EQ(reticule.x, onScreen.x);
  overlay->AddReticule(name, kTrendKindSquare, 1.0f, 1.0f);  // nothing to follow
  EXPECT_EQ(overlay->CountTrends(), 1u);
}

}  // namespace
