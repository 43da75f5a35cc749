#pragma once

// The state behind App, shared by App.cpp (life cycle, loop, messages) and
// AppWindow.cpp (video driver, window, context, modes, cursor).

#include "platform/app/App.h"
#include "platform/app/FrameClock.h"
#include "platform/app/SdlEvents.h"
#include "platform/gfx/gl/GlDevice.h"

#include <SDL.h>

#include <memory>
#include <string>

namespace platform::app {

struct ModeRequest {
  bool windowed = true;
  int width = 0;
  int height = 0;
};

struct App::Impl {
  AppCallbacks defaultCallbacks;
  AppCallbacks* callbacks = &defaultCallbacks;
  AppSettings settings;

  // ---- window and device (AppWindow.cpp)
  bool videoStarted = false;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::unique_ptr<gfx::GlDevice> device;
  std::string lastError;

  CreateStatus OpenWindowAndDevice();
  CreateStatus TryWindowAndDevice();
  bool StartVideo(bool offscreen);
  void StopVideo();
  void CloseWindow();
  std::string Driver() const;

  // ---- modes and cursor (AppWindow.cpp)
  bool windowed = true;
  ModeRequest lastWindowed{true, 640, 480};
  ModeRequest lastFullScreen{false, 0, 0};
  bool inModeChange = false;
  bool showCursorWhenFullScreen = true;
  bool clipCursorWhenFullScreen = false;
  bool cursorShown = true;

  bool ApplyMode(const ModeRequest& mode);
  bool ApplyWindowed(int width, int height);
  bool ApplyFullScreen(int width, int height);
  ModeRequest CurrentMode() const;
  void ApplyCursor();
  void ApplyVsync();
  void DrawableSize(int& width, int& height) const;
  // Caps the size at maxSide, with a warning on standard error; true when capped.
  bool FitWindowSize(int& width, int& height, int maxSide) const;

  // ---- device life cycle (App.cpp)
  bool deviceCreated = false;
  bool deviceReset = false;
  void LoseDevice();
  bool ResetDevice();
  void OnWindowResized();

  // ---- loop (App.cpp)
  FrameClock clock;
  FpsCounter fps;
  uint64_t frames = 0;
  int renderPauseCount = 0;
  bool hotkeyPaused = false;
  bool active = true;
  bool minimized = false;
  bool quit = false;
  int exitCode = 0;
  EventTranslator translator;

  void PostQuit(int code);
  void Pause(bool pauseTime, bool pauseRendering);
  void Frame();
  void CaptureBackBuffer(const FrameCapture& capture);
  void HandleEvent(const SDL_Event& event);
  void HandleWindowEvent(const SDL_WindowEvent& event);
  void Dispatch(const AppMessage& message);
  void DefaultHandling(const AppMessage& message);
  void Fail(const std::string& text, int code);
};

}  // namespace platform::app
