/*
 * Lends out equal blocks of points and takes them back while keeping their memory. Allocate uses
 * the head of the free list if there is one, and otherwise carves the next block from the current
 * chunk, opening a new chunk when that one is used up. Free finds the block through Locate, writes
 * the old list head into it and makes it the new head. The list and the chunks' freeBlocks bits
 * change together, which is how a second Free of the same block is noticed. Init must come first.
 */
#include "graphics/GFXMemoryManager.h"

#include "core/Assert.h"

#include <algorithm>
#include <cstring>

// A free block keeps the address of the next free block in its first bytes.
static_assert(sizeof(TrendPoint) >= sizeof(TrendPoint*), "a point must hold a block's link");

namespace {

// Checks that only debug builds make: misuse that release builds shrug off.
void DebugCheck(bool ok, const char* expression, int line) {
#ifndef NDEBUG
  if (!ok) qor::AssertionFailed(expression, __FILE__, line);
#else
  (void)ok;
  (void)expression;
  (void)line;
#endif
}

}  // namespace

void GFXMemoryManager::Init(uint32_t n) {
  if (m_initialized || n == 0) return;
  m_blockSize = n;
  m_chunkSize = n * kBlocksPerChunk;
  m_chunks.emplace_back();
  m_chunks.back().points.resize(m_chunkSize);
  m_currentChunk = 0;
  m_next = 0;
  m_chunkCount = 1;
  m_initialized = true;
}

TrendPoint* GFXMemoryManager::Allocate() {
  const bool initialized = m_initialized;
  QOR_CHECK(initialized);
  TrendPoint* block = m_freeList ? TakeFreeBlock() : CarveBlock();
  // Zeroing has to wait until the block is off the list: a recycled block still holds its link,
  // which TakeFreeBlock reads.
  std::fill(block, block + m_blockSize, TrendPoint(0.0f));
  return block;
}

TrendPoint* GFXMemoryManager::TakeFreeBlock() {
  TrendPoint* block = m_freeList;
  uint32_t chunk = 0, index = 0;
  Locate(block, chunk, index);
  m_chunks[chunk].freeBlocks.reset(index);
  m_freeList = NextFree(block);
  --m_freeCount;
  return block;
}

TrendPoint* GFXMemoryManager::CarveBlock() {
  if (m_next >= m_chunkSize) {
    if (m_currentChunk + 1 == m_chunks.size()) {
      // Growing m_chunks moves the vectors but not the points they own, so blocks on loan keep
      // their addresses.
      m_chunks.emplace_back();
      ++m_chunkCount;
    }
    ++m_currentChunk;
    m_chunks[m_currentChunk].points.resize(m_chunkSize);
    m_next = 0;
  }
  TrendPoint* block = m_chunks[m_currentChunk].points.data() + m_next;
  m_next += m_blockSize;
  return block;
}

bool GFXMemoryManager::Free(TrendPoint* block) {
  const bool initialized = m_initialized;
  QOR_CHECK(initialized);
  uint32_t chunk = 0, index = 0;
  const bool fromThisPool = Locate(block, chunk, index);
  DebugCheck(fromThisPool, "block from this pool", __LINE__);
  if (!fromThisPool) return false;
  const bool onLoan = !m_chunks[chunk].freeBlocks.test(index);
  DebugCheck(onLoan, "block not already free", __LINE__);
  if (!onLoan) return false;
  // The link overwrites the block's first bytes, so its points are lost from here on.
  std::memcpy(static_cast<void*>(block), &m_freeList, sizeof m_freeList);
  m_freeList = block;
  m_chunks[chunk].freeBlocks.set(index);
  ++m_freeCount;
  return true;
}

TrendPoint* GFXMemoryManager::NextFree(const TrendPoint* block) {
  TrendPoint* next = nullptr;
  std::memcpy(&next, static_cast<const void*>(block), sizeof next);
  return next;
}

// Only the start of a block that has been carved counts: a pointer into the
// middle of a block, or into the uncarved rest of the current chunk, does not.
bool GFXMemoryManager::Locate(const TrendPoint* block, uint32_t& chunk, uint32_t& index) const {
  if (!block) return false;
  for (uint32_t c = 0; c <= m_currentChunk && c < m_chunks.size(); ++c) {
    const std::vector<TrendPoint>& points = m_chunks[c].points;
    if (points.empty()) continue;
    const auto address = reinterpret_cast<uintptr_t>(block);
    const auto first = reinterpret_cast<uintptr_t>(points.data());
    // Older chunks are fully carved; the current one only up to m_next. With blocks of 10 points
    // and three carved, m_next is 30 and addresses from point 30 on are refused.
    const uintptr_t carved = c == m_currentChunk ? m_next : m_chunkSize;
    if (address < first || address >= first + carved * sizeof(TrendPoint)) continue;
    const uintptr_t offset = (address - first) / sizeof(TrendPoint);
    if ((address - first) % (sizeof(TrendPoint) * m_blockSize) != 0) return false;
    chunk = c;
    // With blocks of 10 points, an address 20 points into the chunk is block 2.
    index = static_cast<uint32_t>(offset / m_blockSize);
    return true;
  }
  return false;
}
