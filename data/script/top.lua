-- High-score table over the start menu. The name and score columns and the
-- first row are measured from the card picture's top-left corner
-- (back_posx, back_posy), which lies 30 pixels left of and above the card
-- itself, for its shadow.

font_size = 16

back = "top_back"
back_posx = 166
back_posy = 6

-- Names start at x 262 on screen; scores ("%10d": ten cells of 8 pixels)
-- end at x 570. The first row's text starts at y 137, one row every 36,
-- 7 pixels into each 30-pixel row.
font_posx1 = 96
font_posx2 = 324
font_posy = 131
font_dify = 36

-- Any press leaves the table; the button shows how.
ok = "btn_ok"
ok_num = 3
ok_posx = 462
ok_posy = 497
