-- The Lua side of the debug console's commands "jump", "nuke" and
-- "dumpStates".

-- Moves the player to that room of the level (numbered from 1).
function JumpToRoom(room)
  local index = tonumber(room)
  if Game.state() ~= "level" or not Level.roomCount then
    QorDebug.print("JumpToRoom: not in a level")
  elseif not index or index < 1 or index > Level.roomCount or index ~= math.floor(index) then
    QorDebug.print("JumpToRoom: no room " .. tostring(room) .. " (1 to " .. Level.roomCount .. ")")
  else
    Level.jumpTo = index - 1
    QorDebug.print("JumpToRoom: to room " .. index)
  end
end

-- Destroys every enemy of the room the player is in, which clears it.
function NukeRoom()
  local count = #(Level.enemies or {})
  if Game.state() ~= "level" and Game.state() ~= "boss" then
    QorDebug.print("NukeRoom: not in a level")
    return
  end
  Level.clearEnemies(true)
  QorDebug.print("NukeRoom: " .. count .. " enemies destroyed")
end

-- The screens the game is in, outermost first, with the level's room.
function dumpStates()
  local states = #Game.states > 0 and table.concat(Game.states, " > ") or "none"
  local line = "dumpStates: " .. states
  if Level.roomCount and (Game.state() == "level" or Game.state() == "boss" or Game.state() == "pause") then
    line = line .. "; room " .. (Level.room + 1) .. " of " .. Level.roomCount .. ", " .. #Level.enemies .. " enemies"
  end
  QorDebug.print(line)
end
