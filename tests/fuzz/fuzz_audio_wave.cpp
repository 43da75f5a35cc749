// Fuzzes wave decoding (WAV through SDL and our own RIFF reader, Ogg Vorbis
// through stb_vorbis), whole-file and streamed: never a crash.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/WaveDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/fuzz_audio_wave_" + std::to_string(::getpid()) + ".bin";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  using namespace platform::audio;
  PcmBuffer pcm;
  std::string reason;
  DecodeWaveFile(path, 48000, &pcm, &reason);
  std::unique_ptr<WaveStream> stream;
  std::atomic<int> open{0};
  if (Succeeded(WaveStream::Open(path, 48000, &open, &stream, &reason))) {
    std::vector<float> out(2 * 512);
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < 64 && stream->Read(out.data(), 512) > 0; ++i) {
      }
      stream->Rewind();
    }
    stream.reset();
  }
  if (open.load() != 0) __builtin_trap();  // every streamed file is closed again
  return 0;
}
