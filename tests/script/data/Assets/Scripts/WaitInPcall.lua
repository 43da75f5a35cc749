local ok, message = pcall(QorScript.waitFrames, 1)
QorDebug.print("pcall: " .. tostring(ok) .. " " .. tostring(message))
