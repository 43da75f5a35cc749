/*
 * Brings the graphics module up and down, carries it through device loss and reset, and files its
 * components. Init loads the assets, makes the generated meshes and the overlay, and only then
 * registers the module's types. A component made from a record is initialised, registered by name
 * or handle, and then put into the draw list or draw map that Render reads. Removal runs the other
 * way, draw lists first. The sprite batch and the screen-sized targets belong to the device's life
 * cycle: OnLostDevice drops them and OnResetDevice makes them again.
 */
#include "graphics/GraphicsManager.h"

#include "Factory/ComponentManager.h"
#include "core/DebugConsole.h"
#include "effects/Decorations.h"
#include "effects/ParticleEnvironment.h"
#include "graphics/CGraphics.h"
#include "graphics/CText.h"
#include "graphics/EmitterComponent.h"
#include "graphics/GraphicsMath.h"
#include "graphics/PrimitiveMeshes.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/SpriteBatch.h"

#include <utility>

namespace {

constexpr const char* kColorSchemePalette = "soft blues";
constexpr const char* kParticleTextureNames[] = {"star1", "star2", "star3", "star4"};
constexpr float kSphereRadius = 2.0f;
constexpr uint16_t kSphereRings = 5;
constexpr uint16_t kSphereSegments = 8;

// Registers the component under the name; a refused registration leaves
// it with the caller.
template <typename Registry, typename T>
bool RegisterComponent(Registry& registry, T* component, const std::string& name) {
  typename Registry::Owned owned(component);
  if (registry.RegisterObject(std::move(owned), name) == 0) return true;
  owned.release();  // still the component manager's
  return false;
}

// Unregisters the name only while it holds this component, so a component
// whose registration was refused never takes another's entry with it.
template <typename Registry, typename T>
bool UnregisterHeld(Registry& registry, const std::string& name, const T* component) {
  return registry.Get(name) == component && registry.Unregister(name);
}

}  // namespace

// ---- life cycle

GraphicsManager::GraphicsManager(platform::gfx::Device& device)
    : AbstractModule(MODULE_GRAPHICS), m_device(device), m_resources(device), m_camera(this), m_hexGrid(*this) {}

// Components go first, while the meshes, textures and effects they refer to still exist.
GraphicsManager::~GraphicsManager() {
  m_GraphicsComponents.Clear();
  m_Emitters.Clear();
  m_TextComponents.Clear();
  m_resources.fonts.Clear();
  m_resources.meshes.Clear();
  m_resources.effects.Clear();
  m_resources.textures.Clear();
  m_resources.batches.Clear();
  m_resources.renderTargets.Clear();
  m_resources.skinnedMeshes.Clear();
  m_resources.postProcessChains.Clear();
  m_particleTextures.clear();
  // The callback captured this manager and the environment is global, so it must not outlive the
  // manager.
  g_ParticleEnvironment.pickPaletteColor = nullptr;
  g_ParticleEnvironment.particleTextureCount = 0;
  ReleaseScreenTargets();
  m_sprite.reset();
  UnregisterModuleTypes(this);
  m_overlay.reset();
}

// ---- start-up

bool GraphicsManager::ReportStep(bool ok, const std::string& failureLine) {
  // Hands the outcome back, so a caller can add it to its own result or, for a step it can do
  // without, only have the line printed.
  if (!ok) ConsolePrint(failureLine);
  return ok;
}

