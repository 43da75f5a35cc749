#pragma once

// Where the mixer's sound goes in device mode: the SDL audio device when one
// opens, else a timer thread that mixes into nothing at the real-time pace so
// that cues still advance and end. Beside it runs the stream feeder.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace platform::audio {

class AudioOutput {
 public:
  using MixFunction = std::function<void(float* out, uint32_t frames)>;

  AudioOutput() = default;
  ~AudioOutput() { Close(); }
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Without a device it falls back to the timer thread; false, with the
  // reason, only when that thread cannot start either.
  bool Open(int sampleRate, int bufferFrames, MixFunction mix, std::string* reason = nullptr);
  // Stops the callbacks; after it returns mix is never called again.
  void Close();
  // "sdl:<driver>" or "null".
  std::string Description() const { return m_description; }

 private:
  static void DeviceCallback(void* user, unsigned char* stream, int bytes);
  bool OpenDevice(int sampleRate, int bufferFrames);
  void RunTimer(int sampleRate, int bufferFrames);

  MixFunction m_mix;
  uint32_t m_device = 0;
  bool m_sdlAudio = false;
  std::thread m_timer;
  std::atomic<bool> m_stop{false};
  std::string m_description;
};

}  // namespace platform::audio
