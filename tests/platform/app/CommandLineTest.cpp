/*
 * Follows arguments from text to effect: ParseCommandLine fills CommandLineOptions,
 * ApplyCommandLine carries them into AppSettings, and ApplyProcessOptions sets process-wide state
 * such as automation mode. Most options are optionals, so one that was not given stays empty and
 * the setting keeps its default. A value that can't be used leaves its option empty and adds a
 * warning, while an unknown argument is dropped without one. Most tests are tables with one
 * command line per row.
 */
#include "platform/app/CommandLine.h"

#include "platform/sys/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace platform::app;

TEST(CommandLineTest, NamesAreCaseInsensitiveAndTakeTheirValues) {
  CommandLineOptions o = ParseCommandLine(std::vector<std::string>{
      "-WIDTH:1024", "-Height:768", "-startx:-20", "-StartY:30", "-quitAfterFrame:12", "-ConstantFrameTime:0.02"});
  EXPECT_EQ(1024, o.width);
  EXPECT_EQ(768, o.height);
  EXPECT_EQ(-20, o.startX);
  EXPECT_EQ(30, o.startY);
  EXPECT_EQ(12, o.quitAfterFrame);
  // Ends the test when nothing was parsed, since the next line dereferences the optional.
  ASSERT_TRUE(o.constantFrameTime);
  EXPECT_FLOAT_EQ(0.02f, *o.constantFrameTime);
  EXPECT_TRUE(o.warnings.empty());
}

TEST(CommandLineTest, SwitchesWithoutValues) {
  struct Case {
    const char* arg;
    // A pointer to member lets each row name a different flag, which o.*(c.flag) then reads from
    // the parsed options.
    bool CommandLineOptions::*flag;
  };
  const Case cases[] = {
      {"-noerrormsgboxes", &CommandLineOptions::noErrorMessageBoxes},
      {"-Automation", &CommandLineOptions::automation},
      {"-FORCEREF", &CommandLineOptions::forceReference},
  };
  for (const Case& c : cases) {
    CommandLineOptions o = ParseCommandLine(std::vector<std::string>{c.arg});
    EXPECT_TRUE(o.*(c.flag)) << c.arg;
  }
}

// Scripted input is for automation runs; the file name keeps its case.
TEST(CommandLineTest, InputScriptNeedsAutomation) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> script;
    std::vector<std::string> warnings;
  };
  // The first row puts the script before -automation, so the requirement can't depend on the order
  // of arguments. Only the first ':' separates name from value, which keeps "a:b" whole.
  const Case cases[] = {
      {{"-InputScript:Tests/Walk.txt", "-automation"}, "Tests/Walk.txt", {}},
      {{"-automation", "-inputscript:a:b"}, "a:b", {}},
      {{"-inputscript:walk.txt"}, {}, {"command line: \"-inputscript:walk.txt\" ignored: it needs -automation"}},
      {{"-automation", "-inputscript:"},
       {},
       {"command line: \"-inputscript:\" ignored: a file name is expected after ':'"}},
      {{"-automation", "-inputscript"},
       {},
       {"command line: \"-inputscript\" ignored: a file name is expected after ':'"}},
  };
  for (const Case& c : cases) {
    CommandLineOptions o = ParseCommandLine(c.args);
    EXPECT_EQ(o.inputScript, c.script) << c.args[0];
    EXPECT_EQ(o.warnings, c.warnings) << c.args[0];
  }
}

TEST(CommandLineTest, ValueDefaultsAndTheLaterModeFlagWins) {
  struct Case {
    std::vector<std::string> args;
    std::optional<float> frameTime;
    std::optional<bool> windowed;
    std::optional<bool> vsync;
  };
  // A bare flag and one with an empty value both mean the default time. In the other columns {}
  // means the flag was not given, which is not the same as false.
  const Case cases[] = {
      {{"-constantframetime"}, kDefaultConstantFrameTime, {}, {}},
      {{"-constantframetime:"}, kDefaultConstantFrameTime, {}, {}},
      {{"-fullscreen", "-windowed"}, {}, true, {}},
      {{"-windowed", "-fullscreen"}, {}, false, {}},
      {{"-forcevsync"}, {}, {}, true},
      {{"-forcevsync:0"}, {}, {}, false},
      {{"-forcevsync:1"}, {}, {}, true},
  };
  for (const Case& c : cases) {
    CommandLineOptions o = ParseCommandLine(c.args);
    EXPECT_EQ(c.frameTime, o.constantFrameTime) << c.args[0];
    EXPECT_EQ(c.windowed, o.windowed) << c.args[0];
    EXPECT_EQ(c.vsync, o.forceVsync) << c.args[0];
  }
}