// A failed step does not stop the later ones: "ok &=" evaluates its right side even when ok is
// already false. Fonts, palettes and emitter presets only print a line when they fail, while
// textures, generated meshes, particle textures and the fountain also turn the result into
// kInitStepFailed.
int GraphicsManager::Init() {
  if (m_initialised) return 0;
  bool ok = true;
  SetRenderStates();
  const AssetListReport fonts = m_resources.LoadFonts();
  ReportStep(fonts.listRead, std::string("Could not read ") + kFontList);
  m_resources.LoadEffects(m_particleOpacity);
  m_resources.ConvertPixelsToTexels();
  const platform::math::Viewport& viewport = m_device.GetViewport();
  m_CommonDrawParams.Build(viewport.width, viewport.height);
  m_resources.LoadPostProcessChains();
  SetMotionBlur(0.0f);
  m_camera.InitProjection();
  ok &= LoadAssetLists();
  ReportStep(SetColorScheme(kColorSchemePalette) != nullptr,
             std::string("No colour palette '") + kColorSchemePalette + "': colours are picked as white");
  ok &= MakeGeneratedMeshes();
  m_resources.LoadBatches();
  // The beat-marker overlay, with the sprite batch of the first reset.
  if (!m_overlay) {
    TrendTargets& targets = *this;
    m_overlay = std::make_unique<TrendWhore>(m_device, m_resources, targets, m_sprite.get());
  }
  m_overlay->Init();
  RegisterModuleTypes(this);
  m_drawLists.CreateDefaultDrawLists();
  // From here on OnResetDevice may update the common draw parameters, which were built above.
  m_initialised = true;
  // Must come before ConnectParticleEnvironment, which copies the number of textures found.
  ok &= CollectParticleTextures();
  ConnectParticleEnvironment();
  ok &= ReportStep(BuildFountain(*this), std::string("Could not make the decoration '") + kFountainStorage + "'");
  return ok ? 0 : kInitStepFailed;
}

// The device states every draw starts from: depth test, alpha blending.
void GraphicsManager::SetRenderStates() {
  m_device.SetDepthTest(true);
  m_device.SetAlphaBlend(true);
  m_device.SetBlendFunc(platform::gfx::BlendFactor::SrcAlpha, platform::gfx::BlendFactor::InvSrcAlpha);
}

// Textures must all load; a mesh or palette list that fails leaves the
// rest of its entries loaded. Bad entries are named by the list loaders.
bool GraphicsManager::LoadAssetLists() {
  const AssetListReport textures = m_resources.LoadTextures();
  ReportStep(textures.listRead, std::string("Could not read ") + kTextureList);
  // Prints the "lists no textures" line only for a list that was read and is really empty. An
  // unreadable list has already been reported, and skipped entries show that the list had some:
  // with 0 loaded and 2 skipped nothing is printed here, yet the return below is still false.
  const bool anyTexture = !textures.listRead || textures.loaded > 0 || !textures.skipped.empty();
  ReportStep(anyTexture, std::string(kTextureList) + " lists no textures");
  const AssetListReport meshes = m_resources.LoadMeshes();
  ReportStep(meshes.listRead, std::string("Could not read ") + kMeshList);
  ReportStep(m_EmitterPresets.Load().listRead, std::string("Could not read ") + kEmitterPresetList);
  const AssetListReport palettes = m_resources.LoadPalettes();
  ReportStep(palettes.listRead, std::string("Could not read ") + kPaletteList);
  return textures.Complete() && textures.loaded > 0;
}

bool GraphicsManager::MakeGeneratedMeshes() {
  bool ok = ReportStep(m_resources.CreateParticleMesh() == kPrimitiveOk,
                       std::string("Could not make the mesh '") + kParticleMesh + "'");
  ok &= ReportStep(m_resources.CreateSphereMesh(kSphereRadius, kSphereRings, kSphereSegments) == kPrimitiveOk,
                   std::string("Could not make the mesh '") + kSphereMesh + "'");
  ok &= ReportStep(m_resources.CreateHexagonMesh() == kPrimitiveOk,
                   std::string("Could not make the mesh '") + kHexagonMesh + "'");
  return ok;
}

// Star particles draw with these; a missing one is left out.
bool GraphicsManager::CollectParticleTextures() {
  bool ok = true;
  m_particleTextures.clear();
  for (const char* name : kParticleTextureNames) {
    const TextureFrames* texture = m_resources.textures.Get(name);
    const bool found = texture && texture->FrameCount() > 0;
    ok &= ReportStep(found, std::string("No particle texture '") + name + "'");
    // The list closes up over a missing name: without "star2" it holds star1, star3 and star4, so
    // index 1 is star3 and the count is 3.
    if (found) m_particleTextures.push_back(texture->GetFrame(0));
  }
  return ok;
}

