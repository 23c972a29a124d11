-- Game screen: where the score's first digit goes, inside the dark well of
-- the score card beside the board.
score_posx = 552
score_posy = 120

-- The slot before the title: the centre of the first of the three next
-- balls, and how far apart they stand.
next_posx = 65
next_posy = 33
next_step = 28
