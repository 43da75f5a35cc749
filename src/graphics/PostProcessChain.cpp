#include "graphics/PostProcessChain.h"

#include "core/DebugConsole.h"
#include "core/XmlCache.h"
#include "graphics/Effects.h"
#include "graphics/GraphicsResources.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/Mesh.h"
#include "platform/sys/TextUtil.h"

#include <tinyxml.h>

#include <algorithm>

namespace {

constexpr const char* kAuxSuffix = "Auxbuf";

std::string AttributeOrEmpty(const TiXmlElement& element, const char* name) {
  const char* value = element.Attribute(name);
  return value ? value : "";
}

// A size the render-target loader takes: at least one pixel a side.
float SideAtLeastOne(float side) { return side < 1.0f ? 1.0f : side; }

void SendViewportInverse(const CommonDrawParams& params, platform::gfx::Effect& effect) {
  params.Send(effect, PARAM_VIEWPORT_INV_WIDTH);
  params.Send(effect, PARAM_VIEWPORT_INV_HEIGHT);
}

// Every pass of the begun effect draws the quad.
void DrawQuadPasses(platform::gfx::Effect& effect, uint32_t passes, platform::gfx::Mesh& quad) {
  for (uint32_t pass = 0; pass < passes; ++pass) {
    if (!effect.BeginPass(pass)) continue;
    quad.DrawSubset(0);
    effect.EndPass();
  }
}

}  // namespace

void ReadPostProcessChain(const TiXmlElement& root, PostProcessChainDesc& out, std::vector<std::string>& skipped) {
  out.shader = AttributeOrEmpty(root, "shader");
  out.name = AttributeOrEmpty(root, "name");
  out.auxShader = AttributeOrEmpty(root, "auxShader");
  int index = 0;
  for (const TiXmlElement* pass = root.FirstChildElement("pass"); pass; pass = pass->NextSiblingElement("pass")) {
    ++index;
    const std::string where = "pass " + std::to_string(index);
    const char* technique = pass->GetText();
    const char* num = pass->Attribute("num");
    int32_t repeat = 0;
    std::string error;
    if (!technique || !*technique) {
      skipped.push_back(where + ": no technique");
    } else if (!num) {
      skipped.push_back(where + " (" + technique + "): no \"num\"");
    } else if (!platform::sys::ParseWholeInt(num, repeat, &error, 0, kMaxPassRepeat)) {
      skipped.push_back(where + " (" + technique + "): bad \"num\": " + error);
    } else {
      out.passes.push_back({technique, static_cast<uint32_t>(repeat)});
    }
  }
}

// ---- the inverted look

void InvertTransition::Set(bool on, float duration) {
  if (on == m_inverted) return;
  m_inverted = on;
  m_duration = std::max(duration, 0.0f);
  m_elapsed = 0.0f;
}

std::optional<float> InvertTransition::Step(float dt) {
  if (!m_inverted && m_elapsed >= m_duration) return std::nullopt;
  m_elapsed = std::min(m_elapsed + dt, m_duration);
  const float t = m_duration > 0.0f ? m_elapsed / m_duration : 1.0f;
  return m_inverted ? t : 1.0f - t;
}

// ---- the chain

PostProcessChain::PostProcessChain(PostProcessChainDesc desc)
    : m_shader(std::move(desc.shader)), m_passes(std::move(desc.passes)), m_name(std::move(desc.name)) {
  auto downsample = std::find_if(m_passes.begin(), m_passes.end(),
                                 [](const PostProcessPass& pass) { return pass.technique == kDownsampleTechnique; });
  m_downsampleCount = downsample == m_passes.end() ? 0 : downsample->repeat;
  const uint32_t targets = std::max(m_downsampleCount, 1u);
  for (uint32_t i = 0; i < targets; ++i) m_targetHandles.push_back(m_name + std::to_string(i));
  for (uint32_t i = 0; i < targets + 1; ++i) m_sizes.push_back(std::make_shared<RenderTargetSize>());
  if (m_downsampleCount > 0) m_auxHandle = m_name + kAuxSuffix;
}

