/*
 * Opens the SDL window with an OpenGL 3.3 core context and a device, changes between windowed and
 * full screen, and serves cursor, mouse and clipboard requests. OpenWindowAndDevice starts a video
 * driver and has TryWindowAndDevice make the window, then the context, the wanted mode and finally
 * the device; CloseWindow releases them in the opposite order. Later changes go through
 * SetAdapterMode, which gives up the device, applies a mode or returns to the previous one, and
 * resets the device. The windowed flag and the last windowed and full-screen sizes carry the mode
 * between these steps, and lastError carries the reason for a failure.
 */
#include "platform/app/AppImpl.h"
#include "platform/app/CommandLine.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::app {
namespace {

constexpr const char* kOffscreen = "offscreen";

// A variable that is set but empty counts as no request, so the offscreen fallback stays
// available.
bool DriverRequested() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver && *driver;
}

int SideOrDefault(int side, int fallback) { return side > 0 ? side : fallback; }

// The display's usable modes, smallest first. Drivers without a mode list
// (the offscreen one lists a single 0x0 mode) offer their desktop mode
// unless only listed modes are asked for.
std::vector<SDL_DisplayMode> UsableModes(int display, bool offerDesktop = true) {
  std::vector<SDL_DisplayMode> modes;
  // Reading from the last index leaves modes of equal size in the reverse of SDL's order, and the
  // stable sort below keeps them that way.
  for (int i = SDL_GetNumDisplayModes(display) - 1; i >= 0; --i) {  // SDL lists the largest first
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(display, i, &mode) == 0 && mode.w > 0 && mode.h > 0) modes.push_back(mode);
  }
  SDL_DisplayMode desktop{};
  if (offerDesktop && modes.empty() && SDL_GetDesktopDisplayMode(display, &desktop) == 0 && desktop.w > 0 &&
      desktop.h > 0) {
    modes.push_back(desktop);
  }
  std::stable_sort(modes.begin(), modes.end(), [](const SDL_DisplayMode& a, const SDL_DisplayMode& b) {
    return a.w != b.w ? a.w < b.w : a.h < b.h;
  });
  return modes;
}

// The smallest usable mode at least as large as width x height (by area, then refresh rate).
bool ClosestMode(int display, int width, int height, SDL_DisplayMode& chosen) {
  bool found = false;
  for (const SDL_DisplayMode& mode : UsableModes(display)) {
    if (mode.w < width || mode.h < height) continue;
    // The areas are 64-bit because the product of two int sides can overflow. For a request of
    // 1000x700, 1024x768 (786432 pixels) wins over 1280x720 (921600), although its height is
    // greater. Until a mode is found, best is not a real area, hence the test of found first.
    int64_t area = int64_t{mode.w} * mode.h, best = int64_t{chosen.w} * chosen.h;
    if (!found || area < best || (area == best && mode.refresh_rate > chosen.refresh_rate)) chosen = mode;
    found = true;
  }
  return found;
}

// Keeps the Mesa DRI driver that the context loaded resident until the
// process ends. Unloaded at video shutdown, the allocations it keeps for
// itself would be reported by leak checkers against an unknown module
// instead of the driver, where they can be recognised.
void KeepGlDriverLoaded() {
  // The callback returns 0 to go on to the next loaded object; another value would end the walk at
  // the first match.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* name = info->dlpi_name;
        if (name && (std::strstr(name, "/dri/") || std::strstr(name, "libgallium"))) {
          // RTLD_NOLOAD yields a handle only for a library that is already loaded, and
          // RTLD_NODELETE marks it as never to be unloaded. The dlclose gives back just the
          // reference taken here; the mark stays.
          if (void* handle = dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
        }
        return 0;
      },
      nullptr);
}

}  // namespace

// ---- video driver

