#pragma once

#include "graphics/MeshStorage.h"

#include <cstdint>
#include <string>

class CGraphics;
class GraphicsManager;

// A flower that grows part by part: a stem, pairs of leaves from the bottom
// up, a cup, four outer and four inner petals (group 0, particle boxes) and
// the bloom on top (group 1, a sphere). Its storage is registered in the
// decoration registry under the flower's name, and stays there when the
// flower is freed. Each part it shows becomes its flash part, which Flash
// queues as a fading copy.
//
// Flowers of one name share the storage registered first: one built later
// is freed at once, and every flower of the name grows the shared storage
// with that storage's own stage count.
class Flower {
 public:
  // Leaf pairs beyond this are not built.
  static constexpr int32_t kMaxLeafPairs = 1000;

  Flower() = default;

  // The storage of the name with n leaf pairs, stem height 7n, radius 14n.
  // Random draws in order: two per leaf (z, then x), a colour per outer
  // petal from the colour scheme, per inner petal from "rainbow", then the
  // bloom's from the scheme. False (nothing built) for n outside
  // 0..kMaxLeafPairs.
  bool Build(GraphicsManager& manager, const std::string& name, int32_t leafPairs);
  // Hides every part; nothing while the storage is missing.
  void Reset();
  // Shows the next part, the bloom last; once bloomed, picks a part to
  // flash. Nothing while the storage is missing.
  void Grow();
  // Queues the flash part as a fading copy drawn relative to the component;
  // nothing before the flower has shown a part.
  void Flash(GraphicsManager& manager, const CGraphics& component) const;

  const std::string& GetName() const { return m_name; }
  uint32_t GetStage() const { return m_stage; }
  uint32_t GetStageCount() const { return m_stageCount; }
  bool IsBloomed() const { return m_bloomed; }
  // The part a flash would copy, and the batch it is drawn through (empty
  // before the first part was shown).
  const MeshInstance& GetFlashPart() const { return m_flashPart; }
  const std::string& GetFlashBatch() const { return m_flashBatch; }

  // The stages of a storage: every part of group 0, then the bloom.
  static uint32_t StageCountOf(const ConglomerateStorage& storage);

 private:
  ConglomerateStorage* Storage() const;
  void SetFlash(const MeshInstance& part, const char* batch);

  std::string m_name;
  uint32_t m_stage = 0;
  uint32_t m_stageCount = 0;
  bool m_bloomed = false;
  MeshInstance m_flashPart;
  std::string m_flashBatch;
};

// The flower name of a kind: 2 "flower2", 3 "flower3", any other "flower1".
std::string FlowerName(int32_t kind);
