#pragma once

#include "platform/input/InputBackend.h"

#include <cstdint>

namespace inputSystem {

using platform::input::InputBackend;
using platform::input::JoystickState;
using platform::input::KeyboardState;
using platform::input::MouseState;
using platform::input::PadState;

// One input device, read once per frame; the previous and the current state
// are kept so that presses and releases can be told. A device that lost its
// acquisition is never acquired again and reads as released everywhere.
class InputDevice {
 public:
  virtual ~InputDevice() = default;
  virtual void Poll() = 0;
  // For a pad: connected.
  bool IsAcquired() const { return m_acquired; }

 protected:
  explicit InputDevice(InputBackend* backend) : m_backend(backend) {}

  InputBackend* m_backend = nullptr;
  bool m_acquired = false;
};

// Keyboard, mouse and joystick: previous = current, then a read; a failing
// read clears acquired.
template <typename State>
class PolledDevice : public InputDevice {
 public:
  const State& Previous() const { return m_previous; }
  const State& Current() const { return m_current; }
  void Poll() override {
    if (!m_acquired) return;
    m_previous = m_current;
    if (!Read(m_current)) m_acquired = false;
  }

 protected:
  using InputDevice::InputDevice;
  virtual bool Read(State& out) = 0;

  State m_previous;
  State m_current;
};

class KeyboardDevice : public PolledDevice<KeyboardState> {
 public:
  explicit KeyboardDevice(InputBackend* backend = nullptr) : PolledDevice(backend) {}
  void Acquire() { m_acquired = m_backend && m_backend->AcquireKeyboard(); }
  void Release();

 protected:
  bool Read(KeyboardState& out) override { return m_backend->ReadKeyboard(out); }
};

class MouseDevice : public PolledDevice<MouseState> {
 public:
  explicit MouseDevice(InputBackend* backend = nullptr) : PolledDevice(backend) {}
  void Acquire() { m_acquired = m_backend && m_backend->AcquireMouse(); }
  void Release();

 protected:
  bool Read(MouseState& out) override { return m_backend->ReadMouse(out); }
};

class JoyDevice : public PolledDevice<JoystickState> {
 public:
  JoyDevice() : PolledDevice(nullptr) {}
  JoyDevice(InputBackend* backend, platform::input::JoystickId id) : PolledDevice(backend), m_id(id) {}
  void Acquire() { m_acquired = m_backend && m_backend->AcquireJoystick(m_id); }
  void Release();

 protected:
  bool Read(JoystickState& out) override { return m_backend->ReadJoystick(m_id, out); }

 private:
  platform::input::JoystickId m_id = -1;
};

// A game pad by user index 0 to 3. Only a pad present when the manager
// started is ever read; acquired means connected at the last read.
class XInputDevice : public InputDevice {
 public:
  XInputDevice() : InputDevice(nullptr) {}
  XInputDevice(InputBackend* backend, uint32_t userIndex) : InputDevice(backend), m_userIndex(userIndex) {}

  // The one probe at start: present = the read succeeded.
  void Probe();
  void Poll() override;
  void SetVibration(const platform::input::PadVibration& vibration);

  uint32_t UserIndex() const { return m_userIndex; }
  bool IsPresentAtStart() const { return m_present; }
  const PadState& Previous() const { return m_previous; }
  const PadState& Current() const { return m_current; }

 private:
  uint32_t m_userIndex = 0;
  PadState m_previous;
  PadState m_current;
  bool m_present = false;
};

}  // namespace inputSystem
