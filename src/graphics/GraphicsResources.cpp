/*
 * Fills the graphics registries and brings the device-bound ones back after a reset. The
 * constructor installs one loader per registry that loads by name; the list functions and the
 * Create functions then add entries through those loaders or by registering finished objects.
 * Entries refer to each other by handle, so order matters: textures come before the meshes whose
 * materials name them, and meshes before the batches made from them. ReleaseDeviceObjects empties
 * the fonts, effects and render targets, and RestoreDeviceObjects reloads them at the new viewport
 * size.
 */
#include "graphics/GraphicsResources.h"

#include "core/DebugConsole.h"
#include "graphics/PrimitiveMeshes.h"
#include "graphics/SkinnedMesh.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/TextureLoader.h"
#include "platform/mesh/StaticXMesh.h"

#include <tinyxml.h>

#include <cmath>

namespace {

// Text without a line break comes back whole, because find then gives npos and substr takes
// everything.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string ElementText(const TiXmlElement& element) {
  // GetText gives null for an element without text, and a std::string must not be built from null.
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

}  // namespace

bool IsUsableRenderTargetSize(const RenderTargetSize& size) {
  // The sides are cast to int when the target is made, so a side below 1, such as 0.5, would
  // become 0, and one that is not finite has no int value.
  auto usable = [](float side) { return std::isfinite(side) && side >= 1.0f && side <= kMaxRenderTargetSize; };
  return usable(size.width) && usable(size.height);
}

Loaded<platform::gfx::Font> LoadFont(platform::gfx::Device& device, const std::string& face, const LoadParam& param) {
  platform::gfx::FontDesc desc;
  // The parameter is either a full description or just a height as an int, which is what LoadFonts
  // passes. Anything else fails, since there is no default size.
  if (const platform::gfx::FontDesc* given = param.Get<platform::gfx::FontDesc>()) {
    desc = *given;
  } else if (const int* height = param.Get<int>()) {
    desc.height = *height;
  } else {
    return Loaded<platform::gfx::Font>::Failed("no font size");
  }
  // Set after both branches, so the face argument wins over a face inside a given description.
  desc.face = face;
  std::unique_ptr<platform::gfx::Font> font;
  platform::gfx::LoadResult result = platform::gfx::Font::Create(device, desc, font);
  if (!result.Ok()) return Loaded<platform::gfx::Font>::Failed(result.message);
  return font;
}

Loaded<TextureFrames> LoadTextureFrames(platform::gfx::Device& device, const TextureListEntry& entry) {
  // The size is read from the first frame further down, so an entry without frames has to stop
  // here.
  if (entry.frameFiles.empty()) return Loaded<TextureFrames>::Failed("no frames");
  auto record = std::make_unique<TextureFrames>();
  record->loop = entry.loop;
  record->frameTime = entry.frameTime;
  platform::gfx::TextureLoadOptions options;
  for (const std::string& file : entry.frameFiles) {
    std::unique_ptr<platform::gfx::Texture> frame;
    platform::gfx::LoadResult result = platform::gfx::LoadTexture(device, file, options, frame);
    // One bad frame fails the whole entry, so a record that is returned has every frame its entry
    // lists.
    if (!result.Ok() || !frame) {
      // The frames loaded so far go with the record.
      return Loaded<TextureFrames>::Failed(file + ": " + FirstLine(result.message));
    }
    record->frames.push_back(std::move(frame));
  }
  // The first frame's size stands for the whole animation; the other frames are not compared with
  // it.
  record->width = static_cast<float>(record->frames.front()->Width());
  record->height = static_cast<float>(record->frames.front()->Height());
  return record;
}

Loaded<SkinnedMeshStorage> LoadSkinnedMeshStorage(platform::gfx::Device& device, const std::string& file) {
  auto storage = std::make_unique<SkinnedMeshStorage>();
  storage->skinnedMesh = std::make_unique<SkinnedMesh>();
  // Load writes the bounding radius and centre straight into the storage, which is dropped with
  // them when loading fails.
  platform::gfx::LoadResult result =
      storage->skinnedMesh->Load(device, file, storage->boundingRadius, storage->boundingCentre);
  if (!result.Ok()) return Loaded<SkinnedMeshStorage>::Failed(FirstLine(result.message));
  return Loaded<SkinnedMeshStorage>(std::move(storage));
}

