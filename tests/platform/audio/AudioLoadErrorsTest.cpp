// Bad settings, banks and wave files give failure results with a reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "AudioTestFiles.h"
#include "support/DeepXml.h"
#include "platform/audio/AudioEngine.h"

using namespace platform::audio;
using qortest::ScratchFolder;

namespace {

// Tables of bad input are fed to the engine's Init, LoadWaveBank and LoadSoundBank, and each
// failure must give both the expected result code and a telling part of the LastError text. Place
// turns a table row into a path, the engine call runs on it, and ExpectFailure checks the outcome
// straight after, while LastError still belongs to that call. Most tables use a fresh engine for
// each case, started with an empty settings path, so that one case can't affect the next. The last
// tests cover what loads well: waves that turn out missing when a cue is prepared, and Ogg files
// that must sound the same in memory and streamed.
struct BadFile {
  const char* what;
  const char* content;  // nullptr: the file does not exist
  Result expected;
  const char* reasonPart;
};

class AudioLoadErrorsTest : public ::testing::Test {
 protected:
  // Offline output lets a test pull the frames itself through RenderOffline. The good wave is
  // written first because later banks refer to its path.
  void SetUp() override {
    config.output = OutputMode::Offline;
    files.Write("good.wav", audiotest::ConstantWav(10, 1000));
  }

  // A null content gives a path that no test writes, while an empty string still creates a file.
  // That keeps the "missing" and "empty" rows apart. Rows reuse one file name, so each writes its
  // content under the name the row before it used.
  std::string Place(const BadFile& c, const char* name) {
    return c.content ? files.Write(name, c.content) : files.Path("missing.xml");
  }

  // The engine call is the argument, so it has finished before LastError is read here. Don't put
  // another engine call between the two, as it could change the text. The reason is matched as a
  // substring, and EXPECT lets the remaining rows run after a mismatch.
  static void ExpectFailure(Result r, const BadFile& c) {
    EXPECT_EQ(c.expected, r) << ResultName(r) << ": " << LastError();
    EXPECT_NE(std::string::npos, LastError().find(c.reasonPart)) << LastError();
  }

  ScratchFolder files;
  EngineConfig config;
};

TEST_F(AudioLoadErrorsTest, BadSettingsFailInit) {
  // Some rows pin down which check speaks first. An infinite volume must be reported as "not a
  // number", not as "outside", so it has to be caught before the range check. The last row gives
  // neither min nor max, so its initial value of 5 is measured against the default range, which
  // must not contain it.
  const BadFile cases[] = {
      {"missing", nullptr, kErrFileNotFound, "cannot read global settings"},
      {"empty", "", kErrInvalidData, "empty"},
      {"blank", "  \n ", kErrInvalidData, "empty"},
      {"not XML", "\x01\x02garbage<<", kErrInvalidData, "malformed XML"},
      {"unclosed", "<GlobalSettings><Category name='A'>", kErrInvalidData, "malformed XML"},
      {"wrong root", "<SoundBank/>", kErrInvalidData, "expected <GlobalSettings>"},
      {"unknown element", "<GlobalSettings><Categry name='A'/></GlobalSettings>", kErrInvalidData, "Categry"},
      {"nameless category", "<GlobalSettings><Category volume='1'/></GlobalSettings>", kErrInvalidData, "'name'"},
      {"duplicate category", "<GlobalSettings><Category name='A'/><Category name='A'/></GlobalSettings>",
       kErrInvalidData, "duplicate category 'A'"},
      {"volume not a number", "<GlobalSettings><Category name='A' volume='loud'/></GlobalSettings>",
       kErrInvalidData, "not a number"},
      {"volume out of range", "<GlobalSettings><Category name='A' volume='-1'/></GlobalSettings>",
       kErrInvalidData, "outside"},
      {"volume infinite", "<GlobalSettings><Category name='A' volume='inf'/></GlobalSettings>",
       kErrInvalidData, "not a number"},
      {"variable min above max", "<GlobalSettings><Variable name='V' min='2' max='1'/></GlobalSettings>",
       kErrInvalidData, "min above max"},
      {"initial outside range", "<GlobalSettings><Variable name='V' initial='5'/></GlobalSettings>",
       kErrInvalidData, "outside"},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.what);
    AudioEngine engine;
    ExpectFailure(engine.Init(Place(c, "settings.xgs"), config), c);
    // A failed Init must not leave the engine half started.
    EXPECT_FALSE(engine.IsInitialized());
  }
}

