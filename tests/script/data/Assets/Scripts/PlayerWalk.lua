-- The player's walk for the end-to-end test, driven by PlayerWalk.txt (at
-- 0.016 s a frame). A seeded three-room world of type 0: field 0, hallway 3,
-- field 1, hallway 4, chamber 2. The portals of room 0 are opened, those of
-- room 1 stay closed. The player is dropped into room 0 and walks where the
-- keys send it; each room it enters is printed. When the global hideFigure
-- is set the figure is hidden, so that the test can see what it covers.
speedMod = 2
QorWorld.generateWorld(3, 0, 1234)
for room = 0, 4 do
  for part, name in ipairs(QorWorld.getTerrainGfx(room) or {}) do
    QorWorld.setTerrainTex(name, part, room, "new")
  end
end
QorWorld.unlockNeighbors(0)

QorPlayer.createPlayer()
QorPlayer.dropPlayer(0)
if hideFigure then QorPlayer.showPlayer(false) end
local room = QorPlayer.activeRoom()
QorPhysics.setActiveRoom(room)
local function format(x) return string.format("%.1f", x) end
local x, y, z = QorPlayer.getPos()
QorDebug.print("player: dropped into room " .. room .. " at " .. format(x) .. " " .. format(z))
x, y, z = QorPlayer.getNextPortalPos()
QorDebug.print("player: next portal at " .. format(x) .. " " .. format(z))

-- Walks until it has stood still for a second after moving.
local moved, still = false, 0
while still < 60 do
  if QorPlayer.movePlayer(true) then
    moved, still = true, 0
    QorPlayer.setDir(QorPlayer.getVel())
  elseif moved then
    still = still + 1
  end
  QorPlayer.updateAnimation(QorPlayer.getDir())
  if QorPlayer.activeRoom() ~= room then
    room = QorPlayer.activeRoom()
    QorPhysics.setActiveRoom(room)
    QorDebug.print("player: entered room " .. room .. " (" .. tostring(QorPhysics.getRoomType(room)) .. ")")
  end
  QorScript.waitFrames(1)
end
x, y, z = QorPlayer.getPos()
QorDebug.print("player: stopped in room " .. room .. " at " .. format(x) .. " " .. format(z))
QorScript.quit()
