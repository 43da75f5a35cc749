/*
 * Turns WAV and Ogg Vorbis data into stereo float at the mixer's rate, either whole into a
 * PcmBuffer or piece by piece through a WaveStream. Both ways tell the container by its first
 * bytes, check channels and rate, and send the raw samples through a FormatConverter, whose Put
 * feeds the resampler and whose Get takes frames out. The whole-file path pushes and drains after
 * each piece; the stream pulls, and reads more of the file only when the converter has nothing to
 * give. Finish must follow the last Put, or the tail stays inside the resampler.
 */
#include "platform/audio/WaveDecoder.h"

#include <SDL.h>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/audio/Resampler.h"
#include "platform/sys/AssetPath.h"

namespace platform::audio {
namespace {

constexpr int kMaxSourceChannels = 8;
constexpr int kMaxSourceRate = 384000;
// Both paths convert in pieces of this many source frames. The conversion
// does not depend on the cut, so a streamed sound comes out as it would from
// memory.
constexpr size_t kConvertPieceFrames = 4096;

enum class Container { Wav, Ogg, Unknown };

Container Sniff(const unsigned char* head, size_t size) {
  // Each size is tested before its compare, so a short or empty file is Unknown and nothing past
  // its end is read.
  if (size >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
    return Container::Wav;
  if (size >= 4 && std::memcmp(head, "OggS", 4) == 0) return Container::Ogg;
  return Container::Unknown;
}

bool CheckShape(int channels, int rate, const std::string& path, std::string* reason) {
  // Later code divides by the channel count and the rate, so neither may be zero. A header rate
  // too big for an int arrives here negative and fails the lower bound.
  if (channels < 1 || channels > kMaxSourceChannels || rate < 1000 || rate > kMaxSourceRate) {
    *reason = "'" + path + "' has an unsupported shape (" + std::to_string(channels) + " channels, " +
              std::to_string(rate) + " Hz)";
    return false;
  }
  return true;
}

// One source sample as a float from -1 to 1, for the formats converted here.
template <typename Sample>
float SampleValue(Sample s);
// Unsigned 8-bit samples have silence at 128: 0 becomes -1, 128 becomes 0 and 255 becomes about
// 0.992.
template <>
float SampleValue<uint8_t>(uint8_t s) { return static_cast<float>(s) * (1.0f / 128.0f) - 1.0f; }
template <>
float SampleValue<int16_t>(int16_t s) { return static_cast<float>(s) * (1.0f / 32768.0f); }
// A float keeps 24 significant bits, so the low bits are rounded away and the largest int32_t
// comes out as exactly 1.
template <>
float SampleValue<int32_t>(int32_t s) { return static_cast<float>(s) * (1.0f / 2147483648.0f); }
template <>
float SampleValue<float>(float s) { return s; }

// Mono or stereo source frames into stereo float; mono goes to both sides.
template <typename Sample, int Channels>
void ToStereo(const unsigned char* bytes, uint32_t frames, float* out) {
  for (uint32_t i = 0; i < frames; ++i) {
    Sample s[Channels];
    // Copied rather than read through a cast pointer, since the bytes need not be aligned for
    // Sample.
    std::memcpy(s, bytes + static_cast<size_t>(i) * sizeof s, sizeof s);
    out[2 * i] = SampleValue(s[0]);
    // The last channel is s[0] again for mono and s[1] for stereo, so one line serves both.
    out[2 * i + 1] = SampleValue(s[Channels - 1]);
  }
}

using StereoConversion = void (*)(const unsigned char*, uint32_t, float*);

template <typename Sample>
StereoConversion ToStereoFrom(int channels) {
  return channels == 1 ? ToStereo<Sample, 1> : ToStereo<Sample, 2>;
}

// The conversions done here, for mono and stereo in the host's byte order;
// SDL converts every other shape.
StereoConversion DirectConversion(SDL_AudioFormat format, int channels) {
  // Null is an answer, not an error: it makes FormatConverter open an SDL stream instead.
  if (channels < 1 || channels > 2) return nullptr;
  switch (format) {
    case AUDIO_U8: return ToStereoFrom<uint8_t>(channels);
    case AUDIO_S16SYS: return ToStereoFrom<int16_t>(channels);
    case AUDIO_S32SYS: return ToStereoFrom<int32_t>(channels);
    case AUDIO_F32SYS: return ToStereoFrom<float>(channels);
    default: return nullptr;
  }
}

// A NaN or an infinity (only float samples can hold one) would survive every
// gain and clamp of the mix and silence the other cues with it.
void ZeroNonFinite(float* samples, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (!std::isfinite(samples[i])) samples[i] = 0.0f;
  }
}

}  // namespace

// From a source format to the mixer's: the samples become stereo float at
// the source rate (sample by sample, so however the input is cut; SDL's audio
// stream does the shapes beyond mono and stereo), non-finite samples become
// silence, and the resampler brings them to the mixer's rate.
class FormatConverter {
 public:
  // m_direct must stay declared before m_stream, whose initializer reads it. SDL gets the same
  // rate for input and output, so it changes only the sample type and the channels; the rate is
  // left to m_resampler. The narrowing to Uint8 relies on CheckShape having limited the channels.
  FormatConverter(SDL_AudioFormat format, int channels, int rate, int mixRate)
      : m_direct(DirectConversion(format, channels)),
        m_stream(m_direct ? nullptr
                          : SDL_NewAudioStream(format, static_cast<Uint8>(channels), rate, AUDIO_F32SYS,
                                               kMixChannels, rate)),
        m_format(format),
        m_frameBytes(static_cast<uint32_t>(SDL_AUDIO_BITSIZE(format) / 8 * channels)),
        m_resampler(rate, mixRate) {}
  ~FormatConverter() {
    if (m_stream) SDL_FreeAudioStream(m_stream);
  }
  bool ok() const { return m_direct || m_stream; }

