/*
 * Checks a pool that hands out fixed-size blocks of TrendPoint. Init sets the block size and makes
 * the first chunk; Allocate takes the last freed block if there is one, otherwise carves the next
 * from the current chunk, and adds a chunk when that is used up. The last tests cover misuse, the
 * PointBlock owner that returns its block by itself, and the set of three pools.
 */
#include "graphics/GFXMemoryManager.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

TEST(GFXMemoryManager, InitMakesOneChunkOf256Blocks) {
  GFXMemoryManager pool;
  EXPECT_FALSE(pool.IsInitialized());
  EXPECT_EQ(pool.ChunkCount(), 0u);
  pool.Init(10);
  EXPECT_TRUE(pool.IsInitialized());
  EXPECT_EQ(pool.BlockSize(), 10u);
  // Sizes are in points, not bytes: 256 blocks of 10 points.
  EXPECT_EQ(pool.ChunkSize(), 2560u);
  EXPECT_EQ(pool.ChunkCount(), 1u);
  // Only blocks that were given back count as free; the uncarved space of the chunk does not.
  EXPECT_EQ(pool.FreeCount(), 0u);
}

TEST(GFXMemoryManager, InitTwiceLeavesThePoolAsItWas) {
  GFXMemoryManager pool;
  pool.Init(2);
  TrendPoint* first = pool.Allocate();
  pool.Init(60);
  EXPECT_EQ(pool.BlockSize(), 2u);
  EXPECT_EQ(pool.ChunkCount(), 1u);
  EXPECT_EQ(pool.Allocate(), first + 2);  // carving goes on where it was
}

TEST(GFXMemoryManager, The257thBlockComesFromASecondChunk) {
  GFXMemoryManager pool;
  pool.Init(10);
  std::vector<TrendPoint*> blocks;
  for (int i = 0; i < 256; ++i) blocks.push_back(pool.Allocate());
  EXPECT_EQ(pool.ChunkCount(), 1u);
  for (int i = 1; i < 256; ++i) ASSERT_EQ(blocks[i], blocks[i - 1] + 10) << i;  // carved in order
  TrendPoint* next = pool.Allocate();
  EXPECT_EQ(pool.ChunkCount(), 2u);
  // The second chunk may lie anywhere in memory, so the test only asks that the block is outside
  // the 2560 points of the first.
  const bool insideFirstChunk = next >= blocks.front() && next < blocks.front() + 2560;
  EXPECT_FALSE(insideFirstChunk);
  EXPECT_EQ(pool.Allocate(), next + 10);
}

TEST(GFXMemoryManager, FreedBlocksComeBackLastInFirstOutBeforeNewSpace) {
  GFXMemoryManager pool;
  pool.Init(2);
  TrendPoint* a = pool.Allocate();
  TrendPoint* b = pool.Allocate();
  TrendPoint* c = pool.Allocate();
  EXPECT_TRUE(pool.Free(a));
  EXPECT_TRUE(pool.Free(b));
  EXPECT_EQ(pool.FreeCount(), 2u);
  EXPECT_EQ(pool.Allocate(), b);
  EXPECT_EQ(pool.Allocate(), a);
  EXPECT_EQ(pool.FreeCount(), 0u);
  // With the free list empty, carving resumes right behind the last carved block.
  EXPECT_EQ(pool.Allocate(), c + 2);
}

TEST(GFXMemoryManager, ABlockIsHandedOutZeroed) {
  GFXMemoryManager pool;
  pool.Init(10);
  TrendPoint* block = pool.Allocate();
  // Every point gets a non-zero x, so a point that was not cleared would show.
  for (int i = 0; i < 10; ++i) block[i] = TrendPoint(float(i + 1), -3.0f);
  pool.Free(block);
  ASSERT_EQ(pool.Allocate(), block);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(block[i], TrendPoint(0.0f)) << i;
}

