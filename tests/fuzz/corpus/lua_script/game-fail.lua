-- Game-over card, centred over the board. The final score is drawn by the
-- game at (350, 293), inside the card's score well.

loadFail("fail_title", 170, 136)
loadFailback("fail_win", 45, 98)
loadFailback1("fail_lose", 45, 98)

-- A pixel apart, so that no row belongs to both buttons.
loadSave("btn_save", 166, 359, 3)
loadBack("btn_back", 166, 416, 3)
