// Makes the audio assets. The demo: Assets/Audio/Waves' click, short effect,
// one-bar drum, bass and lead loops at 120 bpm (one bar of 4/4 = 2.0 s) and
// five short tones for the tracker cue. The game's music: two songs, the
// level's and the boss's, each a set of parts in layers that climb, with
// their waves, the music banks (Assets/Audio/MusicWaves.xwb, MusicSounds.xsb)
// and the song files (Assets/Songs/Level.xml, Boss.xml). A part's notes make
// both its wave and its track's beat map, so the song's step lists always
// match what sounds. Waves are 22050 Hz, mono, 16-bit PCM. The output is the
// same on every run (the noise comes from a fixed generator).
//
//   gen_audio_assets [asset folder]      default: Assets

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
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


// ---- the game's music

constexpr int kStepsPerBar = 32;  // the beat maps' resolution: eight steps a beat
constexpr double kPeak = 0.9;     // every part's wave is scaled to this peak; the cue volumes mix them

struct Note {
  int step;   // from the part's start
  int steps;  // length
  int midi;   // the pitch; 0 for drums
};

// Adds voice(t) for t from 0 to `seconds` at `at` seconds. The voice may keep
// state: it is called once per sample, in order.
template <typename Voice>
void Render(Samples& s, double at, double seconds, Voice voice) {
  const size_t first = static_cast<size_t>(std::lround(at * kRate));
  const size_t count = static_cast<size_t>(seconds * kRate);
  for (size_t i = 0; i < count && first + i < s.size(); ++i) s[first + i] += voice(static_cast<double>(i) / kRate);
}

// A linear attack, a hold until `length`, then a linear release.
double Envelope(double t, double attack, double length, double release) {
  if (t < attack) return t / attack;
  if (t < length) return 1.0;
  return std::max(0.0, 1.0 - (t - length) / release);
}

struct LowPass {
  explicit LowPass(double cutoff) : a(1.0 - std::exp(-2 * kPi * cutoff / kRate)) {}
  double Next(double x) { return y += (x - y) * a; }
  double a;
  double y = 0.0;
};

// The amplitudes of a tone's partials below `ceiling` Hz: 1 / k^slope, the
// even ones left out for a hollow, square-like tone.
std::vector<double> PartialGains(double freq, double ceiling, double slope, bool oddOnly) {
  std::vector<double> gains;
  for (int k = 1; k * freq < ceiling; ++k) gains.push_back(oddOnly && k % 2 == 0 ? 0.0 : 1.0 / std::pow(k, slope));
  return gains;
}

double SumPartials(const std::vector<double>& gains, double phase) {
  double v = 0.0;
  for (size_t k = 0; k < gains.size(); ++k) {
    if (gains[k] != 0.0) v += gains[k] * std::sin(static_cast<double>(k + 1) * phase);
  }
  return v;
}

// A pitch that falls fast onto a low thump, with a click of noise on top.
void Kick(Samples& s, double at, double, int, Noise& noise) {
  double phase = 0.0;
  Render(s, at, 0.45, [&](double t) {
    phase += 2 * kPi * (48.0 + 120.0 * std::exp(-t * 30.0)) / kRate;
    const double body = std::sin(phase) * std::exp(-t * 6.0) * std::min(1.0, t / 0.002);
    const double click = noise.Next() * std::exp(-t * 350.0) * 0.25;
    return std::tanh(1.6 * (body + click));
  });
}

// A short tonal body under a band of noise.
void Snare(Samples& s, double at, double, int, Noise& noise) {
  LowPass low(1800.0), smooth(7000.0);
  Render(s, at, 0.3, [&](double t) {
    const double n = noise.Next();
    const double hiss = smooth.Next(n - low.Next(n)) * std::exp(-t * 15.0);
    const double body = (std::sin(2 * kPi * 185.0 * t) * 0.6 + std::sin(2 * kPi * 340.0 * t) * 0.3) * std::exp(-t * 24.0);
    return (0.55 * body + 0.9 * hiss) * std::min(1.0, t / 0.001);
  });
}

