/*
 * Runs a window's life from creation to shutdown, and in between the loop that turns SDL events
 * into callback messages and frames. Create opens the device, delivers created and the first
 * reset, and only then starts the clocks. Run repeats Step, which drains the waiting events before
 * it moves and renders one frame. A quit request only sets a flag, which stops further dispatching
 * and ends the loop at its next check. The deviceReset flag pairs each lost with an earlier reset,
 * for resizes as well as shutdown.
 */
#include "platform/app/App.h"

#include "platform/app/AppImpl.h"
#include "platform/app/VirtualKeys.h"
#include "platform/gfx/ImageFile.h"
#include "platform/sys/AssetPath.h"
#include "platform/sys/AtomicWriter.h"
#include "platform/sys/Clock.h"
#include "platform/sys/MessageBox.h"

#include <atomic>
#include <cstdio>
#include <filesystem>

namespace platform::app {
namespace {

// One window per process: SDL has one video subsystem.
std::atomic<bool> g_windowTaken{false};
std::atomic<App*> g_current{nullptr};

constexpr unsigned kIdleSleepMs = 50;

}  // namespace

const char* DescribeCreateStatus(CreateStatus status) {
  switch (status) {
    case CreateStatus::Ok: return "ok";
    case CreateStatus::AlreadyCreated: return "a window is already open";
    case CreateStatus::VideoUnavailable: return "no video driver could be started";
    case CreateStatus::WindowFailed: return "the window could not be created";
    case CreateStatus::DeviceNotAcceptable: return "no OpenGL 3.3 core context with clip control";
    case CreateStatus::DeviceCallbackFailed: return "the device objects could not be created";
  }
  // Reached only by a value outside the enum; without a default case compilers can warn about a
  // missing enumerator.
  return "unknown";
}

App::App() : m_impl(std::make_unique<Impl>()) {}

App::~App() { Shutdown(); }

// ---- life cycle

CreateStatus App::Create(const AppSettings& settings, AppCallbacks* callbacks) {
  // The exchange claims the process-wide slot in one step. When it returns true the slot belongs
  // to another App and stays claimed.
  if (IsCreated() || g_windowTaken.exchange(true)) return CreateStatus::AlreadyCreated;
  Impl& s = *m_impl;
  s.settings = settings;
  s.callbacks = callbacks ? callbacks : &s.defaultCallbacks;
  s.quit = false;
  s.exitCode = 0;

  CreateStatus status = s.OpenWindowAndDevice();
  if (status != CreateStatus::Ok) {
    if (status != CreateStatus::DeviceNotAcceptable) {
      sys::ShowMessageBox(settings.title, std::string("Could not start: ") + DescribeCreateStatus(status) + " (" +
                                              s.lastError + ").");
    }
    s.CloseWindow();
    s.StopVideo();
    g_windowTaken = false;
    return status;
  }
  // Set before the callbacks run, so OnDeviceCreated can already use Current().
  g_current = this;

  int width = s.device->BackBufferWidth(), height = s.device->BackBufferHeight();
  if (s.callbacks->OnDeviceCreated(*s.device, width, height) < 0) {
    sys::ShowMessageBox(settings.title, "The graphics device objects could not be created.");
    // deviceCreated is still false here, so Shutdown delivers neither lost nor destroyed.
    Shutdown();
    return CreateStatus::DeviceCallbackFailed;
  }
  // Set before the first reset: if that fails, Shutdown still delivers destroyed, but no lost,
  // since deviceReset is false.
  s.deviceCreated = true;
  if (!s.ResetDevice()) {
    sys::ShowMessageBox(settings.title, "The graphics device objects could not be reset.");
    Shutdown();
    return CreateStatus::DeviceCallbackFailed;
  }
  SDL_StartTextInput();
  double now = sys::NowSeconds();
  s.clock.SetConstantFrameTime(settings.constantFrameTime);
  s.clock.Start(now);
  s.fps.Start(now);
  s.frames = 0;
  return CreateStatus::Ok;
}

bool App::IsCreated() const { return m_impl->device != nullptr; }

void App::Shutdown() {
  Impl& s = *m_impl;
  // Lost and destroyed go out while the device still exists, so the callbacks can release what
  // they made on it.
  if (s.deviceCreated) {
    s.LoseDevice();
    s.deviceCreated = false;
    s.callbacks->OnDeviceDestroyed();
  }
  bool hadWindow = s.window != nullptr;
  s.CloseWindow();
  s.StopVideo();
  // An App that never opened a window must not free the slot that another one holds.
  if (hadWindow) g_windowTaken = false;
  App* self = this;
  // Clears the pointer only if it is this App. A failed exchange overwrites its first argument,
  // hence the local copy.
  g_current.compare_exchange_strong(self, nullptr);
}

App* App::Current() { return g_current.load(); }

void App::Impl::LoseDevice() {
  if (!deviceReset) return;
  deviceReset = false;
  callbacks->OnDeviceLost();
}

// As after a real device reset: the back buffer takes the window's size and
// the render target, states and viewport return to their defaults.
bool App::Impl::ResetDevice() {
  int width = 0, height = 0;
  DrawableSize(width, height);
  // A window without a drawable area keeps the present back buffer size.
  if (width <= 0 || height <= 0) {
    width = device->BackBufferWidth();
    height = device->BackBufferHeight();
  }
  device->SetRenderTarget(nullptr);
  device->SetDepthBufferEnabled(true);
  device->SetRenderStates(gfx::RenderStates{});
  device->ResizeBackBuffer(width, height);
  if (callbacks->OnDeviceReset(*device, width, height) < 0) {
    // deviceReset stays false after a failure, so Step runs no more frames.
    if (deviceCreated) Fail("The graphics device objects could not be reset.", 1);
    return false;
  }
  deviceReset = true;
  return true;
}

void App::Impl::OnWindowResized() {
  if (!deviceReset || inModeChange || minimized) return;
  int width = 0, height = 0;
  DrawableSize(width, height);
  if (width <= 0 || height <= 0) return;
  // One resize can arrive as both a maximised and a size-changed event; the second ends here
  // without another lost and reset.
  if (width == device->BackBufferWidth() && height == device->BackBufferHeight()) return;
  LoseDevice();
  if (windowed) lastWindowed = {true, width, height};
  ResetDevice();
}

void App::Impl::Fail(const std::string& text, int code) {
  sys::ShowMessageBox(settings.title, text);
  PostQuit(code);
}

// ---- loop

int App::Run() {
  while (Step()) {
  }
  return m_impl->exitCode;
}

bool App::Step() {
  Impl& s = *m_impl;
  if (!IsCreated()) return false;
  SDL_Event event;
  while (!s.quit && SDL_PollEvent(&event)) s.HandleEvent(event);
  if (s.quit) return false;
  // Sleeping only slows the loop to at most 20 rounds a second (1000 / 50). Frame still runs
  // afterwards, so an inactive window goes on moving and, unless rendering is paused, drawing.
  if (s.minimized || !s.active || s.renderPauseCount > 0 || !s.deviceReset) sys::sleep_ms(kIdleSleepMs);
  if (s.deviceReset) s.Frame();
  return !s.quit;
}

void App::Impl::Frame() {
  double now = sys::NowSeconds();
  clock.Tick(now);
  callbacks->OnFrameMove(*device, clock.Time(), clock.Elapsed());
  // Tested again after OnFrameMove, which may have paused rendering or lost the device.
  if (renderPauseCount == 0 && deviceReset) {
    if (device->BeginScene()) {
      callbacks->OnFrameRender(*device, clock.Time(), clock.Elapsed());
      device->EndScene();
    }
    // Read before Present, since the back buffer's content is undefined after a swap. Capture
    // numbers start at 1: in the first frame frames is still 0, so 0 + 1 matches capture.frame 1.
    for (const FrameCapture& capture : settings.captures) {
      if (capture.frame > 0 && frames + 1 == static_cast<uint64_t>(capture.frame)) CaptureBackBuffer(capture);
    }
    device->Present();
  }
  fps.Frame(now);
  ++frames;
  // Tested after the increment: with quitAfterFrame 3, the third frame raises frames from 2 to 3
  // and quits. Zero or less sets no limit.
  if (settings.quitAfterFrame > 0 && frames >= static_cast<uint64_t>(settings.quitAfterFrame)) PostQuit(0);
}

// The frame's back buffer as a PNG file in the working directory.
void App::Impl::CaptureBackBuffer(const FrameCapture& capture) {
  gfx::Image image;
  // An empty string stands for a failed read and skips the write.
  std::string png = device->ReadPixels(nullptr, image) ? gfx::EncodePng(image) : std::string();
  const bool written = !png.empty() && sys::WriteFileConfined(".", capture.file, png) == sys::WriteResult::Ok;
  std::fprintf(stderr, "%s: frame %d %s %s\n", settings.title.c_str(), capture.frame,
               written ? "captured in" : "could not be captured in", capture.file.c_str());
}

void App::PostQuit(int exitCode) { m_impl->PostQuit(exitCode); }

void App::Impl::PostQuit(int code) {
  if (quit) return;  // the first request's code stands
  quit = true;
  exitCode = code;
}

bool App::QuitRequested() const { return m_impl->quit; }
int App::ExitCode() const { return m_impl->exitCode; }

// ---- messages

void App::Impl::HandleEvent(const SDL_Event& event) {
  // Listeners get the event first, including quit and window events that never reach the
  // translator.
  NotifySdlEventListeners(event);
  if (event.type == SDL_QUIT) {
    PostQuit(0);
    return;
  }
  if (event.type == SDL_WINDOWEVENT) {
    if (window && event.window.windowID == SDL_GetWindowID(window)) HandleWindowEvent(event.window);
    return;
  }
  for (const AppMessage& message : translator.Translate(event)) Dispatch(message);
}

void App::Impl::HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST: {
      bool gained = event.event == SDL_WINDOWEVENT_FOCUS_GAINED;
      // active starts out true, so the first focus gain after start sends no Activate message.
      if (gained == active) break;
      active = gained;
      AppMessage message;
      message.type = MessageType::Activate;
      message.active = gained;
      Dispatch(message);
      break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
      // The flag lets a repeated minimise event add no second pause, which a single restore could
      // not undo.
      if (!minimized) {
        minimized = true;
        Pause(true, true);
      }
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      if (minimized) {
        // Cleared before OnWindowResized, which ignores sizes while minimised; the call below then
        // catches up with any change.
        minimized = false;
        Pause(false, false);
      }
      OnWindowResized();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      OnWindowResized();
      break;
    case SDL_WINDOWEVENT_CLOSE:
      PostQuit(0);
      break;
    default:
      break;
  }
}

