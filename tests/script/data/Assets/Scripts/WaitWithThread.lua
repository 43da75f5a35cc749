-- Leaves its thread in a global for another script, then waits for a beat.
waiter = coroutine.running()
QorScript.waitForPulse()
QorDebug.print("waiter resumed")
QorScript.waitFrames(1000)
