-- In-game buttons: a column in the side panel below the score, and the round
-- pause button beside the clock. 3 frames: normal, hover, pressed.

loadMain("btn_pause", 732, 12, 3)

loadSave("btn_save", 531, 287, 3)
loadSet("btn_set", 531, 343, 3)
loadHelp("btn_help", 531, 399, 3)
loadBack("btn_back", 531, 455, 3)
