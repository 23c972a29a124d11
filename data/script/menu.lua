-- In-game buttons: a column in the side panel below the score, and the round
-- pause button beside the clock. 3 frames: normal, hover, pressed. The
-- frames of the column keep a pixel apart: a button's area includes its
-- edges, so frames that touch would share a row and one click there would
-- press two buttons.

loadMain("btn_pause", 732, 12, 3)

loadSave("btn_save", 531, 287, 3)
loadSet("btn_set", 531, 344, 3)
loadHelp("btn_help", 531, 401, 3)
loadBack("btn_back", 531, 458, 3)
-- Optional: without this line the game has no undo button (Ctrl+Z still
-- takes a move back).
loadUndo("btn_undo", 531, 515, 3)
-- Optional: without this line the game has no hint button (H still asks).
loadHint("btn_hint", 656, 515, 3)
