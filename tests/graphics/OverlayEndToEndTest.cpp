// The overlay in the game itself: a start-up script switches the background
// markers on, and a captured frame shows them.
#include "platform/gfx/TextureLoader.h"
#include "support/GameProcess.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The bundled game with one start-up script of its own.
qortest::GameRun RunWithScript(qortest::ScratchFolder& game, const std::string& script, int captureFrame) {
  game.Copy(qortest::GameDir() + "/Assets", "Assets");
  game.Write("Assets/Scripts/ScriptConfig.xml", "<scripts type=\"SCRIPT\"><script>Markers</script></scripts>");
  game.Write("Assets/Scripts/Markers.o", script);  // Lua source as the chunk
  const std::string frame = std::to_string(captureFrame);
  return qortest::RunGame(game.Path(), {"-automation", "-constantframetime:0.016",
                                        "-quitafterframe:" + std::to_string(captureFrame + 1),
                                        "-captureframe:" + frame + ":frame.png"});
}

// Five markers a second from the colour scheme, behind the (empty) scene;
// with gating they start without waiting for a beat.
TEST(OverlayEndToEnd, BackgroundMarkersShowInACapturedFrame) {
  qortest::ScratchFolder game;
  qortest::GameRun run = RunWithScript(game, "QorGfx.setTrendWhoreGating(true)\nQorGfx.setTrendWhore(true)\n", 200);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string png = qortest::ReadTestFile(game.Path("frame.png"));
  if (const char* folder = std::getenv("QOR_TEST_PICTURES")) {
    std::ofstream(std::string(folder) + "/BackgroundMarkersShowInACapturedFrame.png", std::ios::binary) << png;
  }
  platform::gfx::Image image;
  ASSERT_TRUE(platform::gfx::DecodeImage(png.data(), png.size(), image).Ok()) << run.output;
  ASSERT_EQ(image.width, 640);
  int lit = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) lit += (image.ArgbAt(x, y) & 0xFFFFFFu) != 0;
  }
  EXPECT_GT(lit, 200) << run.output;
}

}  // namespace
