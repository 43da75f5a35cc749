-- A scene built through QorGfx for the frame captures of the scene test
-- (at 0.02 s a frame). The camera looks along +z from (0, 0, -20); from
-- frame 41 it flies 8 units to the right in 2 s while the screen fades out
-- to black, then fades back in. The test knows these numbers.
--   a static mesh: the red-tinted cube at the origin
--   a skinned mesh: the player's figure at the origin, above the cube
--   a render target "mirror" with the named draw list "mirror": a blue
--     sprite drawn into it, its view a quad of 8 x 8 units centred at (6, 0, 0)
--   a sprite: green, from (20, 20) to (80, 60) pixels
--   the cursor at (600, 20)
--   a text with a drop shadow: yellow, at (320, 400) on a grey panel
--     from (300, 380) to (620, 460)

-- The flight starts from the game camera's view, so the camera goes there first.
QorGfx.addCameraNode(0, 0, -20, 0, 0, 0, 0.02)

local cube = QorGfx.loadMesh("cube")
QorGfx.setSpriteTint(cube, 1, 0, 0, 1)
local figure = QorGfx.loadSkinnedMesh("player", "Assets\\Models\\tolvemar2.x")

QorGfx.createDrawList("mirror", true)
local view = QorGfx.createRenderTarget("mirror", 128, 128)
QorGfx.setComponentPosition(view, 6, 0, 0)
QorGfx.setComponentScale(view, 4, 4, 1)
local inMirror = QorGfx.createSprite("whiteblock", "mirror", 0, 0)
QorGfx.setSpriteScale(inMirror, 128, 128, 1)
QorGfx.setSpriteTint(inMirror, 0, 0, 1, 1)

local sprite = QorGfx.createSprite("whiteblock", "default", 20, 20)
QorGfx.setSpriteScale(sprite, 60, 40, 1)
QorGfx.setSpriteTint(sprite, 0, 1, 0, 1)
local cursor = QorGfx.createSprite("cursor", "default", 600, 20)

local panel = QorGfx.createSprite("whiteblock", "default", 300, 380)
QorGfx.setSpriteScale(panel, 320, 80, 1)
QorGfx.setSpriteTint(panel, 0.6, 0.6, 0.6, 1)
local text = QorGfx.createText("large", "QORVANE", 320, 400)
QorGfx.setTextColor(text, 1, 1, 0)
QorGfx.setDropShadow(text)

local made = cube and figure and view and inMirror and sprite and cursor and panel and text
QorDebug.print("scene: made " .. tostring(made ~= nil) .. ", view " .. tostring(view))

QorScript.waitFrames(40)
QorGfx.addCameraNode(8, 0, -20, 8, 0, 0, 2)
QorGfx.fadeOut(2, 0, 0, 0)
QorDebug.print("scene: flying")
QorScript.waitFrames(100)
QorGfx.fadeIn(0.2)
QorDebug.print("scene: flown " .. tostring(not QorGfx.isDebugCameraActive()))
QorScript.waitFrames(1000)
