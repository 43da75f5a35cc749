#pragma once

// A fixture for the world tests: a component manager on the standard
// factory, an initialised physics manager and a world manager whose
// generators have no device (no meshes are made), and helpers that seed
// both random generators and fingerprint a world.

#include "Factory/ComponentManager.h"
#include "Factory/StandardComponentFactory.h"
#include "FieldGenerator/ChamberGenerator.h"
#include "FieldGenerator/FieldGenerator.h"
#include "FieldGenerator/HallwayGenerator.h"
#include "FieldGenerator/WorldPartMesh.h"
#include "graphics/CGraphics.h"
#include "graphics/GraphicsManager.h"
#include "graphics/MeshStorage.h"
#include "core/DebugConsole.h"
#include "core/MersenneTwister.h"
#include "physics/PhysicsManager.h"
#include "platform/gfx/null/NullDevice.h"
#include "platform/sys/CRand.h"
#include "world/FCOWManager.h"
#include "world/FCOWWorld.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace worldtest {

inline void SeedBoth(uint32_t seed) {
  platform::sys::CSRand(seed);
  g_Random.Seed(seed);
}

// FNV-1a over bytes.
class Fingerprint {
 public:
  void Add(const void* data, size_t bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < bytes; ++i) m_hash = (m_hash ^ p[i]) * 1099511628211ull;
  }
  template <typename T>
  void AddValue(const T& value) {
    Add(&value, sizeof(value));
  }
  void AddPart(const WorldPart& part) {
    Add(part.vertices.data(), part.vertices.size() * sizeof(part.vertices[0]));
    Add(part.indices.data(), part.indices.size() * sizeof(part.indices[0]));
  }
  void AddPhysics(const PhysicsRoom& room) {
    for (const PhysicsWall& wall : room.GetWalls()) AddValue(wall.segment);
    for (const PhysicsLink& link : room.GetLinks()) {
      AddValue(link.segment);
      AddValue(link.roomB ? link.roomB->GetIndex() : -1);
    }
    AddValue(room.GetColumns());
    AddValue(room.GetRows());
    AddValue(room.GetOriginX());
    AddValue(room.GetBaseHeight());
    AddValue(room.GetOriginZ());
  }
  uint64_t Value() const { return m_hash; }

 private:
  uint64_t m_hash = 14695981039346656037ull;
};

// Every vertex, index, wall, portal, grid placement and socket of the world.
inline uint64_t FingerprintOf(FCOWWorld& world) {
  Fingerprint print;
  for (const auto& room : world.GetRooms()) {
    print.AddValue(room->GetType());
    print.AddValue(room->GetOrigin());
    for (const WorldPart& part : room->Parts()) print.AddPart(part);
    print.AddPhysics(room->GetPhysicsRoom());
    for (const auto& socket : room->GetSockets()) print.AddValue(socket);
  }
  for (const auto& link : world.GetLinks()) {
    print.AddValue(link->GetOrigin());
    for (const WorldPart& part : link->Parts()) print.AddPart(part);
    print.AddPhysics(link->GetPhysicsRoom());
  }
  return print.Value();
}

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_DebugConsole = &console;
    ComponentManager::CreateInstance()->Init(std::make_unique<StandardComponentFactory>());
    PhysicsManager::CreateInstance()->Init();
    FCOWManager::CreateInstance()->Init(nullptr);
  }
  void TearDown() override {
    FCOWManager::DeleteInstance();
    if (PhysicsManager* physics = PhysicsManager::GetInstance()) physics->Shutdown();
    PhysicsManager::DeleteInstance();
    ComponentManager::GetInstance()->DestroyAll();
    ComponentManager::DeleteInstance();
    g_DebugConsole = nullptr;
  }

  // The console's lines without their prompt marks.
  std::vector<std::string> ConsoleLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : console.GetOutput()) {
      if (line.size() > 2 && line.find_first_not_of("> \n") != std::string::npos) lines.push_back(line.substr(2));
    }
    return lines;
  }

  DebugConsole console;

  static FCOWManager& Worlds() { return *FCOWManager::GetInstance(); }
  static PhysicsManager& Physics() { return *PhysicsManager::GetInstance(); }

  // A world of the type built by the walk from the seed.
  static FCOWWorld& Generate(int32_t type, int32_t rooms, uint32_t seed, bool special = false, int32_t boss = 0) {
    SeedBoth(seed);
    FCOWParams params = FCOWManager::GetWorldParams(type, rooms);
    params.specialEndRooms = special;
    params.bossKind = boss;
    return *Worlds().GenerateWorld(params, seed);
  }
};

// The same with a graphics manager on the null device (its draw lists and
// the world's textures, no asset lists): worlds get meshes, storages and
// graphics components.
class WorldGraphicsTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    graphics = GraphicsManager::CreateInstance(device);
    graphics->OnResetDevice();
    graphics->DrawLists().CreateDefaultDrawLists();
    for (const char* name : {"wireframe", "empty", "finalField", "qorFloorF1", "qorHallway1", "dovHallway1",
                             "dovFloorF1", "tavHallway1", "tavFloorF1"}) {
      AddTexture(name);
    }
    FCOWManager::GetInstance()->Init(&device);
  }
  void TearDown() override {
    FCOWManager::DeleteInstance();
    GraphicsManager::DeleteInstance();
    WorldTest::TearDown();
  }

  void AddTexture(const std::string& name) {
    auto record = std::make_unique<TextureFrames>();
    platform::gfx::TextureDesc desc;
    desc.width = desc.height = 4;
    record->frames.push_back(device.CreateTexture(desc, nullptr));
    graphics->Resources().textures.RegisterObject(std::move(record), name);
  }

  static void Flush() { ComponentManager::GetInstance()->FlushPendingDeletes(); }

  platform::gfx::NullDevice device;
  GraphicsManager* graphics = nullptr;
};

}  // namespace worldtest
