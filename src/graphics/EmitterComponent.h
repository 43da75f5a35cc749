#pragma once

#include "Components/Component.h"
#include "graphics/DrawLists.h"

#include <cstdint>
#include <string>

// What the graphics manager asks of a particle emitter (component type 8):
// the emitter component derives from this, and the manager registers, files,
// updates, pulses and removes emitters through it.
class EmitterComponent : public Component {
 public:
  EmitterComponent(Composite* owner, uint32_t id);
  // Leaves the graphics manager's registry and draw maps, wherever its
  // destruction came from.
  ~EmitterComponent() override;
  ComponentType GetType() const override { return CT_PARTICLE_EMITTER; }

  // Its name in the emitter registry: the decimal text of its id.
  const std::string& GetHandle() const { return m_handle; }
  // Its emitting life is over and none of its particles lives.
  virtual bool IsSpent() const = 0;
  // A suicidal emitter is kept when spent.
  virtual bool IsSuicidal() const = 0;
  virtual bool UsesParticleTextures() const = 0;
  // The draw map its argument record files it in (ChooseEmitterDrawMap).
  virtual EmitterDrawMap DrawMapFor(const ArgList& record) const = 0;

 private:
  std::string m_handle;
};

// The behaviour kind whose emitters are drawn as beams.
constexpr uint32_t kBeamBehavior = 14;

// The first map that applies: none when not drawn; beams; star sprites; the
// vizier map; else the particle map.
EmitterDrawMap ChooseEmitterDrawMap(bool notDrawn, uint32_t behavior, bool usesParticleTextures, bool vizier);
