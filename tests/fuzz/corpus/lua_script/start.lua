-- Start menu. Buttons are placed by the top-left of their frame; each frame
-- has 4 pixels of margin left and right and 3 above the visible button.
-- Hit areas include their edges, so neighbouring frames keep a pixel apart:
-- a click on a shared edge would press both.
-- Names are those of res/start.pak; 3 frames: normal, hover, pressed.

loadBack("start_back", 0, 0)

-- The main column, inside the glass panel of the background.
loadStart("btn_start", 256, 195, 3)
loadContinue("btn_continue", 256, 265, 3)
loadTop("btn_top", 256, 324, 3)
loadSet("btn_set", 256, 383, 3)

-- The row of small buttons below it.
loadHelp("btn_help", 256, 447, 3)
loadMore("btn_more", 353, 447, 3)
loadExit("btn_exit", 450, 447, 3)
