/*
 * Loads the named presets and lets an editor walk through them, storing its changes on the way.
 * The cursor is a handle rather than a pointer, so it is looked up in the registry at each use;
 * Load has to run first to place it.
 */
#include "effects/EmitterPresets.h"

#include "core/DebugConsole.h"
#include "effects/EmitterFile.h"
#include "graphics/GraphicsResources.h"

#include <memory>

AssetListReport EmitterPresetRegistry::Load(const std::string& listFile) {
  auto read = [](const std::string& file) {
    auto record = std::make_unique<CParticleEmitterArgList>(loadEmitterXml(file));
    if (IsUnreadEmitter(*record)) ConsolePrint("Could not read the emitter file " + file + "; its preset has the defaults");
    return record;
  };
  AssetListReport report = GraphicsResources::LoadEmitterPresets<CParticleEmitterArgList, std::default_delete<CParticleEmitterArgList>>(
      m_presets, read, listFile);
  m_cursor = m_presets.FirstHandle();
  return report;
}

// The edited record is stored before the cursor moves, so it lands on the preset being left. With
// presets a, b, c and the cursor on c, Next overwrites c, wraps to a and returns a copy of a. A
// null record only reads the current preset.
template <typename Step>
std::optional<CParticleEmitterArgList> EmitterPresetRegistry::StepCursor(const CParticleEmitterArgList* record,
                                                                         Step step) {
  CParticleEmitterArgList* current = m_presets.Get(m_cursor);
  if (!current) return std::nullopt;
  if (record) {
    *current = *record;
    m_cursor = step(m_cursor);
    current = m_presets.Get(m_cursor);
  }
  return *current;
}

std::optional<CParticleEmitterArgList> EmitterPresetRegistry::Next(const CParticleEmitterArgList* record) {
  return StepCursor(record, [this](const std::string& handle) { return m_presets.NextHandle(handle); });
}

std::optional<CParticleEmitterArgList> EmitterPresetRegistry::Prev(const CParticleEmitterArgList* record) {
  return StepCursor(record, [this](const std::string& handle) { return m_presets.PrevHandle(handle); });
}

size_t EmitterPresetRegistry::SaveAll() const {
  size_t saved = 0;
  m_presets.ForEach([&saved](const std::string& handle, const CParticleEmitterArgList& preset) {
    // The comparison adds 1 for a saved file and 0 for a failed one, so one failure does not stop
    // the rest.
    saved += SaveEmitterFileIn(preset, kPresetFolder, handle + ".xml") == EmitterSaveResult::Saved;
  });
  return saved;
}
