#include "effects/CParticleEmitter.h"
#include "graphics/CGraphics.h"
#include "graphics/GraphicsMath.h"
#include "graphics/TrendWhore.h"
#include "platform/app/App.h"
#include "script/AdapterModes.h"
#include "script/Bindings.h"
#include "script/QorGfxModule.h"
#include "script/ScriptModules.h"

#include <vector>

// QorGfx, the screen: the camera's flights, cuts, zooms, shakes and rolls,
// the screen fade and the screen-wide effects of the graphics manager, and
// the display modes of the window framework.
namespace {

using platform::app::App;
using platform::app::DisplayMode;
using platform::math::Vec3;
using script::Graphics;
using script::WhileGraphicsRuns;

Camera& TheCamera() { return Graphics()->GetCamera(); }

// ---- camera

int AddCameraNode(lua_State* L) {
  TheCamera().AddNode(script::ArgVec3(L, 1), script::ArgVec3(L, 4), script::ArgFloat(L, 7));
  return 0;
}

// The queued nodes wait until the cut is cleared or a new node comes.
int CutCamera(lua_State* L) {
  TheCamera().Cut(script::ArgVec3(L, 1), script::ArgVec3(L, 4), true);
  return 0;
}

int ClearCamera(lua_State*) {
  TheCamera().Clear();
  return 0;
}

int RestoreCamera(lua_State*) {
  TheCamera().Restore();
  return 0;
}

// Follows the Composite's graphics component by its registry name.
int LockCameraOnComponent(lua_State* L) {
  auto* target = qorgfx::PartOf<CGraphics>(L, 1, CT_GRAPHICS);
  if (target) TheCamera().LockOnComponent(target->GetName(), script::ArgFloat(L, 2), script::ArgVec3(L, 3));
  return 0;
}

int CameraUnlock(lua_State*) {
  TheCamera().Unlock();
  return 0;
}

int Zoom(lua_State* L) {
  TheCamera().Zoom(script::ArgFloat(L, 1), script::ArgFloat(L, 2), script::ArgFloat(L, 3));
  return 0;
}

int GetCameraZoom(lua_State* L) {
  script::PushNumber(L, TheCamera().GetZoom());
  return 1;
}

int SetCameraZoom(lua_State* L) {
  TheCamera().SetZoom(script::ArgFloat(L, 1));
  return 0;
}

int SetCameraPause(lua_State* L) {
  if (script::ArgBool(L, 1)) {
    TheCamera().Pause();
  } else {
    TheCamera().Resume();
  }
  return 0;
}

int SetCameraRoll(lua_State* L) {
  TheCamera().SetRoll(script::ArgFloat(L, 1));
  return 0;
}

int SetCameraShake(lua_State* L) {
  TheCamera().SetShake(script::ArgFloat(L, 1), script::ArgFloat(L, 2));
  return 0;
}

int GetViewVector(lua_State* L) {
  script::PushVec3(L, TheCamera().GetViewVector());
  return 3;
}

int IsDebugCameraActive(lua_State* L) {
  script::PushBool(L, TheCamera().IsDebugCameraActive());
  return 1;
}

// The world point under the screen point on the horizontal plane at the
// height; the eye when the ray runs parallel to the plane.
int UnprojectToPlane(lua_State* L) {
  const Vec3 screenPoint = script::ArgVec3(L, 1);
  const Vec3 through = Unproject(TheCamera(), Graphics()->GetDevice().GetViewport(), screenPoint);
  script::PushVec3(L, RayAtHeight(TheCamera().GetActiveCamera().GetEyePt(), through, script::ArgFloat(L, 4)));
  return 3;
}

// ---- screen and effects

int FadeOut(lua_State* L) {
  Graphics()->FadeOut(script::ArgFloat(L, 1), {script::ArgFloat(L, 2), script::ArgFloat(L, 3), script::ArgFloat(L, 4), 1.0f});
  return 0;
}

int FadeIn(lua_State* L) {
  Graphics()->FadeIn(script::ArgFloat(L, 1));
  return 0;
}

int GetFadeState(lua_State* L) {
  script::PushBool(L, Graphics()->GetFadeState());
  return 1;
}

int SetMotionBlur(lua_State* L) {
  Graphics()->SetMotionBlur(script::ArgFloat(L, 1));
  return 0;
}

// The inverted look of the "glow" chain, on or off over that many seconds;
// without the chain nothing changes.
int SetInvert(lua_State* L) {
  if (PostProcessChain* glow = Graphics()->PostProcessChains().Get(kGlowChain)) {
    glow->SetInvert(script::ArgBool(L, 1), script::ArgFloat(L, 2));
  }
  return 0;
}

// An unknown palette changes nothing.
int SetColorScheme(lua_State* L) {
  Graphics()->SetColorScheme(script::ArgString(L, 1));
  return 0;
}

int SetTerrainAlpha(lua_State* L) {
  Graphics()->terrainAlpha = script::ArgFloat(L, 1);
  return 0;
}

// Switches the once-a-second background markers; off sends those shown away.
int SetTrendWhore(lua_State* L) {
  Graphics()->SetTrendWhore(script::ArgBool(L, 1));
  return 0;
}

// On: markers move on without waiting for a beat.
int SetTrendWhoreGating(lua_State* L) {
  if (TrendWhore* overlay = Graphics()->GetTrendWhore()) overlay->SetGating(script::ArgBool(L, 1));
  return 0;
}

int SetParticleZ(lua_State* L) {
  Graphics()->particleDepthTest = script::ArgBool(L, 1);
  return 0;
}

// The switch, the frame ratio and the texture ratio, together.
int SetTexRatio(lua_State* L) {
  GraphicsManager* graphics = Graphics();
  graphics->texRatioSwitch = script::ArgBool(L, 1);
  graphics->frameRatio = script::ArgFloat(L, 2);
  graphics->texRatio = script::ArgFloat(L, 3);
  return 0;
}

int SetParticleOpacity(lua_State* L) {
  Graphics()->SetParticleOpacity(script::ArgFloat(L, 1));
  return 0;
}

// A tile count below 1 starts nothing.
int DoHexGrid(lua_State* L) {
  Graphics()->GetHexGrid().DoHexGrid(script::ArgFloat(L, 1), script::ArgInt(L, 2));
  return 0;
}

int ClearHexGrid(lua_State* L) {
  Graphics()->GetHexGrid().ClearHexGrid(script::ArgFloat(L, 1));
  return 0;
}

// The camera cuts to the credits' view, and the credits' emitter flies
// across it; nil without the emitter's preset.
int MakeCreditsParticles(lua_State* L) {
  TheCamera().Cut({-40.0f, 18.0f, -30.0f}, {0.0f, 18.0f, 10.0f}, true);
  script::PushComponent(L, Graphics()->SpawnCreditsParticles(TheCamera().GetViewVector()));
  return 1;
}

// ---- display modes

// Filled by getNumAdapterModes, read by getAdapterMode.
AdapterModeList g_adapterModes;

// The size the game draws at now: the window's back buffer, or without the
// window framework the device's viewport.
DisplayMode CurrentSize() {
  if (const App* app = App::Current()) return {app->BackBufferWidth(), app->BackBufferHeight(), 0};
  GraphicsManager* graphics = Graphics();
  if (!graphics) return {};
  const platform::math::Viewport& viewport = graphics->GetDevice().GetViewport();
  return {static_cast<int>(viewport.width), static_cast<int>(viewport.height), 0};
}

// The display's modes; where the video driver has none (the offscreen
// one), only the size of the window.
int GetNumAdapterModes(lua_State* L) {
  const App* app = App::Current();
  std::vector<DisplayMode> modes = app ? app->DisplayModes(true) : std::vector<DisplayMode>{};
  if (modes.empty()) modes.push_back(CurrentSize());
  script::PushNumber(L, static_cast<double>(g_adapterModes.Rebuild(modes)));
  return 1;
}

int GetAdapterMode(lua_State* L) {
  const DisplayMode mode = g_adapterModes.At(script::ArgInt(L, 1), CurrentSize());
  script::PushNumber(L, mode.width);
  script::PushNumber(L, mode.height);
  return 2;
}

// Full screen when the flag is true, else windowed at that size; 0 and 0
// change nothing.
int SetAdapterMode(lua_State* L) {
  App* app = App::Current();
  constexpr int kFullScreen = 1, kWindowed = 2;
  if (app) app->SetAdapterMode(script::ArgInt(L, 1), script::ArgInt(L, 2), script::ArgBool(L, 3) ? kFullScreen : kWindowed);
  return 0;
}

// In the order of the module's listing.
const luaL_Reg kFunctions[] = {
    {"addCameraNode", WhileGraphicsRuns<AddCameraNode>},
    {"cutCamera", WhileGraphicsRuns<CutCamera>},
    {"clearCamera", WhileGraphicsRuns<ClearCamera>},
    {"restoreCamera", WhileGraphicsRuns<RestoreCamera>},
    {"lockCameraOnComponent", WhileGraphicsRuns<LockCameraOnComponent>},
    {"cameraUnlock", WhileGraphicsRuns<CameraUnlock>},
    {"zoom", WhileGraphicsRuns<Zoom>},
    {"getCameraZoom", WhileGraphicsRuns<GetCameraZoom>},
    {"setCameraZoom", WhileGraphicsRuns<SetCameraZoom>},
    {"setCameraPause", WhileGraphicsRuns<SetCameraPause>},
    {"setCameraRoll", WhileGraphicsRuns<SetCameraRoll>},
    {"setCameraShake", WhileGraphicsRuns<SetCameraShake>},
    {"getViewVector", WhileGraphicsRuns<GetViewVector>},
    {"isDebugCameraActive", WhileGraphicsRuns<IsDebugCameraActive>},
    {"unproject", WhileGraphicsRuns<UnprojectToPlane>},
    {"fadeOut", WhileGraphicsRuns<FadeOut>},
    {"fadeIn", WhileGraphicsRuns<FadeIn>},
    {"getFadeState", WhileGraphicsRuns<GetFadeState>},
    {"setMotionBlur", WhileGraphicsRuns<SetMotionBlur>},
    {"setInvert", WhileGraphicsRuns<SetInvert>},
    {"setColorScheme", WhileGraphicsRuns<SetColorScheme>},
    {"setTerrainAlpha", WhileGraphicsRuns<SetTerrainAlpha>},
    {"setTrendWhore", WhileGraphicsRuns<SetTrendWhore>},
    {"setTrendWhoreGating", WhileGraphicsRuns<SetTrendWhoreGating>},
    {"setParticleZ", WhileGraphicsRuns<SetParticleZ>},
    {"setTexRatio", WhileGraphicsRuns<SetTexRatio>},
    {"setParticleOpacity", WhileGraphicsRuns<SetParticleOpacity>},
    {"doHexGrid", WhileGraphicsRuns<DoHexGrid>},
    {"clearHexGrid", WhileGraphicsRuns<ClearHexGrid>},
    {"makeCreditsParticles", WhileGraphicsRuns<MakeCreditsParticles>},
    {"getNumAdapterModes", GetNumAdapterModes},
    {"getAdapterMode", GetAdapterMode},
    {"setAdapterMode", SetAdapterMode},
    {"getResolution", QorScriptGetViewportDim},
    {nullptr, nullptr},
};

}  // namespace

const luaL_Reg* QorGfxScreenFunctions() { return kFunctions; }

// The two halves in one table, ended by a null pair.
const luaL_Reg* QorGfxFunctions() {
  static const std::vector<luaL_Reg> joined = [] {
    std::vector<luaL_Reg> all;
    for (const luaL_Reg* half : {QorGfxObjectFunctions(), QorGfxScreenFunctions()}) {
      for (const luaL_Reg* entry = half; entry->name; ++entry) all.push_back(*entry);
    }
    all.push_back({nullptr, nullptr});
    return all;
  }();
  return joined.data();
}