PostProcessChain::~PostProcessChain() = default;

uint32_t PostProcessChain::DrawingCount() const {
  uint32_t count = 0;
  for (const PostProcessPass& pass : m_passes) count += pass.repeat;
  return count;
}

std::vector<std::string> PostProcessChain::CreateTargets(ResourceManager<RenderTarget>& targets, int viewportWidth,
                                                         int viewportHeight) {
  ComputeTargetSizes(viewportWidth, viewportHeight);
  std::vector<std::string> refused;
  // The registry keeps a share of the size entry, so it never reads one
  // that went with the chain.
  auto load = [&](const std::string& handle, const std::shared_ptr<RenderTargetSize>& size) {
    LoadParam param = LoadParam::Adopt(size.get(), [keep = size](RenderTargetSize*) {});
    if (targets.Load("", handle, std::move(param)) != 0) refused.push_back(handle);
  };
  for (uint32_t i = 0; i < m_targetHandles.size(); ++i) {
    if (m_downsampleCount > 0 && i == m_downsampleCount - 1) load(m_auxHandle, m_sizes[i + 1]);
    load(m_targetHandles[i], m_sizes[i]);
  }
  return refused;
}

void PostProcessChain::ComputeTargetSizes(int viewportWidth, int viewportHeight) {
  const float width = static_cast<float>(viewportWidth), height = static_cast<float>(viewportHeight);
  float divisor = m_downsampleCount > 0 ? 4.0f : 1.0f;
  for (uint32_t i = 0; i < m_targetHandles.size(); ++i) {
    RenderTargetSize size{SideAtLeastOne(width / divisor), SideAtLeastOne(height / divisor)};
    *m_sizes[i] = size;
    if (m_downsampleCount > 0 && i == m_downsampleCount - 1) *m_sizes[i + 1] = size;
    divisor *= 4.0f;
  }
}

bool PostProcessChain::AcquireTargets(const ResourceManager<RenderTarget>& targets) {
  ReleaseTargets();
  auto find = [&](const std::string& handle) -> platform::gfx::RenderTarget* {
    const RenderTarget* record = targets.Get(handle);
    return record ? record->target.get() : nullptr;
  };
  if (!m_auxHandle.empty() && !(m_aux = find(m_auxHandle))) return false;
  for (const std::string& handle : m_targetHandles) {
    m_targets.push_back(find(handle));
    if (!m_targets.back()) return false;
  }
  return true;
}

void PostProcessChain::ReleaseTargets() {
  m_targets.clear();
  m_aux = nullptr;
  m_current = 0;
  m_onAux = false;
  m_result = nullptr;
}

platform::gfx::RenderTarget* PostProcessChain::CurrentTarget() const {
  return m_onAux && m_aux ? m_aux : m_targets[m_current];
}

// The texture drawn now; advancing steps down the targets, then ping-pongs
// between the smallest one and the aux buffer. The one target of a chain
// without downsampling stays the current one.
const platform::gfx::Texture* PostProcessChain::NextTexture(bool advance) {
  const platform::gfx::Texture* current = &CurrentTarget()->Color();
  if (advance && m_downsampleCount > 0) {
    if (m_current == m_downsampleCount - 1) {
      m_onAux = !m_onAux;
    } else {
      ++m_current;
    }
  }
  return current;
}

