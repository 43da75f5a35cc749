#pragma once

#include <benchmark/benchmark.h>

// What the graphics benchmarks fill the manager with: sprites and texts
// spread over a 640 x 480 screen.

#include "Factory/ComponentFactory.h"
#include "Factory/ComponentManager.h"
#include "core/MersenneTwister.h"
#include "graphics/CGraphics.h"
#include "graphics/CText.h"
#include "graphics/GraphicsManager.h"
#include "platform/gfx/null/NullDevice.h"

#include <memory>
#include <string>

// The component manager with the factory and the graphics manager started
// on the game's assets (run from the repository root); null, with the
// benchmark's error set, when they did not load. Random draws start from seed 5.
inline GraphicsManager* StartBenchGraphics(benchmark::State& state, platform::gfx::Device& device,
                                           std::unique_ptr<ComponentFactory> factory) {
  ComponentManager::CreateInstance()->Init(std::move(factory));
  GraphicsManager* manager = GraphicsManager::CreateInstance(device);
  manager->OnResetDevice();
  manager->Init();
  if (!manager->Resources().meshes.Get("cube") || !manager->Resources().fonts.Get("default")) {
    state.SkipWithError("the game's assets did not load (run from the repository root)");
    return nullptr;
  }
  g_Random.Seed(5);
  return manager;
}

inline void StopBenchGraphics() {
  GraphicsManager::DeleteInstance();
  ComponentManager::GetInstance()->DestroyAll();
  ComponentManager::DeleteInstance();
}

// The draws a null device recorded.
inline size_t DrawCalls(const platform::gfx::NullDevice& device) {
  size_t draws = 0;
  for (const platform::gfx::RecordedCall& call : device.Calls()) {
    draws += call.name == "DrawIndexed" || call.name == "DrawUser" || call.name == "Draw";
  }
  return draws;
}

inline float BenchRandom(float low, float high) {
  return low + (high - low) * static_cast<float>(g_Random.NextReal());
}

// count sprites of the "cursor" texture at random places.
inline void AddBenchSprites(GraphicsManager& manager, int count) {
  for (int i = 0; i < count; ++i) {
    CGraphicsArgList record(nullptr, 0, "cursor", GRAPHICS_TEXTURE, DRAW_LIST_SPRITES, 1, "default");
    auto* sprite = static_cast<CGraphics*>(manager.CreateComponent(&record));
    sprite->SetPosition({BenchRandom(0.0f, 640.0f), BenchRandom(0.0f, 480.0f), 0.0f});
  }
}

// count texts "Score i" of the "default" font down the left edge; with
// typewriter they are revealed a character a frame.
inline void AddBenchTexts(GraphicsManager& manager, int count, bool typewriter = false) {
  for (int i = 0; i < count; ++i) {
    CTextArgList record(nullptr, 0, "", "Score " + std::to_string(i), {20.0f, 9.0f * i, 0.0f}, 0xFFFFFFFFu, "default");
    auto* text = static_cast<CText*>(manager.CreateComponent(&record));
    if (text && typewriter) text->SetTypewriter(0.01f);
  }
}