  bool Put(const void* data, size_t bytes) {
    // Bytes past the last whole frame are dropped here, not kept for the next Put, so callers must
    // cut their input between frames.
    const uint32_t frames = static_cast<uint32_t>(bytes / m_frameBytes);
    float* stereo = nullptr;
    uint32_t converted = frames;
    if (m_direct) {
      stereo = m_resampler.Append(frames);
      m_direct(static_cast<const unsigned char*>(data), frames, stereo);
    } else if (!PutThroughSdl(data, static_cast<size_t>(frames) * m_frameBytes, &stereo, &converted)) {
      return false;
    }
    // stereo points at the room Append gave, so the samples are mended in place, before a later
    // Get can interpolate over them and spread a NaN to its neighbours.
    if (SDL_AUDIO_ISFLOAT(m_format)) ZeroNonFinite(stereo, static_cast<size_t>(converted) * kMixChannels);
    return true;
  }

  // The input is complete: what is left comes out, to the exact length.
  void Finish() { m_resampler.Finish(); }

  // Both stages are emptied; samples left in either would sound at the start of the next pass.
  void Clear() {
    if (m_stream) SDL_AudioStreamClear(m_stream);
    m_resampler.Clear();
  }

  uint32_t AvailableFrames() const { return m_resampler.Available(); }
  uint32_t Get(float* out, uint32_t frames) { return m_resampler.Get(out, frames); }

 private:
  bool PutThroughSdl(const void* data, size_t bytes, float** stereo, uint32_t* frames) {
    if (SDL_AudioStreamPut(m_stream, data, static_cast<int>(bytes)) != 0) return false;
    *frames = static_cast<uint32_t>(SDL_AudioStreamAvailable(m_stream)) / (kMixChannels * sizeof(float));
    *stereo = m_resampler.Append(*frames);
    // Append has already counted these frames as input, so anything but a full Get is a failure:
    // the rest of the room would be played without having been written.
    const int want = static_cast<int>(*frames * kMixChannels * sizeof(float));
    return *frames == 0 || SDL_AudioStreamGet(m_stream, *stereo, want) == want;
  }

