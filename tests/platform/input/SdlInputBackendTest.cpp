// The SDL backend on SDL's virtual joysticks and game controllers, which
// need no hardware and no display.
#include "platform/input/sdl/SdlInputBackend.h"

#include "core/BeatEventQueue.h"
#include "input/InputManager.h"
#include "platform/app/SdlEvents.h"
#include "platform/input/sdl/SdlKeyCodes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace platform::input;

struct RumbleLog {
  std::vector<PadVibration> calls;
};

// SDL calls this to drive the virtual pad's motors and passes back the userdata set in
// AttachController, here the log. Returning 0 reports success to SDL.
int SDLCALL RecordRumble(void* userdata, Uint16 low, Uint16 high) {
  static_cast<RumbleLog*>(userdata)->calls.push_back({low, high});
  return 0;
}

// A virtual device, opened here as a joystick so that its inputs can be set.
struct VirtualDevice {
  SDL_JoystickID id = -1;
  SDL_Joystick* joystick = nullptr;
};

class SdlInputBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  }

  void TearDown() override {
    // The manager goes first, while SDL and its devices are still there for the backend to close.
    inputSystem::InputManager::DeleteInstance();
    for (const VirtualDevice& device : m_devices) {
      SDL_JoystickClose(device.joystick);
      // Detaching needs a current device index, which may have moved since the attach, so it is
      // looked up again by instance id.
      for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == device.id) SDL_JoystickDetachVirtual(i);
      }
    }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
  }

  // Attaching yields a device index; opening it gives the handle through which the tests set
  // inputs, and the instance id is kept for TearDown. SDL refuses a description whose version
  // field isn't set.
  SDL_Joystick* Attach(SDL_VirtualJoystickDesc desc) {
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    EXPECT_NE(joystick, nullptr) << SDL_GetError();
    m_devices.push_back({SDL_JoystickInstanceID(joystick), joystick});
    return joystick;
  }

  SDL_Joystick* AttachController(RumbleLog* log) {
    SDL_VirtualJoystickDesc desc{};
    // The controller type is what makes SDL treat the device as a game controller instead of a
    // plain joystick. With the full set of axes and buttons, the SDL_CONTROLLER constants serve
    // directly as virtual axis and button numbers.
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "virtual pad";
    desc.userdata = log;
    desc.Rumble = RecordRumble;
    return Attach(desc);
  }

  SDL_Joystick* AttachJoystick(int axes, int buttons, int hats) {
    SDL_VirtualJoystickDesc desc{};
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = static_cast<Uint16>(hats);
    desc.name = "virtual joystick";
    return Attach(desc);
  }

  // The tests attach their devices before calling this, so that Init finds them through the
  // backend set just before it.
  inputSystem::InputManager* StartManager() {
    inputSystem::InputManager* manager = inputSystem::InputManager::CreateInstance();
    manager->SetBackend(MakeSdlInputBackend());
    EXPECT_EQ(manager->Init(), 0);
    return manager;
  }

 private:
  std::vector<VirtualDevice> m_devices;
};

