-- The worlds the player walks: the lobby (world type 6) with its fountain,
-- trees and flowers; the level, a seeded chain of fields and chambers whose
-- last two rooms are the final field and the boss room; and the fight, in
-- which beat presses judged against the song's steps strike the enemies.
-- Defines Lobby, Level, Doors, Fight and Decor, and ends.

local ROOM_TYPES = {FIELD = true, CHAMBER = true}
local PORTAL_REACH = 7.0     -- how near a portal's middle the player must come to pass it
local ENEMY_KINDS = {0, 1, 2, 3, 4, 5, 6}
local ENEMY_SPEED = {[0] = 5, 9, 6, 5, 6, 9, 3}
local ENEMY_HEALTH = {[0] = 2, 2, 2, 2, 2, 3, 4}
local DAMAGE = {hit = 2, early = 1, late = 1, miss = 0}
local JUDGEMENT_COLOURS = {hit = {0.4, 1, 0.4}, early = {1, 0.8, 0.3}, late = {1, 0.6, 0.2}, miss = {1, 0.3, 0.3}}
local SHOT_BITS = {4, 2, 1}  -- red, green, blue beams for Low, Mid and High Beat
local CONTACT_REACH = 2.5
local CONTACT_GRACE = 1.5    -- seconds without harm after a touch

-- The physics indices of the world's rooms: 0 to count - 1 (links follow).
local function countRooms()
  local count = 0
  while ROOM_TYPES[QorPhysics.getRoomType(count) or ""] do
    count = count + 1
  end
  return count
end

-- The middle of a room in the ground plane, and its base height.
local function roomMiddle(room)
  local x0, x1, z0, z1 = QorPhysics.getRoomBounds(room)
  local _, y = QorPhysics.getRoomOffset(room)
  if not x0 then
    return 0, y or 0, 0
  end
  return (x0 + x1) / 2, y or 0, (z0 + z1) / 2
end

