#pragma once

#include "core/ResourceManager.h"
#include "effects/EmitterParams.h"
#include "graphics/AssetLists.h"

#include <optional>
#include <string>

// The named emitter presets ("Assets\EmitterPresets.xml", each naming an
// emitter file) and the editor's cursor over them, in list order.
class EmitterPresetRegistry {
 public:
  using Registry = ResourceManager<CParticleEmitterArgList>;
  // The folder SaveAll writes each preset to, as "<handle>.xml".
  static constexpr const char* kPresetFolder = "Assets\\Emitters";

  // Reads the list; a file that can't be read gives its preset the reader's
  // default record. The cursor then stands on the first preset (none
  // without presets).
  AssetListReport Load(const std::string& listFile = kEmitterPresetList);

  // The stored preset, or null.
  CParticleEmitterArgList* Get(const std::string& handle) const { return m_presets.Get(handle); }
  Registry& Presets() { return m_presets; }
  // The handle the cursor stands on; "" without presets.
  const std::string& CursorHandle() const { return m_cursor; }

  // With a record: it replaces the preset at the cursor and the cursor steps
  // to the next preset (after the last comes the first). A copy of the
  // preset at the cursor; nothing without presets.
  std::optional<CParticleEmitterArgList> Next(const CParticleEmitterArgList* record);
  // The same, stepping to the previous preset (before the first comes the last).
  std::optional<CParticleEmitterArgList> Prev(const CParticleEmitterArgList* record);

  // Every preset to kPresetFolder\<handle>.xml, in list order. A handle
  // that would leave the folder is refused and named on the console. The
  // number of files written.
  size_t SaveAll() const;

 private:
  template <typename Step>
  std::optional<CParticleEmitterArgList> StepCursor(const CParticleEmitterArgList* record, Step step);

  Registry m_presets;
  std::string m_cursor;
};
