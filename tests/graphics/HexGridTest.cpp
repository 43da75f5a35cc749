/*
 * Drives the hex grid with small time steps and checks which tiles exist, how large they are and
 * when the state changes. The grid comes from the fixture's manager and lists its tiles by name,
 * so a test takes a name from that list and looks it up among the manager's components. Lookups
 * that expect a destroyed tile to be gone come after Flush.
 */
#include "graphics/HexGrid.h"

#include "core/MersenneTwister.h"
#include "graphics/GraphicsManagerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class HexGridTest : public qortest::GraphicsManagerTest {
 protected:
  void SetUp() override {
    GraphicsManagerTest::SetUp();
    MakeDrawLists();
    g_Random.Seed(11);
  }
  HexGrid& grid() { return manager->GetHexGrid(); }
  CGraphics* Tile(size_t i) { return manager->GraphicsComponents().Get(grid().GetTiles().at(i)); }
  // Steps of 1/64 s, which add up without rounding.
  void Run(float seconds) {
    // Adding 0.5 rounds to the nearest whole step: Run(0.25f) makes 16 updates.
    const int steps = static_cast<int>(seconds * 64.0f + 0.5f);
    for (int i = 0; i < steps; ++i) grid().UpdateHexGrid(1.0f / 64.0f);
  }
};

TEST_F(HexGridTest, OneTileGrowsToFullSizeInItsStepThenBlinks) {
  grid().DoHexGrid(0.5f, 1);
  ASSERT_EQ(grid().GetTiles().size(), 1u);
  CGraphics* tile = Tile(0);
  EXPECT_EQ(tile->GetScale(), platform::math::Vec3(0.0f, 0.0f, 1.0f));
  EXPECT_TRUE(manager->GetCamera().IsLocked());
  Run(0.25f);
  // Halfway through the 0.5 s step the scale should be half of 2. One update adds 2/32 = 0.0625,
  // so 0.07 allows a lag of a single update.
  EXPECT_NEAR(tile->GetScale().x, 1.0f, 0.07f);
  Run(0.25f);
  EXPECT_LT(tile->GetScale().x, 2.0f);
  Run(1.0f / 64.0f);  // half a second has passed
  EXPECT_EQ(tile->GetScale(), platform::math::Vec3(2.0f, 2.0f, 1.0f));
  EXPECT_EQ(grid().GetState(), HexGrid::State::Blinking);
  // Every two seconds the single tile is hidden and shown again.
  Run(2.0f);
  EXPECT_FALSE(tile->IsVisible());
  Run(2.0f);
  EXPECT_FALSE(tile->IsVisible());  // shown, then picked again
  EXPECT_EQ(grid().GetTiles().size(), 1u);
}

TEST_F(HexGridTest, AlternateRowsAreShiftedAlongY) {
  grid().DoHexGrid(0.125f, 40);
  Run(10.0f);
  ASSERT_EQ(grid().GetTiles().size(), 40u);
  for (size_t i = 0; i < grid().GetTiles().size(); ++i) {
    const platform::math::Vec3 p = Tile(i)->GetPosition();
    const int row = static_cast<int>(p.x / 4.0f);
    // In row 0 the remainder is -1 in C++, not 0, so there is no shift; row 1 gives 0 and a shift
    // of 2. A tile at y = 6 in row 1 is then in column 1.
    const float shift = (row - 1) % 2 == 0 ? 2.0f : 0.0f;
    const float column = (p.y - shift) / 4.0f;
    EXPECT_FLOAT_EQ(column, static_cast<float>(static_cast<int>(column))) << i;
    EXPECT_EQ(Tile(i)->GetScale(), platform::math::Vec3(2.0f, 2.0f, 1.0f)) << i;
  }
}

TEST_F(HexGridTest, AClearRemovesTheNewestTileFirstOnePerStep) {
  grid().DoHexGrid(0.0625f, 10);
  Run(1.0f);
  ASSERT_EQ(grid().GetTiles().size(), 10u);
  std::vector<std::string> tiles = grid().GetTiles();
  grid().ClearHexGrid(0.25f);
  // The counter is unsigned: after the pass with left = 0 it wraps to the largest value, left + 1
  // becomes 0 and the loop ends.
  for (size_t left = 9; left + 1 > 0; --left) {
    Run(0.25f);
    EXPECT_EQ(grid().GetTiles().size(), left + 1);
    grid().UpdateHexGrid(0.0f);  // a quarter second since the last removal
    ASSERT_EQ(grid().GetTiles().size(), left);
    Flush();
    EXPECT_EQ(manager->GraphicsComponents().Get(tiles[left]), nullptr);
    if (left > 0) {
      EXPECT_NE(manager->GraphicsComponents().Get(tiles[left - 1]), nullptr);
    }
  }
  EXPECT_EQ(grid().GetState(), HexGrid::State::Idle);
}

TEST_F(HexGridTest, RequestsThatMakeNoFieldChangeNothing) {
  grid().ClearHexGrid(0.2f);  // no tiles
  EXPECT_EQ(grid().GetState(), HexGrid::State::Idle);
  grid().UpdateHexGrid(1.0f);
  grid().DoHexGrid(0.5f, 0);
  grid().DoHexGrid(0.5f, -3);
  EXPECT_EQ(grid().GetState(), HexGrid::State::Idle);
  EXPECT_TRUE(grid().GetTiles().empty());
  EXPECT_EQ(manager->GraphicsComponents().Size(), 0u);
}

TEST_F(HexGridTest, ANewFieldDestroysTheOldTiles) {
  grid().DoHexGrid(0.0625f, 5);
  Run(0.5f);
  std::vector<std::string> old = grid().GetTiles();
  ASSERT_EQ(old.size(), 5u);
  grid().DoHexGrid(0.0625f, 2);
  Flush();
  for (const std::string& name : old) EXPECT_EQ(manager->GraphicsComponents().Get(name), nullptr);
  // DoHexGrid makes the first tile itself and the second needs later updates, so the count is 1
  // here.
  EXPECT_EQ(grid().GetTiles().size(), 1u);
  EXPECT_EQ(manager->GraphicsComponents().Size(), 1u);
}

TEST_F(HexGridTest, ATileDestroyedElsewhereIsSkipped) {
  grid().DoHexGrid(0.0625f, 4);
  Run(0.5f);
  ASSERT_EQ(grid().GetTiles().size(), 4u);
  for (size_t i = 0; i < 4; ++i) manager->DestroyComponent(Tile(i));
  Flush();
  Run(4.0f);  // blinking finds nothing
  grid().ClearHexGrid(0.0625f);
  Run(0.5f);
  EXPECT_EQ(grid().GetState(), HexGrid::State::Idle);
}

}  // namespace