GraphicsResources::GraphicsResources(platform::gfx::Device& device) : m_device(device) { InstallLoaders(); }

GraphicsResources::~GraphicsResources() = default;

// Each loader gets the source name given to Load first and its parameter last; the middle argument
// is not used by any of them. The lambdas hold this, so the object must stay at its address for as
// long as they can run.
void GraphicsResources::InstallLoaders() {
  effects.SetLoader([this](const std::string& file, const std::string&, const LoadParam& param) {
    return LoadEffectEntry(m_device, file, param);
  });

  fonts.SetLoader([this](const std::string& face, const std::string&, const LoadParam& param) {
    return LoadFont(m_device, face, param);
  });

  renderTargets.SetLoader([this](const std::string&, const std::string&, const LoadParam& param) {
    const RenderTargetSize* size = param.Get<RenderTargetSize>();
    if (!size || !IsUsableRenderTargetSize(*size)) return Loaded<RenderTarget>::Failed("no usable render-target size");
    // The casts drop a fraction: a width of 200.5 makes a target 200 pixels wide, while the record
    // keeps 200.5.
    auto target = m_device.CreateRenderTarget(static_cast<int>(size->width), static_cast<int>(size->height));
    if (!target) return Loaded<RenderTarget>::Failed("the device refused the render target");
    auto record = std::make_unique<RenderTarget>();
    record->target = std::move(target);
    record->width = size->width;
    record->height = size->height;
    return Loaded<RenderTarget>(std::move(record));
  });

  postProcessChains.SetLoader([this](const std::string& file, const std::string&, const LoadParam&) {
    return LoadPostProcessChain(*this, file);
  });

  meshes.SetLoader([this](const std::string& file, const std::string&, const LoadParam&) {
    platform::mesh::StaticXMesh loaded;
    platform::gfx::LoadResult result = platform::mesh::LoadStaticXMesh(m_device, file, loaded);
    // A result that reports success but brings no mesh counts as a failure too, so stored entries
    // have a mesh.
    if (!result.Ok() || !loaded.mesh) return Loaded<StdMeshStorage>::Failed(FirstLine(result.message));
    auto storage = std::make_unique<StdMeshStorage>();
    storage->boundingCentre = loaded.centre;
    storage->boundingRadius = loaded.radius;
    storage->subsetCount = loaded.SubsetCount();
    // Taken by value because the ambient colour is changed below. Each pass adds one holder and
    // one material, which keeps subsetTextures and materials the same length and in the same
    // order.
    for (platform::gfx::Material material : loaded.materials) {
      // Texture files named by a material are texture handles.
      TexHolder holder;
      if (material.textureFile.empty()) {
        // Frame -1 marks a subset whose material names no texture file.
        holder.currentFrame = -1;
      } else {
        // Only a texture that is registered by now is bound; otherwise the holder's name is left
        // cleared, and nothing here tries again later.
        BindTexture(holder, material.textureFile, false);
      }
      storage->subsetTextures.push_back(holder);
      // The file's ambient colour is replaced, so ambient light tints a subset just as diffuse
      // light does.
      material.ambient = material.diffuse;
      storage->materials.push_back(material);
    }
    storage->mesh = std::move(loaded.mesh);
    return Loaded<StdMeshStorage>(std::move(storage));
  });

  skinnedMeshes.SetLoader([this](const std::string& file, const std::string&, const LoadParam&) {
    return LoadSkinnedMeshStorage(m_device, file);
  });

  batches.SetLoader([this](const std::string& parentHandle, const std::string&, const LoadParam&) {
    // The source name here is the handle of a mesh, not a file, so the parent mesh has to be
    // registered first.
    const StdMeshStorage* parent = meshes.Get(parentHandle);
    if (!parent) return Loaded<InstanceBatch>::Failed("no mesh " + parentHandle);
    // The batch gets a function that looks the effect up instead of a pointer to it, because a
    // device reset clears and reloads the effects.
    return Loaded<InstanceBatch>(
        InstanceBatch::FromParent(m_device, *parent, [this] { return GetEffect(kBatchingEffect); }));
  });
}

// ---- asset lists

