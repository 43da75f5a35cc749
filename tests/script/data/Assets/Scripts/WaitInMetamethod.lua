local lazy = setmetatable({}, {__index = function() QorScript.waitFrames(1) return 1 end})
local value = lazy.anything
QorDebug.print("after the metamethod")
