#pragma once

#include "platform/app/AppMessage.h"
#include "platform/app/AppSettings.h"
#include "platform/gfx/Device.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::app {

// What the application does with the window framework's events. Every call
// comes on the main thread. Created and destroyed come once per run; between
// them the device is reset after creation and after every mode change or
// window resize, each reset preceded by a lost (except the first).
class AppCallbacks {
 public:
  virtual ~AppCallbacks() = default;
  // Return 0, or a failure code (negative), which ends the start-up or the run.
  virtual int OnDeviceCreated(gfx::Device& device, int backBufferWidth, int backBufferHeight) { return 0; }
  // The back buffer has this size; the device's render states, render
  // target and viewport are back at their defaults.
  virtual int OnDeviceReset(gfx::Device& device, int backBufferWidth, int backBufferHeight) { return 0; }
  virtual void OnDeviceLost() {}
  virtual void OnDeviceDestroyed() {}
  // time: seconds since start (the clock stands while paused); elapsed: this frame's seconds.
  virtual void OnFrameMove(gfx::Device& device, double time, float elapsed) {}
  // Called between BeginScene and EndScene; the frame is presented after it.
  virtual void OnFrameRender(gfx::Device& device, double time, float elapsed) {}
  // True: handled, so the framework's own handling (hot keys) is skipped.
  virtual bool OnMessage(const AppMessage& message) { return false; }
};

enum class CreateStatus {
  Ok,
  AlreadyCreated,       // another App of this process holds the window
  VideoUnavailable,     // no video driver could be started, not even the offscreen one
  WindowFailed,         // the window could not be made
  DeviceNotAcceptable,  // no OpenGL 3.3 core context with clip control
  DeviceCallbackFailed, // OnDeviceCreated or the first OnDeviceReset returned a failure
};
const char* DescribeCreateStatus(CreateStatus status);

// The failure code of SetAdapterMode (E_FAIL's value).
constexpr int32_t kModeChangeFailed = static_cast<int32_t>(0x80004005u);

struct DisplayMode {
  int width = 0;
  int height = 0;
  int refreshRate = 0;  // Hz, 0 when unknown
};

// The window framework: one window with one OpenGL context for the whole
// run, the device on it, the main loop, the frame clock and FPS, mode
// switching and the window's messages. One App exists at a time.
//
// When no display can be opened the offscreen video driver (EGL) is used and
// a line on standard error says so, so the game runs on a headless machine.
class App {
 public:
  App();
  ~App();  // Shutdown()
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Opens the window and the device and delivers created and reset. The
  // callbacks (may be null) must outlive the App. On DeviceNotAcceptable the
  // caller shows its own message; the other failures were already reported
  // (message box or standard error).
  CreateStatus Create(const AppSettings& settings, AppCallbacks* callbacks);
  bool IsCreated() const;
  // The App whose window is open (from its device creation to Shutdown), or null.
  static App* Current();

  // The main loop: messages are handled; when none wait, a frame is moved
  // and rendered. While minimised, inactive or with rendering paused the loop
  // sleeps 50 ms per round. Returns the exit code once quit is requested
  // (PostQuit, the window closed, Escape, or the quit-after-frame count).
  int Run();
  // One round of the loop; false once quit is requested.
  bool Step();
  void PostQuit(int exitCode = 0);
  bool QuitRequested() const;
  int ExitCode() const;

  // Delivers lost and destroyed (once) and closes the window. Safe to call twice.
  void Shutdown();

  // ---- frames
  double Time() const;
  float ElapsedTime() const;
  uint64_t FrameCount() const;  // frames moved so far
  float Fps() const;
  // Nesting pauses of the clock and of rendering (a paused frame is moved
  // with elapsed 0, or not rendered).
  void Pause(bool pauseTime, bool pauseRendering);
  bool IsTimePaused() const;
  bool IsRenderingPaused() const;
  bool IsActive() const;
  bool IsMinimized() const;

  // ---- modes
  // Mode 1 full screen, 2 windowed. Width and height 0: nothing happens,
  // result 0. When both are positive they are the wanted size (the closest
  // display mode in full screen); otherwise the size last used in that mode.
  // The change reaches the callbacks as lost, then reset with the new size.
  // When it fails, the previous mode and size are put back (and reset) and
  // the result is kModeChangeFailed; when even that fails the run ends with
  // exit code 1. 0 when the requested mode is in place.
  int32_t SetAdapterMode(int width, int height, int mode);
  bool IsWindowed() const;
  int BackBufferWidth() const;
  int BackBufferHeight() const;
  // The display's modes, smallest first. A driver without a mode list (the
  // offscreen one) offers its desktop mode, or with listedOnly none.
  std::vector<DisplayMode> DisplayModes(bool listedOnly = false) const;

  // ---- cursor: in full screen the cursor is shown or hidden and clipped to
  // the window as set here (both may be set before Create).
  void SetCursorSettings(bool showCursorWhenFullScreen, bool clipCursorWhenFullScreen);
  void ShowCursor(bool show);
  void MousePosition(int& x, int& y) const;
  // The cursor's position on the screen relative to the top-left corner of
  // the window's frame (title bar and borders included); false, with 0, 0,
  // when it can't be read.
  bool CursorFromWindowFrame(int& x, int& y) const;

  // ---- other services
  gfx::Device* GetDevice() const;
  // The SDL video driver in use ("x11", "wayland", "offscreen", ...).
  std::string VideoDriver() const;
  std::string ClipboardText() const;
  void SetClipboardText(const std::string& text);

  // A media file by name: the name as given, then under "Assets", both through
  // the asset resolver. False (path untouched) when neither exists.
  static bool FindMediaFile(std::string_view name, std::string& path);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace platform::app
