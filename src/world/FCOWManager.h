#pragma once

#include "FieldGenerator/ChamberGenerator.h"
#include "FieldGenerator/FieldGenerator.h"
#include "FieldGenerator/HallwayGenerator.h"
#include "core/Singleton.h"
#include "world/FCOWParams.h"
#include "world/FCOWWorld.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::gfx {
class Device;
}

// The world manager: the three generators that make the geometry of fields,
// chambers and hallways, and the worlds, kept as a stack whose top is the
// current world. Older worlds live on under it until popped. Main thread only.
class FCOWManager : public Singleton<FCOWManager> {
 public:
  ~FCOWManager();

  // Keeps the device and makes the field, chamber and hallway generators. Always true.
  bool Init(platform::gfx::Device* device);
  bool IsInitialized() const { return m_initialised; }
  // Deletes every world (top first), then the generators.
  void Shutdown();

  // A new world built by the random walk, the tutorial chain or the lobby,
  // pushed on the stack. Null without generators (before Init, after
  // Shutdown); the world's rooms are then not made.
  FCOWWorld* GenerateWorld(const FCOWParams& params, uint32_t seed);
  FCOWWorld* GenerateTutorialWorld(const FCOWParams& params);
  FCOWWorld* GenerateLobbyWorld(const FCOWParams& params);
  // Pops and deletes the top world. Its rooms leave the physics module's
  // table first (bodies in them are in no room then); the world below, when
  // there is one, registers its rooms again.
  void DestroyWorld();
  // The top world, or null.
  FCOWWorld* GetCurrentWorld() const { return m_worlds.empty() ? nullptr : m_worlds.back().get(); }
  size_t GetWorldCount() const { return m_worlds.size(); }

  // The record of a world type for the room count (see WorldTypes.h).
  static FCOWParams GetWorldParams(int32_t type, int32_t roomCount);

  platform::gfx::Device* GetDevice() const { return m_device; }
  FieldGenerator& Fields() const { return *m_fieldGenerator; }
  ChamberGenerator& Chambers() const { return *m_chamberGenerator; }
  HallwayGenerator& Hallways() const { return *m_hallwayGenerator; }
  bool HasGenerators() const { return m_fieldGenerator && m_chamberGenerator && m_hallwayGenerator; }

 private:
  FCOWManager() = default;
  friend class Singleton<FCOWManager>;

  template <typename Builder>
  FCOWWorld* PushWorld(Builder build);

  platform::gfx::Device* m_device = nullptr;
  std::unique_ptr<FieldGenerator> m_fieldGenerator;
  std::unique_ptr<ChamberGenerator> m_chamberGenerator;
  std::unique_ptr<HallwayGenerator> m_hallwayGenerator;
  bool m_initialised = false;
  std::vector<std::unique_ptr<FCOWWorld>> m_worlds;
};
