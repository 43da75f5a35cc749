#pragma once

#include "graphics/AssetLists.h"
#include "graphics/ColorPalette.h"
#include "graphics/Effects.h"
#include "graphics/InstanceBatch.h"
#include "graphics/MeshHolders.h"
#include "graphics/MeshStorage.h"
#include "graphics/PostProcessChain.h"
#include "core/ResourceManager.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Resources.h"
#include "platform/math/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::gfx {
class Device;
}

// The size a render target is made at (a load parameter of the render-target
// registry): pixels, truncated to whole numbers when the texture is made.
struct RenderTargetSize {
  float width = 0.0f;
  float height = 0.0f;
};

// The record of the render-target registry.
struct RenderTarget {
  std::unique_ptr<platform::gfx::RenderTarget> target;
  float width = 0.0f;
  float height = 0.0f;
  float alpha = 1.0f;  // the alpha its named draw list is drawn with
  platform::gfx::Texture& Texture() const { return target->Color(); }
};

// Render targets are limited to this many pixels a side.
constexpr int kMaxRenderTargetSize = 8192;

// A size a render target can be made at: finite, at least one pixel and
// within the limit on each side.
bool IsUsableRenderTargetSize(const RenderTargetSize& size);

// The loaders of the kinds that the console's drawing makes too. A font's
// parameter is its height (int) or a whole platform::gfx::FontDesc; the face
// is the file name.
Loaded<platform::gfx::Font> LoadFont(platform::gfx::Device& device, const std::string& face, const LoadParam& param);
// The frames of a texture entry; frames loaded before a failing one are freed.
Loaded<TextureFrames> LoadTextureFrames(platform::gfx::Device& device, const TextureListEntry& entry);

// The skinned-mesh loader: the storage of an animated character's .x file
// with its bounding sphere; none when the file can't be loaded.
Loaded<SkinnedMeshStorage> LoadSkinnedMeshStorage(platform::gfx::Device& device, const std::string& file);

// What loading the effects did: the handles loaded, and the handles that
// failed with the reason.
struct EffectLoadReport {
  std::vector<std::string> loaded;
  std::vector<std::string> failed;  // "handle: reason"
};

// The graphics module's named resources and the code that fills them: the
// registries of effects, palettes, textures, batches, fonts, render targets,
// post-processing chains, static and skinned meshes and decorations; the asset-list loaders, the
// primitive meshes and the texture bindings the graphics manager's start-up,
// device resets and draws use. The shared draw parameters are the effects'
// (Effects.h); the draws are in Drawing.h.
//
// The effect, font and render-target registries are reloadable: after
// ReleaseDeviceObjects (device lost) RestoreDeviceObjects (device reset)
// rebuilds them under their handles.
class GraphicsResources {
 public:
  explicit GraphicsResources(platform::gfx::Device& device);
  ~GraphicsResources();
  GraphicsResources(const GraphicsResources&) = delete;
  GraphicsResources& operator=(const GraphicsResources&) = delete;

  platform::gfx::Device& Device() const { return m_device; }

  // ---- the registries
  EffectRegistry effects{true};
  ResourceManager<ColorPalette> palettes;
  ResourceManager<TextureFrames> textures;
  ResourceManager<InstanceBatch> batches;
  ResourceManager<platform::gfx::Font> fonts{true};
  ResourceManager<RenderTarget> renderTargets{true};
  ResourceManager<PostProcessChain> postProcessChains;
  ResourceManager<StdMeshStorage> meshes;
  ResourceManager<SkinnedMeshStorage> skinnedMeshes;
  ResourceManager<ConglomerateStorage> conglomerates;

  // ---- asset lists. Every entry that can't be made is skipped, named on
  // the console and in the report; the rest load. A list that can't be read
  // at all is reported with listRead false (for textures the game can't
  // start: the caller stops).
  AssetListReport LoadTextures(const std::string& listFile = kTextureList);
  AssetListReport LoadFonts(const std::string& listFile = kFontList);
  AssetListReport LoadMeshes(const std::string& listFile = kMeshList);
  AssetListReport LoadPalettes(const std::string& listFile = kPaletteList);

