-- Numbers each start, then waits one frame.
starts = (starts or 0) + 1
local me = starts
QorDebug.print("start " .. me)
QorScript.waitFrames(1)
QorDebug.print("frame " .. me)