bool PostProcessChain::Apply(GraphicsResources& resources, const CommonDrawParams& params,
                             const platform::gfx::Texture& scene, platform::gfx::Mesh& quad) {
  EffectEntry* entry = resources.effects.Get(m_shader);
  if (!entry || !entry->effect || !AcquireTargets(resources.renderTargets)) {
    ReleaseTargets();
    return false;
  }
  platform::gfx::Device& device = resources.Device();
  device.SetCullMode(platform::gfx::CullMode::None);
  device.SetFillMode(platform::gfx::FillMode::Solid);
  platform::gfx::Effect& effect = *entry->effect;
  effect.SetTexture("MainTexture", &scene);
  params.Apply(*entry);
  SendViewportInverse(params, effect);  // the passes size their taps by it
  const platform::gfx::Texture* source = &scene;
  for (const PostProcessPass& pass : m_passes) {
    uint32_t passes = 0;
    if (!effect.SetTechnique(pass.technique) || !effect.Begin(&passes)) continue;
    DrawRepeats(device, effect, passes, pass.repeat, quad, source);
    effect.End();
  }
  return true;
}

// Each drawing writes the current target and the next reads it. A drawing
// whose target is its own source (a chain without downsampling, past its
// first drawing) is skipped: a texture can't be read while drawn into.
void PostProcessChain::DrawRepeats(platform::gfx::Device& device, platform::gfx::Effect& effect, uint32_t passes,
                                   uint32_t repeat, platform::gfx::Mesh& quad, const platform::gfx::Texture*& source) {
  for (uint32_t i = 0; i < repeat; ++i) {
    platform::gfx::RenderTarget* target = CurrentTarget();
    if (&target->Color() == source) return;
    device.SetRenderTarget(target);
    DrawQuadPasses(effect, passes, quad);
    m_result = &target->Color();
    source = NextTexture(true);
    effect.SetTexture("MainTexture", source);
    effect.CommitChanges();
  }
}

bool PostProcessChain::Combine(GraphicsResources& resources, const CommonDrawParams& params,
                               const platform::gfx::Texture& scene, platform::gfx::Mesh& quad, float dt) {
  EffectEntry* entry = resources.effects.Get(m_shader);
  if (!entry || !entry->effect) {
    ReleaseTargets();
    return false;
  }
  platform::gfx::Effect& effect = *entry->effect;
  SendViewportInverse(params, effect);
  effect.SetTexture("MainTexture", m_result);
  effect.SetTexture("g_backBuffer", &scene);
  const std::optional<float> inverted = m_invert.Step(dt);
  if (inverted) effect.SetFloat("t", *inverted);
  const bool selected = effect.SetTechnique(inverted ? "combineInv" : "combine");
  effect.CommitChanges();
  uint32_t passes = 0;
  if (selected && effect.Begin(&passes)) {
    DrawQuadPasses(effect, passes, quad);
    effect.End();
  }
  ReleaseTargets();
  return true;
}

const platform::gfx::Texture* PostProcessChain::LastTargetTexture(const ResourceManager<RenderTarget>& targets) const {
  const std::string& handle = m_targetHandles[m_downsampleCount > 0 ? m_downsampleCount - 1 : 0];
  const RenderTarget* record = targets.Get(handle);
  return record && record->target ? &record->Texture() : nullptr;
}

// ---- loading

Loaded<PostProcessChain> LoadPostProcessChain(GraphicsResources& resources, const std::string& file) {
  TiXmlElement* root = nullptr;
  if (GetXmlRoot(file, &root) != XML_OK || !root) return Loaded<PostProcessChain>::Failed("unreadable");
  PostProcessChainDesc desc;
  std::vector<std::string> skipped;
  ReadPostProcessChain(*root, desc, skipped);
  for (const std::string& line : skipped) ConsolePrint(file + ": " + line + "; the pass is skipped");
  auto chain = std::make_unique<PostProcessChain>(std::move(desc));
  if (chain->DownsampleCount() == 0 && chain->DrawingCount() > 1) {
    ConsolePrint(file + ": without a \"downsample\" pass only the first drawing has a target; the rest are skipped");
  }
  const platform::math::Viewport& viewport = resources.Device().GetViewport();
  for (const std::string& handle : chain->CreateTargets(resources.renderTargets, viewport.width, viewport.height)) {
    ConsolePrint(file + ": the render target '" + handle + "' could not be made");
  }
  return chain;
}
