-- Counts the beats of the playing song as they reach the script.
QorDebug.print("waiting")
for pulse = 1, 2 do
  QorScript.waitForPulse()
  QorDebug.print("pulse " .. pulse)
end