TEST_F(SdlInputBackendTest, AGameControllerIsPadZeroAndFeelsTheBeat) {
  RumbleLog rumble;
  SDL_Joystick* pad = AttachController(&rumble);
  inputSystem::InputManager* manager = StartManager();
  EXPECT_EQ(manager->JoystickCount(), 0u);  // a pad never takes a joystick slot
  ASSERT_TRUE(manager->Pad(0)->IsAcquired());
  EXPECT_FALSE(manager->Pad(1)->IsPresentAtStart());

  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 1);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed away: up
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 16384);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);

  // One beat with half a second to the next.
  ClearSongEvents();
  PostEvent(SONG_EVENT_BEAT, 0);
  BeatTargets beats;
  // PumpEvents turns the posted beat into a call of the input target, which hands the length in
  // milliseconds to Rumble. Update follows, so that the pad state is fresh before the checks.
  beats.countdown = [] { return 0.5f; };
  beats.input = [manager](float milliseconds) { manager->Rumble(milliseconds); };
  PumpEvents(beats);
  manager->Update(0.0f);

  const PadState& state = manager->Pad(0)->Current();
  EXPECT_EQ(state.buttons, PAD_A | PAD_START);
  // SDL's y axis grows downwards and PadState's upwards, so the sign flips. Plain negation of
  // -32768 would give 32768, one more than 16 bits can hold, hence 32767.
  EXPECT_EQ(state.leftY, 32767);
  EXPECT_EQ(state.leftX, 0);
  EXPECT_EQ(state.rightX, 16384);
  EXPECT_EQ(state.rightTrigger, 255);
  EXPECT_EQ(state.leftTrigger, 0);
  ASSERT_FALSE(rumble.calls.empty());
  EXPECT_EQ(rumble.calls.back(), (PadVibration{32767, 55704}));

  manager->SetActive(false);
  // Going inactive must stop the motors at once, without another Update.
  EXPECT_EQ(rumble.calls.back(), (PadVibration{0, 0}));
}

TEST_F(SdlInputBackendTest, AJoystickFillsSlotZero) {
  SDL_Joystick* joystick = AttachJoystick(3, 12, 2);
  inputSystem::InputManager* manager = StartManager();
  ASSERT_EQ(manager->JoystickCount(), 1u);
  ASSERT_TRUE(manager->Joystick(0)->IsAcquired());
  EXPECT_FALSE(manager->Pad(0)->IsPresentAtStart());

  SDL_JoystickSetVirtualButton(joystick, 11, 1);
  SDL_JoystickSetVirtualAxis(joystick, 0, -32768);
  SDL_JoystickSetVirtualAxis(joystick, 2, 16384);
  SDL_JoystickSetVirtualHat(joystick, 1, SDL_HAT_RIGHTUP);
  manager->Update(0.0f);

  const JoystickState& state = manager->Joystick(0)->Current();
  EXPECT_EQ(state.buttons[11], kDownBit);
  EXPECT_EQ(state.buttons[0], 0);
  EXPECT_EQ(state.axes[0], -1000);
  EXPECT_EQ(state.axes[1], 0);
  // Axes are scaled to the range -1000 to 1000, and 16384 of 32767 comes to 500.
  EXPECT_EQ(state.axes[2], 500);
  EXPECT_EQ(state.hats[0], kHatCentred);
  EXPECT_EQ(state.hats[1], 4500u);
  // The device has two hats, so the third entry must read as centred; 0 would mean pushed up.
  EXPECT_EQ(state.hats[2], kHatCentred);
}

TEST_F(SdlInputBackendTest, ANinthJoystickIsIgnored) {
  std::vector<SDL_Joystick*> joysticks;
  for (int i = 0; i < 9; ++i) joysticks.push_back(AttachJoystick(2, 4, 0));
  inputSystem::InputManager* manager = StartManager();
  EXPECT_EQ(manager->JoystickCount(), 8u);
  for (uint32_t slot = 0; slot < 8; ++slot) EXPECT_TRUE(manager->Joystick(slot)->IsAcquired()) << slot;
  // The ninth one's button reaches no slot.
  SDL_JoystickSetVirtualButton(joysticks[8], 0, 1);
  manager->Update(0.0f);
  for (uint32_t slot = 0; slot < 8; ++slot) EXPECT_EQ(manager->Joystick(slot)->Current().buttons[0], 0) << slot;
}

