/*
 * Ties an emitter's lifetime to the graphics manager's records and picks the one map it is drawn
 * from.
 */
#include "graphics/EmitterComponent.h"

#include "core/StringConversions.h"
#include "graphics/GraphicsManager.h"

EmitterComponent::EmitterComponent(Composite* owner, uint32_t id) : Component(owner, id), m_handle(UIntToString(id)) {}

EmitterComponent::~EmitterComponent() {
  // Without a manager instance there is no registry to leave.
  if (GraphicsManager* manager = GraphicsManager::GetInstance()) manager->ForgetComponent(*this);
}

EmitterDrawMap ChooseEmitterDrawMap(bool notDrawn, uint32_t behavior, bool usesParticleTextures, bool vizier) {
  if (notDrawn) return EmitterDrawMap::None;
  // Tested before the textures, so a beam with particle textures stays a beam.
  if (behavior == kBeamBehavior) return EmitterDrawMap::Beam;
  if (usesParticleTextures) return EmitterDrawMap::Sprite;
  if (vizier) return EmitterDrawMap::Vizier;
  return EmitterDrawMap::Particle;
}