void App::Impl::Dispatch(const AppMessage& message) {
  // One event can yield several messages; those after a quit request are dropped.
  if (quit) return;
  if (callbacks->OnMessage(message)) return;
  DefaultHandling(message);
}

// Alt+Enter is consumed: it pauses and at once resumes, and changes neither
// mode nor size (modes change only through SetAdapterMode).
void App::Impl::DefaultHandling(const AppMessage& message) {
  if (message.type == MessageType::SysKeyDown && message.key == VK_RETURN && message.altDown) {
    Pause(true, true);
    Pause(false, false);
    return;
  }
  // Auto-repeat is ignored, or holding the Pause key would keep toggling the clock.
  if (!settings.handleDefaultHotkeys || message.type != MessageType::KeyDown || message.repeat) return;
  if (message.key == VK_ESCAPE) {
    PostQuit(0);
  } else if (message.key == VK_PAUSE) {
    hotkeyPaused = !hotkeyPaused;  // the clock only; rendering goes on
    clock.Pause(hotkeyPaused, sys::NowSeconds());
  }
}

// ---- frames

void App::Impl::Pause(bool pauseTime, bool pauseRendering) {
  clock.Pause(pauseTime, sys::NowSeconds());
  // Rendering resumes when the count is back at 0: two pauses and one resume leave it at 1, still
  // paused. A false here always takes one off, even when the call pauses the clock, and an extra
  // resume at 0 does nothing.
  if (pauseRendering) {
    ++renderPauseCount;
  } else if (renderPauseCount > 0) {
    --renderPauseCount;
  }
}

