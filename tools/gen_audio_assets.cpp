// Makes the demo wave files of Assets/Audio/Waves: a click, a short effect,
// one-bar drum, bass and lead loops at 120 bpm (one bar of 4/4 = 2.0 s) and
// five short tones for the tracker cue. 22050 Hz, mono, 16-bit PCM. The
// output is the same on every run (the noise comes from a fixed generator).
//
//   gen_audio_assets [output folder]      default: Assets/Audio/Waves

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
constexpr double kBeat = 0.5;  // seconds per beat at 120 bpm
constexpr double kBar = 4 * kBeat;

using Samples = std::vector<double>;

Samples Silence(double seconds) { return Samples(static_cast<size_t>(std::lround(seconds * kRate)), 0.0); }

// A fixed linear congruential generator: white noise in -1..1.
struct Noise {
  uint32_t state = 12345;
  double Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }
};

double Midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Adds a sine from `start` s, with its frequency sliding from f0 to f1 and an exponential decay.
void AddSweep(Samples& s, double start, double length, double f0, double f1, double gain, double decay) {
  double phase = 0.0;
  size_t first = static_cast<size_t>(start * kRate);
  size_t count = static_cast<size_t>(length * kRate);
  for (size_t i = 0; i < count && first + i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double f = f0 + (f1 - f0) * (t / length);
    phase += 2 * kPi * f / kRate;
    s[first + i] += gain * std::sin(phase) * std::exp(-t * decay);
  }
}

void AddNoise(Samples& s, Noise& noise, double start, double length, double gain, double decay, double smooth) {
  size_t first = static_cast<size_t>(start * kRate);
  size_t count = static_cast<size_t>(length * kRate);
  double low = 0.0;
  for (size_t i = 0; i < count && first + i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double n = noise.Next();
    low += (n - low) * smooth;  // smooth < 1 keeps the body, n - low the hiss
    s[first + i] += gain * (smooth < 1.0 ? n - low : n) * std::exp(-t * decay);
  }
}

// A note of a few detuned saw-like partials with attack and release.
void AddNote(Samples& s, double start, double length, double freq, double gain, int partials) {
  size_t first = static_cast<size_t>(start * kRate);
  size_t count = static_cast<size_t>(length * kRate);
  for (size_t i = 0; i < count && first + i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double env = std::min(1.0, t / 0.005) * std::min(1.0, (length - t) / 0.02) * std::exp(-t * 3.0);
    double v = 0.0;
    for (int k = 1; k <= partials; ++k) v += std::sin(2 * kPi * freq * k * t) / k;
    s[first + i] += gain * env * v;
  }
}

Samples Click() {
  Samples s = Silence(0.02);
  AddSweep(s, 0.0, 0.02, 2500, 1800, 0.8, 300);
  return s;
}

Samples Effect() {
  Samples s = Silence(0.35);
  AddSweep(s, 0.0, 0.35, 1600, 200, 0.6, 8);
  Noise noise;
  AddNoise(s, noise, 0.0, 0.08, 0.2, 40, 1.0);
  return s;
}

Samples DrumLoop() {
  Samples s = Silence(kBar);
  Noise noise;
  for (int beat = 0; beat < 4; ++beat) {
    AddSweep(s, beat * kBeat, 0.3, 120, 45, 0.8, 12);                   // kick on every beat
    if (beat % 2 == 1) AddNoise(s, noise, beat * kBeat, 0.2, 0.35, 18, 0.2);  // snare on 2 and 4
  }
  for (int eighth = 0; eighth < 8; ++eighth) AddNoise(s, noise, eighth * kBeat / 2, 0.05, 0.12, 80, 0.05);
  return s;
}

Samples BassLoop() {
  Samples s = Silence(kBar);
  const int notes[8] = {33, 33, 45, 33, 36, 36, 40, 43};  // eighths around A1
  for (int i = 0; i < 8; ++i) AddNote(s, i * kBeat / 2, kBeat / 2, Midi(notes[i]), 0.35, 6);
  return s;
}

Samples LeadLoop() {
  Samples s = Silence(kBar);
  const int notes[4] = {69, 72, 76, 74};  // one per beat
  for (int i = 0; i < 4; ++i) AddNote(s, i * kBeat, kBeat * 0.9, Midi(notes[i]), 0.25, 3);
  return s;
}

Samples Tone(int note) {
  Samples s = Silence(0.15);
  AddSweep(s, 0.0, 0.15, Midi(note), Midi(note), 0.5, 20);
  return s;
}

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

bool WriteWav(const std::string& path, const Samples& samples) {
  std::vector<uint8_t> data;
  for (double v : samples) {
    double clipped = std::max(-1.0, std::min(1.0, v));
    PutLe(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clipped * 32767.0))), 2);
  }
  std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
  PutLe(file, static_cast<uint32_t>(36 + data.size()), 4);
  for (char c : std::string("WAVEfmt ")) file.push_back(static_cast<uint8_t>(c));
  PutLe(file, 16, 4);
  PutLe(file, 1, 2);  // PCM
  PutLe(file, 1, 2);  // mono
  PutLe(file, kRate, 4);
  PutLe(file, kRate * 2, 4);
  PutLe(file, 2, 2);
  PutLe(file, 16, 2);
  for (char c : std::string("data")) file.push_back(static_cast<uint8_t>(c));
  PutLe(file, static_cast<uint32_t>(data.size()), 4);
  file.insert(file.end(), data.begin(), data.end());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = argc > 1 ? argv[1] : "Assets/Audio/Waves";
  struct Item {
    const char* name;
    Samples samples;
  };
  std::vector<Item> items = {
      {"Click", Click()},       {"Effect", Effect()},     {"DrumLoop", DrumLoop()},
      {"BassLoop", BassLoop()}, {"LeadLoop", LeadLoop()}, {"Tone0", Tone(72)},
      {"Tone1", Tone(74)},      {"Tone2", Tone(76)},      {"Tone3", Tone(79)},
      {"Tone4", Tone(81)},
  };
  for (const Item& item : items) {
    std::string path = folder + "/" + item.name + ".wav";
    if (!WriteWav(path, item.samples)) {
      std::fprintf(stderr, "gen_audio_assets: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("wrote %s (%zu samples)\n", path.c_str(), item.samples.size());
  }
  return 0;
}
