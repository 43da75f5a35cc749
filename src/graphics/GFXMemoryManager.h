#pragma once

#include "platform/math/Types.h"

#include <bitset>
#include <cstdint>
#include <vector>

// A point of a marker's outline: x and y in screen pixels.
using TrendPoint = platform::math::Vec2;

// A pool of fixed-size blocks of points. Blocks are carved from chunks of
// 256 blocks and recycled last-in, first-out through a free list, so
// markers that come and go every beat cause no heap traffic: the heap is
// asked only when every block of every chunk is on loan. Chunks live as
// long as the pool.
//
// A block is handed out zeroed. A free block's first word points to the
// next free block.
class GFXMemoryManager {
 public:
  static constexpr uint32_t kBlocksPerChunk = 256;

  GFXMemoryManager() = default;
  ~GFXMemoryManager() = default;
  GFXMemoryManager(const GFXMemoryManager&) = delete;
  GFXMemoryManager& operator=(const GFXMemoryManager&) = delete;

  // Blocks of n points and the first chunk. A second call, or n = 0,
  // changes nothing.
  void Init(uint32_t n);
  // A zeroed block. Checks that the pool was initialised.
  TrendPoint* Allocate();
  // Returns a block to the free list; true when it went there. A block that
  // is already free, or that this pool never handed out, is a development
  // check in debug builds and is left alone otherwise (false).
  bool Free(TrendPoint* block);

  bool IsInitialized() const { return m_initialized; }
  uint32_t BlockSize() const { return m_blockSize; }
  uint32_t ChunkSize() const { return m_chunkSize; }
  uint32_t ChunkCount() const { return m_chunkCount; }
  uint32_t FreeCount() const { return m_freeCount; }
  // Blocks handed out and not yet given back.
  uint32_t LoanedCount() const {
    return m_currentChunk * kBlocksPerChunk + (m_blockSize ? m_next / m_blockSize : 0) - m_freeCount;
  }

 private:
  struct Chunk {
    std::vector<TrendPoint> points;
    std::bitset<kBlocksPerChunk> freeBlocks;  // which carved blocks are on the free list
  };
  // The chunk and block number of a block this pool carved; false for any other pointer.
  bool Locate(const TrendPoint* block, uint32_t& chunk, uint32_t& index) const;
  TrendPoint* TakeFreeBlock();
  TrendPoint* CarveBlock();
  static TrendPoint* NextFree(const TrendPoint* block);

  std::vector<Chunk> m_chunks;
  uint32_t m_currentChunk = 0;
  uint32_t m_blockSize = 0;
  uint32_t m_chunkSize = 0;
  uint32_t m_next = 0;
  uint32_t m_chunkCount = 0;
  TrendPoint* m_freeList = nullptr;
  bool m_initialized = false;
  uint32_t m_freeCount = 0;
};

// The overlay's three pools: blocks of 2, 10 and 60 points.
struct TrendPayloadPools {
  GFXMemoryManager twoPoints;
  GFXMemoryManager tenPoints;
  GFXMemoryManager sixtyPoints;

  void Init() {
    twoPoints.Init(2);
    tenPoints.Init(10);
    sixtyPoints.Init(60);
  }
};

// A block on loan from a pool, given back when its owner lets go of it.
class PointBlock {
 public:
  PointBlock() = default;
  explicit PointBlock(GFXMemoryManager& pool) : m_pool(&pool), m_points(pool.Allocate()) {}
  ~PointBlock() { Reset(); }
  PointBlock(PointBlock&& other) noexcept : m_pool(other.m_pool), m_points(other.m_points) { other.Forget(); }
  PointBlock& operator=(PointBlock&& other) noexcept {
    if (this != &other) {
      Reset();
      m_pool = other.m_pool;
      m_points = other.m_points;
      other.Forget();
    }
    return *this;
  }
  PointBlock(const PointBlock&) = delete;
  PointBlock& operator=(const PointBlock&) = delete;

  TrendPoint* Points() const { return m_points; }
  // Points the block holds; 0 without a block.
  uint32_t Capacity() const { return m_pool ? m_pool->BlockSize() : 0; }
  void Reset() {
    if (m_pool) m_pool->Free(m_points);
    Forget();
  }

 private:
  void Forget() {
    m_pool = nullptr;
    m_points = nullptr;
  }
  GFXMemoryManager* m_pool = nullptr;
  TrendPoint* m_points = nullptr;
};