  StereoConversion m_direct;
  // Null when m_direct does the work. If both are null, SDL could not make the stream and ok() is
  // false.
  SDL_AudioStream* m_stream;
  SDL_AudioFormat m_format;
  uint32_t m_frameBytes;
  Resampler m_resampler;
};

namespace {

// Converts one block of source samples at once (in-memory banks).
Result ConvertAll(SDL_AudioFormat format, int channels, int rate, const void* data, size_t bytes, int mixRate,
                  const std::string& path, PcmBuffer* out, std::string* reason) {
  uint64_t bytesPerFrame = static_cast<uint64_t>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
  // The length is checked before anything is allocated for the output. At 48000 Hz in 16-bit
  // stereo a second takes 192000 bytes, so 230400000 bytes are 1200 s and just pass.
  double seconds = static_cast<double>(bytes) / bytesPerFrame / rate;
  if (seconds > kMaxDecodedSeconds) {
    *reason = "'" + path + "' is longer than " + std::to_string(kMaxDecodedSeconds) + " s";
    return kErrUnsupportedFormat;
  }
  FormatConverter converter(format, channels, rate, mixRate);
  if (!converter.ok()) {
    *reason = "'" + path + "': cannot convert its format: " + SDL_GetError();
    return kErrUnsupportedFormat;
  }
  // A whole number of frames, so no cut between two pieces splits one.
  const size_t piece = kConvertPieceFrames * bytesPerFrame;
  const unsigned char* bytesIn = static_cast<const unsigned char*>(data);
  bytes -= bytes % bytesPerFrame;
  out->samples.clear();
  // The expected output length and 64 frames to spare, so that the growing resizes in drain need
  // not move the samples.
  out->samples.reserve(static_cast<size_t>(seconds * mixRate + 64) * kMixChannels);
  // Grows the output by what is ready, lets the converter write straight into the new part, then
  // trims it to what was really given.
  auto drain = [&] {
    uint32_t frames = converter.AvailableFrames();
    size_t at = out->samples.size();
    out->samples.resize(at + static_cast<size_t>(frames) * kMixChannels);
    uint32_t got = converter.Get(out->samples.data() + at, frames);
    out->samples.resize(at + static_cast<size_t>(got) * kMixChannels);
  };
  for (size_t done = 0; done < bytes;) {
    size_t n = std::min(piece, bytes - done);
    if (!converter.Put(bytesIn + done, n)) {
      *reason = "'" + path + "': conversion failed: " + SDL_GetError();
      return kErrUnsupportedFormat;
    }
    done += n;
    drain();
  }
  // The last output frames need source frames that do not exist; only after Finish are they
  // computed against silence, hence the second drain.
  converter.Finish();
  drain();
  return kOk;
}

// Every chunk up to the samples must lie inside the file: SDL would take a
// damaged size at its word and allocate it.
bool ChunksFit(const std::vector<unsigned char>& file, const std::string& path, std::string* reason) {
  // The first chunk starts after "RIFF", the file size and "WAVE". Sniff has already made sure
  // that these 12 bytes are there.
  size_t at = 12;
  while (at + 8 <= file.size()) {
    // The top byte is widened before its shift so that a value of 128 or more cannot turn the size
    // negative. In 64 bits the sum below cannot wrap either.
    uint64_t size = file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 | static_cast<uint64_t>(file[at + 7]) << 24;
    std::string id(reinterpret_cast<const char*>(&file[at]), 4);
    if (at + 8 + size > file.size()) {
      *reason = "'" + path + "' is not a usable WAV file: its '" + id + "' chunk runs past the end of the file";
      return false;
    }
    if (id == "data") return true;
    // Chunks are padded to an even length: one of 5 bytes at 12 is followed by the next at 12 + 8
    // + 5 + 1 = 26.
    at += 8 + size + (size & 1);
  }
  *reason = "'" + path + "' is not a usable WAV file: no data chunk";
  return false;
}

Result DecodeWavMemory(const std::vector<unsigned char>& file, int mixRate, const std::string& path,
                       PcmBuffer* out, std::string* reason) {
  if (!ChunksFit(file, path, reason)) return kErrInvalidData;
  SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
  SDL_AudioSpec spec;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // The 1 makes SDL close rw itself, whether loading succeeds or not.
  if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) {
    *reason = "'" + path + "' is not a usable WAV file: " + SDL_GetError();
    return kErrInvalidData;
  }
  // Stands when CheckShape refuses the file, which has then filled in the reason. The buffer is
  // freed on either way out.
  Result r = kErrUnsupportedFormat;
  if (CheckShape(spec.channels, spec.freq, path, reason))
    r = ConvertAll(spec.format, spec.channels, spec.freq, buffer, length, mixRate, path, out, reason);
  SDL_FreeWAV(buffer);
  return r;
}

Result DecodeOggMemory(const std::vector<unsigned char>& file, int mixRate, const std::string& path,
                       PcmBuffer* out, std::string* reason) {
  int error = 0;
  stb_vorbis* vorbis = stb_vorbis_open_memory(file.data(), static_cast<int>(file.size()), &error, nullptr);
  if (!vorbis) {
    *reason = "'" + path + "' is not a usable Ogg Vorbis file (decoder error " + std::to_string(error) + ")";
    return kErrInvalidData;
  }
  stb_vorbis_info info = stb_vorbis_get_info(vorbis);
  Result r = kErrUnsupportedFormat;
  if (CheckShape(info.channels, static_cast<int>(info.sample_rate), path, reason)) {
    std::vector<float> samples;
    std::vector<float> piece(4096 * static_cast<size_t>(info.channels));
    // Counted in floats, not frames: for 48000 Hz stereo it is 1200 * 48000 * 2 = 115200000.
    const uint64_t limit = kMaxDecodedSeconds * info.sample_rate * info.channels;
    int frames;
    // The size passed is in floats over all channels, while the result is in frames per channel,
    // hence the multiplication below.
    while ((frames = stb_vorbis_get_samples_float_interleaved(vorbis, info.channels, piece.data(),
                                                               static_cast<int>(piece.size()))) > 0) {
      samples.insert(samples.end(), piece.begin(), piece.begin() + frames * info.channels);
      // Stops a long file from being decoded to its end in memory. The samples gathered are
      // already over the limit, so ConvertAll refuses them and writes the reason.
      if (samples.size() > limit) break;
    }
    r = ConvertAll(AUDIO_F32SYS, info.channels, static_cast<int>(info.sample_rate), samples.data(),
                   samples.size() * sizeof(float), mixRate, path, out, reason);
  }
  stb_vorbis_close(vorbis);
  return r;
}

}  // namespace

