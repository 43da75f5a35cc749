/*
 * Runs a particle emitter: a fixed pool of particles whose behaviour comes from a kind, a set of
 * functions looked up at Init. The live particles fill the front of the pool, from 0 to m_live, so
 * spawning appends and a death moves the last live one into the gap. Each Update follows the
 * owner, emits, moves the particles, then advances the beat fade and the nav-node glide. The owner
 * may be freed at any time, so it is looked up through LiveOwner before use. Textures and palette
 * colours come from the shared g_ParticleEnvironment.
 */
#include "effects/CParticleEmitter.h"

#include "Components/Composite.h"
#include "Factory/ComponentManager.h"
#include "core/MersenneTwister.h"
#include "effects/OwnerPosition.h"
#include "effects/ParticleBehaviors.h"
#include "effects/ParticleEnvironment.h"
#include "graphics/GraphicsMath.h"
#include "platform/math/Vector.h"

#include <algorithm>
#include <cmath>
#include <utility>

using platform::math::Mat4;
using platform::math::Vec3;
using platform::math::Vec4;

namespace {

// Electric emitters hold whole batches of this many particles.
constexpr uint64_t kElectricBatch = 50;
// The beat fade starts at 1 and falls from this over one beat period.
constexpr float kBeatFadeScale = 0.8f;
// Kind 0 colours its particles by the heading: hue = (atan2 + 3.14) x 2.
constexpr float kHueOffset = 3.14f;
constexpr float kHueScale = 2.0f;
constexpr float kHueSaturation = 1.0f;
constexpr float kHueIntensity = 0.5f;
constexpr const char* kSelfColorPalette = "rainbow";

static_assert(kBeamBehavior == PB_BEAM, "the graphics manager's beam map holds kind 14");

bool IsZeroColor(const Vec4& color) { return color.r == 0.0f && color.g == 0.0f && color.b == 0.0f; }

float RandomSigned() { return static_cast<float>(2.0 * g_Random.NextReal() - 1.0); }

}  // namespace

ParticleEnvironment g_ParticleEnvironment;

// Electricity always adds a batch: 120 gives 150, an exact 100 also gives 150, and 0 gives 50. The
// sum is done in 64 bits so that a huge request can't wrap before the cap.
uint32_t EmitterParticleCount(uint32_t requested, bool electricity) {
  uint64_t count = requested;
  if (electricity) count = (count / kElectricBatch + 1) * kElectricBatch;
  return static_cast<uint32_t>(std::min<uint64_t>(count, kMaxParticleCount));
}

bool CParticleEmitter::KindUsesParticleTextures(uint32_t behavior) { return behavior == PB_SPRITE; }

