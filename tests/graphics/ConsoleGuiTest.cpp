/*
 * Puts a DebugConsole on top of the GUI that MakeConsoleGui builds for a device and checks that it
 * starts, draws and survives a device reset. The null device records calls, so those tests count
 * draws, while the GL test reads pixels back. Init returns 0 when the fonts and the control
 * texture are ready and 1 when the texture cannot be loaded. The console starts hidden and is
 * opened with '~', so nothing can be seen before that.
 */
#include "graphics/ConsoleGui.h"

#include "core/DebugConsole.h"
#include "support/ScratchAssets.h"
#include "platform/gfx/GfxTestSupport.h"
#include "platform/gfx/null/NullDevice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::gfx::NullDevice;

TEST(ConsoleGui, MakesTheConsolesFontsAndTextureSoInitSucceeds) {
  NullDevice device;
  // The GUI was made from a reference to the device, so the device is declared first and destroyed
  // last.
  DebugConsole console(MakeConsoleGui(device));
  ASSERT_EQ(console.Init(), 0);
  EXPECT_TRUE(console.HasControls());
  EXPECT_EQ(console.OnCreateDevice(), 0);

  console.Render(0.016f);  // hidden: nothing is drawn
  // The three kinds of draw call are added up so that the test does not depend on which of them
  // the GUI uses.
  EXPECT_EQ(device.CountCalls("DrawUser") + device.CountCalls("DrawIndexed") + device.CountCalls("Draw"), 0u);
  console.OnChar('~');
  // The cast keeps a character code from turning negative where char is signed.
  for (char c : std::string("help")) console.OnChar(static_cast<unsigned char>(c));
  // Drops the calls recorded so far, so the count below belongs to this one render.
  device.ClearCalls();
  console.Render(0.016f);
  EXPECT_GT(device.CountCalls("DrawUser") + device.CountCalls("DrawIndexed") + device.CountCalls("Draw"), 0u);

  // Across a lost and reset device the fonts come back.
  console.OnLostDevice();
  // Reset follows loss, and the render after it shows that the open console can still draw.
  EXPECT_EQ(console.OnResetDevice(), 0);
  device.ClearCalls();
  console.Render(0.016f);
  EXPECT_GT(device.CountCalls("DrawUser") + device.CountCalls("DrawIndexed") + device.CountCalls("Draw"), 0u);
  console.OnDestroyDevice();
}

// A slot outside the range on either side and a height of zero are refused through the return
// value, and the GUI stays usable: the valid calls after them succeed.
TEST(ConsoleGui, RefusesFontSlotsItDoesNotHaveAndMissingTextures) {
  NullDevice device;
  std::unique_ptr<ConsoleGui> gui = MakeConsoleGui(device);
  EXPECT_FALSE(gui->SetFont(2, "Courier New", 12, 400));
  EXPECT_FALSE(gui->SetFont(-1, "Courier New", 12, 400));
  EXPECT_FALSE(gui->SetFont(0, "Courier New", 0, 400));
  EXPECT_TRUE(gui->SetFont(0, "Courier New", 16, 400));
  EXPECT_FALSE(gui->SetControlTexture("Assets\\no such texture.dds"));
  EXPECT_TRUE(gui->SetControlTexture("Assets\\dxutcontrols.dds"));
}

class ConsoleGuiWithoutTexture : public qortest::ScratchAssets {};

TEST_F(ConsoleGuiWithoutTexture, InitFailsWhenTheControlTextureIsMissing) {
  NullDevice device;
  DebugConsole console(MakeConsoleGui(device));
  EXPECT_EQ(console.Init(), 1);
}

// The console can't show why it failed, so standard error says it, for a
// missing texture and for one that is not a picture.
TEST_F(ConsoleGuiWithoutTexture, ABrokenControlTextureIsReportedOnStandardError) {
  // The missing file has to come first, because a file once written stays for the later rounds.
  // The cast gives the list one element type, as a bare nullptr does not match the string
  // literals.
  for (const char* content : {static_cast<const char*>(nullptr), "DDS broken", ""}) {
    if (content) Write("Assets/dxutcontrols.dds", content);
    NullDevice device;
    DebugConsole console(MakeConsoleGui(device));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(console.Init(), 1);
    // Ends the capture, which must happen before the next round starts another. Init is therefore
    // checked with EXPECT, which does not leave the loop body early.
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string expected = "the debug console is not initialised: its control texture did not load";
    // The match stops after the path because the reason that follows depends on the content.
    EXPECT_NE(said.find(expected + " (Assets\\dxutcontrols.dds: "), std::string::npos) << said;
  }
}

// On the GL device: the console's translucent panel and white text reach
// the back buffer (which the console's list box covers).
using ConsoleGuiOnGl = gfxtest::GlTest;

TEST_F(ConsoleGuiOnGl, DrawsThePanelAndTheText) {
  DebugConsole console(MakeConsoleGui(*device));
  ASSERT_EQ(console.Init(), 0);
  console.OnChar('~');
  // Wide letters on many lines, so that enough pixels are fully covered by text to pass the white
  // count.
  for (int i = 0; i < 14; ++i) console.Print("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
  console.Render(0.016f);
  platform::gfx::Image image = Read();
  int bluish = 0, white = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      uint32_t argb = image.ArgbAt(x, y);
      int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
      // 0xFF204080 gives r = 32, g = 64 and b = 128 and counts as bluish. Pure white does not,
      // since b > r + 10 fails, so text is not counted as panel.
      if (b > r + 10 && b > g) ++bluish;
      if (r > 200 && g > 200 && b > 200) ++white;
    }
  }
  // Thresholds instead of exact colours, as the panel is translucent and the edges of letters are
  // blended.
  EXPECT_GT(bluish, image.width * image.height / 2);
  EXPECT_GT(white, 200);
}

}  // namespace
