#include "platform/audio/AudioOutput.h"

#include <SDL.h>

#include <chrono>

namespace platform::audio {

void AudioOutput::Open(int sampleRate, int bufferFrames, MixFunction mix) {
  Close();
  m_mix = std::move(mix);
  if (OpenDevice(sampleRate, bufferFrames)) return;
  m_description = "null";
  m_stop.store(false);
  m_timer = std::thread([this, sampleRate, bufferFrames] { RunTimer(sampleRate, bufferFrames); });
}

bool AudioOutput::OpenDevice(int sampleRate, int bufferFrames) {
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
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
  }
  if (m_sdlAudio) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_sdlAudio = false;
  }
  if (m_timer.joinable()) {
    m_stop.store(true);
    m_timer.join();
  }
  m_description.clear();
}

}  // namespace platform::audio