// High-passed noise with a short ring.
void Hat(Samples& s, double at, double, int, Noise& noise) {
  LowPass low(7000.0);
  Render(s, at, 0.16, [&](double t) {
    const double n = noise.Next();
    return (n - low.Next(n)) * std::exp(-t * 26.0) * std::min(1.0, t / 0.001);
  });
}

// A saw whose brightness closes over the note, warmed by saturation.
void SawBass(Samples& s, double at, double length, int midi, double drive, double darkening) {
  const double f = Midi(midi);
  const std::vector<double> gains = PartialGains(f, 4000.0, 1.0, false);
  double phase = 0.0;
  Render(s, at, length + 0.03, [&](double t) {
    phase += 2 * kPi * f / kRate;
    const double closing = 0.06 + darkening * (1.0 - std::exp(-t * 10.0));
    double v = 0.0;
    for (size_t k = 0; k < gains.size(); ++k) v += gains[k] * std::exp(-static_cast<double>(k) * closing) * std::sin((k + 1) * phase);
    const double env = Envelope(t, 0.004, length, 0.03) * (0.75 + 0.25 * std::exp(-t * 6.0));
    return std::tanh(drive * (0.6 * v + 0.5 * std::sin(phase))) * env;
  });
}

void Bass(Samples& s, double at, double length, int midi, Noise&) { SawBass(s, at, length, midi, 1.4, 0.5); }
void GrowlBass(Samples& s, double at, double length, int midi, Noise&) { SawBass(s, at, length, midi, 3.0, 0.2); }

// Three detuned voices with a slow attack and a long release.
void DetunedChordTone(Samples& s, double at, double length, int midi, double attack, double release, double ceiling,
                      double slope) {
  const double f = Midi(midi);
  const double detune[3] = {-0.006, 0.0, 0.0058};
  double phases[3] = {0.0, 1.3, 2.9};
  std::vector<double> gains[3];
  for (int d = 0; d < 3; ++d) gains[d] = PartialGains(f * (1.0 + detune[d]), ceiling, slope, false);
  Render(s, at, length + release, [&](double t) {
    double v = 0.0;
    for (int d = 0; d < 3; ++d) {
      phases[d] += 2 * kPi * f * (1.0 + detune[d]) / kRate;
      v += SumPartials(gains[d], phases[d]);
    }
    return v / 3.0 * Envelope(t, attack, length, release);
  });
}

void Pad(Samples& s, double at, double length, int midi, Noise&) {
  DetunedChordTone(s, at, length, midi, 0.3, 0.6, 3000.0, 1.6);
}
void Stab(Samples& s, double at, double length, int midi, Noise&) {
  DetunedChordTone(s, at, length, midi, 0.005, 0.12, 5000.0, 1.0);
}

// A hollow tone that sings: vibrato comes in as the note holds.
void Lead(Samples& s, double at, double length, int midi, Noise&) {
  const double f = Midi(midi);
  const std::vector<double> gains = PartialGains(f, 5000.0, 1.4, true);
  double phase = 0.0;
  Render(s, at, length + 0.08, [&](double t) {
    const double vibrato = 1.0 + 0.005 * std::sin(2 * kPi * 5.5 * t) * std::min(1.0, t / 0.25);
    phase += 2 * kPi * f * vibrato / kRate;
    const double env = Envelope(t, 0.005, length, 0.08) * (0.6 + 0.4 * std::exp(-t * 8.0));
    return SumPartials(gains, phase) * env;
  });
}

// Two detuned saws, driven hard.
void SawLead(Samples& s, double at, double length, int midi, Noise&) {
  const double f = Midi(midi);
  const std::vector<double> gains = PartialGains(f, 6000.0, 1.0, false);
  double phases[2] = {0.0, 0.7};
  Render(s, at, length + 0.06, [&](double t) {
    phases[0] += 2 * kPi * f * 0.996 / kRate;
    phases[1] += 2 * kPi * f * 1.004 / kRate;
    const double v = SumPartials(gains, phases[0]) + SumPartials(gains, phases[1]);
    return std::tanh(1.5 * v) * Envelope(t, 0.004, length, 0.06) * (0.7 + 0.3 * std::exp(-t * 10.0));
  });
}

using Instrument = void (*)(Samples& s, double at, double length, int midi, Noise& noise);

