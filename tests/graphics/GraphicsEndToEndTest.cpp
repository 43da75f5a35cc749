#include "platform/gfx/TextureLoader.h"
#include "support/GameProcess.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// True when each expected line starts one of the lines, in order (the
// reasons after a line's start may vary with the system's wording).
bool StartsInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& starts) {
  size_t next = 0;
  for (const std::string& line : lines) {
    if (next < starts.size() && line.compare(0, starts[next].size(), starts[next]) == 0) ++next;
  }
  return next == starts.size();
}

struct BadAssets {
  const char* folder;
  std::vector<std::string> problems;
};

// Broken asset lists: the game names each problem, runs its frames and shuts
// down in order.
TEST(GraphicsEndToEnd, BadAssetListsAreNamedAndTheGameRunsOn) {
  const BadAssets cases[] = {
      {"graphics/e2e/missing_texture",
       {"Failed to load Assets\\Textures\\gone.png as 'gone'. (", "Could not read Assets\\Palettes.xml",
        "No colour palette 'soft blues': colours are picked as white", "No particle texture 'star1'"}},
      {"graphics/e2e/wrong_root",
       {"Assets\\Textures.xml lists no textures", "Could not read Assets\\Palettes.xml", "No particle texture 'star4'"}},
  };
  for (const BadAssets& c : cases) {
    SCOPED_TRACE(c.folder);
    qortest::GameRun run = qortest::RunGame(qortest::TestAssets(c.folder),
                                            {"-automation", "-quitafterframe:120", "-constantframetime:0.016"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> expected = c.problems;
    expected.insert(expected.end(), {"GraphicsManager failed to initialize", "GraphicsManager successfully destroyed",
                                     "ComponentManager successfully destroyed"});
    EXPECT_TRUE(StartsInOrder(run.Lines(), expected)) << run.output;
  }
}

// The frame capture from the binary: frame 60 of the bundled game, after the
// 0.3 s fade-in, is the window's size in the scene's clear colour (black).
TEST(GraphicsEndToEnd, CapturedFrameHasTheWindowsSizeAndTheClearColour) {
  qortest::ScratchFolder game;
  game.Copy(qortest::GameDir() + "/Assets", "Assets");
  qortest::GameRun run = qortest::RunGame(game.Path(), {"-automation", "-constantframetime:0.016",
                                                        "-quitafterframe:61", "-captureframe:60:frame.png"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string png = qortest::ReadTestFile(game.Path("frame.png"));
  platform::gfx::Image image;
  ASSERT_TRUE(platform::gfx::DecodeImage(png.data(), png.size(), image).Ok()) << run.output;
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 480);
  for (auto [x, y] : {std::pair{0, 0}, {320, 240}, {639, 479}, {100, 400}}) {
    EXPECT_EQ(image.ArgbAt(x, y), 0xff000000u) << x << "," << y;
  }
}

}  // namespace
