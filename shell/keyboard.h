// The keys that work beside the mouse: Escape pauses and resumes a game and
// closes the help picture, the settings panel and the high-score table as a
// click would; F1 opens help (and closes it again). The board's own keys are
// the cursor's (board/board_cursor.h).
#pragma once

// True while a text box has the keyboard (the name entry): then no key
// reaches these shortcuts or the board. The text box sets it while it has
// the focus.
bool TextBoxHasKeyboard();
void SetTextBoxHasKeyboard(bool has);

// Escape and F1 for the current scene and phase; called by the scene update
// before the scene's own update.
void UpdateShortcutKeys();
