-- The Lua side of the debug console's commands "jump", "nuke" and
-- "dumpStates". They only report for now.

function JumpToRoom(room)
  QorDebug.print("JumpToRoom: room " .. tostring(room))
end

function NukeRoom()
  QorDebug.print("NukeRoom: nothing to nuke")
end

function dumpStates()
  QorDebug.print("dumpStates: no state stack")
end