void ParticleBasisFromDirection(Particle& particle, const Vec3& direction) {
  using platform::math::Vec3Cross;
  using platform::math::Vec3Normalize;
  const Vec3 d = Vec3Normalize(direction);
  // A direction along Y is parallel to the usual up vector and their cross product would be zero,
  // so X serves as up there. For direction (0, 0, 5) the rows become x = (-1, 0, 0), y = (0, 1, 0)
  // and d = (0, 0, 1).
  const bool alongY = std::fabs(d.x) < 0.001f && std::fabs(d.z) < 0.001f;
  const Vec3 up = alongY ? Vec3(1.0f, 0.0f, 0.0f) : Vec3(0.0f, 1.0f, 0.0f);
  const Vec3 x = Vec3Normalize(Vec3Cross(d, up));
  const Vec3 y = Vec3Normalize(Vec3Cross(x, d));
  particle.orientation = Mat4(x.x, x.y, x.z, 0.0f, y.x, y.y, y.z, 0.0f, d.x, d.y, d.z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

CParticleEmitter::CParticleEmitter(Composite* owner, uint32_t id) : EmitterComponent(owner, id) {}

CParticleEmitter::~CParticleEmitter() = default;

// Returns 50, with nothing changed, for a record of another type. The pool and the parameters are
// filled before the kind's atInit and setup run, since both receive this emitter.
int CParticleEmitter::Init(const ArgList* record) {
  const auto* args = dynamic_cast<const CParticleEmitterArgList*>(record);
  if (!args) return 50;
  m_meshName = args->meshName;
  emitterLife = args->emitterLife;
  age = args->startAge;
  // A rate of -3 counts as 3, and NaN becomes 0, which emits nothing.
  spawnRate = std::isnan(args->spawnRate) ? 0.0f : std::fabs(args->spawnRate);
  params = args->params;
  m_count = EmitterParticleCount(args->count, params.electricity != 0);
  m_particles.assign(m_count, Particle{});
  m_live = 0;
  m_behavior = args->behavior;
  m_kind = FindParticleKind(args->behavior);
  m_usesParticleTextures = KindUsesParticleTextures(args->behavior) ? 1 : 0;
  LiveOwner();
  if (m_kind && m_kind->atInit) m_kind->atInit(*this);
  if (m_kind) m_kind->setup(*this);
  return 0;
}

EmitterDrawMap CParticleEmitter::DrawMapFor(const ArgList& record) const {
  const auto* args = dynamic_cast<const CParticleEmitterArgList*>(&record);
  if (!args) return EmitterDrawMap::Particle;
  return ChooseEmitterDrawMap(args->notDrawn != 0, m_behavior, UsesParticleTextures(), args->vizier == 1);
}

// Runs the kind's setup again on the current parameters, without its atInit.
void CParticleEmitter::ReSetup() {
  if (m_kind) m_kind->setup(*this);
}

void CParticleEmitter::MakeGlide() { m_glide = std::make_unique<NavGlide>(); }

// The order matters: the position is brought up to date before Emit, and new particles get their
// first update in the same call. Pausing stops the ageing and the fades too.
void CParticleEmitter::Update(float dt) {
  if (paused || !m_active) return;
  FollowOwner(dt);
  Emit(dt);
  UpdateParticles(dt);
  UpdateBeatFade(dt);
  UpdateGlide(dt);
}

// The fade is 1 until the next update. With a period of 0.5, it is 0.4 after 0.25 seconds and 0
// from 0.5 on. A period of 0 or less leaves it at 1.
void CParticleEmitter::OnBeat(float period) {
  if (m_kind && m_kind->ignoresBeat) return;
  m_beatPeriod = period;
  m_sinceBeat = 0.0f;
  m_beatFade = 1.0f;
}

// ---- the owner

void CParticleEmitter::AttachTo(Composite* composite) {
  if (!composite || !composite->AddComponent(this)) return;
  LiveOwner();
}

Composite* CParticleEmitter::LiveOwner() {
  Composite* owner = GetOwner();
  if (!owner) return nullptr;
  ComponentManager* manager = ComponentManager::GetInstance();
  // The handle is taken once, when a new owner is first seen and the manager confirms that it
  // holds it. Later calls look the handle up and just compare pointers, so a freed owner is not
  // read.
  if (owner != m_ownerSeen) {
    m_ownerSeen = owner;
    m_ownerHandle = manager && manager->Holds(owner) ? owner->GetHandle() : ComponentHandle{};
  }
  if (!manager || manager->Find(m_ownerHandle) != owner) {
    // Freed, or never one of the manager's: the emitter goes on without it.
    SetOwner(nullptr);
    m_ownerSeen = nullptr;
    m_ownerHandle = {};
    return nullptr;
  }
  return owner;
}

// Without an owner the emitter drifts; with an owner that gives no position it stays where it is.
void CParticleEmitter::FollowOwner(float dt) {
  const Composite* owner = LiveOwner();
  if (!owner) {
    position += driftVelocity * dt;
    return;
  }
  Vec3 at;
  if (OwnerPosition(*owner, at)) position = at;
}

// ---- emission

void CParticleEmitter::Emit(float dt) {
  if (emitterLife < age || !m_kind) return;
  if (!(spawnRate > 0.0f)) return;  // negative, zero and NaN rates emit nothing
  // The rate counts particles per update, not per second. At 0.4 the sums are 0.4, 0.8 and 1.2, so
  // the third update spawns one and carries 0.2.
  const float wanted = spawnRate + m_spawnCarry;
  const float whole = std::floor(wanted);
  const uint32_t free = m_count - m_live;
  if (!std::isfinite(whole)) {
    m_spawnCarry = 0.0f;
  } else {
    m_spawnCarry = wanted - whole;
  }
  // Particles that don't fit are dropped, not carried over. The test against free comes before the
  // cast, because casting a float beyond the integer's range is undefined; an infinite rate fills
  // the pool.
  const uint32_t count = !std::isfinite(whole) || whole >= static_cast<float>(free) ? free : static_cast<uint32_t>(whole);
  for (uint32_t i = 0; i < count; ++i) SpawnOne(dt);
}

// Needs a free slot, which Emit ensures. Colour and thickness are set before the kind's spawn so
// that it can change them; a zero colour is replaced afterwards, as the heading is read from the
// velocity.
void CParticleEmitter::SpawnOne(float dt) {
  Particle& particle = m_particles[m_live];
  particle.color = params.color;
  particle.thickness = params.thickness;
  m_kind->spawn(*this, particle, dt);
  if (IsZeroColor(params.color)) ColorByItself(particle);
  if (m_usesParticleTextures) {
    // The number is drawn even without textures, so the random sequence advances alike in both
    // cases.
    const uint32_t draw = g_Random.NextUInt();
    const uint32_t textures = g_ParticleEnvironment.particleTextureCount;
    particle.textureIndex = textures ? draw % textures : 0;
  }
  if (++m_spawnCursor > m_count) m_spawnCursor = 0;
  ++m_live;
}

// Kind 0 colours by heading (alpha 1); the others take the palette
// "rainbow" and keep their alpha.
void CParticleEmitter::ColorByItself(Particle& particle) const {
  if (m_behavior == PB_BURST) {
    const float hue = std::atan2(particle.velocity.x, particle.velocity.z);
    particle.color = ColorFromHue((hue + kHueOffset) * kHueScale, kHueSaturation, kHueIntensity);
    return;
  }
  const Vec4 picked = g_ParticleEnvironment.PickPaletteColor(kSelfColorPalette);
  particle.color = Vec4(picked.r, picked.g, picked.b, particle.color.a);
}

// ---- the particles

void CParticleEmitter::UpdateParticles(float dt) {
  age += dt;
  for (uint32_t i = 0; i < m_live; ++i) {
    if (m_particles[i].life <= m_particles[i].age) {
      // The last live particle takes the dead one's slot and is updated now.
      m_particles[i].age = -1.0f;
      --m_live;
      std::swap(m_particles[i], m_particles[m_live]);
      // The dead particle was the last live one, so nothing was moved into this slot.
      if (i == m_live) break;
    }
    Particle& particle = m_particles[i];
    m_kind->update(*this, particle, dt);
    if (params.noise) {
      for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) particle.orientation(row, column) = RandomSigned();
      }
    }
    particle.age += dt;
    // A particle that reaches its life stays at exactly that age until the next update removes it.
    if (particle.age > particle.life) particle.age = particle.life;
  }
}

