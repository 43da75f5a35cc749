#pragma once

#include "Factory/ComponentManager.h"
#include "Factory/StandardComponentFactory.h"
#include "core/DebugConsole.h"
#include "core/XmlCache.h"
#include "graphics/CGraphics.h"
#include "graphics/CText.h"
#include "graphics/EmitterComponent.h"
#include "graphics/GraphicsManager.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/null/NullDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qortest {

// An emitter record: how the fake emitter is drawn and when it is spent.
class FakeEmitterArgList : public ArgList {
 public:
  ComponentType GetType() const override { return CT_PARTICLE_EMITTER; }
  uint32_t behavior = 0;
  bool notDrawn = false;
  bool vizier = false;
  bool particleTextures = false;
  bool suicidal = false;
  int spentAfterUpdates = -1;  // -1: never
};

// A particle emitter that counts its updates and beats.
class FakeEmitter : public EmitterComponent {
 public:
  using EmitterComponent::EmitterComponent;
  int Init(const ArgList* record) override {
    const auto* args = dynamic_cast<const FakeEmitterArgList*>(record);
    if (!args) return 1;
    m_args = *args;
    return 0;
  }
  void Update(float) override { ++updates; }
  void OnBeat(float) override { ++beats; }
  void QueueParticles(InstanceBatch&, const GraphicsResources&, const FrustumPlanes&) const override { ++queued; }
  void DrawStarParticles(platform::gfx::SpriteBatch&, const std::vector<const platform::gfx::Texture*>&) const override {
    ++starDraws;
  }
  bool IsSpent() const override { return m_args.spentAfterUpdates >= 0 && updates >= m_args.spentAfterUpdates; }
  bool IsSuicidal() const override { return m_args.suicidal; }
  bool UsesParticleTextures() const override { return m_args.particleTextures; }
  EmitterDrawMap DrawMapFor(const ArgList& record) const override {
    const auto& args = dynamic_cast<const FakeEmitterArgList&>(record);
    return ChooseEmitterDrawMap(args.notDrawn, args.behavior, args.particleTextures, args.vizier);
  }

  int updates = 0;
  int beats = 0;
  mutable int queued = 0;     // particle draws
  mutable int starDraws = 0;  // star-sprite draws

 private:
  FakeEmitterArgList m_args;
};

// The standard factory, with fake emitters for fake emitter records.
class FakeEmitterFactory : public StandardComponentFactory {
 public:
  std::unique_ptr<Component> Create(const ArgList* record, ComponentType type) override {
    if (!record) return nullptr;
    if (dynamic_cast<const FakeEmitterArgList*>(record)) return std::make_unique<FakeEmitter>(record->owner, record->id);
    return StandardComponentFactory::Create(record, type);
  }
  using StandardComponentFactory::Create;
};

// A texture of that size registered under the handle.
inline void AddTestTexture(GraphicsManager& manager, const std::string& handle, int width, int height) {
  auto record = std::make_unique<TextureFrames>();
  platform::gfx::TextureDesc desc;
  desc.width = width;
  desc.height = height;
  record->frames.push_back(manager.GetDevice().CreateTexture(desc, nullptr));
  record->width = static_cast<float>(width);
  record->height = static_cast<float>(height);
  ASSERT_EQ(manager.Resources().textures.RegisterObject(std::move(record), handle), 0);
}

// A mesh storage with that bounding sphere, without geometry.
inline void AddTestMesh(GraphicsManager& manager, const std::string& handle, float radius = 1.0f) {
  auto storage = std::make_unique<StdMeshStorage>();
  storage->boundingRadius = radius;
  ASSERT_EQ(manager.Resources().meshes.RegisterObject(std::move(storage), handle), 0);
}

// A graphics manager on the device after its first device reset (as the
// framework delivers it before start-up), with a fresh component manager of
// that factory and the console catching lines; and their end.
inline GraphicsManager* StartGraphics(platform::gfx::Device& device, std::unique_ptr<ComponentFactory> factory,
                                      DebugConsole& console) {
  g_DebugConsole = &console;
  FreeXmlDocuments();
  ComponentManager::DeleteInstance();
  ComponentManager::CreateInstance()->Init(std::move(factory));
  GraphicsManager* manager = GraphicsManager::CreateInstance(device);
  manager->OnResetDevice();
  return manager;
}

inline void StopGraphics() {
  GraphicsManager::DeleteInstance();
  ComponentManager::GetInstance()->DestroyAll();
  ComponentManager::DeleteInstance();
  FreeXmlDocuments();
  g_DebugConsole = nullptr;
}

// A graphics manager on the null device after its first device reset (as
// the framework delivers it before start-up), with a component manager and
// a console that keeps its lines. Init is left to the test.
class GraphicsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { manager = StartGraphics(device, std::make_unique<FakeEmitterFactory>(), console); }
  void TearDown() override { StopGraphics(); }

  // The draw lists without the rest of Init.
  void MakeDrawLists() { manager->DrawLists().CreateDefaultDrawLists(); }

  void AddTexture(const std::string& handle, int width, int height) { AddTestTexture(*manager, handle, width, height); }
  void AddMesh(const std::string& handle, float radius = 1.0f) { AddTestMesh(*manager, handle, radius); }

  CGraphics* MakeGraphics(const std::string& handle, uint32_t kind, int32_t list, uint32_t cullMode = 1,
                          const std::string& effect = "default", const std::string& listName = {}) {
    CGraphicsArgList record(nullptr, 0, handle, kind, list, cullMode, effect, listName);
    return dynamic_cast<CGraphics*>(manager->CreateComponent(&record));
  }

  CText* MakeText(const std::string& text, const std::string& font = "test", const std::string& handle = {}) {
    CTextArgList record(nullptr, 0, handle, text, {10.0f, 20.0f, 0.0f}, 0xFFFFFFFFu, font);
    return dynamic_cast<CText*>(manager->CreateComponent(&record));
  }

  FakeEmitter* MakeEmitter(FakeEmitterArgList record) {
    return dynamic_cast<FakeEmitter*>(manager->CreateComponent(&record));
  }

  bool ConsoleSays(const std::string& text) const {
    for (const std::string& line : console.GetOutput()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  static void Flush() { ComponentManager::GetInstance()->FlushPendingDeletes(); }

  DebugConsole console;
  platform::gfx::NullDevice device;
  GraphicsManager* manager = nullptr;
};

}  // namespace qortest
