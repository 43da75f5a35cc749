#include "support/GameProcess.h"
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

}  // namespace