TEST_F(AudioLoadErrorsTest, BadWaveBanksLoadNothing) {
  // The duplicate row names the file 'F', which is not written here, yet expects invalid data and
  // not a missing file. Duplicate names must therefore be found before the wave files are opened.
  const BadFile cases[] = {
      {"missing", nullptr, kErrFileNotFound, "cannot read wave bank"},
      {"empty", "", kErrInvalidData, "empty"},
      {"corrupt", "<WaveBank name='W'><Wave", kErrInvalidData, "malformed XML"},
      {"nameless bank", "<WaveBank><Wave name='a' file='x'/></WaveBank>", kErrInvalidData, "'name'"},
      {"wave without file", "<WaveBank name='W'><Wave name='a'/></WaveBank>", kErrInvalidData, "'file'"},
      {"duplicate wave", "<WaveBank name='W'><Wave name='a' file='F'/><Wave name='a' file='F'/></WaveBank>",
       kErrInvalidData, "duplicate wave 'a'"},
      {"missing wave file", "<WaveBank name='W'><Wave name='a' file='/nonexistent/a.wav'/></WaveBank>",
       kErrFileNotFound, "wave 'a'"},
  };
  // Streamed banks must fail in the same way at load time, so a missing wave file can't wait until
  // the first cue plays it.
  for (bool streaming : {false, true}) {
    for (const BadFile& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (streaming ? " (streamed)" : ""));
      AudioEngine engine;
      ASSERT_EQ(kOk, engine.Init("", config));
      // The handle starts out nonzero, so the check below proves that a failed load clears it and
      // doesn't merely leave it alone.
      WaveBankHandle bank{99};
      ExpectFailure(engine.LoadWaveBank(Place(c, "waves.xwb"), streaming, &bank), c);
      EXPECT_FALSE(bank);
    }
  }
}

TEST_F(AudioLoadErrorsTest, WaveFilesOfTheWrongFormatAreRefused) {
  // In the usual WAV layout these 20 bytes are the 12-byte RIFF header and the 8-byte head of the
  // format chunk, without its body. The file is still recognised as WAV, so the expected result is
  // invalid data and not an unsupported format.
  std::string header = audiotest::WavBytes({}, 1, 48000).substr(0, 20);
  struct Case {
    const char* what;
    // A std::string keeps its length, whereas a plain C string would end at the first zero byte of
    // the wave data.
    std::string bytes;
    bool streaming;
    Result expected;
    const char* reasonPart;
  } cases[] = {
      {"text, not audio", "hello, I am not a wave", false, kErrUnsupportedFormat, "neither a WAV nor an Ogg"},
      {"text, streamed", "hello, I am not a wave", true, kErrUnsupportedFormat, "neither a WAV nor an Ogg"},
      {"empty file", "", false, kErrUnsupportedFormat, "neither"},
      {"truncated WAV", header, false, kErrInvalidData, "not a usable WAV"},
      {"truncated WAV, streamed", header, true, kErrInvalidData, "not a usable WAV"},
      {"no channels", audiotest::WavBytes({1, 2}, 0, 48000), false, kErrInvalidData, "WAV"},
      {"absurd rate", audiotest::WavBytes({1, 2}, 1, 5), true, kErrInvalidData, "unsupported shape"},
      {"24-bit streamed", audiotest::WavBytes({1, 2}, 1, 48000, 24), true, kErrInvalidData, "streaming needs"},
      {"corrupt Ogg", std::string("OggS") + std::string(200, '\x7f'), false, kErrInvalidData, "Ogg Vorbis"},
      {"corrupt Ogg, streamed", std::string("OggS") + std::string(200, '\x7f'), true, kErrInvalidData,
       "Ogg Vorbis"},
  };
  // The four letters "OggS" are enough to send a file to the Ogg reader, so the corrupt Ogg rows
  // must fail there and not as an unknown format.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string wav = files.Write("bad.wav", c.bytes);
    // The good wave comes first, so the bank fails because of its second entry. The error must
    // name 'bad', which tells the user which wave to look at.
    files.Write("waves.xwb", "<WaveBank name='W'><Wave name='good' file='" + files.Path("good.wav") +
                                 "'/><Wave name='bad' file='" + wav + "'/></WaveBank>");
    AudioEngine engine;
    ASSERT_EQ(kOk, engine.Init("", config));
    WaveBankHandle bank;
    // ExpectFailure reads just the result and the reason from this temporary, so its content can
    // stay empty.
    ExpectFailure(engine.LoadWaveBank(files.Path("waves.xwb"), c.streaming, &bank),
                  BadFile{c.what, "", c.expected, c.reasonPart});
    EXPECT_NE(std::string::npos, LastError().find("wave 'bad'")) << LastError();
  }
}

