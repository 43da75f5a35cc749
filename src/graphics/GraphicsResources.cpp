#include "graphics/GraphicsResources.h"

#include "core/DebugConsole.h"
#include "graphics/PrimitiveMeshes.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/TextureLoader.h"
#include "platform/mesh/StaticXMesh.h"

#include <tinyxml.h>

#include <cmath>

using platform::math::Vec4;

namespace {

constexpr const char* kQuadMesh = "quad";
constexpr const char* kParticleMesh = "particle";
constexpr const char* kSphereMesh = "sphere";
constexpr const char* kBatchingEffect = "batching";
constexpr const char* kGlowEffect = "glow";

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string ElementText(const TiXmlElement& element) {
  const char* text = element.GetText();
  return text ? text : "";
}

// False, with the reason, when the registry has the handle already.
template <typename Registry>
bool HandleFree(const Registry& registry, const std::string& handle, std::string& error) {
  if (!registry.Contains(handle)) return true;
  error = "handle taken";
  return false;
}

// A size that makes a texture: finite, at least one pixel, within the limit.
bool UsableTargetSize(const RenderTargetSize& size) {
  auto usable = [](float side) { return std::isfinite(side) && side >= 1.0f && side <= kMaxRenderTargetSize; };
  return usable(size.width) && usable(size.height);
}

}  // namespace

std::unique_ptr<platform::gfx::Font> LoadFont(platform::gfx::Device& device, const std::string& face,
                                              const LoadParam& param, std::string& error) {
  platform::gfx::FontDesc desc;
  if (const platform::gfx::FontDesc* given = param.Get<platform::gfx::FontDesc>()) {
    desc = *given;
  } else if (const int* height = param.Get<int>()) {
    desc.height = *height;
  } else {
    error = "no font size";
    return nullptr;
  }
  desc.face = face;
  std::unique_ptr<platform::gfx::Font> font;
  platform::gfx::LoadResult result = platform::gfx::Font::Create(device, desc, font);
  if (!result.Ok()) {
    error = result.message;
    return nullptr;
  }
  return font;
}

std::unique_ptr<TextureFrames> LoadTextureFrames(platform::gfx::Device& device, const TextureListEntry& entry,
                                                 std::string& error) {
  if (entry.frameFiles.empty()) {
    error = "no frames";
    return nullptr;
  }
  auto record = std::make_unique<TextureFrames>();
  record->loop = entry.loop;
  record->frameTime = entry.frameTime;
  platform::gfx::TextureLoadOptions options;
  for (const std::string& file : entry.frameFiles) {
    std::unique_ptr<platform::gfx::Texture> frame;
    platform::gfx::LoadResult result = platform::gfx::LoadTexture(device, file, options, frame);
    if (!result.Ok() || !frame) {
      // The frames loaded so far go with the record.
      error = file + ": " + FirstLine(result.message);
      return nullptr;
    }
    record->frames.push_back(std::move(frame));
  }
  record->width = static_cast<float>(record->frames.front()->Width());
  record->height = static_cast<float>(record->frames.front()->Height());
  return record;
}

GraphicsResources::GraphicsResources(platform::gfx::Device& device) : m_device(device) { InstallLoaders(); }

GraphicsResources::~GraphicsResources() = default;

