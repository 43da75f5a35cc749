/*
 * Drives the application framework on SDL's offscreen driver and checks what it tells the
 * application and when. A recorder stands in for the application: it notes device events, frame
 * times and messages, and its return values and hooks let a test make a callback fail, draw or
 * quit. Tests create the app, feed it through SDL's event queue or its own methods, and advance it
 * with Step for one frame or Run until it quits. Device events are compared as whole lists, so an
 * extra or misplaced callback fails a test too. The last test looks up media files and needs no
 * window.
 */
#include "platform/app/App.h"
#include "platform/app/VirtualKeys.h"
#include "platform/sys/MessageBox.h"
#include "platform/gfx/TextureLoader.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace platform::app;

// Keeps what the framework told the application.
class Recorder : public AppCallbacks {
 public:
  // Whatever the test put into createResult goes back to the framework; a value such as -1 makes
  // Create fail.
  int OnDeviceCreated(platform::gfx::Device&, int w, int h) override {
    events.push_back("created " + Size(w, h));
    return createResult;
  }
  int OnDeviceReset(platform::gfx::Device&, int w, int h) override {
    events.push_back("reset " + Size(w, h));
    return resetResult;
  }
  void OnDeviceLost() override { events.push_back("lost"); }
  void OnDeviceDestroyed() override { events.push_back("destroyed"); }
  // The time is stored before the hook runs, so a hook can tell the current frame from
  // times.size().
  void OnFrameMove(platform::gfx::Device&, double time, float elapsed) override {
    times.push_back(time);
    elapsedTimes.push_back(elapsed);
    if (onMove) onMove();
  }
  void OnFrameRender(platform::gfx::Device& device, double, float) override {
    ++renders;
    // Only noted here, so that the test can check once, after the loop, that no frame was drawn
    // outside a scene.
    if (!device.InScene()) renderedOutsideScene = true;
    if (onRender) onRender(device);
  }
  // Returning true tells the framework that the message is dealt with, which keeps Escape from
  // closing the app.
  bool OnMessage(const AppMessage& message) override {
    messages.push_back(message);
    return handleMessages;
  }

  static std::string Size(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

  std::vector<std::string> events;
  std::vector<double> times;
  std::vector<float> elapsedTimes;
  std::vector<AppMessage> messages;
  std::function<void()> onMove;
  std::function<void(platform::gfx::Device&)> onRender;
  int renders = 0;
  bool renderedOutsideScene = false;
  bool handleMessages = false;
  int createResult = 0;
  int resetResult = 0;
};

using Events = std::vector<std::string>;

class AppTest : public ::testing::Test {
 protected:
  // Must run before Create, which opens the video driver. The last argument 0 of setenv keeps a
  // driver already chosen in the environment. Message boxes are suppressed so that no failing
  // start waits for a click.
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::sys::SetMessageBoxesSuppressed(true);
  }

  // Creates the app and drops the start-up events, so that tests compare only what follows. A
  // failed ASSERT in here leaves just this helper; the calling test goes on.
  void Open(AppSettings settings = {}) {
    ASSERT_EQ(CreateStatus::Ok, app.Create(settings, &recorder));
    recorder.events.clear();
  }

  // Only queues the event; the app sees it in its next Step. Alt has to be given in mod, as no Alt
  // key press is sent before it.
  static void PushKey(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }

  // The smallest display mode of at least w x h, as a full-screen switch picks it.
  DisplayMode ClosestMode(int w, int h) const {
    // Takes the first mode that fits, which is the smallest one as long as DisplayModes lists them
    // in rising order. If none fits, an empty mode comes back.
    for (const DisplayMode& mode : app.DisplayModes()) {
      if (mode.width >= w && mode.height >= h) return mode;
    }
    return {};
  }

  // Declared before app and so destroyed after it, because app keeps a pointer to it for its
  // callbacks.
  Recorder recorder;
  App app;
};

TEST_F(AppTest, CreatedAndResetComeAtStartLostAndDestroyedAtTheEnd) {
  ASSERT_EQ(CreateStatus::Ok, app.Create(AppSettings{}, &recorder));
  EXPECT_EQ((Events{"created 640x480", "reset 640x480"}), recorder.events);
  ASSERT_TRUE(app.GetDevice());
  EXPECT_EQ(640, app.GetDevice()->BackBufferWidth());
  EXPECT_TRUE(app.IsWindowed());
  EXPECT_EQ("offscreen", app.VideoDriver());
  app.Shutdown();
  // A second Shutdown must add no events.
  app.Shutdown();
  EXPECT_EQ((Events{"created 640x480", "reset 640x480", "lost", "destroyed"}), recorder.events);
  EXPECT_FALSE(app.GetDevice());
}

