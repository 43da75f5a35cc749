pcall(QorScript.waitSeconds, 1)
QorScript.waitFrames(2)
QorDebug.print("resumed by the second wait")
