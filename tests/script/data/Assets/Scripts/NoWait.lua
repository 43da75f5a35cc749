QorDebug.print("ran to the end")
