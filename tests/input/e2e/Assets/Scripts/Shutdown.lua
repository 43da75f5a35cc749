QorDebug.print("input: shutdown script")