void GraphicsResources::InstallLoaders() {
  effects.SetLoader([this](const std::string& file, const std::string&, const LoadParam& param) {
    return LoadEffectEntry(m_device, file, param, m_lastLoadError);
  });

  fonts.SetLoader([this](const std::string& face, const std::string&, const LoadParam& param) {
    return LoadFont(m_device, face, param, m_lastLoadError);
  });

  renderTargets.SetLoader([this](const std::string&, const std::string&, const LoadParam& param) {
    std::unique_ptr<RenderTarget> record;
    const RenderTargetSize* size = param.Get<RenderTargetSize>();
    if (!size || !UsableTargetSize(*size)) {
      m_lastLoadError = "no usable render-target size";
      return record;
    }
    auto target = m_device.CreateRenderTarget(static_cast<int>(size->width), static_cast<int>(size->height));
    if (!target) {
      m_lastLoadError = "the device refused the render target";
      return record;
    }
    record = std::make_unique<RenderTarget>();
    record->target = std::move(target);
    record->width = size->width;
    record->height = size->height;
    return record;
  });

  meshes.SetLoader([this](const std::string& file, const std::string&, const LoadParam&) {
    std::unique_ptr<StdMeshStorage> storage;
    platform::mesh::StaticXMesh loaded;
    platform::gfx::LoadResult result = platform::mesh::LoadStaticXMesh(m_device, file, loaded);
    if (!result.Ok() || !loaded.mesh) {
      m_lastLoadError = FirstLine(result.message);
      return storage;
    }
    storage = std::make_unique<StdMeshStorage>();
    storage->boundingCentre = loaded.centre;
    storage->boundingRadius = loaded.radius;
    storage->subsetCount = loaded.SubsetCount();
    for (platform::gfx::Material material : loaded.materials) {
      // Texture files named by a material are texture handles.
      TexHolder holder;
      if (material.textureFile.empty()) {
        holder.currentFrame = -1;
      } else {
        BindTexture(holder, material.textureFile, false);
      }
      storage->subsetTextures.push_back(holder);
      material.ambient = material.diffuse;
      storage->materials.push_back(material);
    }
    storage->mesh = std::move(loaded.mesh);
    return storage;
  });

  batches.SetLoader([this](const std::string& parentHandle, const std::string&, const LoadParam&) {
    const StdMeshStorage* parent = meshes.Get(parentHandle);
    if (!parent) {
      m_lastLoadError = "no mesh " + parentHandle;
      return std::unique_ptr<InstanceBatch>();
    }
    return InstanceBatch::FromParent(m_device, *parent, [this] { return GetEffect(kBatchingEffect); });
  });
}

// ---- asset lists

AssetListReport GraphicsResources::LoadTextures(const std::string& listFile) {
  return LoadList(listFile, "tex", [this](const TiXmlElement& element, EntryName& name, std::string& error) {
    TextureListEntry entry;
    name.file = ElementText(element);
    bool read = ReadTextureEntry(element, entry, error);
    name.handle = entry.handle;
    if (!read || !HandleFree(textures, entry.handle, error)) return false;
    std::unique_ptr<TextureFrames> record = LoadTextureFrames(m_device, entry, error);
    return record && textures.RegisterObject(std::move(record), entry.handle) == 0;
  });
}

AssetListReport GraphicsResources::LoadFonts(const std::string& listFile) {
  return LoadList(listFile, "font", [this](const TiXmlElement& element, EntryName& name, std::string& error) {
    FontListEntry entry;
    bool read = ReadFontEntry(element, entry, error);
    name = {entry.face, entry.handle};
    return read && HandleFree(fonts, entry.handle, error) &&
           LoadedOrWhy(fonts.Load(entry.face, entry.handle, LoadParam::Make<int>(entry.size)), error);
  });
}

AssetListReport GraphicsResources::LoadMeshes(const std::string& listFile) {
  return LoadList(listFile, "mesh", [this](const TiXmlElement& element, EntryName& name, std::string& error) {
    FileListEntry entry;
    bool read = ReadFileEntry(element, entry, error);
    name = {entry.file, entry.handle};
    return read && HandleFree(meshes, entry.handle, error) && LoadedOrWhy(meshes.Load(entry.file, entry.handle), error);
  });
}

// Each element of the list is made by make, which names the entry; one it
// can't make is skipped and reported with its reason.
AssetListReport GraphicsResources::LoadList(const std::string& listFile, const char* element, const EntryMaker& make) {
  AssetListReport report;
  report.listRead = ForEachListElement(listFile, element, [&](const TiXmlElement& child) {
    EntryName name;
    std::string error;
    m_lastLoadError.clear();
    if (make(child, name, error)) {
      ++report.loaded;
    } else {
      ReportSkippedEntry(report, name.file, name.handle, error);
    }
  });
  return report;
}

bool GraphicsResources::LoadedOrWhy(int loadResult, std::string& error) const {
  if (loadResult == 0) return true;
  error = m_lastLoadError;
  return false;
}

AssetListReport GraphicsResources::LoadPalettes(const std::string& listFile) {
  return LoadPaletteList(palettes, listFile);
}

// ---- effects and shared parameters

