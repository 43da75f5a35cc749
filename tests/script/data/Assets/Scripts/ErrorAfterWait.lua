QorScript.waitFrames(1)
error("late failure")
