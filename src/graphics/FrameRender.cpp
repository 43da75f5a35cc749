// One frame: the named lists into their render targets, the scene into one
// of two scene targets (terrain, draw list 0, fountains, the particle trails,
// decorations, fading copies and the overlay's markers), the "glow" chain
// combined onto the back buffer, then sprites, texts, the cursor, halos and
// the fade on top.
#include "graphics/GraphicsManager.h"

#include "graphics/CGraphics.h"
#include "graphics/EmitterComponent.h"
#include "graphics/InstanceBatch.h"
#include "graphics/PostProcessChain.h"
#include "graphics/PrimitiveMeshes.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/SpriteBatch.h"
#include "platform/math/Color.h"

namespace {

constexpr const char* kDefaultEffect = "default";
constexpr const char* kParticleBatch = "particle";

// Every pass of the effect's current technique draws the mesh; the effect
// keeps the device's states around it.
void DrawQuadWith(platform::gfx::Effect& effect, platform::gfx::Mesh& quad) {
  effect.CommitChanges();
  uint32_t passes = 0;
  if (!effect.Begin(&passes)) return;
  for (uint32_t pass = 0; pass < passes; ++pass) {
    if (!effect.BeginPass(pass)) continue;
    quad.DrawSubset(0);
    effect.EndPass();
  }
  effect.End();
}

platform::gfx::Texture* ColorOf(platform::gfx::RenderTarget* target) { return target ? &target->Color() : nullptr; }

}  // namespace

void GraphicsManager::Render(double, float elapsed) {
  const bool firstFrame = m_firstFrame;
  const float blurBeforeFirstFrame = m_motionBlurCurrent;
  if (firstFrame) {
    m_motionBlurCurrent = 0.0f;
    ClearAllTargets();
  }
  m_camera.BuildViewProjection();
  m_camera.ExtractFrustum();
  m_CommonDrawParams.SetMatrix(PARAM_WORLD, platform::math::Mat4::Identity());
  m_CommonDrawParams.SetMatrix(PARAM_VIEW, platform::math::Mat4::Identity());
  m_CommonDrawParams.SetMatrix(PARAM_WORLD_VIEW_PROJECTION, m_camera.GetViewProjection());

  platform::gfx::RenderTarget* backBuffer = m_device.GetRenderTarget();
  platform::gfx::RenderTarget* scene = GetSceneTarget();
  m_device.SetRenderTarget(scene);
  m_device.Clear(platform::gfx::kClearTarget | platform::gfx::kClearDepth | platform::gfx::kClearStencil,
                 platform::math::ColorToArgb(clearColor), 1.0f, 0);
  m_device.SetDepthTest(false);
  if (m_overlay) m_overlay->DrawFrontOrBack(false);
  m_device.SetDepthTest(true);
  m_device.SetRenderTarget(scene);

  PostProcessChain* glow = m_resources.postProcessChains.Get(kGlowChain);
  if (glow && texRatioSwitch) SendGlowFeedback(*glow);
  DrawDrawLists(scene);
  PostProcessScene(glow, scene, backBuffer, elapsed);

  if (!hideSprites) {
    DrawSprites(m_drawLists.GetSpriteLayer(), 1.0f);
    DrawTexts();
    DrawScreenSprites();
    if (m_overlay) {
      m_overlay->RenderFrameTextures();
      m_device.SetRenderTarget(backBuffer);
    }
  }
  DrawFade(elapsed);
  if (firstFrame) {
    m_firstFrame = false;
    m_motionBlurCurrent = blurBeforeFirstFrame;
  }
  SwapSceneTarget();
  if (m_overlay) m_overlay->ClearBeat();
}

// The previous frame's glow fed back into "default" (its terrain technique
// "simpleNoTint" mixes it in).
void GraphicsManager::SendGlowFeedback(const PostProcessChain& glow) {
  platform::gfx::Effect* effect = m_resources.GetEffect(kDefaultEffect);
  if (!effect) return;
  effect->SetTexture("lastframe", glow.LastTargetTexture(m_resources.renderTargets));
  effect->SetBool("g_hasTexture", true);
  effect->SetFloat("frameRatio", frameRatio);
  effect->SetFloat("texRatio", texRatio);
}

// The scene through "glow" and onto the back buffer. Without the chain the
// scene is copied there as it is, so the picture never goes black for want
// of a chain file.
void GraphicsManager::PostProcessScene(PostProcessChain* glow, platform::gfx::RenderTarget* scene,
                                       platform::gfx::RenderTarget* backBuffer, float elapsed) {
  const StdMeshStorage* quad = m_resources.meshes.Get(kQuadMesh);
  // The chain's quad is in clip space: it must not take the world matrix of
  // the last member drawn.
  m_CommonDrawParams.SetMatrix(PARAM_WORLD, platform::math::Mat4::Identity());
  if (glow && scene && quad && quad->mesh) {
    m_device.SetAlphaBlend(false);
    glow->Apply(m_resources, m_CommonDrawParams, scene->Color(), *quad->mesh);
    m_device.SetAlphaBlend(true);
  }
  m_device.SetRenderTarget(backBuffer);
  if (!scene) return;  // the scene was drawn into the back buffer itself
  if (glow && quad && quad->mesh && glow->Combine(m_resources, m_CommonDrawParams, scene->Color(), *quad->mesh, elapsed)) {
    return;
  }
  CopyToCurrentTarget(scene->Color());
}

