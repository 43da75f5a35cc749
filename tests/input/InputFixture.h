#pragma once

// An input manager on the scripted backend, a component manager, and an
// action map reading that manager. Frame() is one input update.

#include "Factory/ComponentManager.h"
#include "Factory/StandardComponentFactory.h"
#include "input/InputManager.h"
#include "input/InputMap.h"
#include "platform/input/scripted/ScriptedInputBackend.h"

#include <gtest/gtest.h>

namespace inputtest {

using platform::input::ScriptedInputBackend;

class InputFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ComponentManager::DeleteInstance();
    ComponentManager::CreateInstance()->Init(std::make_unique<StandardComponentFactory>());
  }

  void TearDown() override {
    inputSystem::InputManager::DeleteInstance();
    ComponentManager::GetInstance()->DestroyAll();
    ComponentManager::DeleteInstance();
  }

  // Starts the manager on a backend prepared by setUp; the map reads it.
  template <typename SetUpBackend>
  void Start(SetUpBackend setUp) {
    auto owned = std::make_unique<ScriptedInputBackend>();
    backend = owned.get();
    setUp(*backend);
    manager = inputSystem::InputManager::CreateInstance();
    manager->SetBackend(std::move(owned));
    ASSERT_EQ(manager->Init(), 0);
    inputSystem::InputMapArgList record(nullptr, 0, manager);
    map = static_cast<inputSystem::InputMap*>(manager->CreateComponent(&record));
    ASSERT_NE(map, nullptr);
  }
  void Start() {
    Start([](ScriptedInputBackend&) {});
  }

  void Frame(float dt = 1.0f / 60.0f) { manager->Update(dt); }

  ScriptedInputBackend* backend = nullptr;
  inputSystem::InputManager* manager = nullptr;
  inputSystem::InputMap* map = nullptr;
};

}  // namespace inputtest