  // A preset registry of any record type filled from the preset list: read
  // makes the record from the entry's emitter file (null: skipped).
  template <typename Preset, typename Release>
  static AssetListReport LoadEmitterPresets(ResourceManager<Preset, Release>& presets,
                                            const std::function<std::unique_ptr<Preset, Release>(const std::string&)>& read,
                                            const std::string& listFile = kEmitterPresetList);

  // ---- effects
  // Loads the seven effects; each that loads gets its technique and start
  // values (particle_opacity from the argument). One that fails is left out
  // (named on the console) and the others load.
  EffectLoadReport LoadEffects(float particleOpacity = 0.07f);
  // The "glow" effect's pixel offsets as texels of the current viewport.
  void ConvertPixelsToTexels();
  // The effect under the handle, or null.
  platform::gfx::Effect* GetEffect(const std::string& handle) const;

  // ---- post-processing: "glow" and "default" from their chain files; the
  // number loaded.
  int LoadPostProcessChains();

  // ---- primitive meshes and batches (results as in PrimitiveMeshes.h).
  int CreateParticleMesh();
  int CreateQuadMesh();  // replaces an existing "quad"
  int CreateSphereMesh(float radius, uint16_t rings, uint16_t segments);
  // "hexagon" with the texture "whiteblock"; a mesh loaded as "hex" goes first.
  int CreateHexagonMesh();
  // The batches "particle" and "sphere" from the meshes of those names;
  // the number made.
  int LoadBatches();

  // ---- device life cycle
  void ReleaseDeviceObjects();  // effects, fonts and render targets go
  // They come back, the chains' targets at the new viewport size; the quad
  // and the texel offsets are redone. The owner of
  // the shared draw parameters then sends the new viewport size
  // (CommonDrawParams::UpdateViewport).
  void RestoreDeviceObjects();

  // ---- textures of holders
  // Binds a holder to the texture registered under the handle: its frame
  // count, time and loop (a single frame stops it), its render-target flag
  // and its name. A handle that names no texture leaves the holder without
  // a name (it draws nothing).
  void BindTexture(TexHolder& holder, const std::string& handle, bool renderTarget) const;
  // The texture a holder shows now: its render target's, or its current
  // frame of its texture; null when there is none.
  const platform::gfx::Texture* HolderTexture(const TexHolder& holder) const;

 private:
  struct EntryName {
    std::string file;
    std::string handle;
  };
  using EntryMaker = std::function<bool(const TiXmlElement& element, EntryName& name, std::string& error)>;

  void InstallLoaders();
  AssetListReport LoadList(const std::string& listFile, const char* element, const EntryMaker& make);
  int RegisterPrimitive(const std::string& handle, int result, std::unique_ptr<StdMeshStorage> storage);

  platform::gfx::Device& m_device;
};

template <typename Preset, typename Release>
AssetListReport GraphicsResources::LoadEmitterPresets(
    ResourceManager<Preset, Release>& presets,
    const std::function<std::unique_ptr<Preset, Release>(const std::string&)>& read, const std::string& listFile) {
  AssetListReport report;
  report.listRead = ForEachListElement(listFile, "preset", [&](const TiXmlElement& element) {
    FileListEntry entry;
    std::string error;
    if (!ReadFileEntry(element, entry, error)) return ReportSkippedEntry(report, entry.file, entry.handle, error);
    std::unique_ptr<Preset, Release> preset = read(entry.file);
    if (!preset) return ReportSkippedEntry(report, entry.file, entry.handle, "unreadable");
    if (presets.RegisterObject(std::move(preset), entry.handle) != 0) {
      return ReportSkippedEntry(report, entry.file, entry.handle, "handle taken");
    }
    ++report.loaded;
  });
  return report;
}
