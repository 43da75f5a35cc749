-- Reads the viewport and the input bindings (there is no player), then ends the run.
local width, height = QorScript.getViewportDim()
QorDebug.print("input: viewport " .. tostring(width) .. "x" .. tostring(height))
QorDebug.print("input: pause " .. tostring(QorScript.getPausePress()))
QorDebug.print("input: confirm " .. tostring(QorUtils.getConfirmKey()))
QorScript.waitFrames(5)
QorScript.quit()
