#pragma once

#include "Components/Component.h"
#include "graphics/DrawLists.h"
#include "graphics/GraphicsMath.h"

#include <cstdint>
#include <string>
#include <vector>

class GraphicsResources;
class InstanceBatch;
namespace platform::gfx {
class SpriteBatch;
class Texture;
}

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

  // ---- the frame render. An emitter of the beam, vizier or particle map
  // queues its live particles into the batch (the caller flushes); one of the
  // sprite map draws them through the begun sprite batch with the particle
  // textures. Without particles to show they do nothing.
  virtual void QueueParticles(InstanceBatch& batch, const GraphicsResources& resources,
                              const FrustumPlanes& view) const {}
  virtual void DrawStarParticles(platform::gfx::SpriteBatch& sprite,
                                 const std::vector<const platform::gfx::Texture*>& textures) const {}

 private:
  std::string m_handle;
};

// The behaviour kind whose emitters are drawn as beams.
constexpr uint32_t kBeamBehavior = 14;

// The first map that applies: none when not drawn; beams; star sprites; the
// vizier map; else the particle map.
EmitterDrawMap ChooseEmitterDrawMap(bool notDrawn, uint32_t behavior, bool usesParticleTextures, bool vizier);