void GraphicsManager::CopyToCurrentTarget(const platform::gfx::Texture& texture) {
  if (!m_sprite || !m_sprite->Begin(0)) return;
  const bool blend = m_device.GetRenderStates().alphaBlend;
  m_device.SetAlphaBlend(false);
  m_sprite->SetTransform(platform::math::Mat4::Identity());
  m_sprite->Draw(&texture, nullptr, nullptr, nullptr, 0xffffffffu);
  m_sprite->End();
  m_device.SetAlphaBlend(blend);
}

void GraphicsManager::DrawDrawLists(platform::gfx::RenderTarget* scene) {
  DrawNamedLists(scene);
  platform::gfx::Effect* general = m_resources.GetEffect(kDefaultEffect);
  if (general) general->SetFloat("lighthack", 0.0f);
  m_device.SetDepthTest(true);
  const std::vector<DrawList>& lists = m_drawLists.GetLists();
  if (lists.size() < DRAW_LIST_DEFAULT_COUNT) return;  // before Init
  if (lists[DRAW_LIST_TERRAIN].enabled) DrawTerrain(general);
  if (EffectEntry* entry = m_resources.effects.Get(kDefaultEffect); entry && entry->effect) {
    entry->effect->SetFloat("lighthack", 0.3f);
    entry->effect->SetTechnique("simple");
    m_CommonDrawParams.Apply(*entry);
  }
  if (lists[DRAW_LIST_MAIN].enabled) DrawMeshList(lists[DRAW_LIST_MAIN]);
  ApplyBatchingParams();
  DrawInstancedList(lists[DRAW_LIST_FOUNTAINS]);
  SendParticleOpacity(m_particleOpacity);
  const bool particles = !m_drawLists.GetMap(EmitterDrawMap::Particle).empty() ||
                         !m_drawLists.GetMap(EmitterDrawMap::Beam).empty();
  if (particles && m_trailReady && m_trailTarget) {
    DrawParticles(scene);
  } else {
    ClearTrail(scene);
  }
  ApplyBatchingParams();
  DrawInstancedList(lists[DRAW_LIST_DECORATIONS]);
  if (!m_fadingCopies.Empty()) DrawFadingCopyPass();
  if (!hideSprites && m_overlay) m_overlay->DrawFrontOrBack(true);
}

// Each named list with members into the render target of its name, cleared
// first; one without a render target is skipped, and an empty one keeps its
// target's last picture.
void GraphicsManager::DrawNamedLists(platform::gfx::RenderTarget* scene) {
  const std::vector<DrawList>& lists = m_drawLists.GetLists();
  for (size_t index = DRAW_LIST_FOUNTAINS; index < lists.size(); ++index) {
    const DrawList& list = lists[index];
    if (list.name.empty() || list.members.empty()) continue;
    const RenderTarget* target = m_resources.renderTargets.Get(list.name);
    if (!target || !target->target) continue;
    m_device.SetRenderTarget(target->target.get());
    m_device.Clear(platform::gfx::kClearTarget, 0, 1.0f, 0);
    if (list.screenSpace) {
      m_device.SetDepthTest(false);
      DrawSpriteList(list, target->alpha);
      m_device.SetDepthTest(true);
    } else {
      DrawMeshList(list);
    }
  }
  m_device.SetRenderTarget(scene);
}

// Lists 3 and then 4, which is drawn only with list 3 and over it.
void GraphicsManager::DrawTerrain(platform::gfx::Effect* general) {
  if (general) {
    if (texRatioSwitch) {
      general->SetTechnique("simpleNoTint");
    } else {
      general->SetTechnique("simple");
      general->SetVector("superTint", platform::math::Vec4(1.0f));
    }
  }
  DrawTerrainList(m_drawLists.GetList(DRAW_LIST_TERRAIN), terrainAlpha);
  m_device.SetDepthTest(false);
  DrawTerrainList(m_drawLists.GetList(DRAW_LIST_FADING), terrainAlpha);
  m_device.SetDepthTest(true);
}

void GraphicsManager::ApplyBatchingParams() {
  m_CommonDrawParams.SetMatrix(PARAM_WORLD_VIEW_PROJECTION, m_camera.GetViewProjection());
  if (const EffectEntry* batching = m_resources.effects.Get(kBatchingEffect)) m_CommonDrawParams.Apply(*batching);
}