// The limit holds across App objects. A refused Create leaves its object usable, so the same one
// succeeds once the first window is gone. The callbacks may be null.
TEST_F(AppTest, OneWindowAtATime) {
  Open();
  App second;
  EXPECT_EQ(CreateStatus::AlreadyCreated, second.Create(AppSettings{}, nullptr));
  app.Shutdown();
  EXPECT_EQ(CreateStatus::Ok, second.Create(AppSettings{}, nullptr));
}

TEST_F(AppTest, FailingDeviceCallbacksEndTheStartUp) {
  recorder.createResult = -1;
  EXPECT_EQ(CreateStatus::DeviceCallbackFailed, app.Create(AppSettings{}, &recorder));
  EXPECT_EQ((Events{"created 640x480"}), recorder.events) << "nothing was created, so nothing is destroyed";

  // Here the device callback had succeeded, so its counterpart is called; there is no lost event,
  // as the reset never completed. The failed first app doesn't block this one from being created.
  Recorder failingReset;
  failingReset.resetResult = -1;
  App other;
  EXPECT_EQ(CreateStatus::DeviceCallbackFailed, other.Create(AppSettings{}, &failingReset));
  EXPECT_EQ((Events{"created 640x480", "reset 640x480", "destroyed"}), failingReset.events);
}

TEST_F(AppTest, ModeSwitchArrivesAsLostThenResetWithTheNewSize) {
  Open();
  // The third argument picks the kind of mode: 1 is full screen, 2 a window. With a zero size even
  // the request for full screen is ignored, and the call still returns 0.
  EXPECT_EQ(0, app.SetAdapterMode(0, 0, 1));
  EXPECT_TRUE(recorder.events.empty()) << "a zero size changes nothing";

  EXPECT_EQ(0, app.SetAdapterMode(800, 600, 2));
  EXPECT_EQ((Events{"lost", "reset 800x600"}), recorder.events);
  EXPECT_EQ(800, app.BackBufferWidth());
  EXPECT_EQ(600, app.GetDevice()->BackBufferHeight());

  recorder.events.clear();
  // Full screen takes a mode the display offers, so the reset is expected with that mode's size,
  // which may be larger than the 640 x 480 asked for.
  DisplayMode mode = ClosestMode(640, 480);
  ASSERT_GT(mode.width, 0);
  EXPECT_EQ(0, app.SetAdapterMode(640, 480, 1));
  EXPECT_FALSE(app.IsWindowed());
  EXPECT_EQ((Events{"lost", "reset " + Recorder::Size(mode.width, mode.height)}), recorder.events);

  recorder.events.clear();
  EXPECT_EQ(0, app.SetAdapterMode(-1, 5, 2)) << "no usable size: the last windowed one";
  EXPECT_TRUE(app.IsWindowed());
  EXPECT_EQ((Events{"lost", "reset 800x600"}), recorder.events);
}

// A failed change puts back the mode that was in place before it, whatever
// was asked for, and says that it failed.
TEST_F(AppTest, FailedModeChangeRestoresThePreviousMode) {
  Open();
  ASSERT_EQ(0, app.SetAdapterMode(800, 600, 2));
  recorder.events.clear();
  // No display mode reaches this size. The device still goes through lost and reset, this time
  // with the old size, so the application has to rebuild its resources after a failure too.
  EXPECT_EQ(kModeChangeFailed, app.SetAdapterMode(20000, 20000, 1));
  EXPECT_TRUE(app.IsWindowed());
  EXPECT_EQ((Events{"lost", "reset 800x600"}), recorder.events);

  ASSERT_EQ(0, app.SetAdapterMode(640, 480, 1));
  DisplayMode mode = ClosestMode(640, 480);
  recorder.events.clear();
  EXPECT_EQ(kModeChangeFailed, app.SetAdapterMode(20000, 20000, 1));
  EXPECT_FALSE(app.IsWindowed()) << "full screen stays full screen";
  EXPECT_EQ((Events{"lost", "reset " + Recorder::Size(mode.width, mode.height)}), recorder.events);

  recorder.events.clear();
  // The request is for a window while in full screen. Going by the kind asked for would bring back
  // the 800 x 600 window; the app has to return to the full-screen mode instead.
  EXPECT_EQ(kModeChangeFailed, app.SetAdapterMode(20000, 100, 2));
  EXPECT_FALSE(app.IsWindowed());
  EXPECT_EQ((Events{"lost", "reset " + Recorder::Size(mode.width, mode.height)}), recorder.events);
  EXPECT_FALSE(app.QuitRequested());
}

