-- The failed wait is left armed; the plain yield after it must not be taken
-- for that wait.
pcall(QorScript.waitFrames, 1)
coroutine.yield()
QorDebug.print("resumed after a plain yield")