void CParticleEmitter::UpdateBeatFade(float dt) {
  if (!(m_beatPeriod > 0.0f)) return;
  m_sinceBeat += dt;
  const float fade = (1.0f - m_sinceBeat / m_beatPeriod) * kBeatFadeScale;
  m_beatFade = fade >= 0.0f ? fade : 0.0f;
}

// ---- nav nodes and the glide

bool CParticleEmitter::SetNavNode(int64_t index, const Vec3& node) {
  // The index is checked while still signed, so a negative one is refused instead of turning into
  // a huge size.
  if (index < 0 || index >= static_cast<int64_t>(params.navNodes.size())) return false;
  params.navNodes[static_cast<size_t>(index)] = node;
  return true;
}

// Does nothing unless MakeGlide was called. A new call during a glide starts from where the nodes
// are now. The target is kept in axisU, so changing that during a glide moves its end.
void CParticleEmitter::MovePathingNode(const Vec3& target, float duration) {
  if (!m_glide) return;
  m_glide->duration = duration;
  m_glide->elapsed = 0.0f;
  m_glide->active = 1;
  m_glide->start = params.navNodes;
  axisU = target;
}

// Each node slides from where it started to where the next one started;
// the last one slides to the target.
void CParticleEmitter::UpdateGlide(float dt) {
  if (!m_glide || !m_glide->active) return;
  NavGlide& glide = *m_glide;
  // t uses the time before this step: with duration 1 and steps of 0.5 it goes 0, 0.5, 1 and the
  // glide ends on the third update. A duration of 0 or less jumps to the end at once.
  float t = glide.duration > 0.0f ? glide.elapsed / glide.duration : 1.0f;
  glide.elapsed += dt;
  t = std::min(t, 1.0f);
  // The node list may have changed size since the glide began; the smaller count keeps both
  // indices in range.
  const size_t moved = std::min(glide.start.size(), params.navNodes.size());
  for (size_t i = 0; i < moved; ++i) {
    const Vec3& to = i + 1 < glide.start.size() ? glide.start[i + 1] : axisU;
    params.navNodes[i] = glide.start[i] * (1.0f - t) + to * t;
  }
  if (t >= 1.0f) glide.active = 0;
}
