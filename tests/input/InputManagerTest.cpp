/*
 * Runs an input manager on a scripted backend and checks its life cycle, rumble fading and typed
 * text capture. A typical test sets device state on the backend, calls Frame() so the manager
 * polls and fades, then reads the manager or what the backend was last sent. Devices have to be
 * prepared in the callback given to Start, because a pad that is absent when Init runs is never
 * read. The manager takes ownership of the backend, so the fixture's raw pointer depends on that
 * manager's lifetime.
 */
#include "input/InputFixture.h"

#include "Components/AbstractModule.h"
#include "platform/input/KeyCodes.h"

#include <cmath>
#include <limits>

namespace inputtest {
namespace {

using inputSystem::InputManager;
using platform::input::PadVibration;

class InputManagerTest : public InputFixture {
 protected:
  void StartWithPad() {
    Start([](ScriptedInputBackend& b) { b.SetPadConnected(0, true); });
  }
  // The pair holds the heavy motor first and the light one second. A level is scaled by 65535 and
  // the fraction cut, so Rumble's 0.5 and 0.85 arrive as 32767 and 55704.
  PadVibration Motors() const { return backend->LastVibration(0); }
};

// ---- life cycle

TEST_F(InputManagerTest, InitOpensEveryDeviceAndRegistersTheActionMapType) {
  Start([](ScriptedInputBackend& b) {
    b.AttachJoystick();
    b.SetPadConnected(2, true);
  });
  EXPECT_TRUE(manager->IsInitialized());
  EXPECT_TRUE(manager->IsActive());
  EXPECT_TRUE(manager->Keyboard().IsAcquired());
  EXPECT_TRUE(manager->Mouse().IsAcquired());
  EXPECT_EQ(manager->JoystickCount(), 1u);
  EXPECT_TRUE(manager->Joystick(0)->IsAcquired());
  EXPECT_FALSE(manager->Pad(0)->IsPresentAtStart());
  EXPECT_TRUE(manager->Pad(2)->IsPresentAtStart());
  EXPECT_EQ(FindModuleForType(CT_INPUTMAP), manager);
  EXPECT_EQ(manager->TypedTextCountdown(), -1);
  // A failed Init returns 1 as well, so the result alone does not tell the two cases apart;
  // IsInitialized() does.
  EXPECT_EQ(manager->Init(), 1);  // already initialised
}

TEST_F(InputManagerTest, ShutdownReleasesTheDevicesAndLeavesTheRegistry) {
  Start([](ScriptedInputBackend& b) { b.AttachJoystick(); });
  manager->Shutdown();
  EXPECT_FALSE(manager->IsInitialized());
  // The backend is still read through the raw pointer here, so Shutdown must close it without
  // destroying it.
  EXPECT_FALSE(backend->IsOpen());
  EXPECT_FALSE(backend->IsJoystickAcquired(0));
  EXPECT_FALSE(manager->Keyboard().IsAcquired());
  EXPECT_EQ(FindModuleForType(CT_INPUTMAP), nullptr);
}

TEST_F(InputManagerTest, WithoutInputInitFailsAndTheManagerStaysInactive) {
  // Built by hand, because Start asserts that Init returns 0.
  auto owned = std::make_unique<ScriptedInputBackend>();
  owned->SetOpenFails(true);
  owned->SetKey(platform::input::KEY_W, true);
  manager = InputManager::CreateInstance();
  manager->SetBackend(std::move(owned));
  EXPECT_EQ(manager->Init(), 1);
  EXPECT_FALSE(manager->IsInitialized());
  EXPECT_FALSE(manager->IsActive());
  manager->Update(0.1f);
  EXPECT_FALSE(manager->Keyboard().IsAcquired());
  // Its registration goes with the manager.
  EXPECT_EQ(FindModuleForType(CT_INPUTMAP), manager);
  // TearDown deletes the manager again, so DeleteInstance must accept that there is none.
  InputManager::DeleteInstance();
  EXPECT_EQ(FindModuleForType(CT_INPUTMAP), nullptr);
}

// The slot counters belong to the manager: a second one starts again from
// joystick slot 0, and hands out pad indices 0 to 3 again.
TEST_F(InputManagerTest, ASecondManagerStartsWithFreeSlots) {
  for (int round = 0; round < 2; ++round) {
    Start([](ScriptedInputBackend& b) {
      // Counters that outlived the manager would carry on at slot 3 in the second round and make
      // the count 6.
      for (int i = 0; i < 3; ++i) b.AttachJoystick();
    });
    EXPECT_EQ(manager->JoystickCount(), 3u) << "round " << round;
    EXPECT_TRUE(manager->Joystick(0)->IsAcquired());
    for (uint32_t i = 0; i < InputManager::kMaxPads; ++i) EXPECT_EQ(manager->Pad(i)->UserIndex(), i);
    InputManager::DeleteInstance();
  }
}

TEST_F(InputManagerTest, JoystickSlots) {
  struct Case {
    const char* name;
    std::vector<bool> acquireFails;  // one per attached joystick
    uint32_t slotsUsed;
    std::vector<bool> acquired;  // per slot
  };
  const Case cases[] = {
      {"a failed acquisition still uses a slot", {true, false}, 2, {false, true}},
      {"a ninth joystick is ignored", std::vector<bool>(9, false), 8, std::vector<bool>(8, true)},
  };
  for (const Case& c : cases) {
    Start([&](ScriptedInputBackend& b) {
      for (bool fails : c.acquireFails) b.AttachJoystick(fails);
    });
    EXPECT_EQ(manager->JoystickCount(), c.slotsUsed) << c.name;
    // Slots follow the order of attachment, and a joystick that cannot be acquired keeps its
    // place: {true, false} fills slots 0 and 1, of which slot 1 works.
    for (size_t i = 0; i < c.acquired.size(); ++i) {
      EXPECT_EQ(manager->Joystick(i)->IsAcquired(), c.acquired[i]) << c.name;
    }
    // Device 8 exists in the nine-joystick case alone. It got no slot, so it must not be left
    // acquired.
    if (c.acquireFails.size() > 8) {
      EXPECT_FALSE(backend->IsJoystickAcquired(8)) << c.name;
    }
    EXPECT_EQ(manager->Joystick(8), nullptr);
    InputManager::DeleteInstance();
  }
}

// A pad absent at start is never read, even when it turns up later.
TEST_F(InputManagerTest, PadsPluggedInLaterAreNotSeen) {
  Start();
  backend->SetPadConnected(1, true);
  backend->Pad(1)->buttons = platform::input::PAD_A;
  Frame();
  EXPECT_FALSE(manager->Pad(1)->IsAcquired());
  EXPECT_EQ(manager->Pad(1)->Current().buttons, 0);
}

TEST_F(InputManagerTest, AKeyboardWhoseReadFailsIsLostForGood) {
  Start();
  backend->SetKey(platform::input::KEY_W, true);
  Frame();
  EXPECT_TRUE(manager->Keyboard().IsAcquired());
  backend->SetKeyboardFails(false, true);
  Frame();
  EXPECT_FALSE(manager->Keyboard().IsAcquired());
  // The failed read dropped the acquisition and updates do not try to regain it, so a backend that
  // works again changes nothing.
  backend->SetKeyboardFails(false, false);
  Frame();
  EXPECT_FALSE(manager->Keyboard().IsAcquired());
}

TEST_F(InputManagerTest, CreateComponentInitialisesTheActionMap) {
  Start();
  EXPECT_EQ(map->GetType(), CT_INPUTMAP);
  EXPECT_EQ(map->GetInputManager(), manager);
  ArgList wrongRecord;
  // A record of the wrong type is refused with 50 and leaves the manager set by CreateComponent in
  // place.
  EXPECT_EQ(map->Init(&wrongRecord), 50);
  EXPECT_EQ(map->GetInputManager(), manager);
  manager->DestroyComponent(map);
  EXPECT_EQ(ComponentManager::GetInstance()->FindComponent(map->GetID()), nullptr);
}

// ---- rumble

TEST_F(InputManagerTest, ABeatsRumbleStartsAtItsLevelsAndIsGoneAfterItsTime) {
  StartWithPad();
  manager->Rumble(500.0f);
  // The argument is in milliseconds and the rate in levels per second: 1000 / 500 = 2.
  EXPECT_FLOAT_EQ(manager->LightRate(), 2.0f);
  EXPECT_FLOAT_EQ(manager->HeavyRate(), 2.0f);
  // A step of zero sends the starting levels before any fading.
  Frame(0.0f);
  EXPECT_EQ(Motors(), (PadVibration{32767, 55704}));
  // 2 per second for 0.2 s takes 0.4 off both: 0.85 becomes 0.45 and 0.5 becomes 0.1. The next 0.3
  // s would take 0.6, so both must stop at 0 instead of going negative.
  Frame(0.2f);
  EXPECT_NEAR(manager->LightLevel(), 0.45f, 1e-6f);
  EXPECT_NEAR(manager->HeavyLevel(), 0.1f, 1e-6f);
  Frame(0.3f);
  EXPECT_EQ(manager->LightLevel(), 0.0f);
  EXPECT_EQ(manager->HeavyLevel(), 0.0f);
  EXPECT_EQ(Motors(), (PadVibration{0, 0}));
}

TEST_F(InputManagerTest, ARumbleWithoutTimeFadesAtTenPerSecond) {
  StartWithPad();
  manager->Rumble(0.0f);
  EXPECT_FLOAT_EQ(manager->LightRate(), 10.0f);
  // 10 * 0.05 takes off 0.5, which uses up the heavy level and leaves 0.35 of the light one,
  // another 0.035 s of fading.
  Frame(0.05f);
  EXPECT_EQ(manager->HeavyLevel(), 0.0f);
  EXPECT_NEAR(manager->LightLevel(), 0.35f, 1e-6f);
  Frame(0.035f);
  EXPECT_NEAR(manager->LightLevel(), 0.0f, 1e-6f);
}

TEST_F(InputManagerTest, SetRumbleAddsAndTakesItsRates) {
  StartWithPad();
  // Light comes before heavy, first the levels and then the fade times in seconds. Levels add up
  // over the calls (0.25 + 0.25 and 0.5 + 0.25), while the rates are those of the latest call: 1 /
  // 0.25 = 4 and 1 / 1 = 1.
  manager->SetRumble(0.25f, 0.5f, 0.5f, -1.0f, false);
  manager->SetRumble(0.25f, 0.25f, 0.25f, 1.0f, true);
  EXPECT_FLOAT_EQ(manager->LightLevel(), 0.5f);
  EXPECT_FLOAT_EQ(manager->HeavyLevel(), 0.75f);
  EXPECT_FLOAT_EQ(manager->LightRate(), 4.0f);
  EXPECT_FLOAT_EQ(manager->HeavyRate(), 1.0f);
  manager->SetRumble(1.0f, 1.0f, 1.0f, 1.0f, true);  // above 1: held at 1 by the next update
  Frame(0.0f);
  EXPECT_EQ(Motors(), (PadVibration{65535, 65535}));
}

TEST_F(InputManagerTest, PausedTheLevelsHold) {
  StartWithPad();
  manager->Rumble(500.0f);
  for (int i = 0; i < 5; ++i) Frame(0.0f);
  EXPECT_FLOAT_EQ(manager->LightLevel(), 0.85f);
  EXPECT_FLOAT_EQ(manager->HeavyLevel(), 0.5f);
  EXPECT_EQ(Motors(), (PadVibration{32767, 55704}));
}

// Inactive, nothing changes, but the pad stops vibrating until the window
// is active again.
TEST_F(InputManagerTest, InactiveNothingChangesAndTheMotorsStop) {
  StartWithPad();
  manager->Rumble(500.0f);
  Frame(0.0f);
  manager->SetActive(false);
  // SetActive(false) must send the stop itself, because an inactive update sends nothing, as the
  // unchanged send count below shows.
  EXPECT_EQ(Motors(), (PadVibration{0, 0}));
  size_t sends = backend->VibrationSends(0);
  backend->SetKey(platform::input::KEY_W, true);
  Frame(0.2f);
  EXPECT_FLOAT_EQ(manager->LightLevel(), 0.85f);
  EXPECT_EQ(backend->VibrationSends(0), sends);
  EXPECT_EQ(manager->Keyboard().Current().keys[platform::input::KEY_W], 0);
  manager->SetActive(true);
  // The levels were kept, so one update of zero length is enough to bring the vibration back.
  Frame(0.0f);
  EXPECT_EQ(Motors(), (PadVibration{32767, 55704}));
}

TEST_F(InputManagerTest, BadRumbleValuesNeverReachTheMotors) {
  StartWithPad();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // A NaN time gets the same rate as a time of zero.
  manager->Rumble(nan);
  EXPECT_FLOAT_EQ(manager->LightRate(), 10.0f);
  manager->Rumble(1e-40f);  // a rate of infinity
  // Infinity times a zero step is NaN, so this update is the hard one; the level must still come
  // out as 0 after the next.
  Frame(0.0f);
  Frame(0.1f);
  EXPECT_EQ(manager->LightLevel(), 0.0f);
  manager->SetRumble(nan, inf, 1.0f, 1.0f, false);
  // The NaN light level must end as 0 and the infinite heavy level as 1. The NaN step must take
  // nothing off, or the heavy motor would miss 65535.
  Frame(nan);
  EXPECT_EQ(Motors(), (PadVibration{65535, 0}));
  EXPECT_FALSE(std::isnan(manager->LightLevel()));
}

// ---- typed text

TEST_F(InputManagerTest, TypedCharactersArriveOnlyWhileCaptured) {
  Start();
  // No capture is open yet, so this character is dropped. The first ApplyTypedText call opens one
  // and leaves the field as it was.
  manager->AddTypedChar('a');
  std::string field = "ab";
  manager->ApplyTypedText(field);
  EXPECT_EQ(field, "ab");
  manager->AddTypedChar('c');
  manager->AddTypedChar(8);    // backspace
  manager->AddTypedChar(8);
  manager->AddTypedChar(static_cast<char>(200));  // an accented letter: dropped
  manager->AddTypedChar(9);    // a control character: dropped
  manager->AddTypedChar('z');
  // The queued characters are applied in order: ab, abc, ab, a, az.
  manager->ApplyTypedText(field);
  EXPECT_EQ(field, "az");
}

TEST_F(InputManagerTest, BackspaceOnAnEmptyFieldLeavesItEmpty) {
  Start();
  std::string field;
  manager->ApplyTypedText(field);
  // Removing the last character of an empty std::string is undefined, so a backspace has to check
  // the length first, both at the start and after the x is gone.
  manager->AddTypedChar(8);
  manager->AddTypedChar('x');
  manager->AddTypedChar(8);
  manager->AddTypedChar(8);
  manager->ApplyTypedText(field);
  EXPECT_EQ(field, "");
}

// A capture lasts through the two updates after the last call; characters
// typed after the second are dropped.
TEST_F(InputManagerTest, CaptureEndsWhenTheScriptStopsCalling) {
  Start();
  std::string field;
  manager->ApplyTypedText(field);
  Frame();
  manager->AddTypedChar('a');
  Frame();
  EXPECT_EQ(manager->TypedTextCountdown(), -1);
  manager->AddTypedChar('b');
  Frame();  // the buffer is emptied
  manager->AddTypedChar('c');
  // The a was typed in time, but the third update emptied the buffer before this call could fetch
  // it. The b and c came with no capture open.
  manager->ApplyTypedText(field);
  EXPECT_EQ(field, "");
}

}  // namespace
}  // namespace inputtest
