#pragma once

// Shared by the overlay tests: texture records of a plain colour and a
// stand-in for the graphics components that markers follow.

#include "graphics/MeshHolders.h"
#include "graphics/TrendWhore.h"
#include "platform/gfx/Device.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trendtest {

// One frame of width x height opaque white texels.
inline std::unique_ptr<TextureFrames> WhiteTexture(platform::gfx::Device& device, int width, int height) {
  auto record = std::make_unique<TextureFrames>();
  std::vector<uint8_t> texels(static_cast<size_t>(width) * height * 4, 255);
  record->frames.push_back(device.CreateTexture({width, height}, texels.data()));
  record->width = static_cast<float>(width);
  record->height = static_cast<float>(height);
  return record;
}

// A marker of the kind in the frame (which becomes current); false when
// there is no such frame.
inline bool AddMarker(TrendWhore& overlay, const std::string& frame, uint32_t kind, float x, float y, float size,
                      const platform::math::Vec4& colour) {
  if (!overlay.SetCurrentFrame(frame)) return false;
  TrendDesc desc;
  desc.kind = kind;
  desc.x = x;
  desc.y = y;
  desc.size = size;
  desc.color = colour;
  overlay.AddTrend(desc);
  return true;
}

// Graphics components by name, each at a screen position.
class FakeTrendTargets : public TrendTargets {
 public:
  std::optional<platform::math::Vec2> FindTargetOnScreen(const std::string& name) override {
    ++lookups;
    auto found = positions.find(name);
    if (found == positions.end()) return std::nullopt;
    return found->second;
  }
  std::map<std::string, platform::math::Vec2> positions;
  int lookups = 0;
};

}  // namespace trendtest
