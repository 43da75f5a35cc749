/*
 * Builds a branching tree inside one registered instance storage and poses it for a given growth
 * value. Create sizes the storage for the exact branch count, CreateBranches fills one copy per
 * branch by depth-first recursion, and Grow rewrites those copies from the full length, full angle
 * and attach point each branch recorded. A parent is placed before its children, because their
 * positions and rotations are read from its copy. Grow does nothing until CreateBranches has run.
 */
#include "effects/Tree.h"

#include "core/MersenneTwister.h"
#include "effects/Decorations.h"
#include "graphics/GraphicsManager.h"
#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"
#include "platform/sys/CRand.h"

#include <cmath>
#include <limits>

using platform::math::Mat4;
using platform::math::Vec3;
using platform::math::Vec4;

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kAttach = 0.75f;
const Vec3 kLongAxis{0.0f, 0.0f, 1.0f};
// A cross product shorter than this is taken as zero: the parent lies along z.
constexpr float kParallelLimit = 1e-6f;

// The root stands up: its long axis z turned onto y.
Mat4 RootRotation() { return platform::math::MatrixRotationX(-1.5707964f); }

// The whole part of a jitter, kept in the int range.
int32_t WholeJitter(float jitter) {
  // The negated test also catches NaN; casting that or a float past the int range would be
  // undefined, so such a jitter counts as none.
  if (!(std::fabs(jitter) < 2147483520.0f)) return 0;
  return static_cast<int32_t>(jitter);
}

// base moved by a whole number of hundredths in [-m/2, m/2), drawn with the
// C library's rand; base itself (and no draw) when the jitter's whole part is 0.
float Jittered(float jitter, float base) {
  const int32_t m = WholeJitter(jitter);
  if (m == 0) return base;
  // A jitter of 10 on base 0.75 draws 0 to 9, which shifts to -5 to 4 and gives 0.70 to 0.79.
  const int draw = platform::sys::CRand() % m;
  return static_cast<float>((draw - m * 0.5) / 100.0 + base);
}

float Channel() { return 0.1f + 0.6f * static_cast<float>(g_Random.NextReal()); }

// Three draws: blue first, then green, then red.
Vec4 RandomColor(float alpha) {
  Vec4 color;
  color.b = Channel();
  color.g = Channel();
  color.r = Channel();
  color.a = alpha;
  return color;
}

Vec3 LongAxisOf(const MeshInstance& copy) { return platform::math::Vec3TransformNormal(kLongAxis, copy.rotation); }

}  // namespace

TreeParams ScriptTreeParams() {
  TreeParams params;
  params.depth = 4;
  params.length = 15.0f;
  params.branching = 5;
  params.angle = 0.7853982f;
  params.startGrowing = 5.0f;
  return params;
}

Vec3 ChildTurnAxis(const Vec3& parentAxis, uint32_t i, uint32_t branching) {
  // For a parent pointing up, (0, 1, 0) x (0, 0, 1) gives (1, 0, 0); five children then turn that
  // axis by 0, 72, 144, 216 and 288 degrees. branching must not be 0.
  Vec3 axis = platform::math::Vec3Cross(parentAxis, kLongAxis);
  if (platform::math::Vec3Length(axis) < kParallelLimit) axis = platform::math::Vec3Cross(parentAxis, {1.0f, 0.0f, 0.0f});
  const float turn = kTwoPi * static_cast<float>(i) / static_cast<float>(branching);
  return platform::math::Vec3TransformNormal(axis, platform::math::MatrixRotationAxis(parentAxis, turn));
}

uint32_t Tree::BranchCountFor(const TreeParams& params) {
  if (params.depth > kMaxDepth) return 0;
  // Summed in double so that a huge power fails the limit instead of wrapping. With 5 children,
  // depth 4 gives 1 + 5 + 25 + 125 + 625 = 781, depth 6 gives 19531, and depth 7 passes 65536 and
  // returns 0.
  double total = 1.0;
  for (uint32_t level = 1; level <= params.depth; ++level) {
    total += std::trunc(std::pow(static_cast<double>(params.branching), static_cast<double>(level)));
    if (total > kMaxBranches) return 0;
  }
  return static_cast<uint32_t>(total);
}

std::unique_ptr<Tree> Tree::Create(GraphicsManager& manager, const TreeParams& params) {
  const uint32_t count = BranchCountFor(params);
  if (count == 0 || manager.Resources().conglomerates.Contains(kStorageName)) return nullptr;
  auto storage = std::make_unique<ConglomerateStorage>();
  storage->AddGroup(kParticleBatch, count);
  storage->boundingCentre = Vec3(0.0f);
  storage->boundingRadius = params.length * 1.5f;
  if (!RegisterDecoration(manager, std::move(storage), kStorageName)) return nullptr;
  return std::unique_ptr<Tree>(new Tree(params, count));
}

Tree::~Tree() { Destroy(); }

// m_counter keeps its value, so CreateBranches can't build a second set after this, and Grow finds
// no root.
void Tree::Destroy() { m_root.reset(); }

std::vector<MeshInstance>* Tree::Copies() const {
  ConglomerateStorage* storage = FindDecoration(kStorageName);
  // Looked up afresh on each call, since the storage may be gone or different by then; the size
  // check keeps the branch indices inside the vector.
  if (!storage || storage->groups.empty() || storage->groups[0].instances.size() != m_branchCount) return nullptr;
  return &storage->groups[0].instances;
}

