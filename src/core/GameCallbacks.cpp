/*
 * Passes each framework callback on to the game loop, with the loop's own result codes for device
 * creation and reset; only the frame move and the message handler add work of their own.
 */
#include "core/GameCallbacks.h"

#include "core/ProgramState.h"

int GameCallbacks::OnDeviceCreated(platform::gfx::Device& device, int, int) { return m_loop.OnCreateDevice(device); }

int GameCallbacks::OnDeviceReset(platform::gfx::Device& device, int width, int height) {
  return m_loop.OnResetDevice(device, width, height);
}

void GameCallbacks::OnDeviceLost() { m_loop.OnLostDevice(); }

void GameCallbacks::OnDeviceDestroyed() { m_loop.OnDestroyDevice(); }

void GameCallbacks::OnFrameMove(platform::gfx::Device& device, double time, float elapsed) {
  g_FramesPerSecond.store(m_app.Fps());
  m_loop.Update(device, time, elapsed);
}

void GameCallbacks::OnFrameRender(platform::gfx::Device& device, double time, float elapsed) {
  m_loop.Render(device, time, elapsed);
}

bool GameCallbacks::OnMessage(const platform::app::AppMessage& message) {
  if (message.type == platform::app::MessageType::SetCursor) m_app.ShowCursor(false);
  m_loop.MsgProc(message);
  // MsgProc returns nothing, so the answer is false for every message, the cursor one included.
  return false;
}