Result DecodeWaveFile(const std::string& name, int mixRate, PcmBuffer* out, std::string* reason) {
  std::string path = platform::sys::ResolveAssetPath(name);
  std::vector<unsigned char> file;
  if (sys::FileRead read = sys::ReadAssetFile(path, file, sys::kMaxBinaryAssetBytes); !read) {
    *reason = "cannot read '" + path + "': " + read.reason;
    return kErrFileNotFound;
  }
  switch (Sniff(file.data(), file.size())) {
    case Container::Wav: return DecodeWavMemory(file, mixRate, path, out, reason);
    case Container::Ogg: return DecodeOggMemory(file, mixRate, path, out, reason);
    default: break;
  }
  *reason = "'" + path + "' is neither a WAV nor an Ogg Vorbis file";
  return kErrUnsupportedFormat;
}

// ---- streaming ----

// Raw source samples from an open file.
class SourceReader {
 public:
  virtual ~SourceReader() = default;
  // A reader sets these three while it is opened, and WaveStream::Open builds the converter from
  // them. They describe the bytes that Read gives.
  SDL_AudioFormat format = AUDIO_S16LSB;
  int channels = 0;
  int rate = 0;
  // Up to maxBytes (a whole number of source frames); 0 at the end.
  virtual size_t Read(unsigned char* out, size_t maxBytes) = 0;
  virtual bool Rewind() = 0;
};

namespace {

uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// PCM or float WAV read straight from its data chunk.
class WavReader : public SourceReader {
 public:
  // The reader owns the file from here on, so dropping it after a failed ParseHeader also closes
  // the file.
  explicit WavReader(FILE* file) : m_file(file) {}
  ~WavReader() override { std::fclose(m_file); }

  bool ParseHeader(const std::string& path, std::string* reason) {
    unsigned char riff[12];
    if (std::fread(riff, 1, 12, m_file) != 12) return Bad(path, "truncated header", reason);
    bool haveFormat = false;
    unsigned char chunk[8];
    while (std::fread(chunk, 1, 8, m_file) == 8) {
      uint32_t size = Le32(chunk + 4);
      long start = std::ftell(m_file);
      if (std::memcmp(chunk, "fmt ", 4) == 0) {
        if (!ParseFormat(size, path, reason)) return false;
        haveFormat = true;
      } else if (std::memcmp(chunk, "data", 4) == 0) {
        // The frame size comes from the format chunk, and without it the data cannot be cut into
        // frames.
        if (!haveFormat) return Bad(path, "data before its format", reason);
        m_dataStart = start;
        // Rounded down to whole frames: 1003 bytes of 4-byte frames count as 1000.
        m_dataBytes = size - size % m_frameBytes;
        return Rewind();
      }
      // Measured from the chunk's start, not from the current position, because ParseFormat reads
      // at most 40 bytes however long its chunk is. The last term skips the pad byte of an odd
      // size.
      if (std::fseek(m_file, start + static_cast<long>(size) + (size & 1), SEEK_SET) != 0) break;
    }
    return Bad(path, "no data chunk", reason);
  }

