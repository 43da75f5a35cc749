#pragma once

#include "core/GameLoop.h"
#include "platform/app/App.h"

// Forwards the window framework's callbacks to the game loop, as the game
// runs it: the frame rate is published before each frame move, and the
// game draws its own cursor over the window.
class GameCallbacks : public platform::app::AppCallbacks {
 public:
  GameCallbacks(GameLoop& loop, platform::app::App& app) : m_loop(loop), m_app(app) {}

  int OnDeviceCreated(platform::gfx::Device& device, int width, int height) override;
  int OnDeviceReset(platform::gfx::Device& device, int width, int height) override;
  void OnDeviceLost() override;
  void OnDeviceDestroyed() override;
  void OnFrameMove(platform::gfx::Device& device, double time, float elapsed) override;
  void OnFrameRender(platform::gfx::Device& device, double time, float elapsed) override;
  bool OnMessage(const platform::app::AppMessage& message) override;

 private:
  GameLoop& m_loop;
  platform::app::App& m_app;
};
