QorDebug.print("run: shutdown script")
