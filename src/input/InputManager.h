#pragma once

#include "Components/AbstractModule.h"
#include "core/Singleton.h"
#include "input/InputDevices.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace inputSystem {

// The input module: the keyboard, the mouse, up to eight joysticks and the
// four game pads, read once per frame; the pads' two motors with levels that
// fade linearly; and the characters typed into the scripts' text fields. It
// owns component type 6, the action map, which reads the device states kept
// here. Main thread only.
class InputManager : public AbstractModule, public Singleton<InputManager> {
 public:
  static constexpr uint32_t kMaxJoysticks = platform::input::kMaxJoysticks;
  static constexpr uint32_t kMaxPads = platform::input::kMaxPads;
  // The fade rate of a rumble given no time, per second.
  static constexpr float kDefaultFadeRate = 10.0f;

  ~InputManager() override;

  // Where the states come from; set before Init (the SDL backend otherwise).
  void SetBackend(std::unique_ptr<InputBackend> backend);
  InputBackend* GetBackend() const { return m_backend.get(); }
  // Plays an input script (platform/input/InputScript.h) instead of reading
  // the devices; set before Init. Its bad lines are named on the console and
  // skipped; a file that can't be read is named too, and no input comes.
  void UseInputScript(const std::string& path);

  // 0 on success; 1 when already initialised or when no input can be had
  // (the manager then stays inactive).
  int Init();
  // Releases the devices and leaves the type registry.
  void Shutdown();
  bool IsInitialized() const { return m_initialised; }

  // ---- module slots
  // Fades the motors, reads every device, sends the motor speeds to the
  // connected pads and ends a text capture that is no longer fed. Nothing
  // at all while inactive. dt is game time.
  void Update(float dt) override;
  // Created through the component manager, then initialised with the record.
  Component* CreateComponent(ArgList* record) override;
  using AbstractModule::CreateComponent;
  void DestroyComponent(Component* component) override;

  // ---- rumble
  // Levels 0..1 replace (or, with add, are added to) the current ones; each
  // fades at 1 / time per second, or at 10 per second for a time of 0 or less.
  void SetRumble(float light, float heavy, float lightTime, float heavyTime, bool add);
  // The beat hook: light 0.85 and heavy 0.5, both fading to 0 over the time
  // to the next beat.
  void Rumble(float milliseconds);
  float LightLevel() const { return m_lightLevel; }
  float HeavyLevel() const { return m_heavyLevel; }
  float LightRate() const { return m_lightRate; }
  float HeavyRate() const { return m_heavyRate; }
  // The speeds the levels give: left (heavy) and right (light) motor.
  platform::input::PadVibration MotorSpeeds() const;

  // ---- the window's activation. Going inactive stops the motors of the
  // connected pads; the levels stay as they are until the next update.
  void SetActive(bool active);
  bool IsActive() const { return m_active; }

  // ---- typed text
  // From the window's character messages: kept only while a capture is on.
  // Backspace (8) is kept as 127; other control characters and bytes from
  // 128 up are dropped.
  void AddTypedChar(char character);
  // Applies the characters kept since the last call to target (127 removes
  // its last character) and keeps the capture on through the next two updates.
  void ApplyTypedText(std::string& target);
  const std::string& TypedText() const { return m_typedText; }
  int32_t TypedTextCountdown() const { return m_typedTextCountdown; }

  // ---- device states for the action map
  const KeyboardDevice& Keyboard() const { return m_keyboard; }
  const MouseDevice& Mouse() const { return m_mouse; }
  // Null for an index out of range.
  const JoyDevice* Joystick(uint32_t index) const { return index < kMaxJoysticks ? &m_joysticks[index] : nullptr; }
  const XInputDevice* Pad(uint32_t index) const { return index < kMaxPads ? &m_pads[index] : nullptr; }
  // Joystick slots used, 0 to 8.
  uint32_t JoystickCount() const { return m_joystickCount; }

 private:
  friend class Singleton<InputManager>;
  InputManager();
  void OpenDevices();
  void CloseDevices();
  void StopMotors();

  bool m_initialised = false;
  bool m_active = false;
  std::unique_ptr<InputBackend> m_backend;
  float m_heavyLevel = 0.0f;
  float m_heavyRate = 0.0f;
  float m_lightLevel = 0.0f;
  float m_lightRate = 0.0f;
  KeyboardDevice m_keyboard;
  std::string m_typedText;
  int32_t m_typedTextCountdown = -1;
  MouseDevice m_mouse;
  std::array<JoyDevice, kMaxJoysticks> m_joysticks;
  std::array<XInputDevice, kMaxPads> m_pads;
  uint32_t m_joystickCount = 0;
};

}  // namespace inputSystem
