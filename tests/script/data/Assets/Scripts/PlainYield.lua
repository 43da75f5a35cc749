-- A plain coroutine yield is not a wait: the script stays idle.
coroutine.yield()
QorDebug.print("resumed after a plain yield")