// One track of a song: its cue, its wave and its beat map.
struct Part {
  std::string name;     // of the cue and the wave
  const char* group;    // the track group in the song file (the track kind)
  int bars;
  int stepValue;        // the beat-map value at each note's first step
  Instrument instrument;
  std::vector<Note> notes;
  double volume;        // of the cue, in the mix
  int echoSteps = 0;    // a feedback echo this many steps late; 0 none
};

struct Layer {
  const char* name;
  size_t parts;  // the layer plays the song's first `parts` parts
};

struct SongPlan {
  std::string file;  // Songs/<file>.xml
  std::string title;
  double bpm;
  int barsPerPhase;
  std::vector<Part> parts;  // part i writes step channel i
  std::vector<Layer> layers;
};

double StepSeconds(const SongPlan& song) { return 60.0 / song.bpm / 8.0; }

std::vector<Note> Hits(std::initializer_list<int> steps) {
  std::vector<Note> notes;
  for (int step : steps) notes.push_back({step, 1, 0});
  return notes;
}

// Notes of equal length, one after another from step 0.
std::vector<Note> Run(int steps, std::initializer_list<int> pitches) {
  std::vector<Note> notes;
  int step = 0;
  for (int midi : pitches) {
    notes.push_back({step, steps, midi});
    step += steps;
  }
  return notes;
}

// The same chord on each of the given (step, length) pairs.
std::vector<Note> Chords(std::initializer_list<std::pair<int, int>> times, std::initializer_list<std::initializer_list<int>> chords) {
  std::vector<Note> notes;
  auto chord = chords.begin();
  for (const auto& [step, steps] : times) {
    for (int midi : *chord) notes.push_back({step, steps, midi});
    if (chord + 1 != chords.end()) ++chord;
  }
  return notes;
}

// 120 bpm in A minor, two-bar phrases: Am | F G.
SongPlan LevelSong() {
  SongPlan song{"Level", "Halls of the Pulse", 120.0, 2, {}, {}};
  song.parts = {
      {"LevelKick", "drums", 1, 1, Kick, Hits({0, 8, 16, 24}), 0.4},
      {"LevelSnare", "drums", 1, 2, Snare, Hits({8, 24}), 0.34},
      {"LevelHats", "drums", 1, 3, Hat, Hits({4, 12, 20, 28}), 0.2},
      {"LevelBass", "bass", 2, 4, Bass, Run(4, {33, 45, 33, 45, 33, 45, 36, 40, 29, 41, 29, 41, 31, 43, 31, 43}), 0.2},
      {"LevelPad", "pad", 2, 6, Pad, Chords({{0, 30}, {32, 15}, {48, 15}}, {{57, 60, 64}, {53, 57, 60}, {55, 59, 62}}), 0.26},
      {"LevelLead", "lead", 2, 5, Lead,
       {{0, 6, 69}, {6, 2, 72}, {8, 6, 76}, {16, 4, 74}, {20, 4, 72}, {24, 8, 69},
        {32, 6, 72}, {38, 2, 69}, {40, 8, 72}, {48, 4, 74}, {52, 4, 71}, {56, 8, 67}},
       0.24, 6},
  };
  for (Note& note : song.parts[3].notes) note.steps = 3;  // staccato eighths
  song.layers = {{"drums", 3}, {"bass", 4}, {"pads", 5}, {"lead", 6}};
  return song;
}

