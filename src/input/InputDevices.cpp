/*
 * Gives devices back to the backend and reads the pads, where a pad absent at Probe is never read
 * but one that drops out later is tried again on each Poll.
 */
#include "input/InputDevices.h"

namespace inputSystem {

void KeyboardDevice::Release() {
  // Acquire sets the flag only with a backend, so the pointer needs no test.
  if (m_acquired) m_backend->ReleaseKeyboard();
  m_acquired = false;
}

void MouseDevice::Release() {
  if (m_acquired) m_backend->ReleaseMouse();
  m_acquired = false;
}

// A slot whose acquisition failed may still hold a half-opened device.
void JoyDevice::Release() {
  if (m_backend) m_backend->ReleaseJoystick(m_id);
  m_acquired = false;
}

void XInputDevice::Probe() {
  m_present = m_backend && m_backend->ReadPad(m_userIndex, m_current);
  m_acquired = m_present;
}

void XInputDevice::Poll() {
  if (!m_present) return;
  m_previous = m_current;
  m_acquired = m_backend->ReadPad(m_userIndex, m_current);
}

void XInputDevice::SetVibration(const platform::input::PadVibration& vibration) {
  if (m_acquired) m_backend->SetPadVibration(m_userIndex, vibration);
}

}  // namespace inputSystem
