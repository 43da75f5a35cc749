/*
 * Builds worlds with generators that it owns and keeps both alive in the right order. Each
 * Generate method passes its own build step to PushWorld, which does the shared checking and
 * stacking. Worlds reach the generators through the manager reference they are given.
 */
#include "world/FCOWManager.h"

#include "physics/PhysicsManager.h"
#include "world/WorldTypes.h"

FCOWManager::~FCOWManager() { Shutdown(); }

bool FCOWManager::Init(platform::gfx::Device* device) {
  m_device = device;
  m_fieldGenerator = std::make_unique<FieldGenerator>(device);
  m_chamberGenerator = std::make_unique<ChamberGenerator>(device);
  m_hallwayGenerator = std::make_unique<HallwayGenerator>(device);
  m_initialised = true;
  return true;
}

// Worlds go first because a hallway's destructor removes its record from the hallway generator.
void FCOWManager::Shutdown() {
  while (!m_worlds.empty()) m_worlds.pop_back();
  m_fieldGenerator.reset();
  m_chamberGenerator.reset();
  m_hallwayGenerator.reset();
}

template <typename Builder>
FCOWWorld* FCOWManager::PushWorld(Builder build) {
  if (!HasGenerators()) return nullptr;
  // The world is on the stack before it is built, so GetCurrentWorld already returns it during the
  // build.
  m_worlds.push_back(std::make_unique<FCOWWorld>(*this));
  FCOWWorld* world = m_worlds.back().get();
  build(*world);
  return world;
}

FCOWWorld* FCOWManager::GenerateWorld(const FCOWParams& params, uint32_t seed) {
  return PushWorld([&](FCOWWorld& world) { world.Build(params, seed); });
}

FCOWWorld* FCOWManager::GenerateTutorialWorld(const FCOWParams& params) {
  return PushWorld([&](FCOWWorld& world) { world.BuildTutorial(params); });
}

FCOWWorld* FCOWManager::GenerateLobbyWorld(const FCOWParams& params) {
  return PushWorld([&](FCOWWorld& world) { world.BuildLobby(params); });
}

// RegisterRooms clears the physics table itself, but it runs only if a world remains, hence the
// separate clearing before the pop.
void FCOWManager::DestroyWorld() {
  if (m_worlds.empty()) return;
  // Bodies leave the rooms before the rooms go.
  if (PhysicsManager* physics = PhysicsManager::GetInstance()) physics->ClearRooms();
  m_worlds.pop_back();
  if (FCOWWorld* below = GetCurrentWorld()) below->RegisterRooms();
}

FCOWParams FCOWManager::GetWorldParams(int32_t type, int32_t roomCount) { return MakeWorldParams(type, roomCount); }