  size_t Read(unsigned char* out, size_t maxBytes) override {
    // Bounded by what is left of the data chunk, so that chunks stored after it are not played as
    // sound.
    size_t want = std::min<uint64_t>(maxBytes - maxBytes % m_frameBytes, m_dataBytes - m_position);
    size_t got = std::fread(out, 1, want, m_file);
    // A file that ends inside a frame loses the broken one: 10 bytes of 4-byte frames give 8, and
    // 2 bytes give 0, which means the end.
    got -= got % m_frameBytes;
    m_position += got;
    return got;
  }

  bool Rewind() override {
    m_position = 0;
    // The seek also clears the file's end mark, so reading works again after a full pass.
    return std::fseek(m_file, m_dataStart, SEEK_SET) == 0;
  }

 private:
  static bool Bad(const std::string& path, const char* what, std::string* reason) {
    *reason = "'" + path + "' is not a usable WAV file: " + what;
    return false;
  }

  bool ParseFormat(uint32_t size, const std::string& path, std::string* reason) {
    unsigned char f[40] = {};
    // The fields used below lie in the first 16 bytes. A longer chunk is read up to the array's
    // size, a shorter one leaves zeros behind it.
    if (size < 16 || std::fread(f, 1, std::min<uint32_t>(size, sizeof f), m_file) < 16)
      return Bad(path, "short format chunk", reason);
    uint16_t tag = Le16(f);
    // The sub-format's tag takes bytes 24 and 25, hence at least 26. In a shorter chunk the tag
    // stays 0xFFFE and no case below accepts it.
    if (tag == 0xFFFE && size >= 26) tag = Le16(f + 24);  // extensible: the sub-format's tag
    channels = Le16(f + 2);
    rate = static_cast<int>(Le32(f + 4));
    int bits = Le16(f + 14);
    // WAV samples are little-endian, so the LSB formats are named whatever the host. On a
    // little-endian host they equal the SYS ones and mono or stereo is converted without SDL.
    if (tag == 1 && bits == 8) format = AUDIO_U8;
    else if (tag == 1 && bits == 16) format = AUDIO_S16LSB;
    else if (tag == 1 && bits == 32) format = AUDIO_S32LSB;
    else if (tag == 3 && bits == 32) format = AUDIO_F32LSB;
    else return Bad(path, "streaming needs 8-, 16- or 32-bit PCM or 32-bit float", reason);
    if (!CheckShape(channels, rate, path, reason)) return false;
    // At least 1, as the channels were checked just above and bits is 8, 16 or 32; Read and
    // ParseHeader take remainders by it.
    m_frameBytes = static_cast<uint32_t>(channels * bits / 8);
    return true;
  }

  FILE* m_file;
  long m_dataStart = 0;
  uint64_t m_dataBytes = 0;
  uint64_t m_position = 0;
  uint32_t m_frameBytes = 1;
};

// Gives decoded Vorbis as floats in the host's byte order. It owns the decoder, which in turn
// closes the file.
class OggReader : public SourceReader {
 public:
  explicit OggReader(stb_vorbis* vorbis) : m_vorbis(vorbis) {
    stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    channels = info.channels;
    rate = static_cast<int>(info.sample_rate);
    format = AUDIO_F32SYS;
  }
  ~OggReader() override { stb_vorbis_close(m_vorbis); }

  size_t Read(unsigned char* out, size_t maxBytes) override {
    // Bytes become floats for the decoder, and its frames become bytes again: 32768 bytes in
    // stereo are 8192 floats, so at most 4096 frames.
    int floats = static_cast<int>(maxBytes / sizeof(float));
    floats -= floats % channels;
    int frames = stb_vorbis_get_samples_float_interleaved(m_vorbis, channels, reinterpret_cast<float*>(out), floats);
    return frames > 0 ? static_cast<size_t>(frames) * channels * sizeof(float) : 0;
  }

  bool Rewind() override { return stb_vorbis_seek_start(m_vorbis) != 0; }

