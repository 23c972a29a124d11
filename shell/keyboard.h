// The keys that work beside the mouse: Escape pauses and resumes a game and
// closes the help picture, the settings panel and the high-score table as a
// click would; F1 opens help (and closes it again). The board's own keys are
// the cursor's (board/board_cursor.h).
#pragma once

#include "scores/name_entry.h"  // TextBoxHasKeyboard

// Escape and F1 for the current scene and phase; called by the scene update
// before the scene's own update.
void UpdateShortcutKeys();