TEST(GFXMemoryManager, AChunkFullOfFreeBlocksIsKeptAndReused) {
  GFXMemoryManager pool;
  pool.Init(2);
  std::vector<TrendPoint*> blocks;
  // 300 blocks fill the first chunk of 256 and take 44 from a second.
  for (int i = 0; i < 300; ++i) blocks.push_back(pool.Allocate());
  for (TrendPoint* block : blocks) pool.Free(block);
  EXPECT_EQ(pool.FreeCount(), 300u);
  std::set<TrendPoint*> again;
  for (int i = 0; i < 300; ++i) again.insert(pool.Allocate());
  EXPECT_EQ(again, std::set<TrendPoint*>(blocks.begin(), blocks.end()));
  EXPECT_EQ(pool.ChunkCount(), 2u);
}

TEST(GFXMemoryManagerDeathTest, AllocateOrFreeBeforeInitStops) {
  GFXMemoryManager pool;
  // The death check runs its statement in a child process, so this process goes on to the next
  // check.
  EXPECT_DEATH(pool.Allocate(), "Expression: initialized");
  TrendPoint point;
  EXPECT_DEATH(pool.Free(&point), "Expression: initialized");
}

// A block freed twice, or one that the pool never handed out, stops a debug
// build; a release build leaves the free list as it was.
TEST(GFXMemoryManagerDeathTest, DoubleAndForeignFreesAreCaughtInDebugAndHarmlessInRelease) {
  GFXMemoryManager pool;
  pool.Init(10);
  GFXMemoryManager other;
  other.Init(10);
  TrendPoint* a = pool.Allocate();
  TrendPoint* b = pool.Allocate();
  ASSERT_TRUE(pool.Free(a));
  TrendPoint onTheStack[10];
  struct Case {
    const char* what;
    TrendPoint* block;
    const char* check;
  } cases[] = {
      {"freed twice", a, "block not already free"},
      {"on the stack", onTheStack, "block from this pool"},
      {"another pool's", other.Allocate(), "block from this pool"},
      {"inside a block", b + 3, "block from this pool"},
      {"not carved yet", b + 10, "block from this pool"},
      {"null", nullptr, "block from this pool"},
  };
  // In a debug build the statement must die with the given text. In a release build it simply
  // runs, and the inner check demands that Free returns false. The free count stays 1, for block
  // a, either way.
  for (const Case& c : cases) {
    EXPECT_DEBUG_DEATH(EXPECT_FALSE(pool.Free(c.block)), c.check) << c.what;
    EXPECT_EQ(pool.FreeCount(), 1u) << c.what;
  }
  // The block freed once is handed out once.
  EXPECT_EQ(pool.Allocate(), a);
  // The refused free of this address left the carving position alone.
  EXPECT_EQ(pool.Allocate(), b + 10);
}

TEST(PointBlock, GivesItsBlockBackWhenItsOwnerLetsGo) {
  GFXMemoryManager pool;
  pool.Init(2);
  {
    PointBlock block(pool);
    EXPECT_EQ(block.Capacity(), 2u);
    PointBlock moved(std::move(block));
    EXPECT_EQ(block.Points(), nullptr);
    EXPECT_EQ(block.Capacity(), 0u);
    PointBlock other(pool);
    // The block passes from "block" through "moved" to "other", whose first block returns to the
    // pool. At the end of the scope only "other" still owns one, which makes two free blocks.
    other = std::move(moved);  // other's own block goes back
    EXPECT_EQ(pool.FreeCount(), 1u);
  }
  EXPECT_EQ(pool.FreeCount(), 2u);
}

TEST(TrendPayloadPools, BlocksOf2And10And60Points) {
  TrendPayloadPools pools;
  pools.Init();
  EXPECT_EQ(pools.twoPoints.BlockSize(), 2u);
  EXPECT_EQ(pools.tenPoints.BlockSize(), 10u);
  EXPECT_EQ(pools.sixtyPoints.BlockSize(), 60u);
}

}  // namespace