// ---- device life cycle

int GraphicsManager::OnResetDevice() {
  SetRenderStates();
  m_resources.RestoreDeviceObjects();
  SetMotionBlur(m_motionBlurTarget);
  MakeScreenTargets();
  // Before Init the common draw parameters have not been built, so there is nothing to update.
  if (m_initialised) {
    const platform::math::Viewport& viewport = m_device.GetViewport();
    m_CommonDrawParams.UpdateViewport(viewport.width, viewport.height, m_resources.effects);
  }
  std::string log;
  m_sprite = platform::gfx::SpriteBatch::Create(m_device, &log);
  if (!m_sprite) ConsolePrint("Could not make the sprite batch: " + log);
  // A reset before Init finds no overlay; Init then passes the sprite batch to the overlay's
  // constructor. On later resets the overlay gets the new batch here, and its result becomes the
  // result of the reset.
  if (m_overlay) return m_overlay->CreateLine(m_sprite.get());
  return m_sprite ? 0 : kInitStepFailed;
}

void GraphicsManager::OnLostDevice() {
  m_resources.ReleaseDeviceObjects();
  ReleaseScreenTargets();
  m_sprite.reset();
  if (m_overlay) m_overlay->ReleaseLine();
  // Makes the next Render clear all targets and draw that one frame without motion blur, as the
  // new targets hold no earlier picture.
  m_firstFrame = true;
}

void GraphicsManager::MakeScreenTargets() {
  const platform::math::Viewport& viewport = m_device.GetViewport();
  for (auto& target : m_sceneTargets) target = m_device.CreateRenderTarget(viewport.width, viewport.height);
  m_trailTarget = m_device.CreateRenderTarget(viewport.width, viewport.height);
  // The new trail target has not been cleared yet. The next frame calls ClearTrail instead of
  // drawing particles, and that sets the flag.
  m_trailReady = false;
}

void GraphicsManager::ReleaseScreenTargets() {
  for (auto& target : m_sceneTargets) target.reset();
  m_trailTarget.reset();
}

// ---- components

Component* GraphicsManager::CreateComponent(ArgList* record) {
  Component* component = record ? CreateRegistered(record) : nullptr;
  if (!component) return nullptr;
  // Init comes before filing, because FileComponent reads the name, handle and list index from the
  // component.
  component->Init(record);
  if (FileComponent(component, *record)) return component;
  // The base version is enough here: registration is the first step of filing, so a refused
  // component is in no registry, draw list or draw map.
  AbstractModule::DestroyComponent(component);
  return nullptr;
}

// Registers the component and then files it for drawing. Returns null when the name is refused or
// the component is none of the three kinds, and CreateComponent then destroys it.
Component* GraphicsManager::FileComponent(Component* component, const ArgList& record) {
  if (auto* graphics = dynamic_cast<CGraphics*>(component)) {
    if (!RegisterComponent(m_GraphicsComponents, graphics, graphics->GetName())) return nullptr;
    const int32_t index = graphics->GetFilingIndex();
    if (index == DRAW_LIST_CURSOR) {
      // The cursor joins no draw list; only its name is kept.
      m_drawLists.SetCursorName(graphics->GetName());
      graphics->SetScreenSpace(true);
    } else {
      m_drawLists.AddToDrawList(graphics, index);  // a component without holder stays out
    }
    if (index == DRAW_LIST_TERRAIN) graphics->SetHomeLayer3(true);
    return graphics;
  }
  if (auto* text = dynamic_cast<CText*>(component)) {
    return RegisterComponent(m_TextComponents, text, text->GetName()) ? text : nullptr;
  }
  if (auto* emitter = dynamic_cast<EmitterComponent*>(component)) {
    if (!RegisterComponent(m_Emitters, emitter, emitter->GetHandle())) return nullptr;
    // The map depends on the record as well as the emitter, which is why the record is passed down
    // to here.
    m_drawLists.FileEmitter(emitter, emitter->DrawMapFor(record));
    return emitter;
  }
  return nullptr;
}