TEST_F(AudioLoadErrorsTest, BadSoundBanksLoadNothing) {
  // No wave bank is loaded for these rows, and none expects an error about that: waves are looked
  // up when a cue is prepared. Categories and global variables are different, as their names must
  // be known when the sound bank loads, and each has its own error code. "Volume" exists on a cue
  // without being declared, so declaring it counts as a duplicate, and it can't serve as the
  // selector either.
  const BadFile cases[] = {
      {"missing", nullptr, kErrFileNotFound, "cannot read sound bank"},
      {"empty", "", kErrInvalidData, "empty"},
      {"corrupt", "<SoundBank name='S'><Cue name=", kErrInvalidData, "malformed XML"},
      {"wrong root", "<WaveBank name='S'/>", kErrInvalidData, "expected <SoundBank>"},
      {"nameless cue", "<SoundBank name='S'><Cue><Sound waveBank='W' wave='a'/></Cue></SoundBank>",
       kErrInvalidData, "'name'"},
      {"duplicate cue",
       "<SoundBank name='S' waveBank='W'><Cue name='c'><Sound wave='a'/></Cue><Cue name='c'><Sound wave='a'/></Cue>"
       "</SoundBank>",
       kErrInvalidData, "duplicate cue 'c'"},
      {"cue without sounds", "<SoundBank name='S'><Cue name='c'/></SoundBank>", kErrInvalidData, "no <Sound>"},
      {"sound without wave bank", "<SoundBank name='S'><Cue name='c'><Sound wave='a'/></Cue></SoundBank>",
       kErrInvalidData, "waveBank"},
      {"wave named twice", "<SoundBank name='S' waveBank='W'><Cue name='c'><Sound wave='a' waveIndex='0'/></Cue>"
                           "</SoundBank>",
       kErrInvalidData, "exactly one"},
      {"negative wave index", "<SoundBank name='S' waveBank='W'><Cue name='c'><Sound waveIndex='-4'/></Cue>"
                              "</SoundBank>",
       kErrInvalidData, "waveIndex"},
      {"bad loop", "<SoundBank name='S' waveBank='W'><Cue name='c' loop='often'><Sound wave='a'/></Cue></SoundBank>",
       kErrInvalidData, "'loop'"},
      {"bad select", "<SoundBank name='S' waveBank='W'><Cue name='c' select='any'><Sound wave='a'/></Cue></SoundBank>",
       kErrInvalidData, "select"},
      {"selector named Volume",
       "<SoundBank name='S' waveBank='W'><Cue name='c' variable='Volume'><Sound wave='a'/></Cue></SoundBank>",
       kErrInvalidData, "Volume"},
      {"cue variable redeclares Volume",
       "<SoundBank name='S' waveBank='W'><Cue name='c'><Sound wave='a'/><Variable name='Volume'/></Cue></SoundBank>",
       kErrInvalidData, "duplicate cue variable 'Volume'"},
      {"unknown category",
       "<SoundBank name='S' waveBank='W'><Cue name='c' category='Noise'><Sound wave='a'/></Cue></SoundBank>",
       kErrInvalidCategory, "unknown category 'Noise'"},
      {"unknown global variable",
       "<SoundBank name='S' waveBank='W'><Cue name='c' volumeVariable='G'><Sound wave='a'/></Cue></SoundBank>",
       kErrInvalidVariable, "unknown global variable 'G'"},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.what);
    AudioEngine engine;
    ASSERT_EQ(kOk, engine.Init("", config));
    // Nonzero at first, so that a cleared handle can be told from an untouched one.
    SoundBankHandle bank{99};
    ExpectFailure(engine.LoadSoundBank(Place(c, "sounds.xsb"), &bank), c);
    EXPECT_FALSE(bank);
  }
}

