#pragma once

#include "graphics/BeatOverlay.h"
#include "graphics/GraphicsManagerFixture.h"
#include "platform/gfx/Effect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qortest {

// An overlay that keeps which of its frame-render parts were called.
class RenderOverlay : public BeatOverlay {
 public:
  void Init() override {}
  int CreateLine(platform::gfx::SpriteBatch*) override { return 0; }
  void ReleaseLine() override {}
  void Update(float) override {}
  void OnBeat() override {}
  bool SetCurrentFrame(const std::string&) override { return false; }
  void AddTrend(const TrendDesc&) override {}
  void ExpireFrame(const std::string&) override {}
  void DrawFrontOrBack(bool front) override { calls.push_back(front ? "_front" : "_back"); }
  void RenderFrameTextures() override { calls.push_back("frames"); }
  void ClearBeat() override { calls.push_back("clear beat"); }

  std::vector<std::string> calls;
};

// A graphics manager started on the game's assets on the null device, with
// the overlay above.
class RenderTest : public GraphicsManagerTest {
 protected:
  void SetUp() override {
    GraphicsManagerTest::SetUp();
    auto made = std::make_unique<RenderOverlay>();
    overlay = made.get();
    manager->AttachOverlay(std::move(made));
    ASSERT_EQ(manager->Init(), 0);
  }
  // One frame as the game moves and renders it.
  void Frame(float dt = 0.5f) {
    manager->Update(dt);
    manager->Render(0.0, dt);
  }
  // The calls of one frame only.
  void FrameAlone(float dt = 0.5f) {
    manager->Update(dt);
    device.ClearCalls();
    manager->Render(0.0, dt);
  }
  platform::gfx::Effect& Effect(const std::string& handle) { return *manager->Resources().GetEffect(handle); }
  // Draws whose shader program's name holds the text (an effect's programs
  // are named by effect, technique and pass).
  size_t DrawsWith(const std::string& text) const {
    size_t count = 0;
    for (const platform::gfx::RecordedCall& call : device.Calls()) {
      const bool draw = call.name == "DrawIndexed" || call.name == "DrawUser" || call.name == "Draw";
      if (draw && call.label.find(text) != std::string::npos) ++count;
    }
    return count;
  }
  CGraphics* MakeSprite(const std::string& texture, int32_t list = DRAW_LIST_SPRITES) {
    return MakeGraphics(texture, GRAPHICS_TEXTURE, list);
  }
  static std::string Label(const platform::gfx::Resource& resource) { return "#" + std::to_string(resource.Id()); }

  RenderOverlay* overlay = nullptr;
};

}  // namespace qortest
