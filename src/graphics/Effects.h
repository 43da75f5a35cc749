#pragma once

#include "core/ResourceManager.h"
#include "platform/gfx/Effect.h"
#include "platform/math/Types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// An effect of the effect registry and the ids of the shared draw
// parameters it takes, in the order they are sent (empty: none).
struct EffectEntry {
  std::vector<int> commonParams;
  std::unique_ptr<platform::gfx::Effect> effect;
};

// The effect registry (reloadable: effects go with the device and come back).
using EffectRegistry = ResourceManager<EffectEntry>;

// Handles of the effects that the shared parameters and batches name.
constexpr const char* kGlowEffect = "glow";
constexpr const char* kBatchingEffect = "batching";
constexpr const char* kSkinningEffect = "skinning";

// The effect under the handle, or null.
platform::gfx::Effect* FindEffect(const EffectRegistry& effects, const std::string& handle);

// Ids of the shared draw parameters.
enum CommonParamId : int {
  PARAM_LIGHT_DIR = 2,
  PARAM_LIGHT_DIFFUSE = 3,
  PARAM_LIGHT_AMBIENT = 4,
  PARAM_TIME = 6,
  PARAM_WORLD = 7,
  PARAM_VIEW = 8,
  PARAM_WORLD_VIEW_PROJECTION = 9,
  PARAM_VIEWPORT_INV_WIDTH = 12,
  PARAM_VIEWPORT_INV_HEIGHT = 13,
  PARAM_VIEWPORT_WIDTH = 14,
  PARAM_VIEWPORT_HEIGHT = 15,
};

// The shared draw parameters: a table of named values by id that every draw
// sends to the effect it uses. Each entry holds its own value (up to a
// matrix); draws write the value, then send it.
class CommonDrawParams {
 public:
  struct Param {
    const char* name;
    uint32_t size;  // bytes sent
    std::array<float, 16> value;
  };

  // The table with its start values: the fixed light, an identity world,
  // view and world-view-projection, time 0 and the viewport's size.
  void Build(int viewportWidth, int viewportHeight);
  bool IsBuilt() const { return !m_params.empty(); }
  bool Has(int id) const { return m_params.count(id) != 0; }
  const Param* Find(int id) const;

  // Writers; false (nothing written) for an id not in the table or a value
  // larger than the entry.
  bool Set(int id, const void* data, uint32_t bytes);
  bool SetFloat(int id, float value) { return Set(id, &value, sizeof value); }
  bool SetMatrix(int id, const platform::math::Mat4& value) { return Set(id, value.Data(), 64); }
  // Ids 12 to 15 from a viewport size.
  void SetViewportSize(int width, int height);
  // After a device reset: ids 12 to 15 from the new viewport size, sent to
  // "glow" (12, 13) and "batching" (14, 15). Nothing before Build.
  void UpdateViewport(int width, int height, const EffectRegistry& effects);

  // Sends one entry to the effect; false for an id not in the table.
  bool Send(platform::gfx::Effect& effect, int id) const;
  // Sends the entry's ids in order; an entry without ids sends nothing.
  // False when an id is not in the table (the others are still sent).
  bool Apply(const EffectEntry& entry) const;
  // Visits the entries of the ids in their order, as Apply sends them.
  bool ForEachParam(const std::vector<int>& ids, const std::function<void(const Param&)>& visit) const;

  // Ids in table order (for tests and diagnostics).
  std::vector<int> Ids() const;

 private:
  std::map<int, Param> m_params;
  std::vector<int> m_order;
};

// One effect the game loads at start-up.
struct EffectListing {
  const char* handle;
  const char* file;
  bool hasParamList;
  std::vector<int> commonParams;
  const char* technique;  // null: none selected
};

// The seven effects, in load order.
const std::vector<EffectListing>& GameEffects();

// What a game effect starts with once loaded: its listing's technique, and
// "superTint" (1, 1, 1, 1), "halfClearValue" 0.2 and "lighthack" 1 for
// "default", "particle_opacity" for "batching"; the changes are committed.
void SetStartValues(const EffectListing& listing, platform::gfx::Effect& effect, float particleOpacity);

// The effect registry's loader: the file through the platform effect
// reader; the load parameter is the id list (a std::vector<int>, or none).
Loaded<EffectEntry> LoadEffectEntry(platform::gfx::Device& device, const std::string& file, const LoadParam& param);

// Writes, into every parameter that carries a "ConvertPixelsToTexels"
// annotation naming a source parameter, the source's float2 pixel offsets
// divided by the viewport size (x by width, y by height). The source is not
// changed, so the conversion can run again for a new size. No more vectors
// are written than the annotated parameter holds; a missing source is skipped.
// Returns the number of parameters written.
int ConvertPixelsToTexels(platform::gfx::Effect& effect, int viewportWidth, int viewportHeight);