// Settings and banks nested deeper than the XML parser can take, and files
// that are not regular files (reading /dev/zero would never end), are
// refused before they are parsed; so are such wave files, in memory or
// streamed.
TEST_F(AudioLoadErrorsTest, DeepAndEndlessFilesAreRefused) {
  // The deep file has a WaveBank root, but Init and LoadSoundBank must report its depth too. The
  // depth check thus has to come before the check of the root name.
  const struct {
    const char* what;
    std::string path;
    Result expected;
    const char* reasonPart;
  } cases[] = {
      {"nested too deep", files.Write("deep.xml", qortest::DeepXml("WaveBank")), kErrInvalidData,
       "elements nest deeper than 256 levels"},
      {"a device", "/dev/zero", kErrFileNotFound, "'/dev/zero': not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const BadFile bad{c.what, "", c.expected, c.reasonPart};
    AudioEngine settings;
    ExpectFailure(settings.Init(c.path, config), bad);
    // Init succeeds on this second engine, since the bank loads need a running one. It then takes
    // three failing loads in a row, each with its own reason.
    AudioEngine engine;
    ASSERT_EQ(kOk, engine.Init("", config));
    for (bool streaming : {false, true}) {
      WaveBankHandle bank;
      ExpectFailure(engine.LoadWaveBank(c.path, streaming, &bank), bad);
    }
    SoundBankHandle sounds;
    ExpectFailure(engine.LoadSoundBank(c.path, &sounds), bad);
  }
  // This bank is well formed and only its wave points at the device, so the refusal has to come
  // from opening the wave file.
  files.Write("waves.xwb", "<WaveBank name='W'><Wave name='z' file='/dev/zero'/></WaveBank>");
  for (bool streaming : {false, true}) {
    SCOPED_TRACE(streaming ? "streamed wave" : "wave in memory");
    AudioEngine engine;
    ASSERT_EQ(kOk, engine.Init("", config));
    WaveBankHandle bank;
    ExpectFailure(engine.LoadWaveBank(files.Path("waves.xwb"), streaming, &bank),
                  BadFile{"", "", kErrFileNotFound, "'/dev/zero': not a regular file"});
  }
}

// Both banks load without error although three of the four cues can't be resolved. The failure
// belongs to PrepareCue, and the cue "fine" shows that its neighbours don't spoil it.
TEST_F(AudioLoadErrorsTest, ACueWhoseWaveIsMissingCannotBePrepared) {
  files.Write("waves.xwb", "<WaveBank name='W'><Wave name='a' file='" + files.Path("good.wav") + "'/></WaveBank>");
  files.Write("sounds.xsb",
              "<SoundBank name='S' waveBank='W'><Cue name='byName'><Sound wave='zzz'/></Cue>"
              "<Cue name='byIndex'><Sound waveIndex='3'/></Cue><Cue name='otherBank'><Sound waveBank='X' wave='a'/>"
              "</Cue><Cue name='fine'><Sound wave='a'/></Cue></SoundBank>");
  AudioEngine engine;
  ASSERT_EQ(kOk, engine.Init("", config));
  WaveBankHandle waves;
  SoundBankHandle sounds;
  ASSERT_EQ(kOk, engine.LoadWaveBank(files.Path("waves.xwb"), false, &waves));
  ASSERT_EQ(kOk, engine.LoadSoundBank(files.Path("sounds.xsb"), &sounds));
  // The bank holds one wave, so index 0 is valid and 3 lies past the end. An unknown wave in a
  // loaded bank is invalid data, while bank 'X', which was never loaded, gives a result of its
  // own.
  const struct {
    const char* cue;
    Result expected;
  } cases[] = {{"byName", kErrInvalidData}, {"byIndex", kErrInvalidData}, {"otherBank", kErrNoWaveBank},
               {"fine", kOk}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cue);
    // Starts nonzero, so a failed PrepareCue has to reset it for the check below to hold.
    CueHandle cue{5};
    EXPECT_EQ(c.expected, engine.PrepareCue(sounds, engine.GetCueIndex(sounds, c.cue), &cue)) << LastError();
    EXPECT_EQ(c.expected == kOk, static_cast<bool>(cue));
  }
}