// 150 bpm in E minor, harder: Em | F Em, a sixteenth-note bass.
SongPlan BossSong() {
  SongPlan song{"Boss", "Heart of the Engine", 150.0, 2, {}, {}};
  song.parts = {
      {"BossKick", "drums", 1, 1, Kick, Hits({0, 8, 16, 24, 28}), 0.42},
      {"BossSnare", "drums", 1, 2, Snare, Hits({8, 24}), 0.34},
      {"BossHats", "drums", 1, 3, Hat, Hits({4, 12, 20, 28}), 0.2},
      {"BossBass", "bass", 2, 4, GrowlBass,
       Run(2, {28, 28, 40, 28, 28, 40, 28, 28, 28, 28, 40, 28, 31, 33, 35, 38,
               29, 29, 41, 29, 29, 41, 29, 29, 28, 28, 40, 28, 38, 35, 33, 31}),
       0.2},
      {"BossLead", "lead", 2, 5, SawLead,
       {{0, 6, 76}, {6, 2, 77}, {8, 4, 76}, {12, 4, 74}, {16, 8, 71}, {24, 4, 67}, {28, 4, 69},
        {32, 6, 77}, {38, 2, 76}, {40, 4, 77}, {44, 4, 79}, {48, 16, 76}},
       0.22, 6},
      {"BossStabs", "synth", 2, 6, Stab,
       Chords({{0, 4}, {12, 4}, {20, 4}, {32, 4}, {44, 4}, {52, 4}},
              {{52, 55, 59}, {52, 55, 59}, {52, 55, 59}, {53, 57, 60}, {53, 57, 60}, {52, 55, 59}}),
       0.3},
  };
  song.layers = {{"drums", 3}, {"bass", 4}, {"lead", 5}, {"stabs", 6}};
  return song;
}

void AddEcho(Samples& s, double delay, double feedback) {
  const size_t d = static_cast<size_t>(std::lround(delay * kRate));
  for (size_t i = d; d > 0 && i < s.size(); ++i) s[i] += feedback * s[i - d];
}

void Normalize(Samples& s, double peak) {
  double loudest = 0.0;
  for (double v : s) loudest = std::max(loudest, std::fabs(v));
  if (loudest > 0.0) {
    for (double& v : s) v *= peak / loudest;
  }
}

// The part's pattern, with its sound ringing on past the end into the next
// start (the song starts each part anew on its bar, over the last one's tail).
Samples RenderPart(const Part& part, double stepSeconds) {
  const double echo = part.echoSteps * stepSeconds;
  Samples s = Silence(part.bars * kStepsPerBar * stepSeconds + 0.6 + 3.0 * echo);
  Noise noise;
  for (const Note& note : part.notes) part.instrument(s, note.step * stepSeconds, note.steps * stepSeconds, note.midi, noise);
  if (part.echoSteps > 0) AddEcho(s, echo, 0.35);
  Normalize(s, kPeak);
  return s;
}

std::string BeatMap(const Part& part) {
  std::string map(static_cast<size_t>(part.bars * kStepsPerBar), '0');
  for (const Note& note : part.notes) {
    if (note.step >= 0 && static_cast<size_t>(note.step) < map.size()) map[note.step] = static_cast<char>('0' + part.stepValue);
  }
  return map;
}

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof(text), format, value);
  return text;
}

std::string SongXml(const SongPlan& song) {
  std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  x += "<!-- " + song.title + " (made by tools/gen_audio_assets): " + Format("%g", song.bpm) +
       " bpm, four beats a bar,\n     " + std::to_string(song.barsPerPhase) +
       " bars a phase, on the music banks (Assets/Audio/MusicWaves.xwb and\n     MusicSounds.xsb)."
       " Each layer adds a part; a layer change is heard from the next\n     phase on. Track n writes step channel n:";
  for (size_t i = 0; i < song.parts.size(); ++i) {
    x += (i % 3 == 0 ? "\n     " : " ") + std::to_string(i) + " " + song.parts[i].name + " (value " +
         std::to_string(song.parts[i].stepValue) + ")" + (i + 1 < song.parts.size() ? "," : ".");
  }
  x += " -->\n<song>\n  <header>\n    <info>\n";
  x += "      <title>" + song.title + "</title>\n      <author>Qorvane</author>\n";
  x += "      <genre>Electronic</genre>\n      <year>2026</year>\n    </info>\n";
  x += "    <structure bpm=\"" + Format("%g", song.bpm) + "\" beatsPerBar=\"4\" barsPerPhase=\"" +
       std::to_string(song.barsPerPhase) + "\"/>\n    <trackerCue>Tracker</trackerCue>\n  </header>\n  <tracks>\n";
  for (size_t i = 0; i < song.parts.size(); ++i) {
    const Part& part = song.parts[i];
    const bool opens = i == 0 || std::string(song.parts[i - 1].group) != part.group;
    const bool closes = i + 1 == song.parts.size() || std::string(song.parts[i + 1].group) != part.group;
    if (opens) x += std::string("    <") + part.group + ">\n";
    x += "      <track barLength=\"" + std::to_string(part.bars) + "\" beatMap=\"" + BeatMap(part) + "\">" + part.name +
         "</track>\n";
    if (closes) x += std::string("    </") + part.group + ">\n";
  }
  x += "  </tracks>\n  <progression>\n";
  for (const Layer& layer : song.layers) {
    x += std::string("    <layer name=\"") + layer.name + "\">\n";
    for (size_t i = 0; i < layer.parts && i < song.parts.size(); ++i) {
      x += "      <entry trackNo=\"" + std::to_string(i) + "\" playCount=\"-1\" barOffset=\"0\" priority=\"" +
           std::to_string(i) + "\"/>\n";
    }
    x += "    </layer>\n";
  }
  return x + "  </progression>\n</song>\n";
}