AssetListReport GraphicsResources::LoadTextures(const std::string& listFile) {
  return LoadList(listFile, "tex", [this](const TiXmlElement& element, EntryName& name, std::string& error) {
    TextureListEntry entry;
    // The name is filled in before anything can fail, so that LoadList can report a skipped entry
    // by its file and handle.
    name.file = ElementText(element);
    bool read = ReadTextureEntry(element, entry, error);
    name.handle = entry.handle;
    // Checked before loading, so that a taken handle costs no file reads.
    if (!read || !HandleFree(textures, entry.handle, error)) return false;
    Loaded<TextureFrames> record = LoadTextureFrames(m_device, entry);
    error = record.error;
    // An entry can list several files, so its record is built here and registered directly instead
    // of going through a loader.
    return record.Ok() && textures.RegisterObject(std::move(record.object), entry.handle) == 0;
  });
}

AssetListReport GraphicsResources::LoadFonts(const std::string& listFile) {
  return LoadList(listFile, "font", [this](const TiXmlElement& element, EntryName& name, std::string& error) {
    FontListEntry entry;
    bool read = ReadFontEntry(element, entry, error);
    name = {entry.face, entry.handle};
    // The size travels as an int and becomes the font height in LoadFont.
    return read && fonts.Load(entry.face, entry.handle, LoadParam::Make<int>(entry.size), &error) == 0;
  });
}

AssetListReport GraphicsResources::LoadMeshes(const std::string& listFile) {
  return LoadList(listFile, "mesh", [this](const TiXmlElement& element, EntryName& name, std::string& error) {
    FileListEntry entry;
    bool read = ReadFileEntry(element, entry, error);
    name = {entry.file, entry.handle};
    // The mesh loader binds material textures by handle, so LoadTextures has to run before this.
    return read && meshes.Load(entry.file, entry.handle, {}, &error) == 0;
  });
}

// Each element of the list is made by make, which names the entry; one it
// can't make is skipped and reported with its reason.
AssetListReport GraphicsResources::LoadList(const std::string& listFile, const char* element, const EntryMaker& make) {
  AssetListReport report;
  // listRead is kept apart from the count, since a list that can't be read and one with no good
  // entries both leave loaded at 0.
  report.listRead = ForEachListElement(listFile, element, [&](const TiXmlElement& child) {
    EntryName name;
    std::string error;
    if (make(child, name, error)) {
      ++report.loaded;
    } else {
      ReportSkippedEntry(report, name.file, name.handle, error);
    }
  });
  return report;
}

AssetListReport GraphicsResources::LoadPalettes(const std::string& listFile) {
  return LoadPaletteList(palettes, listFile);
}

// ---- effects

EffectLoadReport GraphicsResources::LoadEffects(float particleOpacity) {
  EffectLoadReport report;
  for (const EffectListing& listing : GameEffects()) {
    // Without a parameter list the loader gets an empty LoadParam rather than an empty vector,
    // which keeps the two cases apart.
    LoadParam ids = listing.hasParamList ? LoadParam::Make<std::vector<int>>(listing.commonParams) : LoadParam();
    std::string error;
    if (effects.Load(listing.file, listing.handle, std::move(ids), &error) != 0) {
      // The report keeps the full error text, while the console gets only its first line.
      report.failed.push_back(std::string(listing.handle) + ": " + error);
      ConsolePrint(std::string("Could not load ") + listing.file + ": " + FirstLine(error));
      continue;
    }
    report.loaded.push_back(listing.handle);
    // The effect was registered under this handle just above, so the lookup is dereferenced
    // without a null check.
    SetStartValues(listing, *GetEffect(listing.handle), particleOpacity);
  }
  return report;
}

void GraphicsResources::ConvertPixelsToTexels() {
  platform::gfx::Effect* glow = GetEffect(kGlowEffect);
  if (!glow) return;
  // The conversion depends on the viewport size, so it is repeated after each restore. The "::" in
  // the call is needed: without it the name would find this member, which takes no arguments.
  const platform::math::Viewport& viewport = m_device.GetViewport();
  ::ConvertPixelsToTexels(*glow, viewport.width, viewport.height);
}

// Can give null, as ConvertPixelsToTexels expects. Callers should look the effect up again after a
// device reset rather than keep the pointer.
platform::gfx::Effect* GraphicsResources::GetEffect(const std::string& handle) const {
  return FindEffect(effects, handle);
}

// ---- post-processing

int GraphicsResources::LoadPostProcessChains() {
  int loaded = 0;
  // The two loads are independent: a failed first chain doesn't stop the second, and the result is
  // 0, 1 or 2.
  loaded += postProcessChains.Load(kGlowChainFile, kGlowChain) == 0 ? 1 : 0;
  loaded += postProcessChains.Load(kDefaultChainFile, kDefaultChain) == 0 ? 1 : 0;
  return loaded;
}