// Real Ogg Vorbis files: ours under tests/platform/audio/data, or the ones
// sound-theme-freedesktop ships (tools/install-deps.sh installs it).
std::vector<std::string> OggFiles() {
  std::vector<std::string> found;
  // With an error code passed in, a missing folder yields an empty listing instead of an
  // exception. An empty result is allowed, and the caller then skips its test.
  std::error_code ignored;
  std::filesystem::path ours = std::filesystem::path(QOR_SOURCE_DIR) / "tests/platform/audio/data";
  for (const auto& entry : std::filesystem::directory_iterator(ours, ignored))
    if (entry.path().extension() == ".ogg") found.push_back(entry.path().string());
  for (const char* name : {"bell.oga", "audio-volume-change.oga"}) {
    std::string path = std::string("/usr/share/sounds/freedesktop/stereo/") + name;
    if (std::filesystem::exists(path)) found.push_back(path);
  }
  return found;
}

TEST_F(AudioLoadErrorsTest, OggVorbisDecodesTheSameInMemoryAndStreamed) {
  std::vector<std::string> oggs = OggFiles();
  // Skipping shows up in the test report, whereas a loop over no files would pass without having
  // checked anything.
  if (oggs.empty()) GTEST_SKIP() << "no Ogg Vorbis file at hand";
  for (const std::string& ogg : oggs) {
    SCOPED_TRACE(ogg);
    files.Write("waves.xwb", "<WaveBank name='W'><Wave name='o' file='" + ogg + "'/></WaveBank>");
    files.Write("sounds.xsb", "<SoundBank name='S' waveBank='W'><Cue name='c'><Sound wave='o'/></Cue></SoundBank>");
    // Indexed by the streaming flag: element 0 holds the in-memory samples and element 1 the
    // streamed ones.
    std::vector<float> rendered[2];
    for (bool streaming : {false, true}) {
      AudioEngine engine;
      ASSERT_EQ(kOk, engine.Init("", config));
      WaveBankHandle waves;
      SoundBankHandle sounds;
      ASSERT_EQ(kOk, engine.LoadWaveBank(files.Path("waves.xwb"), streaming, &waves)) << LastError();
      ASSERT_EQ(kOk, engine.LoadSoundBank(files.Path("sounds.xsb"), &sounds)) << LastError();
      CueHandle cue;
      ASSERT_EQ(kOk, engine.PlayCue(sounds, 0, &cue));
      // Room for 4800 stereo frames, two floats each.
      std::vector<float> block(2 * 4800);
      // The state is checked between blocks, so the last block is kept whole, with whatever
      // follows the end of the wave. The limit of 200 blocks, or 960,000 frames, makes a cue that
      // never stops fail the check after the loop instead of hanging the test.
      for (int i = 0; i < 200 && engine.GetState(cue) != kCueStateStopped; ++i) {
        ASSERT_EQ(kOk, engine.RenderOffline(block.data(), 4800));
        rendered[streaming].insert(rendered[streaming].end(), block.begin(), block.end());
      }
      EXPECT_EQ(kCueStateStopped, engine.GetState(cue));
    }
    // Has to be fatal, because the loop below indexes both vectors by the size of the first.
    ASSERT_EQ(rendered[0].size(), rendered[1].size());
    float peak = 0, worst = 0;
    for (size_t i = 0; i < rendered[0].size(); ++i) {
      peak = std::max(peak, std::abs(rendered[0][i]));
      worst = std::max(worst, std::abs(rendered[0][i] - rendered[1][i]));
    }
    // Two silent renders would also agree, so this proves that something was decoded.
    EXPECT_GT(peak, 0.05f);
    EXPECT_LT(worst, 1e-6f);  // the same conversion, piece by piece
  }
}

}  // namespace