EffectLoadReport GraphicsResources::LoadEffects(float particleOpacity) {
  EffectLoadReport report;
  for (const EffectListing& listing : GameEffects()) {
    LoadParam ids = listing.hasParamList ? LoadParam::Make<std::vector<int>>(listing.commonParams) : LoadParam();
    m_lastLoadError.clear();
    if (effects.Load(listing.file, listing.handle, std::move(ids)) != 0) {
      report.failed.push_back(std::string(listing.handle) + ": " + m_lastLoadError);
      ConsolePrint(std::string("Could not load ") + listing.file + ": " + FirstLine(m_lastLoadError));
      continue;
    }
    report.loaded.push_back(listing.handle);
    platform::gfx::Effect& effect = *effects.Get(listing.handle)->effect;
    if (listing.technique) effect.SetTechnique(listing.technique);
    if (std::string(listing.handle) == "default") {
      effect.SetVector("superTint", Vec4(1.0f));
      effect.SetFloat("halfClearValue", 0.2f);
      effect.SetFloat("lighthack", 1.0f);
    } else if (std::string(listing.handle) == kBatchingEffect) {
      effect.SetFloat("particle_opacity", particleOpacity);
    }
    effect.CommitChanges();
  }
  return report;
}

void GraphicsResources::BuildCommonDrawParams() {
  const platform::math::Viewport& viewport = m_device.GetViewport();
  commonDrawParams.Build(viewport.width, viewport.height);
}

void GraphicsResources::UpdateViewportParams() {
  if (!commonDrawParams.IsBuilt()) return;
  const platform::math::Viewport& viewport = m_device.GetViewport();
  commonDrawParams.SetViewportSize(viewport.width, viewport.height);
  if (platform::gfx::Effect* glow = GetEffect(kGlowEffect)) {
    SetCommonDrawParam(*glow, PARAM_VIEWPORT_INV_WIDTH);
    SetCommonDrawParam(*glow, PARAM_VIEWPORT_INV_HEIGHT);
  }
  if (platform::gfx::Effect* batching = GetEffect(kBatchingEffect)) {
    SetCommonDrawParam(*batching, PARAM_VIEWPORT_WIDTH);
    SetCommonDrawParam(*batching, PARAM_VIEWPORT_HEIGHT);
  }
}

void GraphicsResources::ConvertPixelsToTexels() {
  platform::gfx::Effect* glow = GetEffect(kGlowEffect);
  if (!glow) return;
  const platform::math::Viewport& viewport = m_device.GetViewport();
  ::ConvertPixelsToTexels(*glow, viewport.width, viewport.height);
}

bool GraphicsResources::ApplyCommonDrawParams(const EffectEntry& entry) const { return commonDrawParams.Apply(entry); }

bool GraphicsResources::SetCommonDrawParam(platform::gfx::Effect& effect, int id) const {
  return commonDrawParams.Send(effect, id);
}

platform::gfx::Effect* GraphicsResources::GetEffect(const std::string& handle) const {
  const EffectEntry* entry = effects.Get(handle);
  return entry ? entry->effect.get() : nullptr;
}

// ---- primitives and batches

int GraphicsResources::RegisterPrimitive(const std::string& handle, int result, std::unique_ptr<StdMeshStorage> storage) {
  if (result != kPrimitiveOk) return result;
  return meshes.RegisterObject(std::move(storage), handle) == 0 ? kPrimitiveOk : kPrimitiveDeviceFailed;
}

int GraphicsResources::CreateParticleMesh() {
  std::unique_ptr<StdMeshStorage> storage;
  int result = MakeParticleMesh(m_device, storage);
  return RegisterPrimitive(kParticleMesh, result, std::move(storage));
}

int GraphicsResources::CreateQuadMesh() {
  meshes.Unregister(kQuadMesh);
  std::unique_ptr<StdMeshStorage> storage;
  int result = MakeQuadMesh(m_device, storage);
  return RegisterPrimitive(kQuadMesh, result, std::move(storage));
}

int GraphicsResources::CreateSphereMesh(float radius, uint16_t rings, uint16_t segments) {
  std::unique_ptr<StdMeshStorage> storage;
  int result = MakeSphereMesh(m_device, radius, rings, segments, storage);
  return RegisterPrimitive(kSphereMesh, result, std::move(storage));
}

int GraphicsResources::LoadBatches() {
  int made = 0;
  for (const char* handle : {kParticleMesh, kSphereMesh}) made += batches.Load(handle, handle) == 0 ? 1 : 0;
  return made;
}

