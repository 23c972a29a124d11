// The board from the keyboard: arrow keys move a cursor over the cells and
// Enter (or Space) acts on the cell under it exactly as a click on its centre
// would: it selects the ball there, or sends the selected ball there. The
// cursor shows once such a key has been used and hides again when the mouse
// moves or clicks.
#pragma once

#include <cstdint>

#include "board/rules.h"

struct BoardCursor {
    int32_t column = 0;
    int32_t row = 0;
    bool visible = false;
};

extern BoardCursor boardCursor;

// While the board is live (the game screen's phases Idle and Moving). The
// keys act only in Idle, as clicks do; the cursor moves in both. Nothing
// happens while a text box has the keyboard (keysTaken).
// Returns what Enter's click did.
TurnReport UpdateBoardCursor(float dt, bool keysTaken);
// Brings the cursor up (on the selected ball, the cell under the mouse or
// the middle), as the first arrow key would.
void ShowBoardCursor();
// The frame around the cursor's cell, when it shows.
void RenderBoardCursor();
// Where the highlight goes: the cursor's cell centre while it shows,
// otherwise the mouse.
void BoardPointer(float& x, float& y);