TEST_F(AppTest, StartsInFullScreenWhenAsked) {
  AppSettings settings;
  settings.windowed = false;
  ASSERT_EQ(CreateStatus::Ok, app.Create(settings, &recorder));
  DisplayMode mode = ClosestMode(640, 480);
  EXPECT_FALSE(app.IsWindowed());
  // The device is created at the display mode's size straight away, with no windowed reset first.
  EXPECT_EQ((Events{"created " + Recorder::Size(mode.width, mode.height),
                    "reset " + Recorder::Size(mode.width, mode.height)}),
            recorder.events);
}

// A size no device draws is capped at the device's largest render target,
// with a warning; only the side that is too large changes.
TEST_F(AppTest, OversizedWindowIsCappedWithAWarning) {
  AppSettings settings;
  settings.width = 100000;
  settings.height = 120;
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(CreateStatus::Ok, app.Create(settings, &recorder));
  const std::string warnings = ::testing::internal::GetCapturedStderr();
  // The limit depends on the graphics device, so it is asked for instead of written down; the
  // height 120 is within it and stays.
  const int side = app.GetDevice()->MaxRenderTargetSize();
  EXPECT_EQ(app.BackBufferWidth(), side);
  EXPECT_EQ(app.BackBufferHeight(), 120);
  EXPECT_EQ((Events{"created " + Recorder::Size(side, 120), "reset " + Recorder::Size(side, 120)}), recorder.events);
  EXPECT_NE(warnings.find("a window of 100000x120 is larger than the graphics device can draw"), std::string::npos)
      << warnings;
}

TEST_F(AppTest, WindowResizeArrivesAsLostThenReset) {
  Open();
  SDL_Window* window = nullptr;
  // The window is found by trying SDL's ids, since its number depends on how many windows came
  // before. Only one app can be open, so the first hit is the right one.
  for (Uint32 id = 1; id < 256 && !window; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_TRUE(window);
  SDL_SetWindowSize(window, 700, 500);
  // The new size reaches the app as an event and takes effect in the next Step; the Step after
  // that must not reset again.
  app.Step();
  EXPECT_EQ((Events{"lost", "reset 700x500"}), recorder.events);
  recorder.events.clear();
  app.Step();
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_EQ(0, app.SetAdapterMode(0, 0, 2));
}

// The time moves on before the callback, so the first frame sees 0.05 and the third 0.15. The
// frame given by quitAfterFrame still runs and is drawn, and Run then returns 0.
TEST_F(AppTest, QuitAfterFrameRunsExactlyThatManyFramesOfConstantTime) {
  AppSettings settings;
  settings.constantFrameTime = 0.05f;
  settings.quitAfterFrame = 3;
  Open(settings);
  EXPECT_EQ(0, app.Run());
  ASSERT_EQ(3u, recorder.times.size());
  EXPECT_NEAR(0.05, recorder.times[0], 1e-6);
  EXPECT_NEAR(0.15, recorder.times[2], 1e-6);
  for (float e : recorder.elapsedTimes) EXPECT_FLOAT_EQ(0.05f, e);
  EXPECT_EQ(3, recorder.renders);
  EXPECT_FALSE(recorder.renderedOutsideScene);
  EXPECT_EQ(3u, app.FrameCount());
}

// Each frame's picture lands in the working directory as a PNG of the back
// buffer's size.
TEST_F(AppTest, CaptureFrameWritesThoseFramesBackBuffersAsPngs) {
  qortest::ScratchFolder folder;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path());
  AppSettings settings;
  settings.width = 64;
  settings.height = 48;
  settings.quitAfterFrame = 3;
  // Frames are counted from 1, and the captures' names are relative to the working directory,
  // which is why the test moves into the scratch folder first.
  settings.captures = {{2, "shot.png"}, {3, "last.png"}};
  // Each frame clears to its own colour: frame 2's is the one captured.
  const uint32_t colors[] = {0xffff0000, 0xff00ff00, 0xff0000ff};
  recorder.onRender = [&](platform::gfx::Device& device) {
    // The recorder counts a frame before it calls this hook, so frame 2 has renders == 2 and takes
    // colors[1], green. The min keeps the index inside the array should more frames run.
    device.Clear(platform::gfx::kClearTarget, colors[std::min<size_t>(recorder.renders - 1, 2)]);
  };
  Open(settings);
  app.Run();
  // Goes back before the ASSERT below, which could leave the test early and strand later tests in
  // the scratch folder.
  std::filesystem::current_path(previous);
  const std::pair<const char*, uint32_t> shots[] = {{"shot.png", 0xff00ff00u}, {"last.png", 0xff0000ffu}};
  for (const auto& [file, color] : shots) {
    std::string png = qortest::ReadTestFile(folder.Path() + "/" + file);
    platform::gfx::Image image;
    ASSERT_TRUE(platform::gfx::DecodeImage(png.data(), png.size(), image).Ok()) << file;
    EXPECT_EQ(64, image.width);
    EXPECT_EQ(48, image.height);
    EXPECT_EQ(color, image.ArgbAt(10, 10)) << file;
  }
}