bool App::Impl::StartVideo(bool offscreen) {
  // The hint is in force only during the init call, so a later start without offscreen is not
  // bound to this driver.
  if (offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, kOffscreen);
  int result = SDL_InitSubSystem(SDL_INIT_VIDEO);
  if (offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (result != 0) {
    lastError = SDL_GetError();
    return false;
  }
  videoStarted = true;
  return true;
}

// SDL counts the starts of a subsystem, so videoStarted pairs each quit with one successful start
// and makes a repeated call do nothing.
void App::Impl::StopVideo() {
  if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoStarted = false;
}

// Gives an empty string while video is not started, so callers can compare the name without a null
// check.
std::string App::Impl::Driver() const {
  const char* driver = videoStarted ? SDL_GetCurrentVideoDriver() : nullptr;
  return driver ? driver : "";
}

// A display that can't be opened (no video driver, or no GL window on it)
// falls back to the offscreen driver, unless SDL_VIDEODRIVER asked for one.
CreateStatus App::Impl::OpenWindowAndDevice() {
  bool requested = DriverRequested();
  bool started = StartVideo(false);
  if (!started && !requested) started = StartVideo(true);
  if (!started) return CreateStatus::VideoUnavailable;

  CreateStatus status = TryWindowAndDevice();
  // Only a window that could not be made leads to the second attempt; a context or device failure
  // is returned as it is. The driver test avoids repeating the same attempt when SDL already
  // picked offscreen by itself.
  if (status == CreateStatus::WindowFailed && !requested && Driver() != kOffscreen) {
    // The window and context belong to the running driver, so they go before the subsystem is
    // stopped and restarted.
    CloseWindow();
    StopVideo();
    if (!StartVideo(true)) return CreateStatus::VideoUnavailable;
    status = TryWindowAndDevice();
  }
  if (status == CreateStatus::Ok && !requested && Driver() == kOffscreen) {
    std::fprintf(stderr, "%s: no display could be opened; drawing offscreen (SDL offscreen video driver, EGL)\n",
                 settings.title.c_str());
  }
  return status;
}

CreateStatus App::Impl::TryWindowAndDevice() {
  // SDL reads these attributes when it creates the window and the context, so they come before
  // both. The reset clears whatever an earlier attempt or other code left behind.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the device draws into its own buffers
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

  // No window larger than any device draws is ever made; a device that
  // draws less caps it again below, once it is known.
  int width = SideOrDefault(settings.width, 640);
  int height = SideOrDefault(settings.height, 480);
  FitWindowSize(width, height, gfx::Device::kMaxRenderTargetSide);
  int x = settings.x ? *settings.x : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
  int y = settings.y ? *settings.y : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
  // The window starts out in windowed mode even if full screen is wanted, because ApplyFullScreen
  // needs an existing window to find its display.
  window = SDL_CreateWindow(settings.title.c_str(), x, y, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  if (!window) {
    lastError = SDL_GetError();
    return CreateStatus::WindowFailed;
  }
  context = SDL_GL_CreateContext(window);
  // On failure the window, and the context if there is one, stay in their fields until CloseWindow
  // releases them.
  if (!context || SDL_GL_MakeCurrent(window, context) != 0) {
    lastError = SDL_GetError();
    return CreateStatus::DeviceNotAcceptable;
  }
  KeepGlDriverLoaded();
  // The limit is read from the current context, so this can't come before SDL_GL_MakeCurrent, and
  // it is asked for only if the context is acceptable. With a limit of 2048, a 2560x1440 window
  // shrinks to 2048x1440.
  if (gfx::GlDevice::ContextIsAcceptable() &&
      FitWindowSize(width, height, gfx::GlDevice::MaxRenderTargetSizeOfCurrentContext())) {
    SDL_SetWindowSize(window, width, height);
  }
  windowed = true;
  // Recorded before full screen is tried, so a later switch to windowed mode has a size to return
  // to.
  lastWindowed = {true, width, height};
  if (!settings.windowed && !ApplyFullScreen(width, height)) {
    std::fprintf(stderr, "%s: full screen %dx%d is not available; starting in a window\n", settings.title.c_str(),
                 width, height);
    ApplyWindowed(width, height);
  }
  ApplyCursor();
  ApplyVsync();

  // Measured after the mode is applied, and in pixels: on a scaled display the drawable can be
  // larger than the window size.
  int drawableWidth = 0, drawableHeight = 0;
  DrawableSize(drawableWidth, drawableHeight);
  gfx::GlSurface surface;
  // The callbacks hold a copy of the window pointer, so the window has to outlive the device that
  // owns them.
  SDL_Window* target = window;
  surface.drawableSize = [target](int& w, int& h) { SDL_GL_GetDrawableSize(target, &w, &h); };
  surface.swapBuffers = [target] { SDL_GL_SwapWindow(target); };
  device = gfx::GlDevice::Create(drawableWidth, drawableHeight, std::move(surface), &lastError);
  return device ? CreateStatus::Ok : CreateStatus::DeviceNotAcceptable;
}

// The sizes are changed in place, and the result tells the caller whether a window that already
// exists must be resized.
bool App::Impl::FitWindowSize(int& width, int& height, int maxSide) const {
  std::string warning;
  if (!CapWindowSize(width, height, maxSide, warning)) return false;
  std::fprintf(stderr, "%s: %s\n", settings.title.c_str(), warning.c_str());
  return true;
}

// Each member is checked and cleared, so this also works after a partly failed opening and when
// called twice.
void App::Impl::CloseWindow() {
  device.reset();  // while its context is still current
  if (context) SDL_GL_DeleteContext(context);
  context = nullptr;
  if (window) SDL_DestroyWindow(window);
  window = nullptr;
}

void App::Impl::DrawableSize(int& width, int& height) const {
  width = height = 0;
  if (window) SDL_GL_GetDrawableSize(window, &width, &height);
}

// ---- modes

ModeRequest App::Impl::CurrentMode() const {
  // Without a device there is no back buffer to measure, so the last size applied in the present
  // mode is used.
  if (!device) return windowed ? lastWindowed : lastFullScreen;
  return {windowed, device->BackBufferWidth(), device->BackBufferHeight()};
}

bool App::Impl::ApplyMode(const ModeRequest& mode) {
  return mode.windowed ? ApplyWindowed(mode.width, mode.height) : ApplyFullScreen(mode.width, mode.height);
}

bool App::Impl::ApplyWindowed(int width, int height) {
  const int maxSide = device ? device->MaxRenderTargetSize() : gfx::Device::kMaxRenderTargetSide;
  if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) {
    lastError = "no window of that size";
    return false;
  }
  // Full screen is left before the resize, so the new size applies to an ordinary window. The mode
  // fields change only after the last step that can fail, so after an error they still describe
  // the earlier mode.
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) && SDL_SetWindowFullscreen(window, 0) != 0) {
    lastError = SDL_GetError();
    return false;
  }
  SDL_SetWindowSize(window, width, height);
  windowed = true;
  lastWindowed = {true, width, height};
  return true;
}

