#pragma once

#include "core/MersenneTwister.h"
#include "graphics/ColorPalette.h"
#include "graphics/GraphicsManagerFixture.h"
#include "platform/sys/CRand.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qortest {

// A graphics manager on the null device, started on the game's assets (so
// the batches "particle" and "sphere" and the palettes exist), with both
// random generators seeded.
class DecorationTest : public GraphicsManagerTest {
 protected:
  static constexpr uint32_t kSeed = 5489;
  static constexpr uint32_t kRandSeed = 7;

  void SetUp() override {
    GraphicsManagerTest::SetUp();
    ASSERT_EQ(manager->Init(), 0);
    g_Random.InitGenrand(kSeed);
    platform::sys::CSRand(kRandSeed);
  }

  const ConglomerateStorage* Decoration(const std::string& name) const {
    return manager->Resources().conglomerates.Get(name);
  }
  const std::vector<MeshInstance>& Copies(const std::string& name, size_t group = 0) const {
    return Decoration(name)->groups.at(group).instances;
  }

  // A plain palette of the colours under the handle (replacing one of the
  // game's), made the colour scheme.
  void UsePalette(const std::string& handle, std::vector<platform::math::Vec4> colors) {
    manager->Resources().palettes.Unregister(handle);
    auto palette = std::make_unique<ColorPalette>();
    palette->colors = std::move(colors);
    ASSERT_EQ(manager->Resources().palettes.RegisterObject(std::move(palette), handle), 0);
    ASSERT_NE(manager->SetColorScheme(handle), nullptr);
  }

  // A component drawing the decoration, as the scripts make them.
  CGraphics* MakeDecorationComponent(const std::string& handle, int32_t list = DRAW_LIST_DECORATIONS) {
    return MakeGraphics(handle, GRAPHICS_FIXED_MESH, list);
  }
};

}  // namespace qortest