Vec4 Tree::BranchColor(bool root, bool leaf) const {
  switch (m_params.colorKind) {
    case TREE_COLOR_BARK:
      // The root is tested first: at depth 0 it is also on the leaf level, yet takes the root
      // colour.
      if (root) return {0.2f, 0.1f, 0.05f, 0.4f};
      return leaf ? Vec4(0.1f, 0.4f, 0.1f, 0.5f) : Vec4(0.2f, 0.1f, 0.05f, 0.5f);
    case TREE_COLOR_GOLD:
      if (root) return {1.0f, 0.84f, 0.0f, 0.2f};
      return leaf ? Vec4(1.0f, 0.0f, 0.86f, 0.6f) : Vec4(1.0f, 0.84f, 0.0f, 0.2f);
    case TREE_COLOR_RANDOM: return RandomColor(root ? 0.6f : 0.3f);
    default: return {1.0f, 0.0f, 0.0f, 1.0f};
  }
}

std::unique_ptr<Tree::Branch> Tree::NewBranch(std::vector<MeshInstance>& copies, Branch* parent) {
  auto branch = std::make_unique<Branch>();
  // Numbers are given on the way down, so a parent's index is lower than its descendants'. m_level
  // must already be the new branch's level, as the leaf colour depends on it.
  branch->index = m_counter++;
  branch->parent = parent;
  branch->startGrowing = m_params.startGrowing;
  copies[branch->index].color = BranchColor(parent == nullptr, m_level == m_params.depth);
  return branch;
}

void Tree::CreateBranches() {
  std::vector<MeshInstance>* copies = Copies();
  if (m_root || m_counter != 0 || !copies) return;
  m_level = 0;
  m_root = NewBranch(*copies, nullptr);
  Branch& root = *m_root;
  root.lengthRate = m_params.length;
  root.length = m_params.startGrowing == 0.0f ? root.lengthRate : 0.0f;
  MeshInstance& copy = (*copies)[root.index];
  copy.scale = {1.0f, 1.0f, root.length};
  copy.position = Vec3(0.0f);
  copy.rotation = RootRotation();
  // A tree without levels below its root has no children.
  if (m_params.depth == 0) return;
  for (uint32_t i = 0; i < m_params.branching; ++i) root.children.push_back(CreateChildBranch(*copies, root, i));
}

std::unique_ptr<Tree::Branch> Tree::CreateChildBranch(std::vector<MeshInstance>& copies, Branch& parent, uint32_t i) {
  ++m_level;
  std::unique_ptr<Branch> branch = NewBranch(copies, &parent);
  // These references stay valid through the recursion below because the vector is not resized
  // while branches are made.
  const MeshInstance& parentCopy = copies[parent.index];
  MeshInstance& copy = copies[branch->index];
  branch->lengthRate = parent.lengthRate * 0.5f;
  branch->length = m_params.startGrowing == 0.0f ? parent.lengthRate : 0.0f;
  copy.scale = {1.0f, 1.0f, branch->length};

  const Vec3 parentAxis = LongAxisOf(parentCopy);
  branch->axis = ChildTurnAxis(parentAxis, i, m_params.branching);

  branch->angleRate = m_params.angle;
  branch->angle = m_params.startGrowing == 0.0f ? m_params.angle : 0.0f;
  float turned = branch->angle;
  // With a jitter the full angle is the jittered one, also when its whole
  // part is 0 (then the start angle), while the stored angle keeps its value.
  if (m_params.angleJitter != 0.0f) {
    if (WholeJitter(m_params.angleJitter) != 0) turned = Jittered(m_params.angleJitter, m_params.angle);
    branch->angleRate = turned;
  }
  copy.rotation = platform::math::MatrixRotationAxis(branch->axis, turned) * parentCopy.rotation;

  branch->attach = Jittered(m_params.attachJitter, kAttach);
  copy.position = parentCopy.position + parentAxis * (branch->attach * parentCopy.scale.z);

  if (m_level < m_params.depth) {
    for (uint32_t j = 0; j < m_params.branching; ++j) {
      branch->children.push_back(CreateChildBranch(copies, *branch, j));
    }
  }
  // Back to the parent's level, so the next sibling counts from the same depth.
  --m_level;
  return branch;
}

void Tree::Grow(float t) {
  std::vector<MeshInstance>* copies = Copies();
  if (!m_root || !copies || !std::isfinite(t)) return;
  GrowBranch(*copies, *m_root, t);
}

void Tree::GrowBranch(std::vector<MeshInstance>& copies, Branch& branch, float t) {
  MeshInstance& copy = copies[branch.index];
  branch.lastGrowth = t;
  // Worked out from t alone, not added to the last pose, and not clamped: a root of 15 is 7.5 long
  // at t = 0.5 and 30 at t = 2.
  branch.angle = t * branch.angleRate;
  const Mat4 parentRotation = branch.parent ? copies[branch.parent->index].rotation : RootRotation();
  copy.rotation = platform::math::MatrixRotationAxis(branch.axis, branch.angle) * parentRotation;
  branch.length = t * branch.lengthRate;
  copy.scale.z = branch.length;
  if (branch.parent) {
    const MeshInstance& parentCopy = copies[branch.parent->index];
    // The parent was posed earlier in this same pass, so its new length counts: at 7.5 long, an
    // attach of 0.75 puts the child 5.625 along it.
    copy.position = parentCopy.position + LongAxisOf(parentCopy) * (branch.attach * parentCopy.scale.z);
  }
  for (const std::unique_ptr<Branch>& child : branch.children) GrowBranch(copies, *child, t);
}
