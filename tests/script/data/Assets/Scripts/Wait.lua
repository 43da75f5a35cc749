-- Waits the way the test asks: WAIT_KIND "frames", "seconds" or "pulse",
-- with WAIT_ARG. Starts are numbered so that waiters can be told apart.
starts = (starts or 0) + 1
local me = starts
local kind = WAIT_KIND
if kind == "frames" then
  QorScript.waitFrames(WAIT_ARG)
elseif kind == "seconds" then
  QorScript.waitSeconds(WAIT_ARG)
else
  QorScript.waitForPulse()
end
QorDebug.print("resumed " .. kind .. " " .. me)
