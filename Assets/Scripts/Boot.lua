-- The first game script: greets the console, then waits for the first frame.
QorDebug.print("Qorvane scripts running")
QorScript.waitFrames(1)