TEST(CommandLineTest, OtherFlagsAndUnknownArgumentsAreIgnored) {
  // Names must match as a whole and need their dash: "-widthx:5" and "width:800" both leave the
  // width empty. None of these arguments may raise a warning.
  CommandLineOptions o = ParseCommandLine(std::vector<std::string>{
      "-adapter:1", "-forcehal", "-forcepurehwvp", "-forcehwvp", "-forceswvp", "-nostats", "-relaunchmce",
      "-bogus:3", "width:800", "--", "-", "-widthx:5", "plain"});
  EXPECT_FALSE(o.width);
  EXPECT_FALSE(o.windowed);
  EXPECT_FALSE(o.automation);
  EXPECT_TRUE(o.warnings.empty());
}

TEST(CommandLineTest, UnusableValuesAreIgnoredWithAWarning) {
  // Sizes and frame counts must be above zero, unlike the -startx:-20 accepted earlier. A number
  // has to use up the whole value, so "12px" is refused and not read as 12.
  const char* const bad[] = {"-width", "-width:abc", "-width:0", "-height:-5", "-height:12px",
                             "-quitafterframe:0", "-constantframetime:fast", "-constantframetime:-1",
                             "-startx:", "-forcevsync:yes"};
  for (const char* arg : bad) {
    CommandLineOptions o = ParseCommandLine(std::vector<std::string>{arg});
    EXPECT_FALSE(o.width || o.height || o.quitAfterFrame || o.constantFrameTime || o.startX || o.forceVsync) << arg;
    EXPECT_EQ(1u, o.warnings.size()) << arg;
  }
}

TEST(CommandLineTest, FrameCaptureTakesAFrameAndAFileNameWithAutomation) {
  AppSettings settings;
  // -automation stands between the two captures and counts for both. A repeated -captureframe adds
  // an entry in order instead of replacing the one before it.
  CommandLineOptions o = ParseCommandLine(
      std::vector<std::string>{"-captureframe:60:frame.png", "-automation", "-captureframe:90:later.png"});
  ASSERT_EQ(2u, o.captureFrames.size());
  EXPECT_EQ(60, o.captureFrames[0].frame);
  EXPECT_EQ("frame.png", o.captureFrames[0].file);
  EXPECT_EQ(90, o.captureFrames[1].frame);
  EXPECT_EQ("later.png", o.captureFrames[1].file);
  EXPECT_TRUE(o.warnings.empty());
  ApplyCommandLine(o, settings);
  ASSERT_EQ(2u, settings.captures.size());
  EXPECT_EQ(60, settings.captures[0].frame);
  EXPECT_EQ("later.png", settings.captures[1].file);

  // Without -automation the test tool stays off.
  o = ParseCommandLine(std::vector<std::string>{"-captureframe:60:frame.png"});
  EXPECT_TRUE(o.captureFrames.empty());
  ASSERT_EQ(1u, o.warnings.size());
  EXPECT_NE(o.warnings[0].find("needs -automation"), std::string::npos);
}

TEST(CommandLineTest, FrameCaptureRefusesFilesOutsideTheWorkingDirectory) {
  // The first five lack a usable frame number or file name; 0 is not a valid frame. The last four
  // hold a directory part or "..", and even "shots/a.png" is refused, because only a plain file
  // name is taken.
  for (const char* arg : {"-captureframe", "-captureframe:60", "-captureframe:0:a.png", "-captureframe:x:a.png",
                          "-captureframe:5:", "-captureframe:5:../a.png", "-captureframe:5:shots/a.png",
                          "-captureframe:5:..", "-captureframe:5:\\a.png"}) {
    // With -automation given, the single warning has to be about the value.
    CommandLineOptions o = ParseCommandLine(std::vector<std::string>{arg, "-automation"});
    EXPECT_TRUE(o.captureFrames.empty()) << arg;
    EXPECT_EQ(1u, o.warnings.size()) << arg;
  }
}

