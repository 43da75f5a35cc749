-- Resumes the waiting script's thread itself: its wait must hand over no
-- value, only the resume's own true.
QorDebug.print("resume gave " .. select("#", coroutine.resume(waiter)) .. " values")
