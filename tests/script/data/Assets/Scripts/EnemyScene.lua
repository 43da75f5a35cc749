-- Five enemies of different kinds on the spawn sockets of a seeded world's
-- first field, nearest the player first; the camera looks down on them. The
-- script names the frames of the beats it waits for (frameCount is counted
-- by another script), destroys the first enemy with a burst after the
-- sixth, and quits 80 frames later.
local KINDS = {0, 1, 3, 5, 6}
local ROOM = 0

QorWorld.generateWorld(3, 0, 1234)
QorWorld.setVisible(true)
QorPhysics.setActiveRoom(ROOM)
for _, name in ipairs(QorWorld.getTerrainGfx(ROOM)) do
  QorWorld.setTerrainTex(name, 1, ROOM, "new")
end
QorPlayer.createPlayer()
QorPlayer.dropPlayer(ROOM)
local px, _, pz = QorPlayer.getPos()

-- Every socket of the room but those under the player's feet, nearest first.
local sockets = {}
while QorWorld.getNumSockets(ROOM) > 0 do
  local x, y, z = QorWorld.getRandomSocket(ROOM, true)
  local d = (x - px) ^ 2 + (z - pz) ^ 2
  if d >= 25 then
    sockets[#sockets + 1] = {x = x, y = y, z = z, d = d}
  end
end
table.sort(sockets, function(a, b) return a.d < b.d end)

local enemies = {}
local cx, cz = 0, 0
for i, kind in ipairs(KINDS) do
  local s = sockets[i]
  QorEnemy.createSpawnPoint(s.x, 0, s.z, ROOM)
  enemies[i] = QorEnemy.create(s.x, s.y, s.z, ROOM, kind)
  cx, cz = cx + s.x / #KINDS, cz + s.z / #KINDS
end
QorDebug.print("enemies: " .. #enemies .. " made on " .. #sockets .. " sockets")
QorGfx.cameraUnlock()
QorGfx.cutCamera(cx - 26, 30, cz - 26, cx, 4, cz)

for pulse = 1, 6 do
  QorScript.waitForPulse()
  QorDebug.print("enemies: pulse " .. pulse .. " at frame " .. frameCount)
end
QorEnemy.destroy(enemies[1], true, 0)
QorDebug.print("enemies: destroyed at frame " .. frameCount .. ", position now " .. select("#", QorEnemy.getPos(enemies[1])) .. " values")
QorScript.waitFrames(80)
QorScript.quit()
