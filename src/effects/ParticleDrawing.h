#pragma once

#include "graphics/GraphicsMath.h"
#include "platform/math/Types.h"

#include <vector>

class CParticleEmitter;
class InstanceBatch;
class MeshStorage;
struct Particle;
namespace platform::gfx {
class SpriteBatch;
class Texture;
}

// How emitters' particles reach the screen. The frame render calls these
// for the emitters of its draw maps and flushes the batches itself.

// Queues every live particle of an active emitter into the batch as an
// instance of the particle mesh, scaled across by thickness plus the beat
// fade and along by length. Skipped: an emitter with a positive cull radius
// whose sphere is outside the view, particles of length exactly 0, and
// particles whose sphere (the mesh's, times the length) is outside the view.
// The batch takes the emitter's electricity as its linked-index switch.
void DrawEmitterParticles(const CParticleEmitter& emitter, InstanceBatch& batch, const MeshStorage& mesh,
                          const FrustumPlanes& view);

// The screen transform of a star particle of a texture of that pixel size:
// scaled by length across and thickness down, centred on the position (pixels).
platform::math::Mat4 StarSpriteTransform(const Particle& particle, float textureWidth, float textureHeight);

// Draws a star-sprite emitter's live particles through the begun sprite
// batch, each with its texture (an index with no texture draws nothing).
void DrawStarParticles(const CParticleEmitter& emitter, platform::gfx::SpriteBatch& sprite,
                       const std::vector<const platform::gfx::Texture*>& textures);
