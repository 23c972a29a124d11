-- High-score table. The name and score columns and the rows are measured
-- from the background's top-left corner (back_posx, back_posy).

font_size = 16

back = "top_back"
back_posx = 180
back_posy = 26

-- Names start at x 272 on screen; scores ("%10d", ten half-width cells)
-- end at x 562; the first row's text starts at y 153, one row every 34.
font_posx1 = 92
font_posx2 = 302
font_posy = 127
font_dify = 34

ok = "btn_ok"
ok_num = 3
ok_posx = 472
ok_posy = 491