TEST_F(SdlInputBackendTest, HatsAllEightWays) {
  SDL_Joystick* joystick = AttachJoystick(0, 0, 1);
  SdlInputBackend backend;
  ASSERT_TRUE(backend.Open());
  std::vector<JoystickId> ids = backend.EnumerateJoysticks();
  ASSERT_EQ(ids.size(), 1u);
  ASSERT_TRUE(backend.AcquireJoystick(ids[0]));
  // Angles run clockwise from up in hundredths of a degree, 4500 for each step of 45 degrees.
  const std::pair<Uint8, uint32_t> hats[] = {
      {SDL_HAT_UP, 0},          {SDL_HAT_RIGHTUP, 4500},  {SDL_HAT_RIGHT, 9000},  {SDL_HAT_RIGHTDOWN, 13500},
      {SDL_HAT_DOWN, 18000},    {SDL_HAT_LEFTDOWN, 22500}, {SDL_HAT_LEFT, 27000}, {SDL_HAT_LEFTUP, 31500},
      {SDL_HAT_CENTERED, kHatCentred},
  };
  for (const auto& [hat, angle] : hats) {
    SDL_JoystickSetVirtualHat(joystick, 0, hat);
    // Virtual input set through SDL shows up only after SDL's next joystick update, so a new frame
    // begins between setting the hat and reading it.
    backend.BeginFrame();
    JoystickState state;
    ASSERT_TRUE(backend.ReadJoystick(ids[0], state));
    EXPECT_EQ(state.hats[0], angle) << int(hat);
  }
  backend.Close();
  JoystickState afterClose;
  EXPECT_FALSE(backend.ReadJoystick(ids[0], afterClose));
}

TEST_F(SdlInputBackendTest, MouseMotionAndWheelAccumulateUntilRead) {
  SdlInputBackend backend;
  ASSERT_TRUE(backend.Open());
  ASSERT_TRUE(backend.AcquireMouse());
  // Events are built by hand and given straight to the listeners, so no window or mouse is needed.
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.xrel = 3;
  event.motion.yrel = -2;
  platform::app::NotifySdlEventListeners(event);
  platform::app::NotifySdlEventListeners(event);
  event = {};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.y = -1;
  platform::app::NotifySdlEventListeners(event);
  MouseState mouse;
  ASSERT_TRUE(backend.ReadMouse(mouse));
  // Two motions of 3 and -2 add up to 6 and -4, and one wheel step counts as 120.
  EXPECT_EQ(mouse.x, 6);
  EXPECT_EQ(mouse.y, -4);
  EXPECT_EQ(mouse.wheel, -120);
  // Reading takes the gathered motion away, so a second read without new events gives 0.
  ASSERT_TRUE(backend.ReadMouse(mouse));
  EXPECT_EQ(mouse.x, 0);
  EXPECT_EQ(mouse.wheel, 0);
  backend.Close();
  EXPECT_FALSE(backend.ReadMouse(mouse));
}

TEST_F(SdlInputBackendTest, KeysTakeTheirOldCodes) {
  // These are the codes that input scripts use for keys, 17 for W among them, so a changed number
  // would make a script press another key. 0 means that a scancode has no code. SDL_NUM_SCANCODES
  // lies one past the last scancode and must also give 0.
  const std::pair<SDL_Scancode, int> keys[] = {
      {SDL_SCANCODE_ESCAPE, 1},   {SDL_SCANCODE_W, 17},       {SDL_SCANCODE_RETURN, 28},  {SDL_SCANCODE_SPACE, 57},
      {SDL_SCANCODE_0, 11},       {SDL_SCANCODE_F12, 88},     {SDL_SCANCODE_F15, 102},    {SDL_SCANCODE_KP_ENTER, 156},
      {SDL_SCANCODE_RCTRL, 157},  {SDL_SCANCODE_KP_DIVIDE, 181}, {SDL_SCANCODE_RALT, 184}, {SDL_SCANCODE_UP, 200},
      {SDL_SCANCODE_DELETE, 211}, {SDL_SCANCODE_RGUI, 220},   {SDL_SCANCODE_MAIL, 236},   {SDL_SCANCODE_F24, 0},
      {SDL_SCANCODE_UNKNOWN, 0},  {SDL_NUM_SCANCODES, 0},
  };
  for (const auto& [scancode, code] : keys) EXPECT_EQ(KeyCodeFromScancode(scancode), code) << int(scancode);
}

}  // namespace
