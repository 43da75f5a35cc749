-- Calls every QorGfx name with no arguments, nils, wrong kinds, destroyed
-- objects and huge numbers. No call may raise a Lua error (or crash the
-- engine). Names the module doesn't have yet are listed as missing.
dofile("Assets/Scripts/GarbageCalls.o")
local names = {
  -- sprites
  "createSprite", "createAnimatedSprite", "destroySprite", "showSprite", "setSpriteVisible", "setSpritePos",
  "setSpriteScale", "setSpriteTint", "playSpriteAnimation", "changeSprite", "cacheSprite", "hideSprites",
  -- texts
  "createText", "destroyText", "setTextPos", "setTextMessage", "setTextColor", "setTextTint", "setTextAlpha",
  "setTextScale", "setTextBounds", "setTextTypewriter", "caretZero", "setDropShadow", "focusAppear",
  "isFocusDoneYet", "useJoyMessage", "textUpdate",
  -- meshes, render targets and named components
  "loadMesh", "loadSkinnedMesh", "createRenderTarget", "setRenderTargetAlpha", "createDrawList",
  "cloneMeshComponent", "showComponent", "setComponentPosition", "getComponentPosition",
  "setComponentOrientation", "setComponentScale", "setComponentAlpha", "getComponentAlpha",
  "setComponentZBufferHack", "setComponentFading", "destroyComponent", "onTopDamnit", "addReticule",
  -- camera
  "addCameraNode", "cutCamera", "clearCamera", "restoreCamera", "lockCameraOnComponent", "cameraUnlock", "zoom",
  "getCameraZoom", "setCameraZoom", "setCameraPause", "setCameraRoll", "setCameraShake", "getViewVector",
  "isDebugCameraActive", "unproject",
  -- screen and effects
  "fadeOut", "fadeIn", "getFadeState", "setMotionBlur", "setInvert", "setColorScheme", "setTerrainAlpha",
  "setTrendWhore", "setTrendWhoreGating", "setParticleZ", "setTexRatio", "setParticleOpacity", "doHexGrid",
  "clearHexGrid", "makeCreditsParticles",
  -- display
  "getNumAdapterModes", "getAdapterMode", "setAdapterMode", "getResolution",
}

local function call(name, ...)
  local fn = QorGfx[name]
  if type(fn) == "function" then return fn(...) end
end

-- Objects of every kind, live and destroyed; the test may set `bareGraphics`.
local sprite = call("createSprite", "cursor", "default", 10, 10)
local text = call("createText", "default", "garbage text", 10, 10)
local mesh = call("loadMesh", "cube")
local targetName = call("createRenderTarget", "garbageTarget", 64, 64)
local deadSprite = call("createSprite", "whiteblock", "default", 0, 0)
call("destroySprite", deadSprite)
local deadName = call("createRenderTarget", "garbageTarget", 32, 32)
call("destroyComponent", deadName)
local bare = bareGraphics

local huge, nan, inf = 1e300, 0 / 0, 1 / 0
local argumentSets = {
  { n = 0 },
  { n = 8 },  -- eight nils
  { n = 8, "text", "text", "text", "text", "text", "text", "text", "text" },
  { n = 8, "-7", " 3 ", "9e99", "0x10", "", "default", "cursor", "glow" },
  { n = 4, {}, {}, {}, {} },
  { n = 4, true, false, true, false },
  { n = 4, print, print, print, print },
  { n = 4, coroutine.create(function() end), 1, 1, 1 },
  { n = 8, -1, -1, -1, -1, -1, -1, -1, -1 },
  { n = 8, 0, 0, 0, 0, 0, 0, 0, 0 },
  { n = 8, huge, -huge, nan, inf, -inf, huge, nan, 2147483648 },
  { n = 8, -huge, nan, huge, -inf, inf, 1e-300, -1e-300, -2147483649 },
  { n = 4, sprite, huge, nan, -huge },
  { n = 4, text, nan, huge, true },
  { n = 5, mesh, huge, -huge, nan, inf },
  { n = 4, targetName, nan, huge, -1 },
  { n = 4, deadSprite, 1, 2, 3 },
  { n = 4, deadName, 1, 2, 3 },
  { n = 4, bare, huge, nan, 1 },
  { n = 4, "cursor", "default", huge, nan },
  { n = 4, "garbageTarget", 0, 0, true },
  { n = 3, 0, 0, true },
  { n = 3, 0, 0, false },
  { n = 2, 1000, 1000 },
  { n = 2, -1000, -1000 },
}

callWithGarbage("QorGfx", names, argumentSets)
