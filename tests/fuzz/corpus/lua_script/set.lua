-- Settings card, centred on the screen. Both knobs slide with their left
-- edge between the two ends given to Init; they start at the right end,
-- full volume, which is where the sound starts.

Init(316, 556)

LoadBack("set_back", 170, 146)

LoadBtnSound("knob_effects", 556, 277, 3)
LoadBtnBacksound("knob_music", 556, 345, 3)

LoadBtnOk("btn_ok", 246, 443, 3)
LoadBtnCancel("btn_cancel", 406, 443, 3)