 private:
  stb_vorbis* m_vorbis;
};

Result OpenReader(const std::string& path, std::unique_ptr<SourceReader>* out, std::string* reason) {
  sys::FileRead opened;
  FILE* file = sys::OpenAssetFile(path, opened);
  if (!file) {
    *reason = "cannot open '" + path + "': " + opened.reason;
    return kErrFileNotFound;
  }
  unsigned char head[12] = {};
  size_t got = std::fread(head, 1, sizeof head, file);
  // Sniffing used up the first bytes, and both parsers expect to start at the beginning of the
  // file.
  std::rewind(file);
  switch (Sniff(head, got)) {
    case Container::Wav: {
      auto reader = std::make_unique<WavReader>(file);
      if (!reader->ParseHeader(path, reason)) return kErrInvalidData;
      *out = std::move(reader);
      return kOk;
    }
    case Container::Ogg: {
      int error = 0;
      // The 1 hands the file to the decoder, which closes it when it is closed itself.
      stb_vorbis* vorbis = stb_vorbis_open_file(file, 1, &error, nullptr);
      if (!vorbis) {
        // Asked to close the file on free, stb_vorbis closes it on failure too.
        *reason = "'" + path + "' is not a usable Ogg Vorbis file (decoder error " + std::to_string(error) + ")";
        return kErrInvalidData;
      }
      auto reader = std::make_unique<OggReader>(vorbis);
      // Returning here destroys the reader, and with it the decoder and the file.
      if (!CheckShape(reader->channels, reader->rate, path, reason)) return kErrUnsupportedFormat;
      *out = std::move(reader);
      return kOk;
    }
    default:
      // No reader has taken the file on this path, so it is closed by hand.
      std::fclose(file);
      *reason = "'" + path + "' is neither a WAV nor an Ogg Vorbis file";
      return kErrUnsupportedFormat;
  }
}

}  // namespace

Result WaveStream::Open(const std::string& name, int mixRate, std::atomic<int>* openFiles,
                        std::unique_ptr<WaveStream>* out, std::string* reason) {
  std::string path = platform::sys::ResolveAssetPath(name);
  std::unique_ptr<WaveStream> stream(new WaveStream());
  Result r = OpenReader(path, &stream->m_reader, reason);
  if (Failed(r)) return r;
  SourceReader& reader = *stream->m_reader;
  stream->m_converter = std::make_unique<FormatConverter>(reader.format, reader.channels, reader.rate, mixRate);
  if (!stream->m_converter->ok()) {
    *reason = "'" + path + "': cannot convert its format: " + SDL_GetError();
    return kErrUnsupportedFormat;
  }
  // Room for whole source frames, as Read expects: 4096 frames of 16-bit stereo take 16384 bytes.
  stream->m_raw.resize(kConvertPieceFrames * static_cast<size_t>(reader.channels) *
                       std::max<size_t>(SDL_AUDIO_BITSIZE(reader.format) / 8, 1));
  // Set only once nothing can fail any more. A stream dropped by an earlier return has no counter,
  // so its destructor does not subtract an opening that was never added.
  stream->m_openFiles = openFiles;
  if (openFiles) openFiles->fetch_add(1);
  *out = std::move(stream);
  return kOk;
}

WaveStream::~WaveStream() { Close(); }

void WaveStream::Close() {
  // The reader doubles as the mark of an open file, so a second Close, or the destructor after
  // one, does not count down twice.
  if (!m_reader) return;
  m_reader.reset();
  if (m_openFiles) m_openFiles->fetch_sub(1);
}

// True means that Get is worth another try, not that it will give frames: a small piece may be too
// little for the resampler. m_flushed makes sure that Finish runs once per pass.
bool WaveStream::Refill() {
  if (!m_reader || m_flushed) return false;
  size_t got = m_reader->Read(m_raw.data(), m_raw.size());
  if (got == 0) {
    m_converter->Finish();
    m_flushed = true;
    return m_converter->AvailableFrames() > 0;
  }
  return m_converter->Put(m_raw.data(), got);
}

uint32_t WaveStream::Read(float* out, uint32_t frames) {
  uint32_t done = 0;
  while (done < frames) {
    uint32_t got = m_converter->Get(out + static_cast<size_t>(done) * kMixChannels, frames - done);
    done += got;
    // Giving nothing is not yet the end; the loop goes on as long as Refill can feed the
    // converter.
    if (got == 0 && !Refill()) break;
  }
  return done;
}

bool WaveStream::Rewind() {
  // The file goes back first, so a failed seek leaves the converter and its remaining frames as
  // they were. After Close there is no reader and the answer is false.
  if (!m_reader || !m_reader->Rewind()) return false;
  m_converter->Clear();
  m_flushed = false;
  return true;
}

}  // namespace platform::audio