TEST(CommandLineTest, WindowSizesAreCappedAtTheDevicesLargest) {
  struct Case {
    int width, height, maxSide;
    int cappedWidth, cappedHeight;
  } cases[] = {
      {640, 480, 8192, 640, 480},          {8192, 8192, 8192, 8192, 8192}, {100000, 100000, 8192, 8192, 8192},
      {100000, 120, 8192, 8192, 120},      {300, 9000, 4096, 300, 4096},
  };
  for (const Case& c : cases) {
    // CapWindowSize writes the capped size back through these variables, so the table's own values
    // stay available for the comparison.
    int width = c.width, height = c.height;
    std::string warning;
    // Each side is capped by itself: 100000x120 with a limit of 8192 becomes 8192x120, so the
    // shape of the window is not kept. A side equal to the limit passes unchanged.
    const bool capped = CapWindowSize(width, height, c.maxSide, warning);
    EXPECT_EQ(width, c.cappedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(height, c.cappedHeight) << c.width << "x" << c.height;
    // The return value and the warning must agree, with a warning exactly when a side was changed.
    EXPECT_EQ(capped, !warning.empty());
    EXPECT_EQ(capped, c.width != c.cappedWidth || c.height != c.cappedHeight);
  }
  int width = 100000, height = 100000;
  std::string warning;
  CapWindowSize(width, height, 8192, warning);
  EXPECT_EQ(warning, "a window of 100000x100000 is larger than the graphics device can draw (at most 8192 on a side); "
                     "using 8192x8192");
}

TEST(CommandLineTest, ArgvSkipsTheProgramName) {
  // The first entry looks like an option on purpose: if argv[0] were parsed, the width would be
  // 99. The count of 2 leaves out the closing null, as in main.
  const char* argv[] = {"-width:99", "-height:77", nullptr};
  CommandLineOptions o = ParseCommandLine(2, argv);
  EXPECT_FALSE(o.width);
  EXPECT_EQ(77, o.height);
}

TEST(CommandLineTest, OptionsReachTheSettings) {
  AppSettings settings;
  ApplyCommandLine(ParseCommandLine(std::vector<std::string>{"-width:800", "-fullscreen", "-startx:5",
                                                             "-constantframetime", "-quitafterframe:3",
                                                             "-forcevsync:0"}),
                   settings);
  EXPECT_EQ(800, settings.width);
  // Height and y were not on the command line, so they must still hold the defaults of
  // AppSettings.
  EXPECT_EQ(480, settings.height);
  EXPECT_FALSE(settings.windowed);
  EXPECT_EQ(5, settings.x);
  EXPECT_FALSE(settings.y);
  EXPECT_FLOAT_EQ(kDefaultConstantFrameTime, settings.constantFrameTime);
  EXPECT_EQ(3, settings.quitAfterFrame);
  EXPECT_EQ(false, settings.vsync);
}

TEST(CommandLineTest, AutomationSuppressesMessageBoxesAndForceRefAsksForSoftwareGl) {
  // Suppression belongs to the whole process, so the test sets a known state first and puts
  // message boxes back on at the end for the tests that run after it.
  platform::sys::SetMessageBoxesSuppressed(false);
  ApplyProcessOptions(ParseCommandLine(std::vector<std::string>{"-automation", "-forceref"}));
  EXPECT_TRUE(AutomationMode());
  EXPECT_TRUE(platform::sys::MessageBoxesSuppressed());
  // Mesa reads this variable and renders on the CPU when it is set.
  ASSERT_NE(nullptr, std::getenv("LIBGL_ALWAYS_SOFTWARE"));
  EXPECT_STREQ("1", std::getenv("LIBGL_ALWAYS_SOFTWARE"));
  // Applying empty options must turn automation mode off again, not leave the earlier value
  // standing.
  ApplyProcessOptions(ParseCommandLine(std::vector<std::string>{}));
  EXPECT_FALSE(AutomationMode());
  platform::sys::SetMessageBoxesSuppressed(false);
}

}  // namespace