// The closest display mode at least as large as asked for; a size of 0
// takes the desktop's mode. The offscreen driver has no real full screen:
// there the window just takes the mode's size.
bool App::Impl::ApplyFullScreen(int width, int height) {
  // SDL returns a negative index on error; the first display is used then.
  int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
  SDL_DisplayMode chosen{};
  bool found = width > 0 && height > 0 ? ClosestMode(display, width, height, chosen)
                                         : SDL_GetDesktopDisplayMode(display, &chosen) == 0 && chosen.w > 0;
  if (!found) {
    lastError = "no display mode that large";
    return false;
  }
  // SDL uses this mode when the window enters full screen, so it has to be set before the switch.
  if (SDL_SetWindowDisplayMode(window, &chosen) != 0) {
    lastError = SDL_GetError();
    return false;
  }
  SDL_SetWindowSize(window, chosen.w, chosen.h);
  if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
    lastError = SDL_GetError();
    return false;
  }
  windowed = false;
  lastFullScreen = {false, chosen.w, chosen.h};
  return true;
}

void App::Impl::ApplyCursor() {
  if (!window) return;
  bool fullScreen = !windowed;
  // The cursor shows only if it is switched on and, in full screen, also allowed there. The
  // function is run again after each mode change because both this and the grab depend on
  // windowed.
  bool visible = cursorShown && (!fullScreen || showCursorWhenFullScreen);
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  SDL_SetWindowGrab(window, fullScreen && clipCursorWhenFullScreen ? SDL_TRUE : SDL_FALSE);
}

void App::Impl::ApplyVsync() {
  // With vsync unset, a window gets swap interval 0 and full screen gets 1; a set value wins in
  // both modes.
  if (context) SDL_GL_SetSwapInterval(settings.vsync.value_or(!windowed) ? 1 : 0);
}

// ---- App: modes, cursor, services

