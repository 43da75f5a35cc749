// The graphics manager's particle emitters: making them from records and
// presets, the preset editor's cursor, and what emitters take from the
// manager.
#include "effects/CParticleEmitter.h"
#include "effects/ParticleEnvironment.h"
#include "graphics/GraphicsManager.h"

CParticleEmitter* GraphicsManager::CreateEmitter(CParticleEmitterArgList& record) {
  return dynamic_cast<CParticleEmitter*>(CreateComponent(&record));
}

CParticleEmitter* GraphicsManager::FindEmitter(const EmitterComponent* emitter) const {
  if (!emitter || m_Emitters.Get(emitter->GetHandle()) != emitter) return nullptr;
  return dynamic_cast<CParticleEmitter*>(m_Emitters.Get(emitter->GetHandle()));
}

CParticleEmitter* GraphicsManager::SpawnEmitterPreset(const std::string& handle, const platform::math::Vec3* position) {
  CParticleEmitterArgList* preset = m_EmitterPresets.Get(handle);
  if (!preset) return nullptr;
  CParticleEmitter* emitter = CreateEmitter(*preset);
  if (emitter && position) emitter->position = *position;
  return emitter;
}

CParticleEmitter* GraphicsManager::SpawnVizierEmitterPreset(const std::string& handle,
                                                            const platform::math::Vec3* position) {
  if (CParticleEmitterArgList* preset = m_EmitterPresets.Get(handle)) preset->vizier = 1;
  return SpawnEmitterPreset(handle, position);
}

std::optional<CParticleEmitterArgList> GraphicsManager::NextEmitterPreset(const CParticleEmitterArgList* record) {
  return m_EmitterPresets.Next(record);
}

std::optional<CParticleEmitterArgList> GraphicsManager::PrevEmitterPreset(const CParticleEmitterArgList* record) {
  return m_EmitterPresets.Prev(record);
}

void GraphicsManager::ConnectParticleEnvironment() {
  g_ParticleEnvironment.pickPaletteColor = [this](const std::string& palette) {
    platform::math::Vec4 color;
    return PickColorFromScheme(color, palette);
  };
  g_ParticleEnvironment.particleTextureCount = static_cast<uint32_t>(m_particleTextures.size());
}
