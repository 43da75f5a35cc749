#pragma once

#include "ScriptFixture.h"

#include "graphics/GraphicsManager.h"
#include "physics/PhysicsManager.h"
#include "platform/gfx/null/NullDevice.h"
#include "world/FCOWManager.h"

#include <memory>
#include <string>

namespace qortest {

// The script host with an initialised physics manager, a graphics manager on
// the null device (its draw lists and a few textures) and the world manager,
// as QorPhysics and QorWorld run in the game.
class WorldScriptTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    PhysicsManager::CreateInstance()->Init();
    GraphicsManager* graphics = GraphicsManager::CreateInstance(device);
    graphics->OnResetDevice();
    graphics->DrawLists().CreateDefaultDrawLists();
    for (const char* name : {"wireframe", "qorFloorF1", "qorHallway1", "qorFloorC1", "qorWallC1", "voxcham"}) {
      auto record = std::make_unique<TextureFrames>();
      platform::gfx::TextureDesc desc;
      desc.width = desc.height = 4;
      record->frames.push_back(device.CreateTexture(desc, nullptr));
      graphics->Resources().textures.RegisterObject(std::move(record), name);
    }
    FCOWManager::CreateInstance()->Init(&device);
  }
  void TearDown() override {
    FCOWManager::DeleteInstance();
    PhysicsManager::GetInstance()->Shutdown();
    PhysicsManager::DeleteInstance();
    ComponentManager::GetInstance()->DestroyAll();
    GraphicsManager::DeleteInstance();
    ScriptTest::TearDown();
  }

  static FCOWWorld* World() { return FCOWManager::GetInstance()->GetCurrentWorld(); }
  static PhysicsManager& Physics() { return *PhysicsManager::GetInstance(); }
  // The physics index of the first room or link the test wants, or -1.
  template <typename Match>
  static int32_t FindRoom(Match match) {
    for (size_t i = 0; i < Physics().GetRoomCount(); ++i) {
      if (match(*Physics().GetRoom(static_cast<int32_t>(i)))) return static_cast<int32_t>(i);
    }
    return -1;
  }
  static std::string Index(int32_t index) { return std::to_string(index); }

  platform::gfx::NullDevice device;
};

}  // namespace qortest
