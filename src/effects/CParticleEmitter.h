#pragma once

#include "effects/EmitterParams.h"
#include "graphics/EmitterComponent.h"
#include "platform/math/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CParticleEmitter;
struct ParticleKind;

// The callbacks a behaviour kind gives its emitters (ParticleBehaviors.h).
using ParticleSpawnFn = void (*)(CParticleEmitter& emitter, Particle& particle, float dt);
using ParticleUpdateFn = void (*)(CParticleEmitter& emitter, Particle& particle, float dt);
using EmitterSetupFn = void (*)(CParticleEmitter& emitter);

// The particle emitter (component type 8): a pool of short-lived particles
// that one of twenty behaviour kinds places and moves. Made by the graphics
// manager from a CParticleEmitterArgList; updated every frame with the
// actual elapsed time and pulsed on every beat. With an owner (a Composite)
// it follows the owner's physics body, else its graphics component.
class CParticleEmitter : public EmitterComponent {
 public:
  CParticleEmitter(Composite* owner, uint32_t id);
  ~CParticleEmitter() override;

  // Takes the record (its count capped at kMaxParticleCount) and runs the
  // kind's setup. 0; 50 for a record of another type.
  int Init(const ArgList* record) override;
  // Nothing while paused or inactive.
  void Update(float dt) override;
  // Starts the beat fade; kinds 0, 3 and 14 ignore the beat.
  void OnBeat(float period) override;

  // Runs the kind's setup again (its axes follow the parameters).
  void ReSetup();
  void Activate() { m_active = 1; }
  void Deactivate() { m_active = 0; }
  bool IsActive() const { return m_active != 0; }
  bool UsesParticleTextures() const override { return m_usesParticleTextures != 0; }
  void SetSuicidal() { m_suicidal = 1; }
  bool IsSuicidal() const override { return m_suicidal != 0; }
  // Its emitting life is over and no particle lives: the graphics manager
  // then removes it, unless it is suicidal.
  bool IsSpent() const override { return emitterLife <= age && m_live == 0; }
  // Not drawn; kind 14 the beams; kind 6 the star sprites; the vizier flag;
  // else the particles.
  EmitterDrawMap DrawMapFor(const ArgList& record) const override;
  // Its particles into the batch as copies of its particle mesh (none
  // registered: nothing), or as star sprites (ParticleDrawing.h).
  void QueueParticles(InstanceBatch& batch, const GraphicsResources& resources,
                      const FrustumPlanes& view) const override;
  void DrawStarParticles(platform::gfx::SpriteBatch& sprite,
                         const std::vector<const platform::gfx::Texture*>& textures) const override;

  void AddNavNode(const platform::math::Vec3& node) { params.navNodes.push_back(node); }
  void ClearNavNodes() { params.navNodes.clear(); }
  // False, nothing changed, for an index outside the nodes.
  bool SetNavNode(int64_t index, const platform::math::Vec3& node);
  // Kind 7: the nodes glide over the seconds, each to where the next one
  // starts and the last to the target. Other kinds: nothing.
  void MovePathingNode(const platform::math::Vec3& target, float duration);
  // Gives it a glide record (kind 7 at Init).
  void MakeGlide();

  // Becomes the Composite's particle-emitter child and follows it from its
  // next update; nothing for null.
  void AttachTo(Composite* composite);

  // The behaviour kind (a number outside 0..19 runs nothing).
  uint32_t GetBehavior() const { return m_behavior; }
  // True for kind 6 only.
  static bool KindUsesParticleTextures(uint32_t behavior);

  uint32_t GetCount() const { return m_count; }
  uint32_t GetLiveCount() const { return m_live; }
  const Particle* GetParticles() const { return m_particles.data(); }
  uint32_t GetSpawnCursor() const { return m_spawnCursor; }
  float GetSpawnCarry() const { return m_spawnCarry; }
  float GetBeatFade() const { return m_beatFade; }
  float GetCullRadius() const { return m_cullRadius; }
  void SetCullRadius(float radius) { m_cullRadius = radius; }
  const std::string& GetMeshName() const { return m_meshName; }
  NavGlide* GetGlide() const { return m_glide.get(); }

  // ---- state the behaviour kinds and the script bindings read and write
  platform::math::Vec3 position{0.0f};
  platform::math::Vec3 driftVelocity{0.0f};  // moves it while it has no owner
  EmitterParams params;
  platform::math::Vec3 axisU{0.0f};  // the kind's axes; kind 7's glide target; kind 12's drift
  platform::math::Vec3 axisV{0.0f};  // kind 12's vertical velocity
  std::vector<float> behaviorFloats;  // the kind's own values (L0, L1, ..)
  float emitterLife = 1.0f;
  float age = 0.0f;
  float spawnRate = 0.0f;  // particles per update call; negative or NaN emits nothing
  uint8_t paused = 0;

 private:
  // The owner while it lives; a freed owner is dropped (the emitter then
  // drifts on its own).
  Composite* LiveOwner();
  void FollowOwner(float dt);
  void Emit(float dt);
  void SpawnOne(float dt);
  void ColorByItself(Particle& particle) const;
  void UpdateParticles(float dt);
  void UpdateBeatFade(float dt);
  void UpdateGlide(float dt);

  const ParticleKind* m_kind = nullptr;
  uint32_t m_behavior = 0;
  uint32_t m_spawnCursor = 0;
  uint8_t m_active = 1;
  uint32_t m_count = 0;
  float m_cullRadius = -1.0f;
  float m_beatFade = 0.0f;
  uint8_t m_suicidal = 0;
  std::unique_ptr<NavGlide> m_glide;
  std::vector<Particle> m_particles;
  uint32_t m_live = 0;
  std::string m_meshName;
  uint8_t m_usesParticleTextures = 0;
  float m_beatPeriod = 0.0f;
  float m_sinceBeat = 0.0f;
  float m_spawnCarry = 0.0f;
  // The owner last followed and its handle: the owner is looked up by
  // handle before it is read, so a freed owner is never followed.
  const Composite* m_ownerSeen = nullptr;
  ComponentHandle m_ownerHandle;
};

// Turns the particle so that its long axis (row 2) lies along the direction:
// rows X, Y, d with d the normalised direction, X = norm(d x up),
// Y = norm(X x d); up is +y, or +x for a direction within 0.001 of the y axis.
void ParticleBasisFromDirection(Particle& particle, const platform::math::Vec3& direction);

// Emitter counts: n rounded up to the next whole 50 with electricity
// (100 gives 150, 0 gives 50), then capped at kMaxParticleCount.
uint32_t EmitterParticleCount(uint32_t requested, bool electricity);
