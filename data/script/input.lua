-- Name entry, centred over the board. The typed name is drawn at
-- input_posx, input_posy inside the white field of the background.

back = "input_back"
back_posx = 50
back_posy = 130

input_posx = 200
input_posy = 281
font_size = 16

ok_name = "btn_ok"
ok_num = 3
ok_posx = 126
ok_posy = 337

cancel_name = "btn_cancel"
cancel_num = 3
cancel_posx = 286
cancel_posy = 337
