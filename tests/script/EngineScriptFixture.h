#pragma once

#include "ScriptFixture.h"

#include "graphics/CGraphics.h"
#include "graphics/GraphicsManager.h"
#include "input/InputManager.h"
#include "input/InputMap.h"
#include "physics/CNewtonian.h"
#include "physics/PhysicsManager.h"
#include "platform/gfx/null/NullDevice.h"
#include "platform/input/scripted/ScriptedInputBackend.h"
#include "script/Bindings.h"
#include "support/ScratchFolder.h"

#include <string>

namespace qortest {

// The script host with the managers the game objects of the bindings are
// made by: a graphics manager on the null device, the physics manager and
// the input manager on the scripted backend. The asset root is a scratch
// folder holding the player's figure, "Assets\Models\tolvemar2.x".
class EngineScriptTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    m_assets.Copy(SourceDir() + "/Assets/Models/tolvemar2.x", "Assets/Models/tolvemar2.x");
    EnterAssetRoot(m_assets.Path());
    graphics = GraphicsManager::CreateInstance(device);
    graphics->OnResetDevice();
    graphics->Init();
    physics = PhysicsManager::CreateInstance();
    physics->Init();
    auto backend = std::make_unique<platform::input::ScriptedInputBackend>();
    keys = backend.get();
    input = inputSystem::InputManager::CreateInstance();
    input->SetBackend(std::move(backend));
    ASSERT_EQ(input->Init(), 0);
    TakeLines();
  }

  void TearDown() override {
    ComponentManager::GetInstance()->DestroyAll();
    inputSystem::InputManager::DeleteInstance();
    physics->Shutdown();
    PhysicsManager::DeleteInstance();
    GraphicsManager::DeleteInstance();
    ScriptTest::TearDown();
  }


  // One poll of the input devices.
  void InputFrame() { input->Update(1.0f / 60.0f); }

  platform::gfx::NullDevice device;
  GraphicsManager* graphics = nullptr;
  PhysicsManager* physics = nullptr;
  inputSystem::InputManager* input = nullptr;
  platform::input::ScriptedInputBackend* keys = nullptr;

 private:
  ScratchFolder m_assets;
};

}  // namespace qortest
