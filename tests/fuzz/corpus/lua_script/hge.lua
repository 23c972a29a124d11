-- Window set-up, read once before the window opens.
setAppSize(800, 600)
setAppFps(60)
setAppTitle("Tavorine")
setAppLog("tavorine.log")