const char* const kTones[] = {"Tone0", "Tone1", "Tone2", "Tone3", "Tone4"};

std::string WaveBankXml(const std::vector<SongPlan>& songs) {
  std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- The game's music waves (made by tools/gen_audio_assets). -->\n";
  x += "<WaveBank name=\"MusicWaves\">\n";
  auto wave = [&x](const std::string& name) {
    x += "  <Wave name=\"" + name + "\" file=\"Assets/Audio/Waves/" + name + ".wav\"/>\n";
  };
  for (const SongPlan& song : songs) {
    for (const Part& part : song.parts) wave(part.name);
  }
  for (const char* tone : kTones) wave(tone);
  return x + "</WaveBank>\n";
}

std::string SoundBankXml(const std::vector<SongPlan>& songs) {
  std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- The game's music cues (made by tools/gen_audio_assets):"
                  " one per song track, each\n     sounding its part once; the songs start them bar by bar. -->\n";
  x += "<SoundBank name=\"MusicSounds\" waveBank=\"MusicWaves\">\n";
  for (const SongPlan& song : songs) {
    for (const Part& part : song.parts) {
      x += "  <Cue name=\"" + part.name + "\" category=\"Music\" volume=\"" + Format("%.2f", part.volume) +
           "\" release=\"0.1\" volumeVariable=\"MusicIntensity\">\n    <Sound wave=\"" + part.name + "\"/>\n  </Cue>\n";
    }
  }
  x += "  <!-- The songs' tracker cue: the cue variable TrackerIndex picks the tone. -->\n";
  x += "  <Cue name=\"Tracker\" category=\"SFX\" variable=\"TrackerIndex\">\n";
  for (const char* tone : kTones) x += std::string("    <Sound wave=\"") + tone + "\"/>\n";
  return x + "  </Cue>\n</SoundBank>\n";
}

bool WriteText(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fclose(f) == 0 && ok;
  if (ok) std::printf("wrote %s\n", path.c_str());
  return ok;
}

bool WriteWave(const std::string& folder, const std::string& name, const Samples& samples) {
  const std::string path = folder + "/Audio/Waves/" + name + ".wav";
  if (!WriteWav(path, samples)) return false;
  std::printf("wrote %s (%zu samples)\n", path.c_str(), samples.size());
  return true;
}

bool WriteDemoAudio(const std::string& folder) {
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
    if (!WriteWave(folder, item.name, item.samples)) return false;
  }
  return true;
}

bool WriteGameMusic(const std::string& folder) {
  const std::vector<SongPlan> songs = {LevelSong(), BossSong()};
  for (const SongPlan& song : songs) {
    for (const Part& part : song.parts) {
      if (!WriteWave(folder, part.name, RenderPart(part, StepSeconds(song)))) return false;
    }
    if (!WriteText(folder + "/Songs/" + song.file + ".xml", SongXml(song))) return false;
  }
  return WriteText(folder + "/Audio/MusicWaves.xwb", WaveBankXml(songs)) &&
         WriteText(folder + "/Audio/MusicSounds.xsb", SoundBankXml(songs));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "Assets";
  std::error_code error;
  std::filesystem::create_directories(folder + "/Audio/Waves", error);
  std::filesystem::create_directories(folder + "/Songs", error);
  if (!WriteDemoAudio(folder) || !WriteGameMusic(folder)) {
    std::fprintf(stderr, "gen_audio_assets: cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
