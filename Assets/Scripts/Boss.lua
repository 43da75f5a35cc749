-- The boss room: the skinned colossus on a spawn point in the middle of the
-- room, with its own song. It roars, attacks on every fourth beat and calls
-- kamikaze enemies to it; each landed press hurts it. Defines Boss and ends.

Boss = {
  health = 16,
  scale = 1.2,
  attackSeconds = 4 * 0.4,  -- four beats of the boss song (150 bpm)
}

local HANDLE, FILE = "colossus", "Assets\\Models\\colossus.x"
local MINION_KIND = 1

local function animate(boss, name, speed, restart)
  QorEnemy.setBossAnimation(boss, name, speed, restart)
end

-- The boss's turn: an attack and two minions beside it.
local function attack(boss, room)
  animate(boss, "Attack", 1.0, true)
  local x, y, z = QorEnemy.getPos(boss)
  if not x then
    return
  end
  for side = -1, 1, 2 do
    local minion = QorEnemy.create(x + side * 12, y, z + 6, room, MINION_KIND)
    table.insert(Level.enemies, {object = minion, health = 1, kind = MINION_KIND})
  end
end

-- Returns "won", "lost" or "quit".
function Boss.run(room)
  Game.push("boss")
  local x0, x1, z0, z1 = QorPhysics.getRoomBounds(room)
  local mx, mz = ((x0 or 0) + (x1 or 0)) / 2, ((z0 or 0) + (z1 or 0)) / 2
  local spawn = QorEnemy.createSpawnPoint(mx, 0, mz + 12, room)
  QorEnemy.makeSpawnPointBoss(spawn, HANDLE, FILE, Boss.scale, true)
  QorEnemy.lookAt(spawn, 0, 0, -1)
  local foe = {object = spawn, health = Boss.health, kind = 0}
  Game.playSong("Boss")
  QorGfx.zoom(90, 1.0, 1.5)
  animate(spawn, "Roar", 1.0, true)
  Game.milestone("boss reached")
  Level.updateStatus()
  local sinceAttack = 0
  local outcome
  while not outcome do
    Game.frame()
    if Game.quitToTitle then
      outcome = "quit"
      break
    end
    Level.movePlayer()
    local targets = {foe}
    for _, enemy in ipairs(Level.enemies) do
      table.insert(targets, enemy)
    end
    local before = foe.health
    Fight.strike(targets)
    if foe.health < before then
      animate(spawn, "Hurt", 1.0, true)
      QorEnemy.setBossTint(HANDLE, 1.6, 0.5, 0.5)
      Boss.tintLeft = 0.2
    end
    if Boss.tintLeft then
      Boss.tintLeft = Boss.tintLeft - QorScript.getTimeElapsed()
      if Boss.tintLeft <= 0 then
        QorEnemy.setBossTint(HANDLE, 1, 1, 1)
        Boss.tintLeft = nil
      end
    end
    Level.removeBeaten()
    Level.moveEnemies()
    sinceAttack = sinceAttack + QorScript.getTimeElapsed()
    if sinceAttack >= Boss.attackSeconds then
      sinceAttack = 0
      attack(spawn, room)
    end
    Fight.status("the colossus " .. math.max(foe.health, 0) .. "   health " .. Level.health)
    if foe.health <= 0 then
      outcome = "won"
    elseif Level.health <= 0 then
      outcome = "lost"
    end
  end
  if outcome == "won" then
    Level.clearEnemies(true)
    animate(spawn, "Roar", 0.5, true)
    QorGfx.setInvert(true, 0.5)
    QorGfx.setCameraShake(1.0, 2.0)
    Game.milestone("boss beaten")
    Game.waitSeconds(1.5)
    QorGfx.setInvert(false, 0.5)
  end
  QorEnemy.destroy(spawn, outcome == "won", 4)
  Game.pop()
  return outcome
end
