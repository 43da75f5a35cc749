-- The shut-down script: its waits return at once.
QorDebug.print("shutdown begins")
QorScript.waitFrames(1)
QorScript.waitSeconds(1)
QorScript.waitForPulse()
QorDebug.print("shutdown ends")
