/*
 * Turns an emitter's live particles into draws by two routes: mesh instances queued into an
 * instance batch, and flat textured sprites handed to a sprite batch. The emitter's own two
 * methods only forward to the free functions, the first after finding its mesh by name. Both
 * routes walk the first GetLiveCount() slots and change neither emitter nor particles. Only the
 * mesh route tests the active state and the view.
 */
#include "effects/ParticleDrawing.h"

#include "effects/CParticleEmitter.h"
#include "graphics/GraphicsResources.h"
#include "graphics/InstanceBatch.h"
#include "graphics/MeshStorage.h"
#include "platform/gfx/Resources.h"
#include "platform/gfx/SpriteBatch.h"
#include "platform/math/Color.h"

using platform::math::Mat4;
using platform::math::Vec3;

void DrawEmitterParticles(const CParticleEmitter& emitter, InstanceBatch& batch, const MeshStorage& mesh,
                          const FrustumPlanes& view) {
  if (!emitter.IsActive()) return;
  if (emitter.GetCullRadius() > 0.0f && IsSphereOutside(view, emitter.position, emitter.GetCullRadius())) return;
  batch.SetLinkedIndices(emitter.params.electricity != 0);
  const float fade = emitter.GetBeatFade();
  const Particle* particles = emitter.GetParticles();
  for (uint32_t i = 0; i < emitter.GetLiveCount(); ++i) {
    const Particle& particle = particles[i];
    // Some kinds hide a particle by holding its length at 0, such as a trail whose emitter has not
    // moved yet.
    if (particle.length == 0.0f) continue;
    if (IsSphereOutside(view, particle.position + mesh.boundingCentre, mesh.boundingRadius * particle.length)) continue;
    // With thickness 0.5 and a beat fade of 0.25 the mesh is scaled by 0.75 in x and y.
    const float across = particle.thickness + fade;
    batch.AddInstance(ComposeTransform(particle.orientation, Vec3(across, across, particle.length), particle.position),
                      particle.color);
  }
}

Mat4 StarSpriteTransform(const Particle& particle, float textureWidth, float textureHeight) {
  // Half the scaled size comes off the position: a texture 64 pixels wide at length 0.5 and x 100
  // gives a corner x of 84.
  const Vec3 corner(particle.position.x - textureWidth * particle.length * 0.5f,
                    particle.position.y - textureHeight * particle.thickness * 0.5f, particle.position.z);
  return ComposeTransform(particle.orientation, Vec3(particle.length, particle.thickness, 0.0f), corner);
}

void DrawStarParticles(const CParticleEmitter& emitter, platform::gfx::SpriteBatch& sprite,
                       const std::vector<const platform::gfx::Texture*>& textures) {
  const Particle* particles = emitter.GetParticles();
  for (uint32_t i = 0; i < emitter.GetLiveCount(); ++i) {
    const Particle& particle = particles[i];
    // The range test must come before the subscript; an empty list therefore skips every particle.
    if (particle.textureIndex >= textures.size() || !textures[particle.textureIndex]) continue;
    const platform::gfx::Texture& texture = *textures[particle.textureIndex];
    sprite.SetTransform(StarSpriteTransform(particle, static_cast<float>(texture.Width()),
                                            static_cast<float>(texture.Height())));
    sprite.Draw(&texture, nullptr, nullptr, nullptr, platform::math::ColorToArgb(particle.color));
  }
}

void CParticleEmitter::QueueParticles(InstanceBatch& batch, const GraphicsResources& resources,
                                      const FrustumPlanes& view) const {
  // A mesh name the resources do not hold queues nothing.
  if (const StdMeshStorage* mesh = resources.meshes.Get(m_meshName)) DrawEmitterParticles(*this, batch, *mesh, view);
}

void CParticleEmitter::DrawStarParticles(platform::gfx::SpriteBatch& sprite,
                                         const std::vector<const platform::gfx::Texture*>& textures) const {
  ::DrawStarParticles(*this, sprite, textures);
}
