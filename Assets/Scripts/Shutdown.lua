-- Runs once when the game shuts down, before any other system is gone.
QorDebug.print("Scripts shut down")
