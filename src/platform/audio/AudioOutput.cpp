#include "platform/audio/AudioOutput.h"

#include <SDL.h>

#include <chrono>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/sys/Thread.h"

namespace platform::audio {
namespace {

// SDL's close of an audio device waits while its thread plays out two more
// buffers (about 25 ms here), time a shut-down need not spend on a device
// that is already silent. So a closed output only pauses its device, which
// stops the callbacks at once, and leaves it here: the next Open closes it
// first, and a process that ends meanwhile leaves it to the system.
std::mutex g_parkedLock;
SDL_AudioDeviceID g_parkedDevice = 0;

void CloseParkedDevice() {
  std::lock_guard<std::mutex> lock(g_parkedLock);
  const SDL_AudioDeviceID device = std::exchange(g_parkedDevice, 0);
  if (device == 0) return;
  SDL_CloseAudioDevice(device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The device is paused already; its audio subsystem reference goes with it.
void ParkDevice(SDL_AudioDeviceID device) {
  CloseParkedDevice();
  std::lock_guard<std::mutex> lock(g_parkedLock);
  g_parkedDevice = device;
}

}  // namespace

bool AudioOutput::Open(int sampleRate, int bufferFrames, MixFunction mix, std::string* reason) {
  Close();
  m_mix = std::move(mix);
  if (OpenDevice(sampleRate, bufferFrames)) return true;
  m_stop.store(false);
  try {
    m_timer = platform::sys::LaunchThread([this, sampleRate, bufferFrames] { RunTimer(sampleRate, bufferFrames); });
  } catch (const std::system_error& e) {
    if (reason) *reason = std::string("no audio device, and the mixer thread could not start: ") + e.what();
    return false;
  }
  m_description = "null";
  return true;
}

bool AudioOutput::OpenDevice(int sampleRate, int bufferFrames) {
  CloseParkedDevice();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  m_sdlAudio = true;
  SDL_AudioSpec want{};
  want.freq = sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(bufferFrames);
  want.callback = &AudioOutput::DeviceCallback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware takes.
  m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (m_device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_sdlAudio = false;
    return false;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  m_description = std::string("sdl:") + (driver ? driver : "?");
  SDL_PauseAudioDevice(m_device, 0);
  return true;
}

void AudioOutput::DeviceCallback(void* user, unsigned char* stream, int bytes) {
  auto* self = static_cast<AudioOutput*>(user);
  self->m_mix(reinterpret_cast<float*>(stream), static_cast<uint32_t>(bytes) / (2 * sizeof(float)));
}

void AudioOutput::RunTimer(int sampleRate, int bufferFrames) {
  using Clock = std::chrono::steady_clock;
  std::vector<float> scratch(static_cast<size_t>(bufferFrames) * 2);
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
      static_cast<double>(bufferFrames) / sampleRate));
  auto next = Clock::now();
  while (!m_stop.load()) {
    m_mix(scratch.data(), static_cast<uint32_t>(bufferFrames));
    next += period;
    auto now = Clock::now();
    if (now - next > std::chrono::milliseconds(500)) next = now;  // after a stall, don't race to catch up
    std::this_thread::sleep_until(next);
  }
}

void AudioOutput::Close() {
  if (m_device != 0) {
    // Once the pause returns, SDL calls the callback no more.
    SDL_PauseAudioDevice(m_device, 1);
    ParkDevice(m_device);
    m_device = 0;
  } else if (m_sdlAudio) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  m_sdlAudio = false;
  if (m_timer.joinable()) {
    m_stop.store(true);
    m_timer.join();
  }
  m_description.clear();
}

}  // namespace platform::audio
