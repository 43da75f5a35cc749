#pragma once

#include "Components/AbstractModule.h"
#include "Factory/ReleaseComponent.h"
#include "core/ResourceManager.h"
#include "effects/EmitterPresets.h"
#include "core/Singleton.h"
#include "graphics/BeatOverlay.h"
#include "graphics/Camera.h"
#include "graphics/DrawLists.h"
#include "graphics/Effects.h"
#include "graphics/FadingCopies.h"
#include "graphics/GraphicsResources.h"
#include "graphics/HexGrid.h"
#include "graphics/PostProcessChain.h"
#include "graphics/ScreenFade.h"
#include "graphics/TrendWhore.h"
#include "platform/math/Types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CGraphics;
class CParticleEmitter;
class CText;
class EmitterComponent;
class InstanceBatch;
class PostProcessChain;
struct ColorPalette;
namespace platform::gfx {
class Device;
class Effect;
class RenderTarget;
class SpriteBatch;
class Texture;
}

// The rendering module (module 1): owns the graphics registries, the camera,
// the draw lists, the screen fade and the fading copies, and the graphics
// (type 4), text (type 7) and particle-emitter (type 8) components: it makes,
// files, updates, pulses and destroys them.
//
// The overlay of beat markers (TrendWhore, made by Init unless a stand-in
// was attached) and the particle emitters plug in through BeatOverlay and
// EmitterComponent; until the emitters exist the calls that reach them find
// nothing to act on.
class GraphicsManager : public AbstractModule,
                        public Singleton<GraphicsManager>,
                        private CameraTargetSource,
                        private TrendTargets {
 public:
  using GraphicsRegistry = ResourceManager<CGraphics, ReleaseComponent>;
  using TextRegistry = ResourceManager<CText, ReleaseComponent>;
  using EmitterRegistry = ResourceManager<EmitterComponent, ReleaseComponent>;

  // What Init reports when a step failed (the steps after it still ran).
  static constexpr int kInitStepFailed = -1;

  // Made with the device at its first reset (CreateInstance(device)).
  ~GraphicsManager() override;

  // The one-time set-up after the device exists. Every step runs; one that
  // fails is named on the console and the steps that don't need it go on.
  // 0, or kInitStepFailed when a step failed.
  int Init();
  bool IsInitialized() const { return m_initialised; }
  // Device reset: the device objects come back at the new viewport size.
  int OnResetDevice();
  void OnLostDevice();

  // ---- module
  // The frame step with the actual elapsed time.
  void Update(float dt) override;
  // Once per beat with the seconds until the next beat.
  void OnBeat(float secondsToNextBeat);
  void PostMessage(const Message&) override {}
  // Made by the component manager, initialised and filed. Null when it could
  // not be made or filed.
  Component* CreateComponent(ArgList* record) override;
  using AbstractModule::CreateComponent;
  void DestroyComponent(Component* component) override;
  // Registers and files a type 4, 7 or 8 component; null when it can't be
  // (another type, a refused name, a graphics component without holder).
  Component* FileComponent(Component* component, const ArgList& record);

  // The text component registered under the handle gets the text; an unknown handle: nothing.
  void SetText(const std::string& handle, const std::string& text);
  // Binds the holder to the texture registered under the handle.
  void GetTexture(TexHolder& holder, const std::string& handle, bool renderTarget) const;

  // ---- screen fade, frame clear and scene targets
  void FadeOut(float duration, const platform::math::Vec4& color) { m_fade.FadeOut(duration, color); }
  void FadeIn(float duration) { m_fade.FadeIn(duration); }
  bool GetFadeState() const { return m_fade.IsFading(); }
  const FadeState& GetFade() const { return m_fade; }
  // Advances the fade and draws it over the whole viewport with "whiteblock".
  void DrawFade(float dt);
  // Every render target to transparent black; the scene and trail targets to opaque black.
  void ClearAllTargets();
  void SwapSceneTarget() { m_sceneIndex = static_cast<uint8_t>(1 - m_sceneIndex); }
  uint8_t GetSceneIndex() const { return m_sceneIndex; }

  // ---- the frame render (between the device's BeginScene and EndScene)
  // One frame: the scene into the current scene target, through the "glow"
  // chain onto the back buffer, the screen-space passes and the fade on top;
  // then the scene targets swap. The time is not used.
  void Render(double time, float elapsed);
  // The 3-D part of the frame: the named lists into their render targets,
  // then the scene into its target (null: the back buffer).
  void DrawDrawLists(platform::gfx::RenderTarget* scene);
  // The walks over the 3-D lists (list 0 and named lists; terrain lists 3
  // and 4 with one alpha; decorations and fountains) and the fading copies.
  void DrawMeshList(const DrawList& list);
  void DrawTerrainList(const DrawList& list, float alpha);
  void DrawConglomerateList(const DrawList& list);
  void DrawFadingCopies();
  // The screen-space passes.
  void DrawSprites(const std::vector<CGraphics*>& layer, float alphaFactor);
  void DrawSpriteList(const DrawList& list, float alphaFactor);
  // Star particles, the cursor (drawn even when hidden) and the halos.
  void DrawScreenSprites();
  void DrawTexts();
  void DrawFocusText(const CText& text, const platform::math::Viewport& viewport);

  // ---- frame state
  void SetParticleOpacity(float opacity) { m_particleOpacity = opacity; }
  float GetParticleOpacity() const { return m_particleOpacity; }
  // A higher target is taken at once, a lower one approached by 0.01 a
  // frame; sent to "glow" as "blurFactor". Without "glow" nothing changes.
  void SetMotionBlur(float target);
  float GetMotionBlur() const { return m_motionBlurCurrent; }
  float GetMotionBlurTarget() const { return m_motionBlurTarget; }

  // ---- colours
  // The palette becomes the colour scheme and is returned; an unknown
  // handle changes nothing and gives null.
  ColorPalette* SetColorScheme(const std::string& handle);
  const ColorPalette* GetColorScheme() const { return m_colorScheme; }
  // A random colour of the scheme: a gradient gives a mix of its two ends
  // (alpha 1), a plain palette one of its colours. Without a scheme, or with
  // too few colours, opaque white and no draw.
  platform::math::Vec4& PickPaletteColor(platform::math::Vec4& out);
  // The same from the palette under the handle (an unknown one: the scheme).
  platform::math::Vec4& PickColorFromScheme(platform::math::Vec4& out, const std::string& handle);

  // ---- overlay
  // count random markers into the overlay frame, 50 pixels inside the size.
  void ScatterTrends(const std::string& frameName, int32_t count, float width, float height, bool usePalette);
  // Switches the once-a-second scatter into "_back"; off expires that frame.
  void SetTrendWhore(bool on);
  void AttachOverlay(std::unique_ptr<BeatOverlay> overlay) { m_overlay = std::move(overlay); }
  BeatOverlay* GetOverlay() const { return m_overlay.get(); }
  // The game's own overlay; null before Init or while a stand-in is attached.
  TrendWhore* GetTrendWhore() const { return dynamic_cast<TrendWhore*>(m_overlay.get()); }

  void AddFadingCopy(const FadingCopy& copy) { m_fadingCopies.Add(copy); }
  const FadingCopies& GetFadingCopies() const { return m_fadingCopies; }
  // Debug lines are not drawn.
  void AddDebugLine(const platform::math::Vec3&, const platform::math::Vec3&, uint32_t) {}

  // ---- settings the frame render and scripts use
  float terrainAlpha = 1.0f;
  bool hideSprites = false;
  bool particleDepthTest = true;
  float frameRatio = 1.0f;
  float texRatio = 0.2f;
  bool texRatioSwitch = false;
  platform::math::Vec4 clearColor{0.0f, 0.0f, 0.0f, 1.0f};

  // ---- parts
  platform::gfx::Device& GetDevice() const { return m_device; }
  GraphicsResources& Resources() { return m_resources; }
  const GraphicsResources& Resources() const { return m_resources; }
  GraphicsRegistry& GraphicsComponents() { return m_GraphicsComponents; }
  TextRegistry& TextComponents() { return m_TextComponents; }
  EmitterRegistry& Emitters() { return m_Emitters; }
  ResourceManager<PostProcessChain>& PostProcessChains() { return m_resources.postProcessChains; }
  DrawListSet& DrawLists() { return m_drawLists; }
  HexGrid& GetHexGrid() { return m_hexGrid; }
  Camera& GetCamera() { return m_camera; }
  CommonDrawParams& CommonParams() { return m_CommonDrawParams; }
  platform::gfx::SpriteBatch* GetSprite() const { return m_sprite.get(); }
  // Frame 0 of "star1" to "star4", those that exist, in that order.
  const std::vector<const platform::gfx::Texture*>& GetParticleTextures() const { return m_particleTextures; }
  double GetClock() const { return m_clock; }
  bool IsFirstFrame() const { return m_firstFrame; }
  void SetFirstFrame(bool first) { m_firstFrame = first; }
  bool AreBackgroundMarkersOff() const { return m_backgroundMarkersOff; }
  // The scene target the frame draws into, and the particle trail target
  // (null while the device is lost).
  platform::gfx::RenderTarget* GetSceneTarget() const { return m_sceneTargets[m_sceneIndex].get(); }
  platform::gfx::RenderTarget* GetTrailTarget() const { return m_trailTarget.get(); }
  // The trail target has been cleared since the last device reset.
  bool IsTrailReady() const { return m_trailReady; }
  void SetTrailReady(bool ready) { m_trailReady = ready; }

  // ---- particle emitters and their presets (effects/)
  // An emitter made, initialised and filed from the record; null when it
  // can't be made. The record gets the new id.
  CParticleEmitter* CreateEmitter(CParticleEmitterArgList& record);
  // The emitter registered under its handle, while the registry holds it
  // (an emitter the manager removed is not found, even before it is freed).
  CParticleEmitter* FindEmitter(const EmitterComponent* emitter) const;
  // An emitter from the stored preset, at the position when one is given;
  // null for a handle that names no preset.
  CParticleEmitter* SpawnEmitterPreset(const std::string& handle, const platform::math::Vec3* position = nullptr);
  // The same, after setting the stored preset's vizier flag: its emitters go
  // to the vizier map from now on.
  CParticleEmitter* SpawnVizierEmitterPreset(const std::string& handle,
                                             const platform::math::Vec3* position = nullptr);
  // The editor's cursor (EmitterPresetRegistry): with a record it replaces
  // the preset at the cursor, which then steps; the preset at the cursor, or
  // nothing without presets.
  std::optional<CParticleEmitterArgList> NextEmitterPreset(const CParticleEmitterArgList* record);
  std::optional<CParticleEmitterArgList> PrevEmitterPreset(const CParticleEmitterArgList* record);
  // The credits' particles (QorGfx.makeCreditsParticles after its camera
  // cut): the preset "vobi1" at (0, 20, 0), living a million seconds, its
  // colours picked by itself, 25 wide, on a path of three nodes across the
  // view vector. Null without the preset.
  CParticleEmitter* SpawnCreditsParticles(const platform::math::Vec3& viewVector);
  // Every preset to "Assets\Emitters\<handle>.xml"; the number written.
  size_t SaveAllEmitterPresets() const { return m_EmitterPresets.SaveAll(); }
  EmitterPresetRegistry& EmitterPresets() { return m_EmitterPresets; }

  // ---- components leaving: called by their destructors, so that no
  // container keeps a component that another path freed.
  void ForgetComponent(const CGraphics& component);
  void ForgetComponent(const CText& component);
  void ForgetComponent(const EmitterComponent& component);

 private:
  friend class Singleton<GraphicsManager>;
  explicit GraphicsManager(platform::gfx::Device& device);

  // CameraTargetSource: a graphics component by registry name.
  std::optional<CameraTarget> FindCameraTarget(const std::string& name) const override;
  // TrendTargets: a graphics component by registry name, projected to the screen.
  std::optional<platform::math::Vec2> FindTargetOnScreen(const std::string& name) override;

  // ---- Init's steps
  void SetRenderStates();
  bool LoadAssetLists();
  bool MakeGeneratedMeshes();
  bool CollectParticleTextures();
  // Emitters take their palette colours and star-texture count from here.
  void ConnectParticleEnvironment();
  bool ReportStep(bool ok, const std::string& failureLine);
  // ---- device targets
  void MakeScreenTargets();
  void ReleaseScreenTargets();
  // ---- the frame render's steps
  void SendGlowFeedback(const PostProcessChain& glow);
  void PostProcessScene(PostProcessChain* glow, platform::gfx::RenderTarget* scene,
                        platform::gfx::RenderTarget* backBuffer, float elapsed);
  void CopyToCurrentTarget(const platform::gfx::Texture& texture);
  void DrawNamedLists(platform::gfx::RenderTarget* scene);
  void DrawTerrain(platform::gfx::Effect* general);
  void ApplyBatchingParams();
  void SendParticleOpacity(float opacity);
  void DrawInstancedList(const DrawList& list);
  void DrawFadingCopyPass();
  void ClearTrail(platform::gfx::RenderTarget* scene);
  void DrawParticles(platform::gfx::RenderTarget* scene);
  void DrawEmitterPasses(platform::gfx::Effect& batching, InstanceBatch& batch);
  void FlushBatches();
  void DrawStaticMember(const CGraphics& member, uint32_t passes, EffectEntry& entry, const platform::math::Vec4& tint);
  void DrawSprite(const CGraphics& component, float alphaFactor, bool evenHidden);
  void DrawHalos();
  // ---- Update's steps
  void AdvanceMeshTextures(float dt);
  void UpdateComponents(float dt);
  void UpdateEmitters(float dt);
  void SendHalfClearValue(float dt);
  void ScatterOnSecond(double clockBefore);
  CGraphics* FindLiveGraphics(uint32_t id) const;

  platform::gfx::Device& m_device;
  GraphicsResources m_resources;
  GraphicsRegistry m_GraphicsComponents;
  TextRegistry m_TextComponents;
  EmitterRegistry m_Emitters;
  EmitterPresetRegistry m_EmitterPresets;
  Camera m_camera;
  ColorPalette* m_colorScheme = nullptr;
  std::unique_ptr<BeatOverlay> m_overlay;
  double m_clock = 0.0;
  bool m_initialised = false;
  HexGrid m_hexGrid;
  FadeState m_fade;
  FadingCopies m_fadingCopies;
  bool m_firstFrame = true;
  bool m_backgroundMarkersOff = true;
  float m_particleOpacity = 0.07f;
  std::unique_ptr<platform::gfx::SpriteBatch> m_sprite;
  DrawListSet m_drawLists;
  CommonDrawParams m_CommonDrawParams;
  float m_motionBlurCurrent = 0.0f;
  float m_motionBlurTarget = 0.0f;
  uint8_t m_sceneIndex = 0;
  bool m_trailReady = false;
  std::unique_ptr<platform::gfx::RenderTarget> m_trailTarget;
  std::array<std::unique_ptr<platform::gfx::RenderTarget>, 2> m_sceneTargets;
  std::vector<const platform::gfx::Texture*> m_particleTextures;
};
