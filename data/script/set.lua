-- Settings card, centred on the screen. Both knobs slide with their left
-- edge between the two ends given to Init; they start at the right end,
-- full volume, which is where the sound starts.

Init(316, 556)

LoadBack("set_back", 170, 120)

LoadBtnSound("knob_effects", 556, 237, 3)
LoadBtnBacksound("knob_music", 556, 297, 3)

LoadBtnOk("btn_ok", 246, 377, 3)
LoadBtnCancel("btn_cancel", 406, 377, 3)
