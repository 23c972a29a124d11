// The name entry for a score that earns a place: a card over the game with a
// text box holding the name (at first "Zelk小游戏", afterwards whatever was
// typed last) and OK and Cancel. OK with a name records the score under it
// and rewrites the score file; both return to the start menu and its music.
#pragma once

#include <cstdint>
#include <memory>

#include "screens/button.h"
#include "screens/layout_script.h"
#include "text/text_input_box.h"

// Manager of "res/input.pak" and the card that `back` names.
extern ScreenResources nameEntryResources;
// From "script/input.luac", truncated to whole numbers: the card and the
// top-left of the box's text.
extern int32_t nameBackX, nameBackY;
extern int32_t nameInputX, nameInputY;
extern std::unique_ptr<TextInputBox> nameBox;
extern Button nameOkButton;
extern Button nameCancelButton;
// The left button was down at the last update: the screen's own press and
// release edges.
extern bool leftButtonLatch;

// Reads "res/input.pak", runs "script/input.luac" (globals only) and builds
// the card, the buttons and the box of the script's font size, borderless
// and filled with "Zelk小游戏". At start-up, after the game clock.
void LoadNameEntry();

// True while a text box on screen has the keyboard (the name entry's box,
// focused): then no key reaches the shortcuts or the board.
bool TextBoxHasKeyboard();
// The same with both paths given (already absolute).
void LoadNameEntry(const char* resourceScriptPath, const char* layoutScriptPath);

// When the game-over panel's save button opens the screen: the box takes
// the keyboard, so the player can type at once.
void EnterNameEntry();

// Buttons, the box (focus, caret, selection) and the card's animation; OK
// and Cancel act on the release.
void UpdateNameEntry();
// The card, the box, OK and Cancel, over the game screen.
void RenderNameEntry();

// playerName from a name in the system code page: white space becomes "_"
// (a name in the score file is one word) and the name is cut at a character
// boundary to 20 bytes.
void SetPlayerName(const char* name, const char* codepage);
