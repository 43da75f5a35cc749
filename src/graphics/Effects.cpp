/*
 * Keeps the shared draw parameters and sends them to effects, and also loads effects and gives
 * them their first values. CommonDrawParams holds one value per id: draws write it through Set,
 * then Apply or Send copies it to an effect, both by way of ForEachParam. LoadEffectEntry stores
 * the id list that Apply later follows, and SetStartValues sets values that lie outside the table.
 * Build has to run before the writers, since Set refuses an id the table lacks.
 * ConvertPixelsToTexels stands apart and works on an effect's own parameters.
 */
#include "graphics/Effects.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kConvertAnnotation = "ConvertPixelsToTexels";

// The size is in bytes, so 12 sends three floats; floats not listed in start are 0. The start list
// must fit the 16 floats of a value.
CommonDrawParams::Param MakeParam(const char* name, uint32_t size, std::initializer_list<float> start) {
  CommonDrawParams::Param param{name, size, {}};
  param.value.fill(0.0f);
  std::copy(start.begin(), start.end(), param.value.begin());
  return param;
}

CommonDrawParams::Param MakeMatrixParam(const char* name) {
  return MakeParam(name, 64, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

}  // namespace

platform::gfx::Effect* FindEffect(const EffectRegistry& effects, const std::string& handle) {
  const EffectEntry* entry = effects.Get(handle);
  return entry ? entry->effect.get() : nullptr;
}

void CommonDrawParams::Build(int viewportWidth, int viewportHeight) {
  m_params.clear();
  m_order.clear();
  // emplace keeps the first entry of an id while m_order would take the id twice, so each id is
  // added once.
  auto add = [this](int id, Param param) {
    m_params.emplace(id, param);
    m_order.push_back(id);
  };
  add(PARAM_LIGHT_DIR, MakeParam("g_LightDir", 12, {1, 1, 1}));
  add(PARAM_LIGHT_DIFFUSE, MakeParam("g_LightDiffuse", 16, {1, 1, 1, 1}));
  add(PARAM_LIGHT_AMBIENT, MakeParam("g_LightAmbient", 16, {1, 1, 1, 1}));
  add(PARAM_TIME, MakeParam("g_fTime", 4, {0}));
  add(PARAM_WORLD, MakeMatrixParam("g_mWorld"));
  add(PARAM_VIEW, MakeMatrixParam("g_mView"));
  add(PARAM_WORLD_VIEW_PROJECTION, MakeMatrixParam("g_mWorldViewProjection"));
  add(PARAM_VIEWPORT_INV_WIDTH, MakeParam("viewport_inv_width", 4, {0}));
  add(PARAM_VIEWPORT_INV_HEIGHT, MakeParam("viewport_inv_height", 4, {0}));
  add(PARAM_VIEWPORT_WIDTH, MakeParam("viewport_width", 4, {0}));
  add(PARAM_VIEWPORT_HEIGHT, MakeParam("viewport_height", 4, {0}));
  // Comes last, because Set only writes ids that are already in the table.
  SetViewportSize(viewportWidth, viewportHeight);
}

const CommonDrawParams::Param* CommonDrawParams::Find(int id) const {
  auto found = m_params.find(id);
  return found == m_params.end() ? nullptr : &found->second;
}

bool CommonDrawParams::Set(int id, const void* data, uint32_t bytes) {
  auto found = m_params.find(id);
  // A shorter value is accepted and changes only the front of the entry: 4 bytes into g_LightDir
  // set x and leave y and z.
  if (found == m_params.end() || bytes > found->second.size) return false;
  std::memcpy(found->second.value.data(), data, bytes);
  return true;
}

void CommonDrawParams::SetViewportSize(int width, int height) {
  // A zero-sized viewport (a minimised window) keeps finite values.
  const float w = static_cast<float>(std::max(width, 1));
  const float h = static_cast<float>(std::max(height, 1));
  // A viewport of 800 by 600 gives 0.00125 and about 0.00167 here, then 800 and 600 in the two
  // entries below.
  SetFloat(PARAM_VIEWPORT_INV_WIDTH, 1.0f / w);
  SetFloat(PARAM_VIEWPORT_INV_HEIGHT, 1.0f / h);
  SetFloat(PARAM_VIEWPORT_WIDTH, w);
  SetFloat(PARAM_VIEWPORT_HEIGHT, h);
}

void CommonDrawParams::UpdateViewport(int width, int height, const EffectRegistry& effects) {
  if (!IsBuilt()) return;
  SetViewportSize(width, height);
  // No listing in GameEffects names ids 12 and 13, so Apply does not bring them to this effect
  // with those lists; they are sent here.
  if (platform::gfx::Effect* glow = FindEffect(effects, kGlowEffect)) {
    Send(*glow, PARAM_VIEWPORT_INV_WIDTH);
    Send(*glow, PARAM_VIEWPORT_INV_HEIGHT);
  }
  if (platform::gfx::Effect* batching = FindEffect(effects, kBatchingEffect)) {
    Send(*batching, PARAM_VIEWPORT_WIDTH);
    Send(*batching, PARAM_VIEWPORT_HEIGHT);
  }
}

// Sets a table entry on the effect; an effect without the parameter simply
// has no use for it.
static std::function<void(const CommonDrawParams::Param&)> SenderTo(platform::gfx::Effect& effect) {
  // The effect is captured by reference, so the sender must not outlive it; Send and Apply both
  // use it up within one statement.
  return [&effect](const CommonDrawParams::Param& param) { effect.SetValue(param.name, param.value.data(), param.size); };
}

bool CommonDrawParams::Send(platform::gfx::Effect& effect, int id) const { return ForEachParam({id}, SenderTo(effect)); }

bool CommonDrawParams::Apply(const EffectEntry& entry) const {
  return entry.effect && ForEachParam(entry.commonParams, SenderTo(*entry.effect));
}

bool CommonDrawParams::ForEachParam(const std::vector<int>& ids, const std::function<void(const Param&)>& visit) const {
  bool all = true;
  for (int id : ids) {
    const Param* param = Find(id);
    if (param) {
      visit(*param);
    } else {
      all = false;
    }
  }
  return all;
}

std::vector<int> CommonDrawParams::Ids() const { return m_order; }

const std::vector<EffectListing>& GameEffects() {
  // Built once, on the first call. The order of the ids is the order of sending, so they need not
  // rise, as in 2, 8, 3, 7, 9 for skinning.
  static const std::vector<EffectListing> effects = {
      {"default", "Assets\\Shaders\\default.fx", true, {2, 3, 4, 6, 7, 9, 14, 15}, "simple"},
      {"batching", "Assets\\Shaders\\batching.fx", true, {2, 9, 14, 15}, "unlit"},
      {"lavalamp", "Assets\\Shaders\\lavalamp.fx", true, {2, 3, 4, 6, 7, 9}, nullptr},
      {"glow", "Assets\\Shaders\\blur.fx", true, {7}, "hblur"},
      {"blackout", "Assets\\Shaders\\blackout.fx", true, {9}, "simple"},
      {"skinning", "Assets\\Shaders\\SkinnedMesh.fx", true, {2, 8, 3, 7, 9}, "simple"},
      {"anaglyph", "Assets\\Shaders\\Anaglyph.fx", false, {}, "simple"},
  };
  return effects;
}

void SetStartValues(const EffectListing& listing, platform::gfx::Effect& effect, float particleOpacity) {
  if (listing.technique) effect.SetTechnique(listing.technique);
  // Handles are C strings, so they are compared as std::string; == on two pointers would compare
  // addresses.
  if (std::string(listing.handle) == "default") {
    effect.SetVector("superTint", platform::math::Vec4(1.0f));
    effect.SetFloat("halfClearValue", 0.2f);
    effect.SetFloat("lighthack", 1.0f);
  } else if (std::string(listing.handle) == kBatchingEffect) {
    effect.SetFloat("particle_opacity", particleOpacity);
  }
  effect.CommitChanges();
}

Loaded<EffectEntry> LoadEffectEntry(platform::gfx::Device& device, const std::string& file, const LoadParam& param) {
  auto entry = std::make_unique<EffectEntry>();
  platform::gfx::LoadResult result = platform::gfx::Effect::Load(device, file, entry->effect);
  if (!result.Ok() || !entry->effect) {
    std::string error = result.message.empty() ? platform::gfx::DescribeLoadError(result.error) : result.message;
    const std::string prefix = file + ": ";  // the reason without the file name it starts with
    // For a file a.fx, the message "a.fx: bad token" becomes "bad token"; a message without the
    // prefix stays whole.
    if (error.compare(0, prefix.size(), prefix) == 0) error.erase(0, prefix.size());
    return Loaded<EffectEntry>::Failed(error);
  }
  if (const std::vector<int>* ids = param.Get<std::vector<int>>()) entry->commonParams = *ids;
  return entry;
}

int ConvertPixelsToTexels(platform::gfx::Effect& effect, int viewportWidth, int viewportHeight) {
  if (viewportWidth <= 0 || viewportHeight <= 0) return 0;
  const float tx = 1.0f / static_cast<float>(viewportWidth);
  const float ty = 1.0f / static_cast<float>(viewportHeight);
  int written = 0;
  for (uint32_t i = 0; i < effect.ParameterCount(); ++i) {
    const platform::gfx::ParameterDesc* target = effect.Parameter(i);
    const platform::gfx::Annotation* annotation = target->FindAnnotation(kConvertAnnotation);
    if (!annotation) continue;
    const platform::gfx::ParameterDesc* source = effect.Parameter(annotation->text);
    // A parameter that names itself is skipped, as each run would divide its values again.
    if (!source || source == target) continue;
    // float2 vectors: the source's count, but never more than the target holds.
    const uint32_t vectors = std::min(source->Bytes() / 8, target->Bytes() / 8);
    // A float2 takes 8 bytes: a source of 128 bytes and a target of 64 give 8 vectors, and a
    // parameter under 8 bytes gives none.
    if (vectors == 0) continue;
    std::vector<float> offsets(vectors * 2);
    if (!effect.GetValue(source->name, offsets.data(), vectors * 8)) continue;
    for (uint32_t v = 0; v < vectors; ++v) {
      // At 800 by 600 the offset (4, 3) becomes (0.005, 0.005).
      offsets[v * 2] *= tx;
      offsets[v * 2 + 1] *= ty;
    }
    if (effect.SetValue(target->name, offsets.data(), vectors * 8)) ++written;
  }
  return written;
}
