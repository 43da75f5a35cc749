// The graphics manager's particle emitters: making them from records and
// presets, the preset editor's cursor, and what emitters take from the
// manager.
#include "effects/CParticleEmitter.h"
#include "effects/ParticleEnvironment.h"
#include "graphics/GraphicsManager.h"

CParticleEmitter* GraphicsManager::CreateEmitter(CParticleEmitterArgList& record) {
  return dynamic_cast<CParticleEmitter*>(CreateComponent(&record));
}

// Gives the emitter back only while m_Emitters still holds this very object under its handle, not
// another one that has taken the handle. The handle is read from the pointer, so the emitter must
// still be alive.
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
  // The flag must be on the record before the spawn, because FileComponent picks the draw map from
  // the record while the emitter is being made.
  if (CParticleEmitterArgList* preset = m_EmitterPresets.Get(handle)) preset->vizier = 1;
  return SpawnEmitterPreset(handle, position);
}

namespace {

constexpr const char* kCreditsPreset = "vobi1";
constexpr float kCreditsLife = 1000000.0f;
constexpr float kCreditsWidth = 25.0f;

}  // namespace

CParticleEmitter* GraphicsManager::SpawnCreditsParticles(const platform::math::Vec3& viewVector) {
  const platform::math::Vec3 at(0.0f, 20.0f, 0.0f);
  CParticleEmitter* emitter = SpawnEmitterPreset(kCreditsPreset, &at);
  if (!emitter) return nullptr;
  emitter->ClearNavNodes();
  emitter->age = 0.0f;
  emitter->emitterLife = kCreditsLife;
  emitter->params.color = platform::math::Vec4(0.0f, 0.0f, 0.0f, 1.0f);
  emitter->params.spawnRegionW = kCreditsWidth;
  // The view vector turned a quarter about the y axis, with y negated: a view of (0, 0, 1) gives
  // (-1, 0, 0), so the nodes lie at x = 0, -1 and -2.
  const platform::math::Vec3 across(-viewVector.z, -viewVector.y, viewVector.x);
  emitter->AddNavNode(platform::math::Vec3(0.0f));
  emitter->AddNavNode(across);
  emitter->AddNavNode(across * 2.0f);
  // Runs last, once the life, colour, width and nodes are all in place.
  emitter->ReSetup();
  return emitter;
}

std::optional<CParticleEmitterArgList> GraphicsManager::NextEmitterPreset(const CParticleEmitterArgList* record) {
  return m_EmitterPresets.Next(record);
}

std::optional<CParticleEmitterArgList> GraphicsManager::PrevEmitterPreset(const CParticleEmitterArgList* record) {
  return m_EmitterPresets.Prev(record);
}

void GraphicsManager::ConnectParticleEnvironment() {
  // The callback holds this manager's address, so the destructor clears it.
  g_ParticleEnvironment.pickPaletteColor = [this](const std::string& palette) {
    platform::math::Vec4 color;
    return PickColorFromScheme(color, palette);
  };
  // A count taken once, so CollectParticleTextures has to run before this; Init keeps that order.
  g_ParticleEnvironment.particleTextureCount = static_cast<uint32_t>(m_particleTextures.size());
}