void GraphicsManager::SendParticleOpacity(float opacity) {
  m_CommonDrawParams.SetMatrix(PARAM_WORLD_VIEW_PROJECTION, m_camera.GetViewProjection());
  if (platform::gfx::Effect* batching = m_resources.GetEffect(kBatchingEffect)) {
    batching->SetFloat("particle_opacity", opacity);
  }
}

// Fountains (list 6) or decorations (list 5): lit instances, culled
// counter-clockwise, writing depth.
void GraphicsManager::DrawInstancedList(const DrawList& list) {
  platform::gfx::Effect* batching = m_resources.GetEffect(kBatchingEffect);
  if (!list.enabled || list.members.empty() || !batching) return;
  m_device.SetDepthWrite(true);
  m_device.SetCullMode(platform::gfx::CullMode::CounterClockwise);
  batching->SetTechnique("lit");
  batching->CommitChanges();
  uint32_t passes = 0;
  if (!batching->Begin(&passes)) return;
  DrawConglomerateList(list);
  batching->End();
}

// The copies are drawn white over everything, with no culling.
void GraphicsManager::DrawFadingCopyPass() {
  EffectEntry* batching = m_resources.effects.Get(kBatchingEffect);
  if (!batching || !batching->effect) return;
  m_device.SetDepthTest(false);
  m_device.SetCullMode(platform::gfx::CullMode::None);
  batching->effect->SetTechnique("unlit");
  m_CommonDrawParams.Apply(*batching);
  batching->effect->CommitChanges();
  uint32_t passes = 0;
  if (batching->effect->Begin(&passes)) {
    DrawFadingCopies();
    batching->effect->End();
  }
  m_device.SetDepthTest(true);
}

// ---- particles

// With no particle or beam emitter the trail picture is cleared every frame,
// so old trails never come back.
void GraphicsManager::ClearTrail(platform::gfx::RenderTarget* scene) {
  if (!m_trailTarget) return;
  m_device.SetRenderTarget(m_trailTarget.get());
  m_device.Clear(platform::gfx::kClearTarget, 0, 1.0f, 0);
  m_device.SetRenderTarget(scene);
  m_trailReady = true;
}

// The trail picture is faded a little ("halfClear"), the particles are drawn
// into it (vizier emitters lit at full opacity, the others unlit, beams over
// everything), and it is laid over the scene. The trail is read on its own
// while the scene is the target: nothing samples the picture being drawn.
void GraphicsManager::DrawParticles(platform::gfx::RenderTarget* scene) {
  const StdMeshStorage* quad = m_resources.meshes.Get(kQuadMesh);
  EffectEntry* general = m_resources.effects.Get(kDefaultEffect);
  platform::gfx::Effect* batching = m_resources.GetEffect(kBatchingEffect);
  m_device.SetDepthTest(false);
  m_device.SetCullMode(platform::gfx::CullMode::None);
  m_device.SetRenderTarget(m_trailTarget.get());
  if (general && general->effect && quad && quad->mesh) {
    m_CommonDrawParams.Apply(*general);
    general->effect->SetTechnique("halfClear");
    DrawQuadWith(*general->effect, *quad->mesh);
  }
  InstanceBatch* batch = m_resources.batches.Get(kParticleBatch);
  if (particleDepthTest) m_device.SetDepthTest(true);
  m_device.SetDepthWrite(false);
  if (batching && batch) DrawEmitterPasses(*batching, *batch);
  m_device.SetRenderTarget(scene);
  if (general && general->effect && quad && quad->mesh) {
    general->effect->SetTechnique("drawQuad");
    general->effect->SetTexture("MainTexture", ColorOf(m_trailTarget.get()));
    DrawQuadWith(*general->effect, *quad->mesh);
  }
  m_device.SetDepthTest(true);
  m_device.SetDepthWrite(true);
  if (general && general->effect) general->effect->SetTechnique("simple");
}

void GraphicsManager::DrawEmitterPasses(platform::gfx::Effect& batching, InstanceBatch& batch) {
  const FrustumPlanes& view = m_camera.GetFrustumPlanes();
  auto queueAll = [&](EmitterDrawMap map) {
    for (const auto& [id, emitter] : m_drawLists.GetMap(map)) emitter->QueueParticles(batch, m_resources, view);
    batch.Flush();
  };
  uint32_t passes = 0;
  batching.SetTechnique("lit");
  if (batching.Begin(&passes)) {
    const float opacity = m_particleOpacity;
    SetParticleOpacity(1.0f);
    batching.SetFloat("particle_opacity", 1.0f);
    queueAll(EmitterDrawMap::Vizier);
    SetParticleOpacity(opacity);
    batching.SetFloat("particle_opacity", opacity);
    batching.End();
  }
  batching.SetTechnique("unlit");
  if (const EffectEntry* entry = m_resources.effects.Get(kBatchingEffect)) m_CommonDrawParams.Apply(*entry);
  if (!batching.Begin(&passes)) return;
  queueAll(EmitterDrawMap::Particle);
  m_device.SetDepthTest(false);
  queueAll(EmitterDrawMap::Beam);
  batching.End();
}
