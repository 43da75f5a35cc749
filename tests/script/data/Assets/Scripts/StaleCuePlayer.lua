-- Destroys a cue player, makes a new one two frames later (in a release
-- build often at the same address) and asks the old one whether it plays.
p1 = QorAudio.makeCuePlayer("Loop")
QorAudio.controlCuePlayer(p1, 4)
QorScript.waitFrames(2)
p2 = QorAudio.makeCuePlayer("Loop")
QorAudio.controlCuePlayer(p2, 0)
QorDebug.print("p1 == p2: " .. tostring(p1 == p2))
QorDebug.print("p1 playing gives " .. select("#", QorAudio.controlCuePlayer(p1, 5)) .. " values")
QorDebug.print("p2 playing: " .. tostring(QorAudio.controlCuePlayer(p2, 5)))
QorAudio.controlCuePlayer(p1, 4)
QorDebug.print("p2 after destroying p1 again: " .. tostring(QorAudio.controlCuePlayer(p2, 5)))