TEST_F(AppTest, PostQuitEndsTheLoopWithItsExitCode) {
  Open();
  recorder.onMove = [this] {
    // Quits during the move of the second frame; there must be no third, and Run hands back the 3.
    if (recorder.times.size() == 2) app.PostQuit(3);
  };
  EXPECT_EQ(3, app.Run());
  EXPECT_EQ(2u, recorder.times.size());
}

TEST_F(AppTest, PausedRenderingStillMovesAndPausedTimeStandsStill) {
  AppSettings settings;
  settings.constantFrameTime = 0.1f;
  Open(settings);
  // The first argument pauses time, the second rendering. With rendering paused the frame still
  // moves, so the time gets to 0.1.
  app.Pause(false, true);
  ASSERT_TRUE(app.Step());
  EXPECT_EQ(1u, recorder.times.size());
  EXPECT_EQ(0, recorder.renders);
  // Lifts the rendering pause before time is paused, so that the next Step draws again. Its move
  // is called with an elapsed time of 0 and the time still at 0.1.
  app.Pause(false, false);
  app.Pause(true, false);
  ASSERT_TRUE(app.Step());
  EXPECT_EQ(1, recorder.renders);
  EXPECT_EQ(0.0f, recorder.elapsedTimes.back());
  EXPECT_NEAR(0.1, recorder.times.back(), 1e-6);
}

// Alt turns the key press into a SysKeyDown message for the application, and nothing else may come
// of it: no mode switch, no reset and no pause.
TEST_F(AppTest, AltEnterChangesNeitherModeNorSize) {
  Open();
  PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
  ASSERT_TRUE(app.Step());
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_TRUE(app.IsWindowed());
  EXPECT_EQ(640, app.BackBufferWidth());
  EXPECT_FALSE(app.IsTimePaused());
  EXPECT_FALSE(app.IsRenderingPaused());
  ASSERT_FALSE(recorder.messages.empty());
  EXPECT_EQ(MessageType::SysKeyDown, recorder.messages[0].type);
  EXPECT_EQ(VK_RETURN, recorder.messages[0].key);
}

// The same key press is sent twice and only the callback's answer differs. Unhandled, it ends the
// app, which shows as Step returning false with exit code 0.
TEST_F(AppTest, EscapeClosesUnlessTheApplicationHandlesIt) {
  Open();
  recorder.handleMessages = true;
  PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);
  EXPECT_TRUE(app.Step());
  recorder.handleMessages = false;
  PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);
  EXPECT_FALSE(app.Step());
  EXPECT_EQ(0, app.ExitCode());
}

TEST_F(AppTest, TypedTextReachesTheMessageCallback) {
  Open();
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The first two bytes are the UTF-8 form of the single character U+00E9, so three bytes must
  // arrive as two Char messages.
  std::strcpy(e.text.text, "\xC3\xA9`");
  SDL_PushEvent(&e);
  app.Step();
  std::vector<int> chars;
  for (const AppMessage& m : recorder.messages) {
    if (m.type == MessageType::Char) chars.push_back(m.character);
  }
  EXPECT_EQ((std::vector<int>{0xE9, '`'}), chars);
}

TEST(AppMediaTest, FindsMediaFilesThroughTheAssetResolver) {
  namespace fs = std::filesystem;
  fs::path previous = fs::current_path();
  qortest::ScratchFolder root;
  // One file lies below Assets and one directly in the working directory, to cover both places
  // that are searched.
  root.Write("Assets/Textures/Star1.dds", "x");
  root.Write("readme.txt", "x");
  fs::current_path(root.Path());

  std::string path;
  // The name is given with a backslash, in the wrong case and without Assets; the path that comes
  // back is spelled as on disk, with forward slashes.
  EXPECT_TRUE(App::FindMediaFile("Textures\\star1.DDS", path));
  EXPECT_EQ("Assets/Textures/Star1.dds", path);
  EXPECT_TRUE(App::FindMediaFile("Assets\\Textures\\Star1.dds", path));
  EXPECT_TRUE(App::FindMediaFile("README.TXT", path));
  EXPECT_EQ("readme.txt", path);
  // A failed lookup must leave the caller's string alone, so a marker is put in and checked after
  // the three misses.
  path = "unchanged";
  EXPECT_FALSE(App::FindMediaFile("Textures\\missing.dds", path));
  EXPECT_FALSE(App::FindMediaFile("Textures", path)) << "a folder is not a media file";
  EXPECT_FALSE(App::FindMediaFile("", path));
  EXPECT_EQ("unchanged", path);

  // The checks above are EXPECTs, which don't leave the test, so a failed one still gets here and
  // the working directory is restored.
  fs::current_path(previous);
}

}  // namespace
