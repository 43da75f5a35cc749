-- Rewrites its globals the way TAMPER asks ("clear" the non-string keys,
-- "swap" them with their values, or "setfenv" the thread to a new table),
-- then waits two frames: the wait must still wait.
local api = {QorScript = QorScript, QorDebug = QorDebug}
if TAMPER == "clear" or TAMPER == "swap" then
  local taken = {}
  for key, value in pairs(_G) do
    if type(key) ~= "string" then taken[key] = value end
  end
  for key, value in pairs(taken) do
    _G[key] = nil
    if TAMPER == "swap" then _G[value] = key end
  end
elseif TAMPER == "setfenv" then
  setfenv(0, {})
end
api.QorScript.waitFrames(2)
api.QorDebug.print("waited after " .. TAMPER)
