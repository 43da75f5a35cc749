#pragma once

#include "graphics/MeshStorage.h"
#include "platform/math/Types.h"

#include <cstdint>
#include <memory>
#include <vector>

class GraphicsManager;

// How a tree's branches are coloured. Scripts and code pass these numbers;
// any other draws every branch red.
enum TreeColorKind : uint32_t {
  TREE_COLOR_BARK = 0,    // brown branches, green leaves
  TREE_COLOR_GOLD = 1,    // gold branches, pink leaves
  TREE_COLOR_RANDOM = 3,  // a random colour per branch
};

struct TreeParams {
  uint32_t depth = 0;       // levels below the root; the deepest are the leaves
  float length = 0.0f;      // the root's length; each level is half as long
  uint32_t branching = 0;   // children per branch
  float angle = 0.0f;       // radians each child turns from its parent
  float startGrowing = 0.0f;  // 0: branches start at full size; else at size 0
  float attachJitter = 0.0f;  // whole hundredths the attach point may move by
  float angleJitter = 0.0f;   // whole hundredths of a radian the angle may move by
  uint32_t colorKind = TREE_COLOR_BARK;
};

// A recursive tree drawn as one decoration: the storage "tree" holds one
// particle box per branch, in depth-first order, and the tree grows it.
// The storage stays registered after the tree is gone, so the components
// that draw it keep showing the tree as it was last grown.
//
// Whole-number jitter draws come from the C library's rand and random
// colours from the program-wide generator, in branch order.
class Tree {
 public:
  static constexpr const char* kStorageName = "tree";
  // Trees beyond these are not built (the branch records are recursive).
  static constexpr uint32_t kMaxDepth = 32;
  static constexpr uint32_t kMaxBranches = 1u << 16;

  // 1 + b + b^2 + ... + b^depth, each power in floating point, truncated;
  // 0 when the tree would be too deep or too big.
  static uint32_t BranchCountFor(const TreeParams& params);

  // Builds and registers the storage "tree" (centre 0, radius 1.5 x length)
  // with a default copy per branch. Null when the name is taken, so a second
  // tree never replaces the storage the first one grows, or when the tree
  // is too big.
  static std::unique_ptr<Tree> Create(GraphicsManager& manager, const TreeParams& params);
  ~Tree();
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  // The root and, recursively, every branch (once; later calls do nothing).
  void CreateBranches();
  // Every branch at t times its full length and angle; t is absolute, not a
  // step. A t that is not a finite number changes nothing.
  void Grow(float t);
  // Frees the branches; the storage stays. Later calls do nothing.
  void Destroy();

  const TreeParams& GetParams() const { return m_params; }
  uint32_t GetBranchCount() const { return m_branchCount; }
  // The branches made so far.
  uint32_t GetCreatedBranches() const { return m_counter; }

 private:
  struct Branch {
    uint32_t index = 0;  // its copy in the storage
    std::vector<std::unique_ptr<Branch>> children;
    Branch* parent = nullptr;
    platform::math::Vec3 axis{0.0f};
    float length = 0.0f;
    float angle = 0.0f;
    float attach = 0.75f;  // fraction of the parent's length it sits at
    float lastGrowth = 0.0f;
    float startGrowing = 0.0f;
    float angleRate = 0.0f;
    float lengthRate = 0.0f;
  };

  Tree(const TreeParams& params, uint32_t branchCount) : m_params(params), m_branchCount(branchCount) {}

  // The copies of the registered storage, while it is the one this tree built.
  std::vector<MeshInstance>* Copies() const;
  std::unique_ptr<Branch> NewBranch(std::vector<MeshInstance>& copies, Branch* parent);
  std::unique_ptr<Branch> CreateChildBranch(std::vector<MeshInstance>& copies, Branch& parent, uint32_t i);
  platform::math::Vec4 BranchColor(bool root, bool leaf) const;
  void GrowBranch(std::vector<MeshInstance>& copies, Branch& branch, float t);

  TreeParams m_params;
  uint32_t m_branchCount;
  std::unique_ptr<Branch> m_root;
  uint32_t m_level = 0;
  uint32_t m_counter = 0;
};

// The tree scripts make (QorPretties.createTree): depth 4, length 15, five
// children a branch turned by pi/4, every branch starting at size 0 (781
// branches), bark colours and no jitter.
TreeParams ScriptTreeParams();

// The axis a child of a branch pointing along parentAxis turns about: the
// parent's axis crossed with +z, or, for a parent along z (where that cross
// is zero), crossed with +x; then turned about the parent's axis by
// 2 pi x i / branching.
platform::math::Vec3 ChildTurnAxis(const platform::math::Vec3& parentAxis, uint32_t i, uint32_t branching);
