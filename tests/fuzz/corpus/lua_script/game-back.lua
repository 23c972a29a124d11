-- Game screen: where the score's first digit goes, inside the dark well of
-- the score card beside the board.
score_posx = 552
score_posy = 120