int32_t App::SetAdapterMode(int width, int height, int mode) {
  Impl& s = *m_impl;
  // A size of 0x0 asks for no change and counts as success, whatever the mode.
  if (width == 0 && height == 0) return 0;
  // inModeChange refuses a second change requested while one is running, for example from code
  // called while the device is lost or reset.
  if (!s.deviceReset || s.inModeChange) return kModeChangeFailed;
  s.inModeChange = true;
  // Taken while the device still exists, so it holds the real back buffer size to go back to.
  const ModeRequest previous = s.CurrentMode();
  ModeRequest wanted = mode == 2 ? s.lastWindowed : s.lastFullScreen;
  wanted.windowed = mode == 2;
  // The given size counts only if both sides are positive; otherwise the last size used in the
  // wanted mode stays.
  if (width > 0 && height > 0) {
    wanted.width = width;
    wanted.height = height;
  }
  s.LoseDevice();
  int32_t result = 0;
  if (!s.ApplyMode(wanted)) {
    result = kModeChangeFailed;
    std::fprintf(stderr, "%s: display mode %dx%d %s failed (%s); keeping %dx%d %s\n", s.settings.title.c_str(),
                 wanted.width, wanted.height, wanted.windowed ? "windowed" : "full screen", s.lastError.c_str(),
                 previous.width, previous.height, previous.windowed ? "windowed" : "full screen");
    // If the old mode comes back, the steps below still run and the device is reset, but the
    // caller gets the failure code. If it doesn't, the program fails here and the device is not
    // reset.
    if (!s.ApplyMode(previous)) {
      s.inModeChange = false;
      s.Fail("The display mode could not be changed or restored.", 1);
      return result;
    }
  }
  s.ApplyCursor();
  s.ApplyVsync();
  s.ResetDevice();
  SDL_RaiseWindow(s.window);
  s.inModeChange = false;
  return result;
}

bool App::IsWindowed() const { return m_impl->windowed; }
int App::BackBufferWidth() const { return m_impl->device ? m_impl->device->BackBufferWidth() : 0; }
int App::BackBufferHeight() const { return m_impl->device ? m_impl->device->BackBufferHeight() : 0; }

std::vector<DisplayMode> App::DisplayModes(bool listedOnly) const {
  std::vector<DisplayMode> modes;
  if (!m_impl->videoStarted) return modes;
  int display = m_impl->window ? std::max(SDL_GetWindowDisplayIndex(m_impl->window), 0) : 0;
  // The desktop mode may stand in for an empty list unless the caller wants listed modes only.
  for (const SDL_DisplayMode& mode : UsableModes(display, !listedOnly)) {
    modes.push_back({mode.w, mode.h, mode.refresh_rate});
  }
  return modes;
}

void App::SetCursorSettings(bool showCursorWhenFullScreen, bool clipCursorWhenFullScreen) {
  m_impl->showCursorWhenFullScreen = showCursorWhenFullScreen;
  m_impl->clipCursorWhenFullScreen = clipCursorWhenFullScreen;
  m_impl->ApplyCursor();
}

void App::ShowCursor(bool show) {
  m_impl->cursorShown = show;
  m_impl->ApplyCursor();
}

void App::MousePosition(int& x, int& y) const {
  x = y = 0;
  if (m_impl->window) SDL_GetMouseState(&x, &y);
}

// Gives the cursor position relative to the outer corner of the window frame. SDL reports the
// corner of the client area, so the border is subtracted first: a cursor at 500, a window at 300
// and a left border of 8 give 500 - (300 - 8) = 208.
bool App::CursorFromWindowFrame(int& x, int& y) const {
  x = y = 0;
  SDL_Window* window = m_impl->window;
  if (!window) return false;
  int cursorX = 0, cursorY = 0, windowX = 0, windowY = 0, top = 0, left = 0;
  SDL_GetGlobalMouseState(&cursorX, &cursorY);
  SDL_GetWindowPosition(window, &windowX, &windowY);
  if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) != 0) top = left = 0;  // no frame known
  x = cursorX - (windowX - left);
  y = cursorY - (windowY - top);
  return true;
}

std::string App::VideoDriver() const { return m_impl->Driver(); }

std::string App::ClipboardText() const {
  if (!m_impl->videoStarted || !SDL_HasClipboardText()) return {};
  // SDL allocates this text for the caller, so it is copied and then released with SDL_free.
  char* text = SDL_GetClipboardText();
  std::string result = text ? text : "";
  SDL_free(text);
  return result;
}

void App::SetClipboardText(const std::string& text) {
  if (m_impl->videoStarted) SDL_SetClipboardText(text.c_str());
}

}  // namespace platform::app