// The draw lists and maps let go of the component before its registry does, so no list is left
// with a pointer to a destroyed object. Unregistering ends the registry's ownership; the base
// class destroys the component only if that did not happen, so it never goes twice.
void GraphicsManager::DestroyComponent(Component* component) {
  if (!component) return;
  bool released = false;
  if (auto* graphics = dynamic_cast<CGraphics*>(component)) {
    m_drawLists.RemoveFromDrawLists(graphics);
    released = UnregisterHeld(m_GraphicsComponents, graphics->GetName(), graphics);
  } else if (auto* text = dynamic_cast<CText*>(component)) {
    released = UnregisterHeld(m_TextComponents, text->GetName(), text);
  } else if (auto* emitter = dynamic_cast<EmitterComponent*>(component)) {
    m_drawLists.RemoveFromDrawMaps(emitter);
    released = UnregisterHeld(m_Emitters, emitter->GetHandle(), emitter);
  }
  // A component none of the registries held still goes.
  if (!released) AbstractModule::DestroyComponent(component);
}

// Drops this manager's references to the component without calling DestroyComponent. A mesh named
// in the holder's ownedMesh belongs to this component alone and goes with it; an empty name leaves
// the meshes as they are.
void GraphicsManager::ForgetComponent(const CGraphics& component) {
  m_drawLists.RemoveFromDrawLists(&component);
  UnregisterHeld(m_GraphicsComponents, component.GetName(), &component);
  const auto* holder = dynamic_cast<const StdMeshHolder*>(component.GetHolder());
  if (holder && !holder->ownedMesh.empty()) m_resources.meshes.Unregister(holder->ownedMesh);
}

void GraphicsManager::ForgetComponent(const CText& component) {
  UnregisterHeld(m_TextComponents, component.GetName(), &component);
}

void GraphicsManager::ForgetComponent(const EmitterComponent& component) {
  m_drawLists.RemoveFromDrawMaps(&component);
  UnregisterHeld(m_Emitters, component.GetHandle(), &component);
}

void GraphicsManager::SetText(const std::string& handle, const std::string& text) {
  // An unknown handle is ignored.
  if (CText* component = m_TextComponents.Get(handle)) component->SetText(text);
}

void GraphicsManager::GetTexture(TexHolder& holder, const std::string& handle, bool renderTarget) const {
  m_resources.BindTexture(holder, handle, renderTarget);
}

// Position, scale and the mesh's bounding centre are returned separately and not combined. Without
// a holder or its storage, sphereCentre keeps its default; only an unknown name gives an empty
// result.
std::optional<CameraTarget> GraphicsManager::FindCameraTarget(const std::string& name) const {
  const CGraphics* component = m_GraphicsComponents.Get(name);
  if (!component) return std::nullopt;
  CameraTarget target;
  target.position = component->GetPosition();
  target.scale = component->GetScale();
  if (component->GetHolder()) {
    if (const MeshStorage* storage = component->GetHolder()->GetStorage(m_resources)) {
      target.sphereCentre = storage->boundingCentre;
    }
  }
  return target;
}

std::optional<platform::math::Vec2> GraphicsManager::FindTargetOnScreen(const std::string& name) {
  const CGraphics* component = m_GraphicsComponents.Get(name);
  if (!component) return std::nullopt;
  const platform::math::Vec3 screen = ProjectToScreen(m_camera, m_device.GetViewport(), component->GetPosition());
  // The depth is dropped and nothing here tests whether the point lies inside the viewport, so a
  // known name always gives a position.
  return platform::math::Vec2(screen.x, screen.y);
}

// Looks the id up afresh, so a caller can keep an id instead of a pointer. The result is null when
// the id is not found, when it belongs to another kind of component, or when there is no component
// manager.
CGraphics* GraphicsManager::FindLiveGraphics(uint32_t id) const {
  ComponentManager* components = ComponentManager::GetInstance();
  return components ? dynamic_cast<CGraphics*>(components->FindComponent(id)) : nullptr;
}