// ---- primitives and batches

int GraphicsResources::RegisterPrimitive(const std::string& handle, int result, std::unique_ptr<StdMeshStorage> storage) {
  // A maker's failure code passes through unchanged. A registration that the registry refuses
  // comes back as kPrimitiveDeviceFailed, so that code alone does not prove a device fault.
  if (result != kPrimitiveOk) return result;
  return meshes.RegisterObject(std::move(storage), handle) == 0 ? kPrimitiveOk : kPrimitiveDeviceFailed;
}

int GraphicsResources::CreateParticleMesh() {
  std::unique_ptr<StdMeshStorage> storage;
  int result = MakeParticleMesh(m_device, storage);
  return RegisterPrimitive(kParticleMesh, result, std::move(storage));
}

int GraphicsResources::CreateQuadMesh() {
  // RestoreDeviceObjects calls this after every reset, and the meshes are not cleared on release,
  // so the old quad has to give up its handle first.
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

int GraphicsResources::CreateHexagonMesh() {
  meshes.Unregister("hex");
  std::unique_ptr<StdMeshStorage> storage;
  int result = MakeHexagonMesh(m_device, storage);
  // The storage is null when the maker failed. "whiteblock" must already be a registered texture,
  // or the holder ends up without a name.
  if (storage) BindTexture(storage->subsetTextures.front(), "whiteblock", false);
  return RegisterPrimitive(kHexagonMesh, result, std::move(storage));
}

int GraphicsResources::LoadBatches() {
  int made = 0;
  // The handle is passed twice, as the parent mesh to look up and as the batch's own name, so a
  // batch shares its mesh's handle. A mesh that has not been made yet only lowers the count.
  for (const char* handle : {kParticleMesh, kSphereMesh}) made += batches.Load(handle, handle) == 0 ? 1 : 0;
  return made;
}

// ---- device life cycle

void GraphicsResources::ReleaseDeviceObjects() {
  // Meshes, textures, chains and batches stay registered; pointers into the three registries
  // cleared here must not be used afterwards.
  fonts.Clear();
  effects.Clear();
  renderTargets.Clear();
}

void GraphicsResources::RestoreDeviceObjects() {
  const platform::math::Viewport& viewport = m_device.GetViewport();
  // The walk uses the registry's own cursor, which would otherwise start wherever an earlier walk
  // stopped and miss chains.
  postProcessChains.ResetCursor();
  while (PostProcessChain* chain = postProcessChains.Next()) chain->ComputeTargetSizes(viewport.width, viewport.height);
  // Has to come before ConvertPixelsToTexels, which works on the "glow" effect and does nothing
  // while that is missing.
  effects.ReloadAll();
  fonts.ReloadAll();
  renderTargets.ReloadAll();
  CreateQuadMesh();
  ConvertPixelsToTexels();
}

// ---- textures of holders

void GraphicsResources::BindTexture(TexHolder& holder, const std::string& handle, bool renderTarget) const {
  const TextureFrames* record = textures.Get(handle);
  // An unknown handle clears only the name; the holder's frame and loop settings keep their
  // values.
  if (!record) {
    holder.name.clear();
    return;
  }
  // A single frame has nothing to advance, so the holder is stopped and its loop, frame count and
  // frame time are left alone.
  if (record->FrameCount() == 1) {
    holder.stopped = true;
  } else {
    holder.loop = record->loop;
    holder.frameCount = static_cast<int32_t>(record->FrameCount());
    holder.frameTime = record->frameTime;
  }
  // The flag is only ever switched on here; passing false leaves the holder's flag as it was.
  if (renderTarget) holder.renderTarget = true;
  holder.name = handle;
}

const platform::gfx::Texture* GraphicsResources::HolderTexture(const TexHolder& holder) const {
  // The name is resolved on every call, so a holder picks up a render target that was made again
  // after a reset and gets null while it is gone.
  if (holder.renderTarget) {
    const RenderTarget* target = renderTargets.Get(holder.name);
    return target && target->target ? &target->Texture() : nullptr;
  }
  const TextureFrames* record = textures.Get(holder.name);
  return record ? record->ShownFrame(holder.currentFrame) : nullptr;
}
