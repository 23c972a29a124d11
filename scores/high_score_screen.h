// The high-score table over the start menu: a card with the names and their
// scores in two columns, drawn with a glyph font so that Chinese names show as
// typed. A left press anywhere returns to the start menu (the scene switch
// does that); the OK button is there to be seen and lights up under the
// pointer.
#pragma once

#include <cstdint>
#include <memory>

#include "screens/button.h"
#include "screens/layout_script.h"
#include "text/gfx_font.h"

// Manager of "res/top.pak" and the card that `back` names.
extern ScreenResources highScoreResources;
extern std::unique_ptr<GfxFont> scoreFont;
extern Button highScoreOkButton;
// From "script/top.luac", truncated to whole numbers: where the card is, and
// the name column, the score column, the first row and the row pitch
// relative to the card.
extern int32_t highScoreBackX, highScoreBackY;
extern int32_t highScoreNameX, highScoreScoreX, highScoreFirstRowY, highScoreRowPitch;

// Reads "res/top.pak", runs "script/top.luac" (globals only), builds the
// font, the card and the OK button from its globals, then reads the score
// file: the last step of the game's start-up.
void LoadHighScoreScreen();
// The same with the three paths given (already absolute).
void LoadHighScoreScreen(const char* resourceScriptPath, const char* layoutScriptPath, const char* scoreFilePath);

// Draws the card, then a row for each entry in use: the name as stored and
// the score right-aligned in ten character cells ("%10d").
void RenderHighScoreScreen();

// The row lit as the player's new entry (0 for the top), -1 for none.
extern int highScoreHighlight;
// Opens the table over the start menu with that row lit (-1 for none).
void ShowHighScoresWithRow(int row);
// A frame of the open table: true when a press closes it (a click
// anywhere, Enter or Space; Escape is the shortcut keys'), which also puts
// out the lit row. Otherwise the OK button lights under the mouse, and the
// arrows or Tab show the keyboard's ring on it.
bool UpdateHighScoreScreen();