local function portalMiddle(room, portal)
  local x0, y0, z0, x1, y1, z1 = QorWorld.getPortal(room, portal)
  if not x0 then
    return nil
  end
  return (x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2
end

-- Retextures every surface of the room: "old" before it is cleared, "new" after.
local function paintRoom(room, mode)
  local surfaces = QorWorld.getTerrainGfx(room)
  if not surfaces then
    return
  end
  for part, name in ipairs(surfaces) do
    QorWorld.setTerrainTex(name, part, room, mode)
  end
end

-- Puts the player in the middle of a room with physics simulating it.
local function enterRoom(room)
  QorPlayer.resetPhysics()
  QorPlayer.dropPlayer(room)
  local x, y, z = roomMiddle(room)
  QorPlayer.setPos(x, y, z)
  QorPlayer.setVel(0, 0, 0)
  QorPhysics.setActiveRoom(room)
end

-- The player walks by the action map and runs, steps back or stands.
local attackPose = 0
local function movePlayer()
  local moving = QorPlayer.movePlayer(false)
  local vx, _, vz = QorPlayer.getVel()
  if moving and vx then
    QorPlayer.setDir(vx, 0, vz)
  end
  if attackPose > 0 then
    attackPose = attackPose - QorScript.getTimeElapsed()
  else
    local fx, fy, fz = QorPlayer.getDir()
    if fx then
      QorPlayer.updateAnimation(fx, fy, fz)
    end
  end
end

-- ---- decorations

Decor = {names = {}, fountains = {}}

-- A fountain in the middle of the room and trees and flowers around it.
function Decor.garden(room, trees, flowers)
  local x, y, z = roomMiddle(room)
  table.insert(Decor.fountains, QorPretties.makeFountain(x, y, z))
  if not Decor.tree then
    Decor.tree = QorPretties.createTree()
    QorPretties.growTree(Decor.tree, 1)
  end
  if not Decor.flower then
    Decor.flower = QorPretties.createFlower(3)
    for _ = 1, 30 do
      QorPretties.growFlower(Decor.flower)
    end
  end
  for i = 1, trees do
    local a = i * 2 * math.pi / trees
    table.insert(Decor.names, QorPretties.cloneTree(x + math.cos(a) * 26, y, z + math.sin(a) * 26))
  end
  for i = 1, flowers do
    local a = (i + 0.5) * 2 * math.pi / flowers
    table.insert(Decor.names, QorPretties.cloneFlower(x + math.cos(a) * 14, y, z + math.sin(a) * 14, 3))
  end
end

function Decor.clear()
  for _, name in ipairs(Decor.names) do
    QorGfx.destroyComponent(name)
  end
  for _, fountain in ipairs(Decor.fountains) do
    QorPretties.destroyFountain(fountain)
  end
  Decor.names, Decor.fountains = {}, {}
end

-- ---- doors

-- The portals of a room not yet won show doors: each a component showing
-- the render target of its own overlay frame, which takes more markers on
-- every beat of the song and is killed when the room is won. A killed door
-- stays until its frame has gone.
Doors = {open = {}, closing = {}}

local DOOR_SIZE = 512
local DOOR_BEAT_SECONDS = 0.4  -- how often doors take markers without a song

local function doorFrame(room, portal)
  return "door" .. room .. "_" .. portal
end

function Doors.build(room)
  for portal = 0, (QorWorld.getNumPortals(room) or 0) - 1 do
    local frame = doorFrame(room, portal)
    local view = QorGfx.createRenderTarget(frame, DOOR_SIZE, DOOR_SIZE)
    if view and QorWorld.createDoor(room, portal, view, frame) then
      table.insert(Doors.open, {view = view, frame = frame})
    elseif view then
      QorGfx.destroyComponent(view)
    end
  end
  Doors.lastBeat, Doors.sinceBeat = nil, 0
end

-- True on the frames where the current song starts a new beat (every
-- DOOR_BEAT_SECONDS without a song).
local function onBeat()
  local beatsLeft = QorAudio.getBeatsToMeasure(-1)
  local tempo = QorAudio.getTimePerBeat(-1)
  if beatsLeft and tempo and tempo > 0 then
    local changed = Doors.lastBeat ~= nil and beatsLeft ~= Doors.lastBeat
    Doors.lastBeat = beatsLeft
    return changed
  end
  Doors.sinceBeat = Doors.sinceBeat + QorScript.getTimeElapsed()
  if Doors.sinceBeat < DOOR_BEAT_SECONDS then
    return false
  end
  Doors.sinceBeat = 0
  return true
end

-- Refreshes the open doors on the beat and lets closed doors go once dead.
function Doors.update()
  if #Doors.open > 0 and onBeat() then
    for _, door in ipairs(Doors.open) do
      QorWorld.refreshDoor(door.frame)
    end
  end
  for i = #Doors.closing, 1, -1 do
    local door = Doors.closing[i]
    if QorWorld.deadDoor(door.frame) then
      QorGfx.destroyComponent(door.view)
      table.remove(Doors.closing, i)
    end
  end
end

-- The room is won: its doors' frames are killed.
function Doors.unlock()
  for _, door in ipairs(Doors.open) do
    QorWorld.killDoorFrame(door.frame)
    table.insert(Doors.closing, door)
  end
  Doors.open = {}
end

-- Every door goes (the player leaves the room or the level).
function Doors.clear()
  Doors.unlock()
  for _, door in ipairs(Doors.closing) do
    QorGfx.destroyComponent(door.view)
  end
  Doors.closing = {}
end

-- ---- the fight

Fight = {}

local hud = {}

function Fight.showHud()
  if not hud.status then
    hud.status = Game.text("default", "", 16, 12)
    hud.judgement = Game.text("large", "", 260, 400)
  end
end

function Fight.hideHud()
  Game.destroyTexts(hud)
  hud = {}
end

function Fight.status(message)
  if hud.status then
    QorGfx.setTextMessage(hud.status, message)
  end
end

local function showJudgement(verdict)
  if not hud.judgement then
    return
  end
  local colour = JUDGEMENT_COLOURS[verdict]
  QorGfx.setTextMessage(hud.judgement, string.upper(verdict))
  QorGfx.setTextColor(hud.judgement, colour[1], colour[2], colour[3])
  QorGfx.setTextAlpha(hud.judgement, 1)
  hud.judgementAge = 0
end

local function fadeJudgement()
  if hud.judgementAge then
    hud.judgementAge = hud.judgementAge + QorScript.getTimeElapsed()
    QorGfx.setTextAlpha(hud.judgement, math.max(0, 1 - hud.judgementAge / 0.6))
  end
end

-- Without a song there are no steps to judge against: every press hits.
local function judge(channelPresses)
  local tempo = QorAudio.getTimePerBeat(-1)
  local verdicts = {BeatJudge.judgePresses(channelPresses[1], channelPresses[2], channelPresses[3])}
  if not tempo or tempo <= 0 then
    for i = 1, 3 do
      if verdicts[i] then
        verdicts[i] = BeatJudge.HIT
      end
    end
  end
  return verdicts
end

-- The foe nearest the player; `foes` holds {object, health} records.
local function nearest(foes)
  local px, _, pz = QorPlayer.getPos()
  local best, bestDistance
  for _, foe in ipairs(foes) do
    local x, _, z = QorEnemy.getPos(foe.object)
    if x and px then
      local d = Game.distance(x, z, px, pz)
      if not bestDistance or d < bestDistance then
        best, bestDistance = foe, d
      end
    end
  end
  return best
end

-- Judges this frame's beat presses and strikes the nearest foe with each
-- that lands. Returns the foes struck.
function Fight.strike(foes)
  local verdicts = judge({QorScript.getBeatUpdate()})
  local struck = {}
  for channel = 1, 3 do
    local verdict = verdicts[channel]
    if verdict then
      showJudgement(verdict)
      local foe = DAMAGE[verdict] > 0 and nearest(foes)
      if foe then
        local x, y, z = QorEnemy.getPos(foe.object)
        local px, _, pz = QorPlayer.getPos()
        QorPlayer.setDir(x - px, 0, z - pz)
        QorPlayer.customAnimation("Hammer", 5.0)
        attackPose = 0.3
        QorPlayer.shootEnemy(foe.object, SHOT_BITS[channel])
        foe.health = foe.health - DAMAGE[verdict]
        table.insert(struck, foe)
      end
    end
  end
  fadeJudgement()
  return struck
end

-- ---- the lobby

Lobby = {}

local LEVEL_TYPES = {0, 2, 1}  -- the world type behind each of the hub's first three portals

-- Returns the world type of the level the player walked into, or nil when
-- the player quit to the title.
function Lobby.run()
  Game.push("lobby")
  QorWorld.generateLobbyWorld()
  enterRoom(0)
  QorWorld.unlockNeighbors(0)
  Game.showPlayer(true)
  Decor.garden(0, 6, 8)
  Game.playSong("Level")
  Game.pausable = true
  QorGfx.fadeIn(1.0)
  Game.milestone("lobby")
  local chosen
  while not chosen and not Game.quitToTitle do
    Game.frame()
    movePlayer()
    local px, _, pz = QorPlayer.getPos()
    for portal = 0, #LEVEL_TYPES - 1 do
      local x, _, z = portalMiddle(0, portal)
      if x and px and Game.distance(x, z, px, pz) < PORTAL_REACH then
        chosen = LEVEL_TYPES[portal + 1]
      end
    end
    if Game.confirmPressed() then
      chosen = LEVEL_TYPES[1]
    end
  end
  Game.pausable = false
  QorGfx.fadeOut(0.6, 0, 0, 0)
  Game.waitFade()
  Decor.clear()
  QorWorld.destroyWorld()
  Game.pop()
  return chosen
end

-- ---- the level

Level = {}

local function roomName(room)
  if room == Level.bossRoom then
    return "the boss room"
  elseif room == Level.finalField then
    return "the final field"
  end
  return "room " .. (room + 1) .. " of " .. Level.roomCount
end

local function updateStatus()
  Fight.status(roomName(Level.room) .. "   health " .. Level.health)
end

-- Enemies of several kinds on the room's spawn sockets.
local function spawnEnemies(room)
  Level.enemies = {}
  local count = math.min(2 + room, 4)
  local sockets = QorWorld.getNumSockets(room) or 0
  for i = 1, count do
    local x, y, z
    if sockets >= i then
      x, y, z = QorWorld.getRandomSocket(room, true)
    else
      local mx, my, mz = roomMiddle(room)
      x, y, z = mx + 10 * math.cos(i), my, mz + 10 * math.sin(i)
    end
    local kind = ENEMY_KINDS[(room + i) % #ENEMY_KINDS + 1]
    local enemy = QorEnemy.create(x, y, z, room, kind)
    table.insert(Level.enemies, {object = enemy, health = ENEMY_HEALTH[kind], kind = kind})
  end
end

-- Every enemy of the room goes, with or without its burst.
function Level.clearEnemies(burst)
  for _, enemy in ipairs(Level.enemies or {}) do
    QorEnemy.destroy(enemy.object, burst, enemy.kind % 4)
  end
  Level.enemies = {}
end

-- The enemies close in; a touch costs the player health.
local function moveEnemies()
  local px, _, pz = QorPlayer.getPos()
  if not px then
    return
  end
  Level.grace = math.max(0, Level.grace - QorScript.getTimeElapsed())
  for _, enemy in ipairs(Level.enemies) do
    local x, _, z = QorEnemy.getPos(enemy.object)
    if x then
      QorEnemy.setVelAtTarget(enemy.object, px, pz, ENEMY_SPEED[enemy.kind])
      if Level.grace == 0 and Game.distance(x, z, px, pz) < CONTACT_REACH then
        Level.health = Level.health - 1
        Level.grace = CONTACT_GRACE
        QorGfx.setCameraShake(0.3, 1.0)
        local dx, dz = x - px, z - pz
        local d = math.max(Game.distance(x, z, px, pz), 0.01)
        QorEnemy.setPosSafe(enemy.object, px + dx / d * 8, 2.0, pz + dz / d * 8)
        updateStatus()
      end
    end
  end
end

-- Struck enemies with no health left burst and go.
local function removeBeaten()
  for i = #Level.enemies, 1, -1 do
    local enemy = Level.enemies[i]
    if enemy.health <= 0 then
      QorEnemy.destroy(enemy.object, true, enemy.kind % 4)
      table.remove(Level.enemies, i)
    end
  end
end

-- The room is won: its portals open, its surfaces take their colours and the
-- music climbs a layer.
local function clearRoom(room)
  QorWorld.unlockNeighbors(room)
  Doors.unlock()
  paintRoom(room, "new")
  Game.climbMusic()
  Game.milestone("room cleared " .. (room + 1))
end

-- Moves the player on to the room through the portal between them.
local function travel(room)
  Game.fadeThrough(0.4, function()
    Level.clearEnemies(false)
    Doors.clear()
    Level.room = room
    enterRoom(room)
    Level.entered(room)
  end)
end

-- What a room holds when the player walks in.
function Level.entered(room)
  Level.cleared = false
  Level.enemies = {}
  if room == Level.finalField or room == Level.bossRoom then
    paintRoom(room, "new")  -- the end rooms are lit from the start
  end
  if room == Level.finalField then
    Decor.garden(room, 8, 10)
    Level.cleared = true
    QorWorld.unlockNeighbors(room)
  elseif room ~= Level.bossRoom then
    spawnEnemies(room)
    Doors.build(room)
  end
  updateStatus()
end

-- Waits in the room until it is won and the player walks through its far
-- portal (or presses a confirm key). Returns "next", "lost" or "quit".
local function playRoom(room)
  while true do
    Game.frame()
    if Game.quitToTitle then
      return "quit"
    end
    if Level.jumpTo then
      local target = Level.jumpTo
      Level.jumpTo = nil
      travel(target)
      return "jumped"
    end
    movePlayer()
    Fight.strike(Level.enemies)
    removeBeaten()
    moveEnemies()
    Doors.update()
    if Level.health <= 0 then
      return "lost"
    end
    if not Level.cleared and #Level.enemies == 0 then
      Level.cleared = true
      clearRoom(room)
    end
    if Level.cleared then
      local portals = QorWorld.getNumPortals(room) or 0
      local x, _, z = portalMiddle(room, portals - 1)
      local px, _, pz = QorPlayer.getPos()
      if Game.confirmPressed() or (x and px and Game.distance(x, z, px, pz) < PORTAL_REACH) then
        return "next"
      end
    end
  end
end

-- Builds the level of that world type and plays it to the boss room.
-- Returns "boss", "lost" or "quit".
function Level.run(worldType)
  Game.push("level")
  QorWorld.generateWorld(Game.levelRooms, worldType, Game.seed, true, 0)
  Level.roomCount = countRooms()
  Level.bossRoom = Level.roomCount - 1
  Level.finalField = Level.roomCount - 2
  Level.health = Game.playerHealth
  Level.grace = 0
  for room = 0, Level.roomCount - 1 do
    QorWorld.lockNeighbors(room)
  end
  Level.room = 0
  enterRoom(0)
  Fight.showHud()
  Level.entered(0)
  Game.playSong("Level")
  Game.pausable = true
  QorGfx.fadeIn(0.8)
  Game.milestone("level entered (type " .. worldType .. ", seed " .. Game.seed .. ", " .. Level.roomCount .. " rooms)")
  local outcome
  while true do
    outcome = playRoom(Level.room)
    if outcome == "next" then
      travel(Level.room + 1)
    elseif outcome ~= "jumped" then
      break
    end
    if Level.room == Level.bossRoom then
      outcome = Boss.run(Level.bossRoom)
      break
    end
  end
  Game.pausable = false
  if outcome == "lost" then
    Game.milestone("defeated")
  end
  QorGfx.fadeOut(1.0, 0, 0, 0)
  Game.waitFade()
  Level.clearEnemies(false)
  Doors.clear()
  Decor.clear()
  Fight.hideHud()
  if outcome ~= "won" then
    QorWorld.destroyWorld()
  end
  Game.pop()
  return outcome
end

-- Updates and enemy moves shared with the boss fight.
Level.moveEnemies = moveEnemies
Level.removeBeaten = removeBeaten
Level.movePlayer = movePlayer
Level.updateStatus = updateStatus
Level.spawnEnemies = spawnEnemies
