/*
 * Owns the input backend and reads keyboard, mouse, joysticks and pads from it once per Update,
 * while fading the pads' rumble and holding typed characters for a text field. A backend must be
 * chosen before Init, which otherwise makes the SDL one; the devices keep plain pointers to it
 * until CloseDevices replaces them. New rumble levels reach the motors at the next Update that
 * runs while active.
 */
#include "input/InputManager.h"

#include "Components/Component.h"
#include "core/DebugConsole.h"
#include "platform/input/scripted/ScriptedInputBackend.h"

#include <algorithm>
#include <cmath>

namespace inputSystem {
namespace {

constexpr float kBeatLight = 0.85f;
constexpr float kBeatHeavy = 0.5f;
constexpr char kBackspace = 8;
constexpr char kErase = 127;

// Level lost per second: 0.5 seconds gives 2, so a level of 1 is gone in half a second. Zero,
// negative and NaN times take the default.
float FadeRate(float seconds) { return seconds > 0.0f ? 1.0f / seconds : InputManager::kDefaultFadeRate; }

// A level after dt seconds of fading, kept within 0..1; a bad step leaves it.
float Faded(float level, float rate, float dt) {
  float next = level - rate * dt;
  if (std::isnan(next)) next = level;
  return std::isnan(next) ? 0.0f : std::clamp(next, 0.0f, 1.0f);
}

uint16_t MotorSpeed(float level) {
  if (!(level > 0.0f)) return 0;  // NaN too
  // The cap matters because adding rumble can lift a level above 1, which would not fit 16 bits. A
  // level of 0.5 gives 32767, the fraction cut off.
  return static_cast<uint16_t>(std::min(level, 1.0f) * 65535.0f);
}

}  // namespace

InputManager::InputManager() : AbstractModule(MODULE_INPUT) {}

InputManager::~InputManager() {
  if (m_initialised) CloseDevices();
}

void InputManager::SetBackend(std::unique_ptr<InputBackend> backend) {
  // Ignored once running, since the devices point at the current backend.
  if (!m_initialised) m_backend = std::move(backend);
}

void InputManager::UseInputScript(const std::string& path) {
  platform::input::InputScript script;
  std::string error;
  if (!platform::input::LoadInputScript(path, script, error)) ConsolePrint(error);
  for (const std::string& line : script.errors) ConsolePrint(line);
  // Installed even when loading failed, so input then comes from whatever was read, not from real
  // devices.
  SetBackend(std::make_unique<platform::input::ScriptedInputBackend>(std::move(script)));
}

// ---- life cycle

int InputManager::Init() {
  if (m_initialised) return 1;
  RegisterModuleTypes(this);
  m_heavyLevel = m_lightLevel = m_heavyRate = m_lightRate = 0.0f;
  m_active = true;
  m_typedTextCountdown = -1;
  if (!m_backend) m_backend = platform::input::MakeSdlInputBackend();
  if (!m_backend->Open()) {
    m_active = false;
    return 1;
  }
  OpenDevices();
  m_initialised = true;
  return 0;
}

void InputManager::OpenDevices() {
  InputBackend* backend = m_backend.get();
  m_keyboard = KeyboardDevice(backend);
  m_keyboard.Acquire();
  m_mouse = MouseDevice(backend);
  m_mouse.Acquire();
  // Every joystick found uses up a slot, acquired or not; the counter
  // belongs to this manager, so a second one starts from slot 0 again.
  m_joystickCount = 0;
  for (platform::input::JoystickId id : backend->EnumerateJoysticks()) {
    if (m_joystickCount == kMaxJoysticks) break;
    JoyDevice& slot = m_joysticks[m_joystickCount++];
    slot = JoyDevice(backend, id);
    slot.Acquire();
  }
  for (uint32_t index = 0; index < kMaxPads; ++index) {
    m_pads[index] = XInputDevice(backend, index);
    m_pads[index].Probe();
  }
}

void InputManager::Shutdown() {
  if (!m_initialised) return;
  CloseDevices();
  m_initialised = false;
  UnregisterModuleTypes(this);
}

void InputManager::CloseDevices() {
  // Motors first, while the pads are still acquired and the backend is open.
  StopMotors();
  m_keyboard.Release();
  m_mouse.Release();
  for (uint32_t i = 0; i < m_joystickCount; ++i) m_joysticks[i].Release();
  m_backend->Close();
  m_keyboard = KeyboardDevice();
  m_mouse = MouseDevice();
  m_joysticks = {};
  m_pads = {};
  m_joystickCount = 0;
}

// ---- frame

void InputManager::Update(float dt) {
  if (!m_active) return;
  if (m_heavyLevel > 0.0f || m_lightLevel > 0.0f) {
    m_heavyLevel = Faded(m_heavyLevel, m_heavyRate, dt);
    m_lightLevel = Faded(m_lightLevel, m_lightRate, dt);
  }
  platform::input::PadVibration speeds = MotorSpeeds();
  if (m_backend) m_backend->BeginFrame();
  m_keyboard.Poll();
  m_mouse.Poll();
  for (XInputDevice& pad : m_pads) {
    pad.Poll();
    pad.SetVibration(speeds);
  }
  for (JoyDevice& joystick : m_joysticks) joystick.Poll();
  // ApplyTypedText sets the countdown to 1. Without another call, one Update takes it to 0, the
  // next to -1, where AddTypedChar stops collecting, and the third clears the text.
  if (m_typedTextCountdown < 0) {
    m_typedText.clear();
  } else {
    --m_typedTextCountdown;
  }
}

Component* InputManager::CreateComponent(ArgList* record) {
  Component* component = CreateRegistered(record);
  if (component) component->Init(record);
  return component;
}

void InputManager::DestroyComponent(Component* component) { AbstractModule::DestroyComponent(component); }

// ---- rumble

void InputManager::SetRumble(float light, float heavy, float lightTime, float heavyTime, bool add) {
  // A sum may pass 1, such as 0.85 + 0.85 = 1.7; the fade in the next Update clamps it. The new
  // times replace the old rates even when adding.
  m_lightLevel = add ? m_lightLevel + light : light;
  m_heavyLevel = add ? m_heavyLevel + heavy : heavy;
  m_lightRate = FadeRate(lightTime);
  m_heavyRate = FadeRate(heavyTime);
}

void InputManager::Rumble(float milliseconds) {
  float seconds = milliseconds / 1000.0f;
  SetRumble(kBeatLight, kBeatHeavy, seconds, seconds, false);
}

platform::input::PadVibration InputManager::MotorSpeeds() const {
  return {MotorSpeed(m_heavyLevel), MotorSpeed(m_lightLevel)};
}

void InputManager::SetActive(bool active) {
  m_active = active;
  // The levels are kept, so an unfinished rumble goes on after SetActive(true).
  if (!active) StopMotors();
}

// A pad must not go on vibrating while the game stands still.
void InputManager::StopMotors() {
  for (XInputDevice& pad : m_pads) pad.SetVibration({});
}

// ---- typed text

void InputManager::AddTypedChar(char character) {
  if (m_typedTextCountdown < 0) return;
  // As a signed value a byte from 128 up is negative, for example 0xE9 is -23, and is dropped with
  // the control characters.
  signed char c = static_cast<signed char>(character);
  if (c == kBackspace) {
    m_typedText += kErase;
  } else if (c >= 32) {
    m_typedText += static_cast<char>(c);
  }
}

// Each call keeps the collection open, so it must be repeated while a field is edited. Typing a,
// b, backspace, c onto x gives xac; an erase on an empty target does nothing.
void InputManager::ApplyTypedText(std::string& target) {
  m_typedTextCountdown = 1;
  for (char c : m_typedText) {
    if (c == kErase) {
      if (!target.empty()) target.pop_back();
    } else {
      target += c;
    }
  }
  m_typedText.clear();
}

}  // namespace inputSystem