// ---- device life cycle

void GraphicsResources::ReleaseDeviceObjects() {
  fonts.Clear();
  effects.Clear();
  renderTargets.Clear();
}

void GraphicsResources::RestoreDeviceObjects() {
  effects.ReloadAll();
  fonts.ReloadAll();
  renderTargets.ReloadAll();
  CreateQuadMesh();
  ConvertPixelsToTexels();
  UpdateViewportParams();
}

// ---- textures of holders

void GraphicsResources::BindTexture(TexHolder& holder, const std::string& handle, bool renderTarget) const {
  const TextureFrames* record = textures.Get(handle);
  if (!record) {
    holder.name.clear();
    return;
  }
  if (record->FrameCount() == 1) {
    holder.stopped = true;
  } else {
    holder.loop = record->loop;
    holder.frameCount = static_cast<int32_t>(record->FrameCount());
    holder.frameTime = record->frameTime;
  }
  if (renderTarget) holder.renderTarget = true;
  holder.name = handle;
}

const platform::gfx::Texture* GraphicsResources::HolderTexture(const TexHolder& holder) const {
  if (holder.renderTarget) {
    const RenderTarget* target = renderTargets.Get(holder.name);
    return target && target->target ? &target->Texture() : nullptr;
  }
  const TextureFrames* record = textures.Get(holder.name);
  return record ? record->FrameOrNull(holder.currentFrame) : nullptr;
}

void GraphicsResources::SetSubsetTexture(platform::gfx::Effect& effect, const TexHolder& holder) const {
  const TextureFrames* record = holder.currentFrame == -1 ? nullptr : textures.Get(holder.name);
  const platform::gfx::Texture* texture = record ? record->FrameOrNull(holder.currentFrame) : nullptr;
  effect.SetTexture("MainTexture", texture);
  effect.SetBool("g_hasTexture", texture != nullptr);
}

// ---- draws

void GraphicsResources::DrawMeshSubsets(uint32_t passes, const StdMeshStorage& storage, platform::gfx::Effect& effect,
                                        const Vec4& tint) const {
  if (!storage.mesh) return;
  for (uint32_t i = 0; i < storage.DrawableSubsets(); ++i) {
    const Vec4 color = storage.materials[i].diffuse * tint;
    effect.SetVector("g_MaterialDiffuseColor", color);
    effect.SetVector("g_MaterialAmbientColor", color);
    effect.SetVector("superTint", tint);
    SetSubsetTexture(effect, storage.subsetTextures[i]);
    effect.CommitChanges();
    for (uint32_t pass = 0; pass < passes; ++pass) {
      if (!effect.BeginPass(pass)) continue;
      storage.mesh->DrawSubset(i);
      effect.EndPass();
    }
  }
}

bool GraphicsResources::DrawTexturedQuad(uint32_t passes, const TexHolder& holder, const platform::math::Mat4& world,
                                         const platform::math::Mat4& viewProjection, EffectEntry& entry) {
  const StdMeshStorage* quad = meshes.Get(kQuadMesh);
  const platform::gfx::Texture* texture = HolderTexture(holder);
  if (!quad || !quad->mesh || !texture || !entry.effect) return false;
  commonDrawParams.SetMatrix(PARAM_WORLD, world);
  commonDrawParams.SetMatrix(PARAM_WORLD_VIEW_PROJECTION, world * viewProjection);
  ApplyCommonDrawParams(entry);
  platform::gfx::Effect& effect = *entry.effect;
  effect.SetFloat("lighthack", holder.renderTarget ? 1.5f : 0.3f);
  // The holder's tint does not reach this draw.
  for (const char* name : {"g_MaterialDiffuseColor", "g_MaterialAmbientColor", "superTint"}) {
    effect.SetVector(name, Vec4(1.0f));
  }
  effect.SetTexture("MainTexture", texture);
  effect.SetBool("g_hasTexture", true);
  effect.CommitChanges();
  bool drawn = false;
  for (uint32_t pass = 0; pass < passes; ++pass) {
    if (!effect.BeginPass(pass)) continue;
    drawn = quad->mesh->DrawSubset(0) || drawn;
    effect.EndPass();
  }
  return drawn;
}