void App::Pause(bool pauseTime, bool pauseRendering) { m_impl->Pause(pauseTime, pauseRendering); }
double App::Time() const { return m_impl->clock.Time(); }
float App::ElapsedTime() const { return m_impl->clock.Elapsed(); }
uint64_t App::FrameCount() const { return m_impl->frames; }
float App::Fps() const { return m_impl->fps.Fps(); }
bool App::IsTimePaused() const { return m_impl->clock.IsPaused(); }
bool App::IsRenderingPaused() const { return m_impl->renderPauseCount > 0; }
bool App::IsActive() const { return m_impl->active; }
bool App::IsMinimized() const { return m_impl->minimized; }
gfx::Device* App::GetDevice() const { return m_impl->device.get(); }

// ---- media files

bool App::FindMediaFile(std::string_view name, std::string& path) {
  if (name.empty()) return false;
  for (std::string candidate : {std::string(name), "Assets/" + std::string(name)}) {
    std::string resolved = sys::ResolveAssetPath(candidate);
    std::error_code error;
    // The error-code overload doesn't throw, so a failed query counts as not found. A directory of
    // that name doesn't match either, and the search moves on to Assets.
    if (std::filesystem::is_regular_file(resolved, error)) {
      path = resolved;
      return true;
    }
  }
  return false;
}

}  // namespace platform::app
